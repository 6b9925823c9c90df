// Where a training's lines come from. The session asks its source for each
// next line; every kind of practice material (the level's letters, the whole
// keyboard, real words, a learner's text, the speed test) is one source, so
// that new material never needs a branch in the rules or in the window.
#pragma once

#include "core/line_source/levels.h"
#include "core/text/text.h"

#include <cstdint>
#include <optional>

// What the session knows when it asks for a line.
struct LineRequest {
    // 1..LevelCount; the level's letters are the first LetterCountOfLevel(level) of
    // LevelLetters (the space and the letters learnt so far).
    std::int32_t level = 1;
    // The first line of a training and of every new level drills the
    // level's new letters.
    bool newLettersDrill = false;
    // The weak letters' weights of the training in progress, when it drills
    // them; nothing for even mixing.
    const LetterWeights* weakLetters = nullptr;
    // The weights of the digits, marks, ё and capitals, for the sources that
    // place them; nothing for even mixing.
    const KeyboardWeights* weakKeys = nullptr;
};

class LineSource {
public:
    virtual ~LineSource();

    // The next line to type: 1 to PracticeLineLength Windows-1251 characters, none
    // of them ErrorMarker. Nothing when the material has run out, which
    // ends the training.
    virtual std::optional<Text> NextLine(const LineRequest& request) = 0;

    // The line last handed out was typed to its end (a source that keeps a
    // place in its material moves it on here, not in NextLine).
    virtual void LineTyped() {}

    // The band above the practice line while this source's lines are shown
    // ("Глава 3 — 37 %"); empty for none.
    virtual Text Caption() const { return {}; }

    // Whether typing its lines moves the course on (every fifth line a
    // level); a learner's text is no part of the course.
    virtual bool RaisesLevel() const { return true; }
};
