// Where the notes stand in the main window's client area: clear of what the
// practice line view draws (`drawn`, null when nothing is), above the
// counters' captions, whose top is `captionsTop`, and below the band.
#pragma once

#include <QRect>
#include <functional>
#include <vector>

// The free areas for the key hints, the first preferred: below the line
// down to the captions, then left of a big letter or of the end picture.
std::vector<QRect> HintAreas(int clientWidth, int captionsTop, const QRect& drawn);

// The history note just above the captions at the left, narrowed to stand
// left of a big letter or of the end picture that reaches down there;
// `heightFor` is the note's height at a width.
QRect HistoryNotePlace(int clientWidth, int captionsTop, const QRect& drawn, const std::function<int(int)>& heightFor);
