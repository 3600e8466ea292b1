// A database is laid out as the Jet 4 format wants it: page 0 describes the database, page
// 1 holds the global page map, page 2 defines the catalog table MSysObjects, whose rows
// name every table and give the page of its definition. Each table owns a definition page,
// a page of usage maps, its data pages and, per memo or OLE column, the long-value
// ("LVAL") pages that hold values too long to sit in a row.
//
// The database is planned before a byte is written: rows are encoded once to learn their
// sizes, packed onto pages, and only then are page numbers handed out, so that every
// pointer (catalog id, map, long value) is known when the pages are finally serialised.
#include "tools/mdb/jet4_writer.h"

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <system_error>

#include "tools/mdb/jet4_pages.h"

namespace tavrel::mdb {

namespace {

using namespace jet4;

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
constexpr size_t kMaxTextUnits = 255;
constexpr size_t kMaxBinarySize = 255;
constexpr size_t kMaxNameUnits = 64;
constexpr uint32_t kCatalogPage = 2;
constexpr uint8_t kUserTable = 0x4E;
constexpr uint8_t kSystemTable = 0x53;
constexpr uint32_t kSystemObjectFlag = 0x80000000;
constexpr int64_t kRootContainerId = 0x0F000000;
constexpr int64_t kTablesContainerId = 0x0F000001;
constexpr int16_t kCatalogTypeTable = 1;
constexpr int16_t kCatalogTypeContainer = 3;

void AppendZeros(Bytes& out, size_t count) { out.append(count, '\0'); }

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
  // Rows fill the data pages in order; a row that does not fit starts the next page.
  size_t page = 0;
  size_t page_used = 0;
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
    if (page_used + size + 2 > kRowPageCapacity) {
      ++page;
      page_used = 0;
    }
    page_used += size + 2;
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
  for (size_t r = 0; r < plan.table->rows.size(); ++r) {
    Bytes row = EncodeRow(plan, r);
    // The pages were planned with RowSize; a row of another size would not fit its page.
    if (row.size() != RowSize(plan, r)) throw std::logic_error("a row's encoded size differs from its planned size");
    data_pages[plan.row_page[r]].Add(std::move(row));
  }
  for (size_t i = 0; i < data_pages.size(); ++i) {
    put_page(plan.first_data_page + static_cast<uint32_t>(i), data_pages[i].Serialize(OwnerPage(plan.definition_page)));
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
