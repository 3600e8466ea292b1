// The page-level pieces of the Jet 4 file format, as the mdbtools project documents it
// (HACKING.md): little-endian numbers, UCS-2 text, row pages (data and long-value pages),
// usage maps, and the two pages every database begins with.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::mdb::jet4 {

using Bytes = std::string;

inline constexpr size_t kPageSize = 4096;
// A row page begins with its type, a constant 1, its free space, its owner (the definition
// page of the table it belongs to, or "LVAL"), four unknown bytes and its row count; the
// row offsets follow.
inline constexpr size_t kRowPageHeaderSize = 14;
inline constexpr size_t kRowPageCapacity = kPageSize - kRowPageHeaderSize;
// The largest row: alone on its page with its two-byte offset.
inline constexpr size_t kMaxRowSize = kRowPageCapacity - 2;
// A type 0 usage map: its type, the page its first bit stands for, then 64 bytes of bits.
inline constexpr size_t kMapBitmapSize = 64;
inline constexpr uint32_t kPagesPerMap = kMapBitmapSize * 8;
// The "General" sort order of Access 2000, for the database and its text columns.
inline constexpr uint16_t kGeneralSortOrder = 0x0409;

void AppendU8(Bytes& out, uint8_t value);
void AppendU16(Bytes& out, uint16_t value);
void AppendU32(Bytes& out, uint32_t value);
void PutU16(Bytes& out, size_t at, uint16_t value);
void PutU32(Bytes& out, size_t at, uint32_t value);

// A pointer to a row: the page in the upper three bytes, the row number in the lowest.
inline uint32_t RowPointer(uint32_t page, size_t row) { return (page << 8) | static_cast<uint32_t>(row); }

// UTF-8 to little-endian UCS-2. Fails on malformed UTF-8 and on characters beyond U+FFFF,
// which UCS-2 cannot hold.
std::optional<Bytes> Utf8ToUcs2(std::string_view text);

// Names compare as Jet compares them: ASCII letters without regard to case.
bool AsciiCaseEqual(std::string_view a, std::string_view b);

using PageOwner = std::array<uint8_t, 4>;
PageOwner OwnerPage(uint32_t page);
inline constexpr PageOwner kLongValueOwner = {'L', 'V', 'A', 'L'};
inline constexpr PageOwner kNoOwner = {0, 0, 0, 0};

// A row page being filled: rows are kept in the order added and laid out from the end of
// the page towards its header.
class RowPage {
 public:
  bool Fits(size_t row_size) const { return used_ + row_size + 2 <= kRowPageCapacity; }
  size_t FreeSpace() const { return kRowPageCapacity - used_; }
  size_t Add(Bytes row);
  Bytes& Row(size_t index) { return rows_[index]; }
  Bytes Serialize(const PageOwner& owner) const;

 private:
  std::vector<Bytes> rows_;
  size_t used_ = 0;
};

// A type 0 usage map whose bits stand for the pages from base on; every page of marked
// (each within 512 pages of base) gets its bit.
Bytes UsageMap(uint32_t base, const std::vector<uint32_t>& marked);

// Page 0: the signature, the Jet version and the database's settings.
Bytes DatabaseDefinitionPage();

// Page 1: the map of the file's free pages.
Bytes GlobalMapPage(uint32_t page_count);

}  // namespace tavrel::mdb::jet4
