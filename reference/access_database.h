// A read-only Access database opened through libmdb, in this process: Jet 3 and Jet 4 files
// and whatever later formats libmdb can read. Every text it returns is UTF-8.
//
// Nothing here reports an error or throws: a table or column that cannot be read is
// reported as missing, and a null cell reads as "". But libmdb trusts the files it reads,
// and a damaged file can crash it or keep it busy for ever: a program that must survive
// any file reads through tavrel-reference-reader (isolated_reader.h) instead.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

class AccessDatabase {
 public:
  // Opens the file and reads its catalog, once.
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

}  // namespace tavrel
