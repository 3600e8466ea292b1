// The layout written here follows the Jet 4 file format as the mdbtools project documents
// it (HACKING.md): 4 KiB pages; page 0 describes the database, page 1 holds the global page
// map, page 2 defines the catalog table MSysObjects, whose rows name every table and give
// the page of its definition. Each table owns a definition page, a page of usage maps, its
// data pages and, per memo or OLE column, the long-value ("LVAL") pages that hold values
// too long to sit in a row.
//
// The database is planned before a byte is written: rows are encoded once to learn their
// sizes, packed onto pages, and only then are page numbers handed out, so that every
// pointer (catalog id, map, long value) is known when the pages are finally serialised.
#include "tools/mdb/jet4_writer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <optional>
#include <system_error>
#include <unistd.h>

namespace tavrel::mdb {

namespace {

using Bytes = std::string;

constexpr size_t kPageSize = 4096;
// A data page begins with its type, a constant 1, its free space, the owning table's
// definition page (or "LVAL"), four unknown bytes and its row count; the row offsets follow.
constexpr size_t kRowPageHeaderSize = 14;
constexpr size_t kRowPageCapacity = kPageSize - kRowPageHeaderSize;
// The largest row: alone on its page with its two-byte offset.
constexpr size_t kMaxRowSize = kRowPageCapacity - 2;
// A type 0 usage map: its type, the page its first bit stands for, then 64 bytes of bits.
constexpr size_t kMapBitmapSize = 64;
constexpr uint32_t kPagesPerMap = kMapBitmapSize * 8;
// The twelve bytes that stand in a row for a memo or OLE value: its length with the storage
// flags in the top byte, the pointer to its first long-value row, four unused bytes.
constexpr size_t kLongValueFieldSize = 12;
constexpr uint32_t kLongValueInline = 0x80000000;
constexpr uint32_t kLongValueSingleRow = 0x40000000;
constexpr uint32_t kMaxLongValueSize = 0x00FFFFFF;
// Values up to this size stay in the row; longer ones go to long-value pages, one row when
// they fit on a page, else a chain of rows that each begin with the pointer to the next.
constexpr size_t kInlineLongValueLimit = 128;
constexpr size_t kChainChunkSize = kMaxRowSize - 4;
constexpr size_t kTableDefinitionHeaderSize = 63;
constexpr size_t kColumnEntrySize = 25;
constexpr size_t kMaxTextUnits = 255;
constexpr size_t kMaxBinarySize = 255;
constexpr size_t kMaxNameUnits = 64;
constexpr uint16_t kGeneralSortOrder = 0x0409;
constexpr uint16_t kWesternCodePage = 1252;
constexpr uint32_t kCatalogPage = 2;
constexpr uint8_t kUserTable = 0x4E;
constexpr uint8_t kSystemTable = 0x53;
constexpr uint32_t kSystemObjectFlag = 0x80000000;
constexpr int64_t kRootContainerId = 0x0F000000;
constexpr int64_t kTablesContainerId = 0x0F000001;
constexpr int16_t kCatalogTypeTable = 1;
constexpr int16_t kCatalogTypeContainer = 3;
// Bytes 0x18 to 0x97 of page 0 are enciphered with RC4 under this fixed key.
constexpr std::array<uint8_t, 4> kHeaderKey = {0xC7, 0xDA, 0x39, 0x6B};
constexpr size_t kHeaderCipherStart = 0x18;
constexpr size_t kHeaderCipherLength = 128;

void AppendU8(Bytes& out, uint8_t value) { out.push_back(static_cast<char>(value)); }
void AppendU16(Bytes& out, uint16_t value) {
  AppendU8(out, value & 0xFF);
  AppendU8(out, value >> 8);
}
void AppendU32(Bytes& out, uint32_t value) {
  AppendU16(out, value & 0xFFFF);
  AppendU16(out, value >> 16);
}
void AppendZeros(Bytes& out, size_t count) { out.append(count, '\0'); }
void PutU16(Bytes& out, size_t at, uint16_t value) {
  out[at] = static_cast<char>(value & 0xFF);
  out[at + 1] = static_cast<char>(value >> 8);
}
void PutU32(Bytes& out, size_t at, uint32_t value) {
  PutU16(out, at, value & 0xFFFF);
  PutU16(out, at + 2, value >> 16);
}

// A pointer to a row: the page in the upper three bytes, the row number in the lowest.
uint32_t RowPointer(uint32_t page, size_t row) { return (page << 8) | static_cast<uint32_t>(row); }

// UTF-8 to little-endian UCS-2. Fails on malformed UTF-8 and on characters beyond U+FFFF,
// which UCS-2 cannot hold.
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

// A row page (data or long-value page) being filled: rows are kept in the order added and
// laid out from the end of the page towards its header.
class RowPage {
 public:
  bool Fits(size_t row_size) const { return used_ + row_size + 2 <= kRowPageCapacity; }
  size_t FreeSpace() const { return kRowPageCapacity - used_; }
  size_t Add(Bytes row) {
    used_ += row.size() + 2;
    rows_.push_back(std::move(row));
    return rows_.size() - 1;
  }
  Bytes& Row(size_t index) { return rows_[index]; }

  // owner: the four bytes after the free space, the table definition page of a data page or
  // the letters "LVAL" of a long-value page.
  Bytes Serialize(const std::array<uint8_t, 4>& owner) const {
    Bytes page;
    AppendU8(page, 0x01);
    AppendU8(page, 0x01);
    AppendU16(page, static_cast<uint16_t>(FreeSpace()));
    for (uint8_t b : owner) AppendU8(page, b);
    AppendU32(page, 0);
    AppendU16(page, static_cast<uint16_t>(rows_.size()));
    page.resize(kPageSize, '\0');
    size_t end = kPageSize;
    for (size_t i = 0; i < rows_.size(); ++i) {
      const size_t start = end - rows_[i].size();
      std::memcpy(page.data() + start, rows_[i].data(), rows_[i].size());
      PutU16(page, kRowPageHeaderSize + 2 * i, static_cast<uint16_t>(start));
      end = start;
    }
    return page;
  }

 private:
  std::vector<Bytes> rows_;
  size_t used_ = 0;
};

std::array<uint8_t, 4> PageOwner(uint32_t page) {
  return {static_cast<uint8_t>(page), static_cast<uint8_t>(page >> 8), static_cast<uint8_t>(page >> 16),
          static_cast<uint8_t>(page >> 24)};
}
constexpr std::array<uint8_t, 4> kLongValueOwner = {'L', 'V', 'A', 'L'};
constexpr std::array<uint8_t, 4> kNoOwner = {0, 0, 0, 0};

// A usage map over pages [first, first + count): every page marked in `marked` gets its bit.
Bytes UsageMap(uint32_t base, const std::vector<uint32_t>& marked) {
  Bytes map;
  AppendU8(map, 0);
  AppendU32(map, base);
  map.resize(5 + kMapBitmapSize, '\0');
  for (uint32_t page : marked) {
    const uint32_t bit = page - base;
    map[5 + bit / 8] = static_cast<char>(static_cast<uint8_t>(map[5 + bit / 8]) | (1u << (bit % 8)));
  }
  return map;
}

bool IsLongValue(ColumnType type) { return type == ColumnType::kMemo || type == ColumnType::kOle; }
bool IsTextual(ColumnType type) { return type == ColumnType::kText || type == ColumnType::kMemo; }

size_t FixedSize(ColumnType type) {
  switch (type) {
    case ColumnType::kInteger:
      return 2;
    case ColumnType::kLong:
      return 4;
    case ColumnType::kDateTime:
      return 8;
    default:
      return 0;
  }
}

uint16_t DeclaredLength(ColumnType type) {
  switch (type) {
    case ColumnType::kText:
      return kMaxTextUnits * 2;
    case ColumnType::kBinary:
      return kMaxBinarySize;
    case ColumnType::kMemo:
    case ColumnType::kOle:
      return 0;
    default:
      return static_cast<uint16_t>(FixedSize(type));
  }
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

// Object names as Jet allows them: 1 to 64 characters, no leading blank, no control
// characters and none of . ! ` [ ].
Bytes EncodeName(const std::string& name, const std::string& what) {
  auto units = Utf8ToUcs2(name);
  if (!units) throw WriteError(what + " \"" + name + "\" is not UTF-8 text of the Basic Multilingual Plane");
  if (units->empty()) throw WriteError(what + " has an empty name");
  if (units->size() / 2 > kMaxNameUnits) throw WriteError(what + " \"" + name + "\" is longer than 64 characters");
  if (name.front() == ' ') throw WriteError(what + " \"" + name + "\" begins with a blank");
  for (char c : name) {
    if (static_cast<uint8_t>(c) < 0x20 || c == '.' || c == '!' || c == '`' || c == '[' || c == ']') {
      throw WriteError(what + " \"" + name + "\" holds a character that Jet names cannot hold");
    }
  }
  return *units;
}

struct ColumnLayout {
  bool fixed = false;
  uint16_t fixed_offset = 0;  // within the fixed area of a row
  uint16_t var_index = 0;     // position among the variable-length columns
};

// Where a memo or OLE value of one row is kept.
struct LongValuePlace {
  enum class Kind { kNone, kInline, kSingleRow, kChain } kind = Kind::kNone;
  size_t local_page = 0;  // among the column's long-value pages
  size_t row = 0;
  uint32_t length = 0;
};

struct EncodedCell {
  bool null = true;
  Bytes bytes;  // little-endian number, UCS-2 text or raw bytes
};

// A chained long-value row whose first four bytes must point at the next chunk, which is
// row 0 of the given local page.
struct ChainLink {
  size_t local_page;
  size_t row;
  size_t next_local_page;
};

struct LongColumnPages {
  std::vector<RowPage> pages;
  std::vector<ChainLink> links;
  uint32_t first_page = 0;  // assigned with the page numbers
};

struct TablePlan {
  const Table* table = nullptr;
  bool system = false;
  Bytes encoded_name;
  std::vector<Bytes> encoded_column_names;
  std::vector<ColumnLayout> layout;
  size_t fixed_area_size = 0;
  size_t var_count = 0;
  std::vector<std::vector<EncodedCell>> cells;
  std::vector<std::vector<LongValuePlace>> long_values;
  std::vector<size_t> row_page;  // local data page of each row
  size_t data_page_count = 1;
  std::vector<LongColumnPages> long_columns;  // one per column; empty for short columns
  // Page numbers, assigned after planning.
  uint32_t definition_page = 0;
  uint32_t map_page = 0;
  uint32_t first_data_page = 0;
};

std::string Where(const Table& table, size_t column, size_t row) {
  return "table \"" + table.name + "\", column \"" + table.columns[column].name + "\", row " + std::to_string(row + 1);
}

EncodedCell EncodeCell(const Table& table, size_t column, size_t row) {
  const Cell& cell = table.rows[row][column];
  const ColumnType type = table.columns[column].type;
  EncodedCell encoded;
  if (std::holds_alternative<std::monostate>(cell)) return encoded;
  encoded.null = false;
  switch (type) {
    case ColumnType::kInteger:
    case ColumnType::kLong: {
      const int64_t* value = std::get_if<int64_t>(&cell);
      if (!value) throw WriteError(Where(table, column, row) + ": a whole number is needed");
      const int64_t low = type == ColumnType::kInteger ? INT16_MIN : INT32_MIN;
      const int64_t high = type == ColumnType::kInteger ? INT16_MAX : INT32_MAX;
      if (*value < low || *value > high) throw WriteError(Where(table, column, row) + ": the number is out of range");
      if (type == ColumnType::kInteger) {
        AppendU16(encoded.bytes, static_cast<uint16_t>(*value));
      } else {
        AppendU32(encoded.bytes, static_cast<uint32_t>(*value));
      }
      return encoded;
    }
    case ColumnType::kDateTime: {
      const double* value = std::get_if<double>(&cell);
      if (!value) throw WriteError(Where(table, column, row) + ": a date is needed");
      uint64_t bits;
      std::memcpy(&bits, value, sizeof bits);
      AppendU32(encoded.bytes, static_cast<uint32_t>(bits));
      AppendU32(encoded.bytes, static_cast<uint32_t>(bits >> 32));
      return encoded;
    }
    default:
      break;
  }
  const std::string* text = std::get_if<std::string>(&cell);
  if (!text) throw WriteError(Where(table, column, row) + ": a text is needed");
  if (IsTextual(type)) {
    auto units = Utf8ToUcs2(*text);
    if (!units) throw WriteError(Where(table, column, row) + ": not UTF-8 text of the Basic Multilingual Plane");
    // Jet marks compressed text with the bytes FF FE in front; an uncompressed text that
    // begins with U+FEFF would be read as compressed.
    if (units->size() >= 2 && static_cast<uint8_t>((*units)[0]) == 0xFF && static_cast<uint8_t>((*units)[1]) == 0xFE) {
      throw WriteError(Where(table, column, row) + ": a text cannot begin with U+FEFF");
    }
    if (type == ColumnType::kText && units->size() / 2 > kMaxTextUnits) {
      throw WriteError(Where(table, column, row) + ": longer than 255 characters");
    }
    encoded.bytes = std::move(*units);
  } else {
    if (type == ColumnType::kBinary && text->size() > kMaxBinarySize) {
      throw WriteError(Where(table, column, row) + ": longer than 255 bytes");
    }
    encoded.bytes = *text;
  }
  if (IsLongValue(type) && encoded.bytes.size() > kMaxLongValueSize) {
    throw WriteError(Where(table, column, row) + ": the value is too long");
  }
  return encoded;
}

// Bytes that a variable-length column takes in a row.
size_t VariableSize(const TablePlan& plan, size_t row, size_t column) {
  const EncodedCell& cell = plan.cells[row][column];
  if (cell.null) return 0;
  if (!IsLongValue(plan.table->columns[column].type)) return cell.bytes.size();
  const LongValuePlace& place = plan.long_values[row][column];
  return kLongValueFieldSize + (place.kind == LongValuePlace::Kind::kInline ? cell.bytes.size() : 0);
}

size_t NullMaskSize(const Table& table) { return (table.columns.size() + 7) / 8; }

size_t RowSize(const TablePlan& plan, size_t row) {
  size_t size = 2 + plan.fixed_area_size + NullMaskSize(*plan.table);
  if (plan.var_count == 0) return size;
  for (size_t c = 0; c < plan.table->columns.size(); ++c) {
    if (!plan.layout[c].fixed) size += VariableSize(plan, row, c);
  }
  return size + 2 + 2 * plan.var_count + 2;
}

// Puts a long value on the column's long-value pages and says where it went.
LongValuePlace PlaceLongValue(LongColumnPages& pages, const Bytes& value) {
  LongValuePlace place;
  place.length = static_cast<uint32_t>(value.size());
  if (value.size() <= kInlineLongValueLimit) {
    place.kind = LongValuePlace::Kind::kInline;
    return place;
  }
  if (value.size() <= kMaxRowSize) {
    place.kind = LongValuePlace::Kind::kSingleRow;
    if (pages.pages.empty() || !pages.pages.back().Fits(value.size())) pages.pages.emplace_back();
    place.local_page = pages.pages.size() - 1;
    place.row = pages.pages.back().Add(value);
    return place;
  }
  // A chain: each chunk on a page of its own, so that every link points at row 0.
  place.kind = LongValuePlace::Kind::kChain;
  place.local_page = pages.pages.size();
  place.row = 0;
  for (size_t offset = 0; offset < value.size(); offset += kChainChunkSize) {
    Bytes chunk(4, '\0');
    chunk += value.substr(offset, kChainChunkSize);
    pages.pages.emplace_back();
    const size_t page = pages.pages.size() - 1;
    pages.pages.back().Add(std::move(chunk));
    if (offset + kChainChunkSize < value.size()) pages.links.push_back({page, 0, page + 1});
  }
  return place;
}

TablePlan PlanTable(const Table& table, bool system) {
  TablePlan plan;
  plan.table = &table;
  plan.system = system;
  plan.encoded_name = EncodeName(table.name, "table");
  if (table.columns.empty()) throw WriteError("table \"" + table.name + "\" has no columns");
  if (table.columns.size() > 255) throw WriteError("table \"" + table.name + "\" has more than 255 columns");
  for (size_t c = 0; c < table.columns.size(); ++c) {
    plan.encoded_column_names.push_back(EncodeName(table.columns[c].name, "a column of table \"" + table.name + "\""));
    for (size_t k = 0; k < c; ++k) {
      if (AsciiCaseEqual(table.columns[k].name, table.columns[c].name)) {
        throw WriteError("table \"" + table.name + "\" has two columns named \"" + table.columns[c].name + "\"");
      }
    }
    ColumnLayout layout;
    const size_t fixed_size = FixedSize(table.columns[c].type);
    if (fixed_size > 0) {
      layout.fixed = true;
      layout.fixed_offset = static_cast<uint16_t>(plan.fixed_area_size);
      plan.fixed_area_size += fixed_size;
    } else {
      layout.var_index = static_cast<uint16_t>(plan.var_count++);
    }
    plan.layout.push_back(layout);
  }

  plan.long_columns.resize(table.columns.size());
  RowPage packing;
  size_t page = 0;
  for (size_t r = 0; r < table.rows.size(); ++r) {
    if (table.rows[r].size() != table.columns.size()) {
      throw WriteError("table \"" + table.name + "\", row " + std::to_string(r + 1) + ": wrong number of cells");
    }
    std::vector<EncodedCell> cells;
    std::vector<LongValuePlace> long_values(table.columns.size());
    for (size_t c = 0; c < table.columns.size(); ++c) {
      cells.push_back(EncodeCell(table, c, r));
      if (IsLongValue(table.columns[c].type) && !cells.back().null) {
        long_values[c] = PlaceLongValue(plan.long_columns[c], cells.back().bytes);
      }
    }
    plan.cells.push_back(std::move(cells));
    plan.long_values.push_back(std::move(long_values));
    const size_t size = RowSize(plan, r);
    if (size > kMaxRowSize) {
      throw WriteError("table \"" + table.name + "\", row " + std::to_string(r + 1) + ": the row is too long");
    }
    if (!packing.Fits(size)) {
      packing = RowPage();
      ++page;
    }
    packing.Add(Bytes(size, '\0'));
    plan.row_page.push_back(page);
  }
  plan.data_page_count = page + 1;
  if (plan.data_page_count > kPagesPerMap) throw WriteError("table \"" + table.name + "\" is too large");
  for (const LongColumnPages& column : plan.long_columns) {
    if (column.pages.size() > kPagesPerMap) throw WriteError("table \"" + table.name + "\" holds too much long text");
  }
  return plan;
}

Bytes EncodeRow(const TablePlan& plan, size_t row) {
  const Table& table = *plan.table;
  Bytes out;
  AppendU16(out, static_cast<uint16_t>(table.columns.size()));
  const size_t fixed_start = out.size();
  AppendZeros(out, plan.fixed_area_size);
  std::vector<uint16_t> var_offsets(plan.var_count);
  Bytes null_mask(NullMaskSize(table), '\0');
  for (size_t c = 0; c < table.columns.size(); ++c) {
    const EncodedCell& cell = plan.cells[row][c];
    if (!cell.null) null_mask[c / 8] = static_cast<char>(static_cast<uint8_t>(null_mask[c / 8]) | (1u << (c % 8)));
    if (plan.layout[c].fixed) {
      if (!cell.null) std::memcpy(out.data() + fixed_start + plan.layout[c].fixed_offset, cell.bytes.data(), cell.bytes.size());
    }
  }
  for (size_t c = 0; c < table.columns.size(); ++c) {
    if (plan.layout[c].fixed) continue;
    var_offsets[plan.layout[c].var_index] = static_cast<uint16_t>(out.size());
    const EncodedCell& cell = plan.cells[row][c];
    if (cell.null) continue;
    if (!IsLongValue(table.columns[c].type)) {
      out += cell.bytes;
      continue;
    }
    const LongValuePlace& place = plan.long_values[row][c];
    uint32_t length = place.length;
    uint32_t pointer = 0;
    switch (place.kind) {
      case LongValuePlace::Kind::kInline:
        length |= kLongValueInline;
        break;
      case LongValuePlace::Kind::kSingleRow:
        length |= kLongValueSingleRow;
        pointer = RowPointer(plan.long_columns[c].first_page + static_cast<uint32_t>(place.local_page), place.row);
        break;
      case LongValuePlace::Kind::kChain:
        pointer = RowPointer(plan.long_columns[c].first_page + static_cast<uint32_t>(place.local_page), place.row);
        break;
      case LongValuePlace::Kind::kNone:
        break;
    }
    AppendU32(out, length);
    AppendU32(out, pointer);
    AppendU32(out, 0);
    if (place.kind == LongValuePlace::Kind::kInline) out += cell.bytes;
  }
  if (plan.var_count > 0) {
    // The end of the variable data, the offsets from the last column to the first, and
    // their count.
    AppendU16(out, static_cast<uint16_t>(out.size()));
    for (size_t i = plan.var_count; i-- > 0;) AppendU16(out, var_offsets[i]);
    AppendU16(out, static_cast<uint16_t>(plan.var_count));
  }
  out += null_mask;
  return out;
}

Bytes EncodeTableDefinition(const TablePlan& plan) {
  const Table& table = *plan.table;
  Bytes out;
  AppendU8(out, 0x02);
  AppendU8(out, 0x01);
  AppendU16(out, 0);  // free space, set below
  AppendU32(out, 0);  // no continuation page
  AppendU32(out, 0);  // length of the definition, set below
  AppendU32(out, 0);
  AppendU32(out, static_cast<uint32_t>(table.rows.size()));
  AppendU32(out, 0);  // next autonumber
  AppendU8(out, 0x01);
  AppendZeros(out, 3 + 4 + 8);
  AppendU8(out, plan.system ? kSystemTable : kUserTable);
  AppendU16(out, static_cast<uint16_t>(table.columns.size()));
  AppendU16(out, static_cast<uint16_t>(plan.var_count));
  AppendU16(out, static_cast<uint16_t>(table.columns.size()));
  AppendU32(out, 0);  // logical indexes
  AppendU32(out, 0);  // index entries
  AppendU32(out, RowPointer(plan.map_page, 0));
  AppendU32(out, RowPointer(plan.map_page, 1));
  for (size_t c = 0; c < table.columns.size(); ++c) {
    const ColumnType type = table.columns[c].type;
    AppendU8(out, static_cast<uint8_t>(type));
    AppendU32(out, 0);
    AppendU16(out, static_cast<uint16_t>(c));
    AppendU16(out, plan.layout[c].var_index);
    AppendU16(out, static_cast<uint16_t>(c));
    AppendU16(out, IsTextual(type) ? kGeneralSortOrder : 0);
    AppendU16(out, 0);
    AppendU8(out, plan.layout[c].fixed ? 0x03 : 0x02);  // fixed length; may be null
    AppendU8(out, 0);                                    // text is not compressed
    AppendU32(out, 0);
    AppendU16(out, plan.layout[c].fixed_offset);
    AppendU16(out, DeclaredLength(type));
  }
  for (const Bytes& name : plan.encoded_column_names) {
    AppendU16(out, static_cast<uint16_t>(name.size()));
    out += name;
  }
  // Each long-value column names the maps of its long-value pages (rows 2, 3, … of the
  // table's map page, in column order).
  size_t map_row = 2;
  for (size_t c = 0; c < table.columns.size(); ++c) {
    if (!IsLongValue(table.columns[c].type)) continue;
    AppendU16(out, static_cast<uint16_t>(c));
    AppendU32(out, RowPointer(plan.map_page, map_row));
    AppendU32(out, RowPointer(plan.map_page, map_row + 1));
    map_row += 2;
  }
  AppendU16(out, 0xFFFF);
  if (out.size() > kPageSize) throw WriteError("table \"" + table.name + "\" has too many columns for one definition page");
  PutU32(out, 8, static_cast<uint32_t>(out.size()));
  PutU16(out, 2, static_cast<uint16_t>(kPageSize - 8 - out.size()));
  out.resize(kPageSize, '\0');
  return out;
}

// The table's usage maps: all its data pages, those with room left, then the same pair
// for the long-value pages of each long-value column.
Bytes EncodeMapPage(const TablePlan& plan, const std::vector<RowPage>& data_pages) {
  RowPage maps;
  auto add_pair = [&maps, &plan](uint32_t first, const std::vector<RowPage>& pages) {
    std::vector<uint32_t> used, with_room;
    for (size_t i = 0; i < pages.size(); ++i) {
      used.push_back(first + static_cast<uint32_t>(i));
      if (pages[i].FreeSpace() > 0) with_room.push_back(first + static_cast<uint32_t>(i));
    }
    // A map stands for 512 pages from its base; a base of 0 covers small files the way
    // Access writes them.
    const uint32_t base = first + pages.size() <= kPagesPerMap ? 0 : first;
    Bytes used_map = UsageMap(base, used);
    Bytes room_map = UsageMap(base, with_room);
    if (!maps.Fits(used_map.size() + 2 + room_map.size())) {
      throw WriteError("table \"" + plan.table->name + "\" has too many long-value columns");
    }
    maps.Add(std::move(used_map));
    maps.Add(std::move(room_map));
  };
  add_pair(plan.first_data_page, data_pages);
  for (size_t c = 0; c < plan.table->columns.size(); ++c) {
    if (IsLongValue(plan.table->columns[c].type)) add_pair(plan.long_columns[c].first_page, plan.long_columns[c].pages);
  }
  return maps.Serialize(kNoOwner);
}

void SerializeTable(TablePlan& plan, Bytes& file) {
  auto put_page = [&file](uint32_t page, const Bytes& bytes) {
    std::memcpy(file.data() + static_cast<size_t>(page) * kPageSize, bytes.data(), kPageSize);
  };
  std::vector<RowPage> data_pages(plan.data_page_count);
  for (size_t r = 0; r < plan.table->rows.size(); ++r) data_pages[plan.row_page[r]].Add(EncodeRow(plan, r));
  for (size_t i = 0; i < data_pages.size(); ++i) {
    put_page(plan.first_data_page + static_cast<uint32_t>(i), data_pages[i].Serialize(PageOwner(plan.definition_page)));
  }
  for (LongColumnPages& column : plan.long_columns) {
    for (const ChainLink& link : column.links) {
      PutU32(column.pages[link.local_page].Row(link.row), 0,
             RowPointer(column.first_page + static_cast<uint32_t>(link.next_local_page), 0));
    }
    for (size_t i = 0; i < column.pages.size(); ++i) {
      put_page(column.first_page + static_cast<uint32_t>(i), column.pages[i].Serialize(kLongValueOwner));
    }
  }
  put_page(plan.map_page, EncodeMapPage(plan, data_pages));
  put_page(plan.definition_page, EncodeTableDefinition(plan));
}

// Hands out page numbers: the definition page (unless fixed already), the map page, the
// data pages, then the long-value pages column by column.
uint32_t AssignPages(TablePlan& plan, uint32_t next) {
  if (plan.definition_page == 0) plan.definition_page = next++;
  plan.map_page = next++;
  plan.first_data_page = next;
  next += static_cast<uint32_t>(plan.data_page_count);
  for (LongColumnPages& column : plan.long_columns) {
    column.first_page = next;
    next += static_cast<uint32_t>(column.pages.size());
  }
  return next;
}

Table CatalogTable(const std::vector<TablePlan>& user_tables) {
  using T = ColumnType;
  Table catalog{"MSysObjects",
                {{"Id", T::kLong},
                 {"ParentId", T::kLong},
                 {"Name", T::kText},
                 {"Type", T::kInteger},
                 {"DateCreate", T::kDateTime},
                 {"DateUpdate", T::kDateTime},
                 {"Owner", T::kBinary},
                 {"Flags", T::kLong},
                 {"Database", T::kMemo},
                 {"Connect", T::kMemo},
                 {"ForeignName", T::kText},
                 {"RmtInfoShort", T::kBinary},
                 {"RmtInfoLong", T::kOle},
                 {"Lv", T::kOle},
                 {"LvProp", T::kOle},
                 {"LvModule", T::kOle},
                 {"LvExtra", T::kOle}},
                {}};
  // Id, ParentId, Name, Type and Flags; everything else stays null.
  auto add = [&catalog](int64_t id, int64_t parent, const std::string& name, int16_t type, uint32_t flags) {
    std::vector<Cell> row(catalog.columns.size());
    row[0] = id;
    row[1] = parent;
    row[2] = name;
    row[3] = int64_t{type};
    row[7] = static_cast<int64_t>(static_cast<int32_t>(flags));
    catalog.rows.push_back(std::move(row));
  };
  add(kTablesContainerId, kRootContainerId, "Tables", kCatalogTypeContainer, kSystemObjectFlag);
  // A table's id is the page of its definition.
  add(kCatalogPage, kTablesContainerId, "MSysObjects", kCatalogTypeTable, kSystemObjectFlag);
  for (const TablePlan& plan : user_tables) add(plan.definition_page, kTablesContainerId, plan.table->name, kCatalogTypeTable, 0);
  return catalog;
}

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

// Page 0: the signature, the Jet version (1 for Jet 4) and, enciphered, the code page, a
// database key of 0 (no page is enciphered) and the "General" sort order.
Bytes DatabaseDefinitionPage() {
  Bytes page(kPageSize, '\0');
  page[1] = 0x01;
  static constexpr char kSignature[] = "Standard Jet DB";
  std::memcpy(page.data() + 4, kSignature, sizeof kSignature);
  PutU32(page, 0x14, 1);
  PutU16(page, 0x3C, kWesternCodePage);
  PutU32(page, 0x3E, 0);
  PutU32(page, 0x6E, kGeneralSortOrder);
  Rc4(kHeaderKey, reinterpret_cast<uint8_t*>(page.data() + kHeaderCipherStart), kHeaderCipherLength);
  return page;
}

// Page 1: the map of pages in use across the file, as Access keeps it: a bit for every free
// page, here those past the end of the file.
Bytes GlobalMapPage(uint32_t page_count) {
  std::vector<uint32_t> free_pages;
  for (uint32_t page = page_count; page < kPagesPerMap; ++page) free_pages.push_back(page);
  RowPage maps;
  maps.Add(UsageMap(0, free_pages));
  maps.Add(Bytes(5 + kMapBitmapSize, '\0'));
  return maps.Serialize(PageOwner(1));
}

}  // namespace

std::string BuildDatabase(const std::vector<Table>& tables) {
  std::vector<TablePlan> plans;
  plans.reserve(tables.size());
  for (const Table& table : tables) {
    if (AsciiCaseEqual(table.name, "MSysObjects")) throw WriteError("the table name MSysObjects is taken by the catalog");
    for (const TablePlan& earlier : plans) {
      if (AsciiCaseEqual(earlier.table->name, table.name)) throw WriteError("two tables are named \"" + table.name + "\"");
    }
    plans.push_back(PlanTable(table, false));
  }
  uint32_t next = kCatalogPage + 1;
  for (TablePlan& plan : plans) next = AssignPages(plan, next);

  const Table catalog = CatalogTable(plans);
  TablePlan catalog_plan = PlanTable(catalog, true);
  catalog_plan.definition_page = kCatalogPage;
  const uint32_t page_count = AssignPages(catalog_plan, next);

  Bytes file(static_cast<size_t>(page_count) * kPageSize, '\0');
  const Bytes first = DatabaseDefinitionPage();
  std::memcpy(file.data(), first.data(), kPageSize);
  const Bytes map = GlobalMapPage(page_count);
  std::memcpy(file.data() + kPageSize, map.data(), kPageSize);
  SerializeTable(catalog_plan, file);
  for (TablePlan& plan : plans) SerializeTable(plan, file);
  return file;
}

void WriteDatabase(const std::filesystem::path& file, const std::vector<Table>& tables) {
  const std::string bytes = BuildDatabase(tables);
  std::filesystem::path temporary = file;
  temporary += ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      throw WriteError("cannot write " + temporary.string());
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, file, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    throw WriteError("cannot write " + file.string() + ": " + error.message());
  }
}

}  // namespace tavrel::mdb
