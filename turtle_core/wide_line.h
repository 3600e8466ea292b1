// Lines wider than one pixel, with round ends, as the desktop's aliased painter draws them:
// the outline of the stroke (two sides and two half-circle ends made of cubic curves,
// flattened into short lines) is filled at pixel centres with the non-zero rule, after
// its corners are rounded to 1/64 of a pixel. Following that recipe step by step keeps
// every pixel of a wide line where it has always been.
#pragma once

#include <cstdint>

#include "turtle_core/pixels.h"

namespace tavrel {

// Fills the stroke of width `penWidth` (at least 2) from (ax, ay) to (bx, by), in pixel
// coordinates where the centre of pixel (i, j) is (i + 0.5, j + 0.5), with `colour` into
// every image of `targets`. The points must lie within a few thousand pixels of the
// canvas (the caller cuts long lines first). Returns the rows and columns written.
PixelRect FillWideLine(PixelImage* const* targets, int targetCount, double ax, double ay, double bx, double by,
                       int penWidth, Pixel colour);

}  // namespace tavrel
