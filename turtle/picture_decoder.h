// Picture decoding for the canvas: BMP, JPEG, GIF, ICO and CUR through Qt, PCX through our
// own decoder; the format is chosen by the first bytes of the data, not by a file name.
#pragma once

#include <QImage>
#include <cstdint>
#include <string_view>

#include "turtle_core/panel_services.h"

namespace tavrel {

// The limits kMaxPicturePixels and kMaxPictureFileBytes are the canvas's own
// (turtle_core/panel_services.h); Qt's readers take lengths below 2 GiB only.

// The picture as an opaque RGB32 image (icons, cursors and any other transparency drawn
// on white), or a null image when the data is of no known format, declares more pixels
// than kMaxPicturePixels, or does not decode. Throws std::bad_alloc when the picture
// would not fit in the memory left to the script (EnsureScriptMemory).
QImage DecodePicture(std::string_view bytes);

// PCX: version 5 or lower with 8 bits per pixel (one plane with the 256-colour palette at
// the end of the file, or three planes of red, green and blue), or version 3 with one bit
// per pixel (one plane black and white, or four planes in the 16 standard colours).
QImage DecodePcx(std::string_view bytes);

}  // namespace tavrel
