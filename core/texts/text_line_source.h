// A learner's text as practice lines, from a place in it to its end.
#pragma once

#include "core/line_source/line_source.h"
#include "core/texts/text_lines.h"

#include <cstddef>
#include <memory>
#include <vector>

class TextLineSource : public LineSource {
public:
    // `text` as PrepareText made it; the lines start with the one that holds
    // `position` (a character of the text; past its end: the text is done).
    TextLineSource(std::shared_ptr<const Text> text, std::size_t position);

    // The first line not yet typed to its end, again until it is; nothing
    // after the text's last line.
    std::optional<Text> NextLine(const LineRequest& request) override;
    void LineTyped() override;
    // Where the learner is: "37 %", after the chapter's heading when the text
    // has one before ("Глава 3 — 37 %").
    Text Caption() const override;

    // The first character not yet typed right (the text's length at its end):
    // where to go on next time.
    std::size_t Position() const;
    // Where to go on when the line on the screen counts as typed, begun or
    // not: the next line's start (the text's length past its last line).
    std::size_t PositionAfterLine() const;
    // The lines start again with the one that holds `position`, as when made.
    void GoOnFrom(std::size_t position);
    std::size_t Length() const { return text->size(); }
    bool Done() const { return next >= lines.size(); }

    // «е» shown, and so typed, for «ё» (and Е for Ё).
    void TypeYoAsYe(bool on) { yoAsYe = on; }

private:
    struct Heading {
        std::size_t offset;
        Text text;
    };

    std::shared_ptr<const Text> text;
    std::vector<TextLine> lines;
    std::vector<Heading> headings;
    std::size_t next = 0;
    bool yoAsYe = false;
};

// How far a learner got, in whole per cent, 100 only at the very end.
int PercentDone(std::size_t position, std::size_t length);

// A paragraph that heads a chapter: short, and a chapter word (Глава, Часть,
// Книга, Том, Пролог, Эпилог, in any case) first, or only a number (a
// Roman one too).
bool IsChapterHeading(std::string_view paragraph);

// The texts menu's entry: "Мастер и Маргарита — 37 %".
Text TextMenuCaption(const Text& title, std::size_t position, std::size_t length);
