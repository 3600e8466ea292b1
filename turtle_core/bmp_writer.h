// 24-bit uncompressed BMP files of the canvas or of a window snapshot, for 保存图形 and
// the runner.
#pragma once

#include <cstdint>
#include <string>

#include "turtle_core/pixels.h"

namespace tavrel {

class TurtlePanel;
class SnapshotSource;

// The size of the file EncodeBmp24 writes for a picture of this size: the headers, then
// rows of three bytes a pixel padded to four bytes.
inline constexpr uint64_t kBmp24HeaderBytes = 54;
constexpr uint64_t Bmp24FileBytes(uint32_t width, uint32_t height) {
  return kBmp24HeaderBytes + ((static_cast<uint64_t>(width) * 3 + 3) & ~3ull) * height;
}

// The bytes of a 24-bit uncompressed BMP file of the image; "" for an empty image.
std::string EncodeBmp24(const PixelImage& image);
// The panel's canvas with the sprite on it.
std::string EncodeCanvasBmp(const TurtlePanel& panel);
// The snapshot of the source; "" when it gives none.
std::string EncodeSnapshotBmp(SnapshotSource& source);

}  // namespace tavrel
