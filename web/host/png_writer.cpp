/*
 * Builds a whole PNG file in memory and writes it in one go. The pixels become RGB rows, each with
 * a filter byte of 0. The rows go unchanged into a zlib stream of deflate stored blocks that ends
 * with an Adler-32 trailer, and that stream becomes the IDAT chunk between IHDR and IEND. PutChunk
 * frames each chunk with its length, its type, its data and a CRC-32 over the type and data, using
 * a table built on the first call.
 */
#include "web/host/png_writer.h"

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace tavrel {

namespace {

// A stored block holds at most this many bytes.
constexpr size_t kStoredBlockBytes = 65535;

const std::array<uint32_t, 256>& CrcTable() {
  // The lambda runs only once, on the first call, and later calls share the finished table.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

// The CRC covers bytes from `from` to the end of `bytes`, so a chunk's CRC skips its length field.
uint32_t Crc(const std::string& bytes, size_t from) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = from; i < bytes.size(); ++i) c = CrcTable()[(c ^ static_cast<uint8_t>(bytes[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// PNG stores its integers most significant byte first.
void PutBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutBigEndian(out, static_cast<uint32_t>(data.size()));
  const size_t typeAt = out.size();
  out.append(type, 4);
  out += data;
  PutBigEndian(out, Crc(out, typeAt));
}

}  // namespace

bool WritePngFile(const std::string& path, const uint32_t* pixels, int width, int height, int stride) {
  // The raw image: each row starts with filter type 0 (none).
  std::string raw;
  // Each row takes three bytes a pixel plus its filter byte. For example, 100 by 100 pixels gives
  // 100 * 301 = 30100 bytes.
  raw.reserve(static_cast<size_t>(height) * (static_cast<size_t>(width) * 3 + 1));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    // `stride` counts pixels, not bytes, so rows may be padded in the source.
    const uint32_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride);
    for (int x = 0; x < width; ++x) {
      raw.push_back(static_cast<char>((row[x] >> 16) & 0xFF));
      raw.push_back(static_cast<char>((row[x] >> 8) & 0xFF));
      raw.push_back(static_cast<char>(row[x] & 0xFF));
    }
  }
  // A zlib stream of stored blocks, ended by the Adler-32 of the raw bytes.
  std::string zlib = {'\x78', '\x01'};
  uint32_t a = 1, b = 0;
  for (char c : raw) {
    a = (a + static_cast<uint8_t>(c)) % 65521;
    b = (b + a) % 65521;
  }
  size_t at = 0;
  // A do-while loop, so even empty raw data yields one final stored block of length 0.
  do {
    // Example: 70000 raw bytes give a block of 65535 bytes, then a final block of 4465 bytes.
    const size_t length = std::min(kStoredBlockBytes, raw.size() - at);
    const bool last = at + length == raw.size();
    zlib.push_back(last ? 1 : 0);
    // LEN is written low byte first, then its ones' complement NLEN. For 65535 that is FF FF 00
    // 00.
    zlib.push_back(static_cast<char>(length & 0xFF));
    zlib.push_back(static_cast<char>(length >> 8));
    zlib.push_back(static_cast<char>(~length & 0xFF));
    zlib.push_back(static_cast<char>((~length >> 8) & 0xFF));
    zlib.append(raw, at, length);
    at += length;
  } while (at < raw.size());
  // The trailer puts the sum b in the high half and a in the low half, big-endian.
  PutBigEndian(zlib, (b << 16) | a);

  std::string header;
  PutBigEndian(header, static_cast<uint32_t>(width));
  PutBigEndian(header, static_cast<uint32_t>(height));
  header += std::string{8, 2, 0, 0, 0};  // 8 bits, RGB, deflate, adaptive filters, no interlace
  std::string file = "\x89PNG\r\n\x1a\n";
  PutChunk(file, "IHDR", header);
  PutChunk(file, "IDAT", zlib);
  PutChunk(file, "IEND", std::string());

  std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!out) return false;
  const bool written = std::fwrite(file.data(), 1, file.size(), out.get()) == file.size();
  // release() keeps the deleter from closing the file a second time, and a failed close also
  // counts as failure.
  return std::fclose(out.release()) == 0 && written;
}

}  // namespace tavrel
