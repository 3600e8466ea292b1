#include "workbench/reference_database.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <system_error>

// Older mdbtools headers use GLib's types without including GLib, so it comes first.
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

namespace {

// libmdb trusts the files it reads: a single damaged byte in a table definition can make
// it read far outside its buffers, and a damaged chain of pages can keep it busy for ever.
// So the reference databases are read in a child process, which hands its result back
// through a pipe as packed texts; a child that crashes, fails or overruns its time makes
// the database count as unreadable, and the program goes on.
constexpr int kChildTimeLimitMilliseconds = 5000;

// Texts and counts, each count and text length as four bytes.
class Packer {
 public:
  void Count(size_t count) {
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<char>((count >> shift) & 0xFF));
  }
  void Text(std::string_view text) {
    Count(text.size());
    bytes_.append(text);
  }
  std::string Take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

class Unpacker {
 public:
  explicit Unpacker(std::string_view bytes) : bytes_(bytes) {}
  bool ok() const { return ok_; }
  bool AtEnd() const { return bytes_.empty(); }
  // A count above the bytes left cannot be honest; it ends the reading.
  size_t Count() {
    if (bytes_.size() < 4) return Fail();
    size_t count = 0;
    for (int i = 0; i < 4; ++i) count |= static_cast<size_t>(static_cast<unsigned char>(bytes_[i])) << (8 * i);
    bytes_.remove_prefix(4);
    return count > bytes_.size() ? Fail() : count;
  }
  std::string Text() {
    const size_t length = Count();
    std::string text(bytes_.substr(0, length));
    bytes_.remove_prefix(std::min(length, bytes_.size()));
    return text;
  }

 private:
  size_t Fail() {
    ok_ = false;
    bytes_ = {};
    return 0;
  }
  std::string_view bytes_;
  bool ok_ = true;
};

int64_t MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Runs work in a child process and returns what it returned; nullopt when the child could
// not be started, did not end well or took too long.
std::optional<std::string> RunInChild(const std::function<std::string()>& work) {
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child < 0) {
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    return std::nullopt;
  }
  if (child == 0) {
    // libmdb writes its complaints to the standard error; the child's go nowhere.
    const int null_device = open("/dev/null", O_WRONLY);
    if (null_device >= 0) dup2(null_device, STDERR_FILENO);
    close(pipe_ends[0]);
    const std::string result = work();
    for (size_t written = 0; written < result.size();) {
      const ssize_t n = write(pipe_ends[1], result.data() + written, result.size() - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) _exit(1);
      written += static_cast<size_t>(n);
    }
    // Nothing of the parent's may run here: no atexit handlers, no destructors of statics.
    _exit(0);
  }

  close(pipe_ends[1]);
  std::string result;
  bool complete = false;
  const int64_t deadline = MonotonicMilliseconds() + kChildTimeLimitMilliseconds;
  char buffer[65536];
  for (;;) {
    const int64_t left = deadline - MonotonicMilliseconds();
    if (left <= 0) break;
    pollfd wait_for{pipe_ends[0], POLLIN, 0};
    const int ready = poll(&wait_for, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    const ssize_t n = read(pipe_ends[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    if (n == 0) {
      complete = true;
      break;
    }
    result.append(buffer, static_cast<size_t>(n));
  }
  close(pipe_ends[0]);
  if (!complete) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return result;
}

std::optional<ReferenceDatabase> ReadDatabaseHere(const std::filesystem::path& file) {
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

std::optional<FunctionHelpColumns> LookUpHelpHere(const std::filesystem::path& file, std::string_view group,
                                                  std::string_view name) {
  AccessDatabase database(file);
  const auto rows = database.ReadRows(
      group, {std::string(kNameColumn), std::string(kInitialsColumn), std::string(kResultColumn),
              std::string(kParametersColumn), std::string(kDescriptionColumn), std::string(kRemarksColumn)});
  if (!rows || !rows->present[0]) return std::nullopt;
  for (const auto& row : rows->rows) {
    if (row[0] == name) return FunctionHelpColumns{row[1], row[2], row[3], row[4], row[5]};
  }
  return std::nullopt;
}

}  // namespace

// The packed form of a database: its groups, each with its name and its functions' names
// and initials; that of the help: its five texts. Either is empty when there is nothing.
std::optional<ReferenceDatabase> ReadReferenceDatabase(const std::filesystem::path& file) {
  const auto packed = RunInChild([&file]() {
    const auto database = ReadDatabaseHere(file);
    if (!database) return std::string();
    Packer packer;
    packer.Count(database->groups.size());
    for (const ReferenceGroup& group : database->groups) {
      packer.Text(group.name);
      packer.Count(group.functions.size());
      for (const ReferenceFunction& function : group.functions) {
        packer.Text(function.name);
        packer.Text(function.initials);
      }
    }
    return packer.Take();
  });
  if (!packed || packed->empty()) return std::nullopt;
  Unpacker unpacker(*packed);
  ReferenceDatabase database{ReferenceDisplayName(file), file, {}};
  for (size_t groups = unpacker.Count(); unpacker.ok() && groups > 0; --groups) {
    ReferenceGroup group{unpacker.Text(), {}};
    for (size_t functions = unpacker.Count(); unpacker.ok() && functions > 0; --functions) {
      std::string function_name = unpacker.Text();
      group.functions.push_back({std::move(function_name), unpacker.Text()});
    }
    database.groups.push_back(std::move(group));
  }
  if (!unpacker.ok() || !unpacker.AtEnd()) return std::nullopt;
  return database;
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
  const auto packed = RunInChild([&]() {
    const auto help = LookUpHelpHere(database_file, group, name);
    if (!help) return std::string();
    Packer packer;
    for (const std::string* text : {&help->initials, &help->result, &help->parameters, &help->description, &help->remarks}) {
      packer.Text(*text);
    }
    return packer.Take();
  });
  if (!packed || packed->empty()) return std::nullopt;
  Unpacker unpacker(*packed);
  FunctionHelpColumns help;
  for (std::string* text : {&help.initials, &help.result, &help.parameters, &help.description, &help.remarks}) {
    *text = unpacker.Text();
  }
  if (!unpacker.ok() || !unpacker.AtEnd()) return std::nullopt;
  return help;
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
