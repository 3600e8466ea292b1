/*
 * Encodes a QImage as the bytes of a 24-bit uncompressed BMP. The canvas and snapshot functions
 * only choose the image and pass it to EncodeBmp24. Sizes come from Bmp24FileBytes and
 * kBmp24HeaderBytes, so the header and the written bytes agree.
 */
#include "turtle/bmp_writer.h"

#include <QImage>
#include <cstdint>

#include "turtle/bindings.h"
#include "turtle/turtle_panel.h"

namespace tavrel {

namespace {

// Writes the low byte first; with bytes 2 only the low 16 bits are written.
void PutLittleEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string EncodeBmp24(const QImage& source) {
  if (source.isNull()) return std::string();
  // RGB32 makes every pixel one 32-bit QRgb, so each scan line can be read as a QRgb array
  // whatever the source format.
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  const uint32_t width = static_cast<uint32_t>(image.width()), height = static_cast<uint32_t>(image.height());
  const uint32_t fileBytes = static_cast<uint32_t>(Bmp24FileBytes(width, height));
  const uint32_t dataBytes = fileBytes - kBmp24HeaderBytes;
  // The row stride comes from the file size. With rowBytes 12 and width 3, each row gets 3 zero
  // bytes; a zero height writes no rows and avoids dividing by zero.
  const uint32_t rowBytes = height ? dataBytes / height : 0;
  std::string out;
  out.reserve(fileBytes);
  // File header, then the 40-byte information header: no compression, 96 dpi.
  out += "BM";
  PutLittleEndian(out, fileBytes, 4);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, kBmp24HeaderBytes, 4);
  PutLittleEndian(out, 40, 4);
  PutLittleEndian(out, width, 4);
  PutLittleEndian(out, height, 4);
  // One plane, 24 bits per pixel and compression 0; the last two zeros say the file has no
  // palette.
  PutLittleEndian(out, 1, 2);
  PutLittleEndian(out, 24, 2);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, dataBytes, 4);
  PutLittleEndian(out, 3780, 4);
  PutLittleEndian(out, 3780, 4);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, 0, 4);
  // Rows bottom-up, each pixel blue, green, red, each row padded to four bytes.
  for (int row = static_cast<int>(height) - 1; row >= 0; --row) {
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(row));
    for (uint32_t column = 0; column < width; ++column) {
      out.push_back(static_cast<char>(qBlue(line[column])));
      out.push_back(static_cast<char>(qGreen(line[column])));
      out.push_back(static_cast<char>(qRed(line[column])));
    }
    out.append(rowBytes - width * 3, '\0');
  }
  return out;
}

std::string EncodeCanvasBmp(const TurtlePanel& panel) { return EncodeBmp24(panel.RenderWithSprite()); }

std::string EncodeSnapshotBmp(SnapshotSource& source) { return EncodeBmp24(source.TakeSnapshot()); }

}  // namespace tavrel
