// Fonts loaded from their files, so that every machine draws the same cells
// whatever fontconfig would substitute. Sizes are pixels (points at 96 dpi).
#pragma once

#include <QFont>

// The faces the windows were designed with, each mapped to a free font.
enum class Face {
    CourierNew,   // Liberation Mono (metric-compatible)
    Symbol,       // the left arrow of the error marker: Liberation Sans
    Tahoma,       // captions: DejaVu Sans
    ArialBlack,   // the big counters: DejaVu Sans Bold, whatever is asked
    MSSansSerif,  // keyboard labels: Liberation Sans
};

QFont MakeFont(Face face, int pixelSize, bool bold);

inline int PointsToPixels(int points) { return (points * 96 + 36) / 72; }
