#include "turtle/picture_decoder.h"

#include <QByteArray>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/memory_limit.h"

namespace tavrel {

namespace {

uint16_t Word(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

uint32_t DoubleWord(std::string_view b, size_t at) { return Word(b, at) | (uint32_t{Word(b, at + 2)} << 16); }

uint32_t BigEndian(std::string_view b, size_t at, size_t bytes) {
  uint32_t value = 0;
  for (size_t i = 0; i < bytes; ++i) value = (value << 8) | static_cast<uint8_t>(b[at + i]);
  return value;
}

// A picture's size as its header declares it, in pixels.
struct DeclaredSize {
  int64_t width = 0;
  int64_t height = 0;
  void Include(int64_t w, int64_t h) {
    width = std::max(width, w);
    height = std::max(height, h);
  }
};

// BMP: the info header's width and height (negative for pictures stored top down), or the
// old core header's two words.
std::optional<DeclaredSize> BmpSize(std::string_view b, size_t header) {
  if (b.size() < header + 12) return std::nullopt;
  DeclaredSize size;
  if (DoubleWord(b, header) == 12) {
    size.Include(Word(b, header + 4), Word(b, header + 6));
  } else {
    const int64_t width = static_cast<int32_t>(DoubleWord(b, header + 4));
    const int64_t height = static_cast<int32_t>(DoubleWord(b, header + 8));
    size.Include(width < 0 ? -width : width, height < 0 ? -height : height);
  }
  return size;
}

// JPEG: the frame header (SOF0 to SOF15, which are C0 to CF without C4, C8 and CC), found
// by walking the marker segments before the scan.
std::optional<DeclaredSize> JpegSize(std::string_view b) {
  size_t at = 2;
  while (at + 4 <= b.size()) {
    if (static_cast<uint8_t>(b[at]) != 0xFF) return std::nullopt;
    const uint8_t marker = static_cast<uint8_t>(b[at + 1]);
    if (marker == 0xFF) {
      ++at;  // fill byte
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
      at += 2;  // markers without a segment
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // the scan before any frame
    const size_t length = BigEndian(b, at + 2, 2);
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (at + 9 > b.size()) return std::nullopt;
      DeclaredSize size;
      size.Include(BigEndian(b, at + 7, 2), BigEndian(b, at + 5, 2));
      return size;
    }
    if (length < 2) return std::nullopt;
    at += 2 + length;
  }
  return std::nullopt;
}

// GIF: the logical screen, and the first image, which a reader may take as the screen
// when the screen declares none.
std::optional<DeclaredSize> GifSize(std::string_view b) {
  if (b.size() < 13) return std::nullopt;
  DeclaredSize size;
  size.Include(Word(b, 6), Word(b, 8));
  const uint8_t flags = static_cast<uint8_t>(b[10]);
  size_t at = 13 + ((flags & 0x80) ? 3 * (size_t{2} << (flags & 7)) : 0);
  while (at < b.size()) {
    const uint8_t block = static_cast<uint8_t>(b[at]);
    if (block == 0x2C) {
      if (at + 9 > b.size()) break;
      size.Include(int64_t{Word(b, at + 1)} + Word(b, at + 5), int64_t{Word(b, at + 3)} + Word(b, at + 7));
      break;
    }
    if (block != 0x21 || at + 2 > b.size()) break;
    at += 2;  // an extension: its label, then sub-blocks up to an empty one
    while (at < b.size() && b[at] != 0) at += 1 + static_cast<uint8_t>(b[at]);
    ++at;
  }
  return size;
}

// ICO and CUR: every directory entry (0 stands for 256), and the header of the picture it
// points to, a PNG or a BMP info header of twice the height (the mask lies below).
std::optional<DeclaredSize> IconSize(std::string_view b) {
  DeclaredSize size;
  const size_t count = Word(b, 4);
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = 6 + 16 * i;
    if (entry + 16 > b.size()) return std::nullopt;
    const uint8_t width = static_cast<uint8_t>(b[entry]), height = static_cast<uint8_t>(b[entry + 1]);
    size.Include(width ? width : 256, height ? height : 256);
    const size_t offset = DoubleWord(b, entry + 12);
    if (offset >= b.size()) continue;
    if (b.substr(offset, 8) == "\x89PNG\r\n\x1A\n") {
      if (offset + 24 > b.size()) return std::nullopt;
      size.Include(BigEndian(b, offset + 16, 4), BigEndian(b, offset + 20, 4));
    } else if (std::optional<DeclaredSize> bitmap = BmpSize(b, offset)) {
      size.Include(bitmap->width, (bitmap->height + 1) / 2);
    }
  }
  return size;
}

// PCX: the window from its two corners.
DeclaredSize PcxSize(std::string_view b) {
  DeclaredSize size;
  size.Include(int64_t{Word(b, 8)} - Word(b, 4) + 1, int64_t{Word(b, 10)} - Word(b, 6) + 1);
  return size;
}

bool WithinPixelLimit(const DeclaredSize& size) {
  return size.width > 0 && size.height > 0 && size.width * size.height <= kMaxPicturePixels;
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
  const DeclaredSize size = PcxSize(b);
  if (!WithinPixelLimit(size)) return QImage();
  const int bits = static_cast<uint8_t>(b[3]);
  const int64_t width = size.width;
  const int64_t height = size.height;
  const int planes = static_cast<uint8_t>(b[65]);
  const int64_t bytesPerLine = Word(b, 66);
  if (bytesPerLine * 8 < width * bits) return QImage();
  const bool palette8 = bits == 8 && planes == 1;
  const bool rgb = bits == 8 && (planes == 3 || planes == 4);
  const bool mono = bits == 1 && planes == 1;
  const bool sixteen = bits == 1 && planes == 4;
  if (!palette8 && !rgb && !mono && !sixteen) return QImage();

  // The run-length stream: a byte with the two top bits set repeats the next byte by its
  // low six bits. A file cut short leaves the rest of the picture black. The stream is
  // decoded one line at a time (a run may go on into the next line): a header can declare
  // lines far longer than their pixels need, and a few bytes must not make the decoder
  // fill gigabytes of padding.
  const size_t lineBytes = static_cast<size_t>(bytesPerLine * planes);
  std::vector<uint8_t> line(lineBytes, 0);
  std::string_view body = b;
  if (palette8 && b.size() >= 128 + 769 && static_cast<uint8_t>(b[b.size() - 769]) == 0x0C)
    body = b.substr(0, b.size() - 769);
  size_t in = 128;
  size_t runLeft = 0;
  uint8_t runValue = 0;
  bool streamEnded = false;
  // Fills `line` from the stream; once the stream has ended, the line is (and stays) zero.
  auto decodeLine = [&] {
    size_t out = 0;
    while (out < lineBytes && !streamEnded) {
      if (runLeft > 0) {
        const size_t count = std::min(runLeft, lineBytes - out);
        std::memset(&line[out], runValue, count);
        out += count;
        runLeft -= count;
      } else if (in >= body.size()) {
        streamEnded = true;
      } else {
        runValue = static_cast<uint8_t>(body[in++]);
        runLeft = 1;
        if ((runValue & 0xC0) == 0xC0) {
          runLeft = runValue & 0x3F;
          if (in < body.size()) runValue = static_cast<uint8_t>(body[in++]);
          else streamEnded = true;
        }
      }
    }
    if (out < lineBytes) std::memset(&line[out], 0, lineBytes - out);
  };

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
    if (!streamEnded) decodeLine();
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
  if (bytes.size() > kMaxPictureFileBytes) return QImage();
  enum class Format { Bmp, Jpeg, Icon, Cursor, Gif, Pcx } format;
  std::optional<DeclaredSize> size;
  if (StartsWith(bytes, "BM")) {
    format = Format::Bmp;
    size = BmpSize(bytes, 14);
  } else if (StartsWith(bytes, "\xFF\xD8")) {
    format = Format::Jpeg;
    size = JpegSize(bytes);
  } else if (IsIconDirectory(bytes, 1) || IsIconDirectory(bytes, 2)) {
    format = IsIconDirectory(bytes, 1) ? Format::Icon : Format::Cursor;
    size = IconSize(bytes);
  } else if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) {
    format = Format::Gif;
    size = GifSize(bytes);
  } else if (IsPcx(bytes)) {
    format = Format::Pcx;
    size = PcxSize(bytes);
  } else {
    return QImage();
  }
  // The size the header declares decides before any decoder allocates for it: a few bytes
  // can declare gigabytes.
  if (!size || !WithinPixelLimit(*size)) return QImage();
  EnsureScriptMemory(static_cast<uint64_t>(size->width * size->height) * 4);
  QImage picture;
  switch (format) {
    case Format::Bmp: picture = DecodeWithQt(bytes, "BMP"); break;
    case Format::Jpeg: picture = DecodeWithQt(bytes, "JPEG"); break;
    case Format::Icon: picture = DecodeWithQt(bytes, "ICO"); break;
    case Format::Cursor: picture = DecodeCursor(bytes); break;
    case Format::Gif: picture = DecodeWithQt(bytes, "GIF"); break;
    case Format::Pcx: picture = DecodePcx(bytes); break;
  }
  return picture;
}

}  // namespace tavrel
