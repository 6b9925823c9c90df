// The keyboard's pictures, drawn in code once at start-up: the five keycaps,
// the two-row Enter key, the home-key mark and the logo of the two bottom keys.
#pragma once

#include <QFont>
#include <QImage>

// Keycap `index` (0 grey, 1 and 2 the finger zones, 3 and 4 their lit forms),
// 46x46: a face inset 6 pixels shaded from its top-left to its bottom-right
// colour, a bevel light on the left and dark on the right, a deep outline.
QImage MakeKeyImage(int index);

// The L-shaped grey Enter key, 104x92: the upper part covers columns 41..103 of
// rows 0..46, the lower part the full width below; left of the upper part is
// black. The lower part reads "Enter" and a return arrow, in `font`.
QImage MakeEnterPicture(const QFont& font);

// The raised bar on the keys where the index fingers rest, 14x3.
QImage MakeHomeKeyMark();

// A four-pane waving flag, black on transparent, in a square cell the size of
// a 22-point glyph, to be drawn where that glyph's top-left corner would be.
QImage MakeLogo();
