// PNG files without a compression library: 8-bit RGB rows in deflate's stored blocks.
// The files are larger than compressed ones, and every PNG reader takes them.
#pragma once

#include <cstdint>
#include <string>

namespace tavrel {

// The pixels are 0xAARRGGBB, `stride` pixels a row; alpha is dropped. False when the file
// cannot be written.
bool WritePngFile(const std::string& path, const uint32_t* pixels, int width, int height, int stride);

}  // namespace tavrel
