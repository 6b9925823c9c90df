// The picture shown when a training has ended: «Тренировка» / «закончена»
// in bold yellow with a soft glow, on pure black.
#pragma once

#include <QImage>

inline constexpr int PictureWidth = 500;
inline constexpr int PictureHeight = 128;

// 500 x 128, RGB32, drawn once.
QImage MakeTrainingOverPicture();

// The picture with every pixel of its bottom-left pixel's colour left out,
// so that the window colour shows through there.
QImage WithTransparentColour(const QImage& picture);

// The smallest rectangle that holds every pixel of `picture` that is not
// wholly transparent; one pixel at the corner when there is none.
QRect OpaqueArea(const QImage& picture);
