#include "reference/access_database.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <system_error>

// Older mdbtools headers use GLib's types without including GLib, so it comes first.
#include <glib.h>
#include <mdbtools.h>

#include "reference/ascii_case.h"

namespace tavrel {

namespace {

// libmdb copies every bound value into a buffer of the handle's bind size and silently cuts
// what does not fit, so the size must hold the longest memo text in UTF-8.
constexpr size_t kBindSize = 256 * 1024;

// Dates are formatted so that their texts sort in time order.
constexpr char kSortableDateFormat[] = "%Y-%m-%d %H:%M:%S";

bool IsNumericType(int type) {
  switch (type) {
    case MDB_BOOL:
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC:
      return true;
    default:
      return false;
  }
}

// The number a numeric cell's text shows; nullopt for a null cell. The decimal separator
// may be a comma where the process runs under such a locale.
std::optional<double> NumberOfText(std::string text) {
  std::replace(text.begin(), text.end(), ',', '.');
  double value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop == text.data()) return std::nullopt;
  return value;
}

struct TableDeleter {
  void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};
using TablePointer = std::unique_ptr<MdbTableDef, TableDeleter>;

// The sort key of one row under ORDER BY: nulls first, then numbers or texts.
struct OrderKey {
  bool null = true;
  double number = 0;
  std::string text;
};

}  // namespace

struct AccessDatabase::Handle {
  MdbHandle* mdb = nullptr;
  ~Handle() {
    if (mdb) mdb_close(mdb);
  }

  MdbCatalogEntry* FindTable(std::string_view name) const {
    if (!mdb->catalog) return nullptr;
    for (unsigned i = 0; i < mdb->catalog->len; ++i) {
      auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
      if (entry && entry->object_type == MDB_TABLE && AsciiCaseEqual(entry->object_name, name)) return entry;
    }
    return nullptr;
  }
};

namespace {

// Jet 3 files keep their texts in the code page of the system that made them, which the
// file records (936 for a database made on a Chinese system). libmdb reads every Jet 3 file
// as code page 1252 unless MDB_JET3_CHARSET says otherwise, so where the user has not set
// that, its converters are replaced by ones for the file's own code page, before the
// catalog's names are read.
void UseRecordedCodePage(MdbHandle* mdb) {
  const unsigned code_page = mdb->f->code_page;
  if (mdb->f->jet_version != MDB_VER_JET3 || code_page == 0 || code_page == 1252 || std::getenv("MDB_JET3_CHARSET")) {
    return;
  }
  const std::string charset = "CP" + std::to_string(code_page);
  const iconv_t to_utf8 = iconv_open("UTF-8", charset.c_str());
  const iconv_t from_utf8 = iconv_open(charset.c_str(), "UTF-8");
  const auto failed = reinterpret_cast<iconv_t>(-1);
  if (to_utf8 == failed || from_utf8 == failed) {
    if (to_utf8 != failed) iconv_close(to_utf8);
    if (from_utf8 != failed) iconv_close(from_utf8);
    return;
  }
  iconv_close(mdb->iconv_in);
  iconv_close(mdb->iconv_out);
  mdb->iconv_in = to_utf8;
  mdb->iconv_out = from_utf8;
}

}  // namespace

AccessDatabase::AccessDatabase(const std::filesystem::path& file) {
  MdbHandle* mdb = mdb_open(file.c_str(), MDB_NOFLAGS);
  if (!mdb) return;
  auto handle = std::make_unique<Handle>();
  handle->mdb = mdb;
  UseRecordedCodePage(mdb);
  if (!mdb_read_catalog(mdb, MDB_ANY)) return;
  mdb_set_bind_size(mdb, kBindSize);
  mdb_set_date_fmt(mdb, kSortableDateFormat);
  handle_ = std::move(handle);
}

AccessDatabase::~AccessDatabase() = default;

bool AccessDatabase::IsOpen() const { return handle_ != nullptr; }

std::vector<std::string> AccessDatabase::TableNames() const {
  std::vector<std::string> names;
  if (!handle_ || !handle_->mdb->catalog) return names;
  GPtrArray* catalog = handle_->mdb->catalog;
  for (unsigned i = 0; i < catalog->len; ++i) {
    auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(catalog, i));
    if (entry && entry->object_type == MDB_TABLE && mdb_is_user_table(entry)) names.emplace_back(entry->object_name);
  }
  return names;
}

std::optional<AccessDatabase::Rows> AccessDatabase::ReadRows(std::string_view table_name,
                                                             const std::vector<std::string>& columns,
                                                             std::string_view order_column) const {
  if (!handle_) return std::nullopt;
  MdbCatalogEntry* entry = handle_->FindTable(table_name);
  if (!entry) return std::nullopt;
  TablePointer table(mdb_read_table(entry));
  if (!table || !mdb_read_columns(table.get()) || !table->columns) return std::nullopt;

  auto find_column = [&table](std::string_view name) -> int {
    for (unsigned i = 0; i < table->columns->len; ++i) {
      auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
      if (column && AsciiCaseEqual(column->name, name)) return static_cast<int>(i);
    }
    return -1;
  };
  // libmdb binds one buffer to a column, so a column asked for twice (or also ordered by)
  // is bound once and its text shared.
  std::vector<int> bound;  // the table's column positions, each bound to one buffer
  auto slot_of = [&bound](int position) -> int {
    if (position < 0) return -1;
    const auto found = std::find(bound.begin(), bound.end(), position);
    if (found != bound.end()) return static_cast<int>(found - bound.begin());
    bound.push_back(position);
    return static_cast<int>(bound.size() - 1);
  };
  std::vector<int> slots;
  for (const std::string& name : columns) slots.push_back(slot_of(find_column(name)));
  const int order_position = order_column.empty() ? -1 : find_column(order_column);
  const int order_slot = slot_of(order_position);
  const bool numeric_order =
      order_position >= 0 &&
      IsNumericType(static_cast<MdbColumn*>(g_ptr_array_index(table->columns, order_position))->col_type);

  std::vector<std::unique_ptr<char[]>> buffers(bound.size());
  std::vector<int> lengths(bound.size(), 0);
  std::vector<bool> readable(bound.size(), false);
  for (size_t i = 0; i < bound.size(); ++i) {
    // Leave room past the bind size: libmdb ends the text with a zero byte.
    buffers[i] = std::make_unique<char[]>(kBindSize + 16);
    // mdb_bind_column numbers the columns from 1.
    readable[i] = mdb_bind_column(table.get(), bound[i] + 1, buffers[i].get(), &lengths[i]) >= 0;
  }

  Rows result;
  for (int slot : slots) result.present.push_back(slot >= 0 && readable[slot]);
  std::vector<OrderKey> keys;
  std::vector<std::string> texts(bound.size());
  mdb_rewind_table(table.get());
  while (mdb_fetch_row(table.get())) {
    for (size_t i = 0; i < bound.size(); ++i) {
      texts[i].clear();
      if (!readable[i]) continue;
      const char* text = buffers[i].get();
      const size_t length = lengths[i] > 0 && static_cast<size_t>(lengths[i]) <= kBindSize
                                ? strnlen(text, static_cast<size_t>(lengths[i]))
                                : strnlen(text, kBindSize);
      texts[i].assign(text, length);
      // A null cell leaves the buffer as it was, so clear it for the next row.
      buffers[i][0] = '\0';
      lengths[i] = 0;
    }
    std::vector<std::string> row;
    for (int slot : slots) row.push_back(slot >= 0 ? texts[slot] : std::string());
    result.rows.push_back(std::move(row));
    if (order_slot >= 0) {
      OrderKey key;
      const std::string& text = texts[order_slot];
      if (numeric_order) {
        if (auto number = NumberOfText(text)) {
          key.null = false;
          key.number = *number;
        }
      } else if (!text.empty()) {
        key.null = false;
        key.text = text;
      }
      keys.push_back(std::move(key));
    }
  }

  if (order_slot >= 0) {
    std::vector<size_t> order(result.rows.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&keys, numeric_order](size_t a, size_t b) {
      const OrderKey& x = keys[a];
      const OrderKey& y = keys[b];
      if (x.null || y.null) return x.null && !y.null;
      return numeric_order ? x.number < y.number : x.text < y.text;
    });
    std::vector<std::vector<std::string>> sorted;
    sorted.reserve(order.size());
    for (size_t index : order) sorted.push_back(std::move(result.rows[index]));
    result.rows = std::move(sorted);
  }
  return result;
}

}  // namespace tavrel
