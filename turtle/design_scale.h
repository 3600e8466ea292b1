// The windows were designed in pixels for a 9-point Chinese face 12 pixels high, as on a
// 96 dpi screen. Where the program's font is larger (a screen of higher dpi, a larger
// desktop font) every design size and place grows by the same factor, so that the texts
// fit while the windows keep their proportions and their places.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace tavrel {

// The factor between the application font's Chinese character and the 12 pixels of the
// design; never below 1.
double DesignScale();

int Scaled(int designPixels);
QPoint Scaled(QPoint design);
QSize Scaled(QSize design);
QRect Scaled(const QRect& design);

}  // namespace tavrel
