#include "turtle/picture_decoder.h"

#include <QByteArray>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tavrel {

namespace {

// Larger pictures are refused rather than allocated (Qt's readers have the same kind of
// limit): a PCX header of a few bytes could otherwise ask for gigabytes.
constexpr int64_t kMaxPicturePixels = int64_t{1} << 26;

uint16_t Word(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

bool StartsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() && bytes.substr(0, prefix.size()) == prefix;
}

bool IsIconDirectory(std::string_view bytes, uint8_t type) {
  return bytes.size() >= 6 && bytes[0] == 0 && bytes[1] == 0 && static_cast<uint8_t>(bytes[2]) == type &&
         bytes[3] == 0 && Word(bytes, 4) != 0;
}

bool IsPcx(std::string_view b) {
  if (b.size() < 128 || static_cast<uint8_t>(b[0]) != 0x0A) return false;
  const uint8_t version = static_cast<uint8_t>(b[1]), encoding = static_cast<uint8_t>(b[2]),
                bits = static_cast<uint8_t>(b[3]);
  return encoding == 1 && ((version <= 5 && bits == 8) || (version == 3 && bits == 1));
}

QImage OnWhite(const QImage& image) {
  if (image.isNull()) return image;
  if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_RGB32);
  QImage out(image.size(), QImage::Format_RGB32);
  out.fill(Qt::white);
  QPainter painter(&out);
  painter.drawImage(0, 0, image);
  return out;
}

QImage DecodeWithQt(std::string_view bytes, const char* format) {
  QImage image;
  if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), format))
    return QImage();
  return OnWhite(image);
}

// Qt reads cursors through its icon reader once the directory says "icon": the type word
// becomes 1 and the hot spot, which a cursor keeps where an icon keeps its planes and bit
// count, is replaced by "unknown" (0), which the reader then takes from the bitmap itself.
QImage DecodeCursor(std::string_view bytes) {
  std::string icon(bytes);
  icon[2] = 1;
  const size_t count = Word(bytes, 4);
  for (size_t i = 0; i < count && 6 + 16 * (i + 1) <= icon.size(); ++i)
    std::memset(&icon[6 + 16 * i + 4], 0, 4);
  return DecodeWithQt(icon, "ICO");
}

const QRgb kStandardColours[16] = {0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA,
                                   0xFFAA5500, 0xFFAAAAAA, 0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF,
                                   0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF};

}  // namespace

QImage DecodePcx(std::string_view b) {
  if (!IsPcx(b)) return QImage();
  const int bits = static_cast<uint8_t>(b[3]);
  const int64_t width = int64_t{Word(b, 8)} - Word(b, 4) + 1;
  const int64_t height = int64_t{Word(b, 10)} - Word(b, 6) + 1;
  const int planes = static_cast<uint8_t>(b[65]);
  const int64_t bytesPerLine = Word(b, 66);
  if (width <= 0 || height <= 0 || width * height > kMaxPicturePixels) return QImage();
  if (bytesPerLine * 8 < width * bits) return QImage();
  const bool palette8 = bits == 8 && planes == 1;
  const bool rgb = bits == 8 && (planes == 3 || planes == 4);
  const bool mono = bits == 1 && planes == 1;
  const bool sixteen = bits == 1 && planes == 4;
  if (!palette8 && !rgb && !mono && !sixteen) return QImage();

  // The run-length stream: a byte with the two top bits set repeats the next byte by its
  // low six bits. A file cut short leaves the rest of the picture black.
  const int64_t lineBytes = bytesPerLine * planes;
  std::vector<uint8_t> data(static_cast<size_t>(lineBytes * height), 0);
  size_t in = 128, out = 0;
  std::string_view body = b;
  if (palette8 && b.size() >= 128 + 769 && static_cast<uint8_t>(b[b.size() - 769]) == 0x0C)
    body = b.substr(0, b.size() - 769);
  while (out < data.size() && in < body.size()) {
    uint8_t value = static_cast<uint8_t>(body[in++]);
    size_t count = 1;
    if ((value & 0xC0) == 0xC0) {
      count = value & 0x3F;
      if (in >= body.size()) break;
      value = static_cast<uint8_t>(body[in++]);
    }
    count = std::min(count, data.size() - out);
    std::memset(&data[out], value, count);
    out += count;
  }

  QRgb palette[256];
  if (palette8) {
    if (body.size() != b.size()) {
      const size_t at = b.size() - 768;
      for (int i = 0; i < 256; ++i)
        palette[i] = qRgb(static_cast<uint8_t>(b[at + 3 * i]), static_cast<uint8_t>(b[at + 3 * i + 1]),
                          static_cast<uint8_t>(b[at + 3 * i + 2]));
    } else {
      for (int i = 0; i < 256; ++i) palette[i] = qRgb(i, i, i);
    }
  }

  QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
  if (image.isNull()) return image;
  for (int64_t row = 0; row < height; ++row) {
    const uint8_t* line = &data[static_cast<size_t>(row * lineBytes)];
    QRgb* to = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(row)));
    for (int64_t column = 0; column < width; ++column) {
      if (palette8) {
        to[column] = palette[line[column]];
      } else if (rgb) {
        to[column] = qRgb(line[column], line[bytesPerLine + column], line[2 * bytesPerLine + column]);
      } else {
        const int bit = 7 - static_cast<int>(column & 7);
        const int64_t byte = column >> 3;
        int index = 0;
        for (int plane = 0; plane < planes; ++plane) index |= ((line[plane * bytesPerLine + byte] >> bit) & 1) << plane;
        to[column] = mono ? (index ? 0xFFFFFFFFu : 0xFF000000u) : kStandardColours[index];
      }
    }
  }
  return image;
}

QImage DecodePicture(std::string_view bytes) {
  if (StartsWith(bytes, "BM")) return DecodeWithQt(bytes, "BMP");
  if (StartsWith(bytes, "\xFF\xD8")) return DecodeWithQt(bytes, "JPEG");
  if (IsIconDirectory(bytes, 1)) return DecodeWithQt(bytes, "ICO");
  if (IsIconDirectory(bytes, 2)) return DecodeCursor(bytes);
  if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) return DecodeWithQt(bytes, "GIF");
  if (IsPcx(bytes)) return DecodePcx(bytes);
  return QImage();
}

}  // namespace tavrel
