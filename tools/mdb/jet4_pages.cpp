/*
 * Builds the raw pages of a Jet 4 file. The little-endian Append and Put helpers write every
 * number, low byte first. RowPage gathers rows and serialises them behind a header. UsageMap
 * builds the bitmaps that GlobalMapPage stores as rows of such a page. DatabaseDefinitionPage
 * fills page 0 and enciphers its settings block in place once the settings are written.
 */
#include "tools/mdb/jet4_pages.h"

#include <cstring>

namespace tavrel::mdb::jet4 {

namespace {

// Bytes 0x18 to 0x97 of page 0 are enciphered with RC4 under this fixed key.
constexpr std::array<uint8_t, 4> kHeaderKey = {0xC7, 0xDA, 0x39, 0x6B};
constexpr size_t kHeaderCipherStart = 0x18;
constexpr size_t kHeaderCipherLength = 128;
constexpr uint16_t kWesternCodePage = 1252;

// Builds the 256-byte state from the key, then XORs the keystream into the data in place, so the
// same call both enciphers and deciphers.
void Rc4(const std::array<uint8_t, 4>& key, uint8_t* data, size_t length) {
  std::array<uint8_t, 256> s;
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<uint8_t>(i);
  uint8_t j = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    j = static_cast<uint8_t>(j + s[i] + key[i % key.size()]);
    std::swap(s[i], s[j]);
  }
  uint8_t a = 0, b = 0;
  for (size_t n = 0; n < length; ++n) {
    a = static_cast<uint8_t>(a + 1);
    b = static_cast<uint8_t>(b + s[a]);
    std::swap(s[a], s[b]);
    data[n] ^= s[static_cast<uint8_t>(s[a] + s[b])];
  }
}

}  // namespace

void AppendU8(Bytes& out, uint8_t value) { out.push_back(static_cast<char>(value)); }
void AppendU16(Bytes& out, uint16_t value) {
  AppendU8(out, value & 0xFF);
  AppendU8(out, value >> 8);
}
void AppendU32(Bytes& out, uint32_t value) {
  AppendU16(out, value & 0xFFFF);
  AppendU16(out, value >> 16);
}
void PutU16(Bytes& out, size_t at, uint16_t value) {
  out[at] = static_cast<char>(value & 0xFF);
  out[at + 1] = static_cast<char>(value >> 8);
}
void PutU32(Bytes& out, size_t at, uint32_t value) {
  PutU16(out, at, value & 0xFFFF);
  PutU16(out, at + 2, value >> 16);
}

// Only one- to three-byte sequences are accepted. Lead bytes 0xC0 and 0xC1 (overlong two-byte
// forms), 0xF0 and above (four-byte, beyond U+FFFF) and stray trail bytes all fall to the failing
// branch. Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, written as E9 00.
std::optional<Bytes> Utf8ToUcs2(std::string_view text) {
  Bytes out;
  out.reserve(text.size() * 2);
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<uint8_t>(text[i]);
    uint32_t code = 0;
    size_t length = 0;
    if (lead < 0x80) {
      code = lead;
      length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      code = lead & 0x1F;
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      code = lead & 0x0F;
      length = 3;
    } else {
      return std::nullopt;
    }
    // A sequence cut off by the end of the text fails here rather than reading past it.
    if (i + length > text.size()) return std::nullopt;
    for (size_t k = 1; k < length; ++k) {
      const auto trail = static_cast<uint8_t>(text[i + k]);
      if ((trail & 0xC0) != 0x80) return std::nullopt;
      code = (code << 6) | (trail & 0x3F);
    }
    // Overlong three-byte forms and UTF-16 surrogates are not characters.
    if (length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) return std::nullopt;
    AppendU16(out, static_cast<uint16_t>(code));
    i += length;
  }
  return out;
}

bool AsciiCaseEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Lowest byte first, as AppendU32 writes it: page 0x0102 becomes {02, 01, 00, 00}.
PageOwner OwnerPage(uint32_t page) {
  return {static_cast<uint8_t>(page), static_cast<uint8_t>(page >> 8), static_cast<uint8_t>(page >> 16),
          static_cast<uint8_t>(page >> 24)};
}

size_t RowPage::Add(Bytes row) {
  // Each row costs its bytes plus a two-byte offset slot in the header, the same accounting Fits
  // uses. The returned index is the row number that RowPointer takes.
  used_ += row.size() + 2;
  rows_.push_back(std::move(row));
  return rows_.size() - 1;
}

Bytes RowPage::Serialize(const PageOwner& owner) const {
  Bytes page;
  AppendU8(page, 0x01);
  AppendU8(page, 0x01);
  AppendU16(page, static_cast<uint16_t>(FreeSpace()));
  for (uint8_t b : owner) AppendU8(page, b);
  AppendU32(page, 0);
  AppendU16(page, static_cast<uint16_t>(rows_.size()));
  // Padding to a full page leaves the gap between the offsets and the rows zeroed.
  page.resize(kPageSize, '\0');
  size_t end = kPageSize;
  // Rows stack downwards from the page end. Rows of 100 and 50 bytes start at 3996 and 3946, and
  // those offsets go at bytes 14 and 16.
  for (size_t i = 0; i < rows_.size(); ++i) {
    const size_t start = end - rows_[i].size();
    std::memcpy(page.data() + start, rows_[i].data(), rows_[i].size());
    PutU16(page, kRowPageHeaderSize + 2 * i, static_cast<uint16_t>(start));
    end = start;
  }
  return page;
}

Bytes UsageMap(uint32_t base, const std::vector<uint32_t>& marked) {
  Bytes map;
  AppendU8(map, 0);
  AppendU32(map, base);
  map.resize(5 + kMapBitmapSize, '\0');
  for (uint32_t page : marked) {
    // Page base + 10 is bit 10, which is bit 2 of byte 5 + 1 = 6.
    const uint32_t bit = page - base;
    map[5 + bit / 8] = static_cast<char>(static_cast<uint8_t>(map[5 + bit / 8]) | (1u << (bit % 8)));
  }
  return map;
}

// The enciphered part holds the code page (for texts that are not Unicode), a database key
// of 0 (so that no other page is enciphered) and the sort order.
Bytes DatabaseDefinitionPage() {
  Bytes page(kPageSize, '\0');
  page[1] = 0x01;
  static constexpr char kSignature[] = "Standard Jet DB";
  // sizeof includes the terminating NUL, so it is copied too.
  std::memcpy(page.data() + 4, kSignature, sizeof kSignature);
  PutU32(page, 0x14, 1);  // Jet 4
  PutU16(page, 0x3C, kWesternCodePage);
  PutU32(page, 0x3E, 0);
  PutU32(page, 0x6E, kGeneralSortOrder);
  // This runs last because the enciphered range 0x18 to 0x97 covers the settings written at 0x3C,
  // 0x3E and 0x6E.
  Rc4(kHeaderKey, reinterpret_cast<uint8_t*>(page.data() + kHeaderCipherStart), kHeaderCipherLength);
  return page;
}

// As Access keeps it: a first map with a bit for every free page (here those past the end
// of the file), and a second, empty one.
Bytes GlobalMapPage(uint32_t page_count) {
  std::vector<uint32_t> free_pages;
  // Marks pages page_count to 511 as free; when page_count is 512 or more, nothing is marked.
  for (uint32_t page = page_count; page < kPagesPerMap; ++page) free_pages.push_back(page);
  RowPage maps;
  maps.Add(UsageMap(0, free_pages));
  // Type 0, base 0 and no bits set.
  maps.Add(Bytes(5 + kMapBitmapSize, '\0'));
  return maps.Serialize(OwnerPage(1));
}

}  // namespace tavrel::mdb::jet4
