// Writes Microsoft Jet 4 database files (".mdb", the Access 2000 format) that hold plain
// tables: no indexes, no relationships, no queries. The files carry the system catalog that
// readers such as libmdb bootstrap from, so they open like files Access made.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace tavrel::mdb {

// The column types this writer can store, with their Jet type codes.
enum class ColumnType : uint8_t {
  kInteger = 0x03,   // 16-bit whole number
  kLong = 0x04,      // 32-bit whole number
  kDateTime = 0x08,  // days since 1899-12-30 as a double
  kBinary = 0x09,    // up to 255 bytes
  kText = 0x0A,      // up to 255 UTF-16 code units
  kOle = 0x0B,       // long binary
  kMemo = 0x0C,      // long text
};

struct Column {
  std::string name;  // UTF-8
  ColumnType type;
};

// One cell: null, a whole number (kInteger, kLong), a date (kDateTime), or a string: UTF-8
// text for kText and kMemo, raw bytes for kBinary and kOle. The empty string is stored as
// an empty value, not as null.
using Cell = std::variant<std::monostate, int64_t, double, std::string>;

struct Table {
  std::string name;  // UTF-8
  std::vector<Column> columns;
  std::vector<std::vector<Cell>> rows;  // each row has one cell per column
};

// What cannot be written: a name or value the format cannot hold, or a file error. The
// message says which table, column and row.
class WriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The bytes of a database that holds the tables in the given order. Texts are stored as
// uncompressed UCS-2, so characters outside the Basic Multilingual Plane are refused.
// Throws WriteError.
std::string BuildDatabase(const std::vector<Table>& tables);

// Writes BuildDatabase's bytes to the file through a temporary file in the same folder and
// a rename, so that no reader ever sees half a file. Throws WriteError.
void WriteDatabase(const std::filesystem::path& file, const std::vector<Table>& tables);

}  // namespace tavrel::mdb
