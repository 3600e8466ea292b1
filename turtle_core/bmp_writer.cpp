/*
 * Writes a PixelImage as a 24-bit uncompressed BMP file. The canvas with its sprite and a snapshot
 * from a SnapshotSource both go through the same encoder, and an empty image gives "".
 */
#include "turtle_core/bmp_writer.h"

#include <cstdint>

#include "turtle_core/bindings.h"
#include "turtle_core/turtle_panel.h"

namespace tavrel {

namespace {

void PutLittleEndian(std::string& out, uint32_t value, int bytes) {
  // Lowest byte first, so 54 written in four bytes is 36 00 00 00 in hex.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string EncodeBmp24(const PixelImage& image) {
  if (image.Empty()) return std::string();
  const uint32_t width = static_cast<uint32_t>(image.Width()), height = static_cast<uint32_t>(image.Height());
  // Example: width 3 and height 2 give rows of 9 bytes padded to 12, so 54 + 24 = 78 bytes.
  const uint32_t fileBytes = static_cast<uint32_t>(Bmp24FileBytes(width, height));
  const uint32_t dataBytes = fileBytes - kBmp24HeaderBytes;
  // Each row's padded size comes back out of the data size; the check keeps a zero height from
  // dividing by zero.
  const uint32_t rowBytes = height ? dataBytes / height : 0;
  std::string out;
  out.reserve(fileBytes);
  // File header, then the 40-byte information header: no compression, 96 dpi.
  out += "BM";
  // The file size, four reserved bytes, then the offset of the pixel data.
  PutLittleEndian(out, fileBytes, 4);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, kBmp24HeaderBytes, 4);
  PutLittleEndian(out, 40, 4);
  PutLittleEndian(out, width, 4);
  // A positive height marks the rows as stored bottom-up.
  PutLittleEndian(out, height, 4);
  PutLittleEndian(out, 1, 2);
  PutLittleEndian(out, 24, 2);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, dataBytes, 4);
  // Both resolutions in pixels per metre, then no palette entries and no important colours.
  PutLittleEndian(out, 3780, 4);
  PutLittleEndian(out, 3780, 4);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, 0, 4);
  // Rows bottom-up, each pixel blue, green, red, each row padded to four bytes.
  for (int row = static_cast<int>(height) - 1; row >= 0; --row) {
    const Pixel* line = image.Row(row);
    for (uint32_t column = 0; column < width; ++column) {
      // A pixel holds 0xFFRRGGBB, so its lowest byte is blue.
      out.push_back(static_cast<char>(line[column] & 0xFF));
      out.push_back(static_cast<char>((line[column] >> 8) & 0xFF));
      out.push_back(static_cast<char>((line[column] >> 16) & 0xFF));
    }
    // Padding to four bytes; with width 3, 12 - 9 leaves 3 zero bytes.
    out.append(rowBytes - width * 3, '\0');
  }
  return out;
}

std::string EncodeCanvasBmp(const TurtlePanel& panel) { return EncodeBmp24(panel.RenderWithSprite()); }

std::string EncodeSnapshotBmp(SnapshotSource& source) { return EncodeBmp24(source.TakeSnapshot()); }

}  // namespace tavrel
