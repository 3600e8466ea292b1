#include "workbench/reference_database.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <system_error>

// libmdb's header uses GLib types without including GLib first.
#include <glib.h>
#include <mdbtools.h>

namespace tavrel {

namespace {

// libmdb copies every bound value into a buffer of the handle's bind size and silently cuts
// what does not fit, so the size must hold the longest memo text in UTF-8.
constexpr size_t kBindSize = 256 * 1024;

// Dates are formatted so that their texts sort in time order.
constexpr char kSortableDateFormat[] = "%Y-%m-%d %H:%M:%S";

constexpr std::string_view kConfigurationTable = "配置";
constexpr std::string_view kGroupListColumn = "分组信息";
constexpr std::string_view kNameColumn = "函数名";
constexpr std::string_view kInitialsColumn = "首拼";
constexpr std::string_view kOrderColumn = "排列";
constexpr std::string_view kResultColumn = "返回值";
constexpr std::string_view kParametersColumn = "参数";
constexpr std::string_view kDescriptionColumn = "说明";
constexpr std::string_view kRemarksColumn = "备注";

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool AsciiCaseEqual(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

bool AsciiCaseLess(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(AsciiLower(x)) < static_cast<unsigned char>(AsciiLower(y));
  });
}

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

AccessDatabase::AccessDatabase(const std::filesystem::path& file) {
  MdbHandle* mdb = mdb_open(file.c_str(), MDB_NOFLAGS);
  if (!mdb) return;
  auto handle = std::make_unique<Handle>();
  handle->mdb = mdb;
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

  // Column i of the request is bound to buffer i; the order column, when the table has it,
  // to one more buffer after them.
  auto find_column = [&table](std::string_view name) -> int {
    for (unsigned i = 0; i < table->columns->len; ++i) {
      auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
      if (column && AsciiCaseEqual(column->name, name)) return static_cast<int>(i);
    }
    return -1;
  };
  std::vector<int> positions;
  for (const std::string& name : columns) positions.push_back(find_column(name));
  const int order_position = order_column.empty() ? -1 : find_column(order_column);
  bool numeric_order = false;
  if (order_position >= 0) {
    positions.push_back(order_position);
    numeric_order = IsNumericType(static_cast<MdbColumn*>(g_ptr_array_index(table->columns, order_position))->col_type);
  }

  std::vector<std::unique_ptr<char[]>> buffers(positions.size());
  std::vector<int> lengths(positions.size(), 0);
  for (size_t i = 0; i < positions.size(); ++i) {
    if (positions[i] < 0) continue;
    // Leave room past the bind size: libmdb ends the text with a zero byte.
    buffers[i] = std::make_unique<char[]>(kBindSize + 16);
    // mdb_bind_column numbers the columns from 1.
    if (mdb_bind_column(table.get(), positions[i] + 1, buffers[i].get(), &lengths[i]) < 0) positions[i] = -1;
  }

  Rows result;
  for (size_t i = 0; i < columns.size(); ++i) result.present.push_back(positions[i] >= 0);
  std::vector<OrderKey> keys;
  mdb_rewind_table(table.get());
  while (mdb_fetch_row(table.get())) {
    std::vector<std::string> texts(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
      if (positions[i] < 0) continue;
      const char* text = buffers[i].get();
      const size_t length = lengths[i] > 0 && static_cast<size_t>(lengths[i]) <= kBindSize
                                ? strnlen(text, static_cast<size_t>(lengths[i]))
                                : strnlen(text, kBindSize);
      texts[i].assign(text, length);
      // A null cell leaves the buffer as it was, so clear it for the next row.
      buffers[i][0] = '\0';
      lengths[i] = 0;
    }
    if (order_position >= 0) {
      OrderKey key;
      std::string& text = texts.back();
      if (numeric_order) {
        if (auto number = NumberOfText(text)) {
          key.null = false;
          key.number = *number;
        }
      } else if (!text.empty()) {
        key.null = false;
        key.text = std::move(text);
      }
      keys.push_back(std::move(key));
      texts.pop_back();
    }
    result.rows.push_back(std::move(texts));
  }

  if (order_position >= 0) {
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

std::vector<std::filesystem::path> ListReferenceFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  if (error) return files;
  for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
    if (error) break;
    const std::string name = it->path().filename().string();
    if (name.size() <= 4 || !AsciiCaseEqual(std::string_view(name).substr(name.size() - 4), ".mdb")) continue;
    std::error_code status_error;
    if (!it->is_regular_file(status_error)) continue;
    files.push_back(it->path());
  }
  std::sort(files.begin(), files.end(), [](const std::filesystem::path& a, const std::filesystem::path& b) {
    const std::string x = a.filename().string();
    const std::string y = b.filename().string();
    if (AsciiCaseLess(x, y)) return true;
    if (AsciiCaseLess(y, x)) return false;
    return x < y;
  });
  return files;
}

std::string ReferenceDisplayName(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  for (size_t i = 0; i + 4 <= name.size(); ++i) {
    if (AsciiCaseEqual(std::string_view(name).substr(i, 4), ".mdb")) return name.substr(0, i);
  }
  return name;
}

std::vector<std::string> SplitAtCommas(std::string_view text) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t comma = text.find(','); comma != std::string_view::npos; comma = text.find(',', start)) {
    pieces.emplace_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  if (start < text.size()) pieces.emplace_back(text.substr(start));
  return pieces;
}

std::optional<ReferenceDatabase> ReadReferenceDatabase(const std::filesystem::path& file) {
  AccessDatabase database(file);
  if (!database.IsOpen()) return std::nullopt;
  ReferenceDatabase result{ReferenceDisplayName(file), file, {}};
  const auto configuration = database.ReadRows(kConfigurationTable, {std::string(kGroupListColumn)});
  if (!configuration || !configuration->present[0] || configuration->rows.empty()) return result;
  for (std::string& group_name : SplitAtCommas(configuration->rows.front()[0])) {
    ReferenceGroup group{std::move(group_name), {}};
    const auto rows = database.ReadRows(group.name, {std::string(kNameColumn), std::string(kInitialsColumn)}, kOrderColumn);
    if (rows && rows->present[0]) {
      for (const auto& row : rows->rows) group.functions.push_back({row[0], row[1]});
    }
    result.groups.push_back(std::move(group));
  }
  return result;
}

std::vector<ReferenceDatabase> LoadReferenceDatabases(const std::filesystem::path& folder) {
  std::vector<ReferenceDatabase> databases;
  for (const auto& file : ListReferenceFiles(folder)) {
    if (auto database = ReadReferenceDatabase(file)) databases.push_back(std::move(*database));
  }
  return databases;
}

std::optional<FunctionHelpColumns> LookUpFunctionHelp(const std::filesystem::path& database_file,
                                                      std::string_view group, std::string_view name) {
  AccessDatabase database(database_file);
  const auto rows = database.ReadRows(
      group, {std::string(kNameColumn), std::string(kInitialsColumn), std::string(kResultColumn),
              std::string(kParametersColumn), std::string(kDescriptionColumn), std::string(kRemarksColumn)});
  if (!rows || !rows->present[0]) return std::nullopt;
  for (const auto& row : rows->rows) {
    if (row[0] == name) return FunctionHelpColumns{row[1], row[2], row[3], row[4], row[5]};
  }
  return std::nullopt;
}

namespace {

// Blanks as the trimming built-ins know them: the ASCII blank and the ideographic space.
std::string_view TrimLeadingBlanks(std::string_view text) {
  static constexpr std::string_view kIdeographicSpace = "\u3000";
  for (;;) {
    if (!text.empty() && text.front() == ' ') {
      text.remove_prefix(1);
    } else if (text.starts_with(kIdeographicSpace)) {
      text.remove_prefix(kIdeographicSpace.size());
    } else {
      return text;
    }
  }
}

}  // namespace

std::string BuildFunctionHelp(std::string_view name, std::string_view group, const FunctionHelpColumns& help) {
  static constexpr std::string_view kLineEnd = "\r\n";
  const bool has_result = !TrimLeadingBlanks(help.result).empty();
  std::string text;
  text.append("  ").append(name).append("    首拼：").append(help.initials);
  text.append("    所属函数组：").append(group).append(kLineEnd).append(kLineEnd);
  text.append("【调用格式】").append(kLineEnd).append(kLineEnd);
  text.append(has_result ? "  <有返回值> " : "  <无返回值> ");
  text.append(name).append(" (").append(help.parameters).append(")").append(kLineEnd).append(kLineEnd);
  if (has_result) {
    text.append("〖返回值〗").append(kLineEnd).append(kLineEnd);
    text.append("  ").append(help.result).append(kLineEnd).append(kLineEnd);
  }
  text.append(kLineEnd).append("『参数说明』   参数个数：");
  text.append(std::to_string(SplitAtCommas(help.parameters).size())).append(kLineEnd).append(kLineEnd);
  text.append(help.description);
  text.append(kLineEnd).append(kLineEnd).append("『备注』").append(kLineEnd).append(kLineEnd);
  text.append("  ").append(help.remarks);
  return text;
}

}  // namespace tavrel
