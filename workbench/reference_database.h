// The function reference: the Access databases in the run directory's "函数库" folder,
// each holding the table 配置 (its first row's 分组信息 names the groups, separated by ",")
// and one table per group with the columns 函数名, 首拼, 排列, 返回值, 参数, 说明 and 备注.
// They are read with libmdb through its table interface; no SQL text is ever built, so a
// name holding quotes or brackets is just a name. Every text is UTF-8.
//
// Nothing here reports an error or throws: a database, table or column that cannot be read
// is left out, and a missing or null text reads as "".
//
// libmdb trusts the files it reads, and a damaged file can crash it. AccessDatabase calls it
// in the calling process; the reference functions below (ReadReferenceDatabase,
// LoadReferenceDatabases, LookUpFunctionHelp) call it in a short-lived child process, so a
// damaged database is merely unreadable. They block until the child is done (at most five
// seconds per database).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

// A read-only Access database opened through libmdb, in this process: Jet 3 and Jet 4 files
// and whatever later formats libmdb can read. The catalog is read once, when the file is
// opened.
class AccessDatabase {
 public:
  explicit AccessDatabase(const std::filesystem::path& file);
  ~AccessDatabase();
  AccessDatabase(const AccessDatabase&) = delete;
  AccessDatabase& operator=(const AccessDatabase&) = delete;

  // False when the file could not be opened as a database or its catalog could not be read.
  bool IsOpen() const;

  // The names of the user tables (system tables left out), in catalog order.
  std::vector<std::string> TableNames() const;

  struct Rows {
    // Per requested column: whether the table has it. A column it lacks reads as "".
    std::vector<bool> present;
    // One entry per row, one text per requested column; a null cell reads as "".
    std::vector<std::vector<std::string>> rows;
  };

  // Reads the named columns of every row of a table, in the order the rows are stored or,
  // when order_column names a column of the table, ordered by it as ORDER BY orders:
  // ascending with nulls first, numbers by value, other values by their text; rows with
  // equal keys keep their stored order. Names of tables and columns match ignoring the
  // case of ASCII letters, as Jet matches them. nullopt when the table cannot be read.
  std::optional<Rows> ReadRows(std::string_view table, const std::vector<std::string>& columns,
                               std::string_view order_column = {}) const;

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
};

struct ReferenceFunction {
  std::string name;      // 函数名
  std::string initials;  // 首拼
};

struct ReferenceGroup {
  std::string name;
  std::vector<ReferenceFunction> functions;  // ordered by 排列
};

struct ReferenceDatabase {
  std::string display_name;     // the file name up to its first ".mdb"
  std::filesystem::path file;   // where to look up help
  std::vector<ReferenceGroup> groups;
};

// The help columns of one function.
struct FunctionHelpColumns {
  std::string initials;    // 首拼
  std::string result;      // 返回值
  std::string parameters;  // 参数
  std::string description; // 说明
  std::string remarks;     // 备注
};

// The ".mdb" files of the folder (the extension in any case; only regular files), sorted
// by name with ASCII letters compared case-blind, the order in which Windows lists a
// folder. Empty when the folder is missing.
std::vector<std::filesystem::path> ListReferenceFiles(const std::filesystem::path& folder);

// The display name of a database file: its file name up to the first ".mdb" (ASCII case
// ignored).
std::string ReferenceDisplayName(const std::filesystem::path& file);

// Splits at "," as 分割文本 does: empty pieces between two commas stay, an empty piece
// after a final comma is dropped, and the empty text has no pieces.
std::vector<std::string> SplitAtCommas(std::string_view text);

// One database: its groups as 配置's first row names them and each group's functions.
// A group whose table cannot be read is kept without functions; a database without a
// readable 配置 has no groups. nullopt when the file cannot be opened as a database.
std::optional<ReferenceDatabase> ReadReferenceDatabase(const std::filesystem::path& file);

// Every database of the folder in ListReferenceFiles order, unreadable files left out.
std::vector<ReferenceDatabase> LoadReferenceDatabases(const std::filesystem::path& folder);

// The help columns of the first stored row of the group's table whose 函数名 equals name
// byte for byte. nullopt when the database, the table, its 函数名 column or the row is
// missing.
std::optional<FunctionHelpColumns> LookUpFunctionHelp(const std::filesystem::path& database_file,
                                                      std::string_view group, std::string_view name);

// The help text shown in the console's hint box, with CR LF line ends.
std::string BuildFunctionHelp(std::string_view name, std::string_view group, const FunctionHelpColumns& help);

}  // namespace tavrel
