// The text sources of the function reference databases (data/reference/*.txt): one UTF-8
// file per database, its groups in order and each group's functions in order. The format is
// described at the top of the sample source, data/reference/基本函数.txt.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/mdb/jet4_writer.h"

namespace tavrel::mdb {

struct SourceFunction {
  int line = 0;  // of its 【函数】 line
  std::string name;
  std::optional<std::string> initials;  // 首拼 when written; computed from the name otherwise
  std::string result;                   // 返回值
  std::string parameters;               // 参数
  std::string description;              // 说明, lines joined with CR LF
  std::string remarks;                  // 备注, lines joined with CR LF
};

struct SourceGroup {
  int line = 0;  // of its 【分组】 line
  std::string name;
  std::vector<SourceFunction> functions;
};

struct ReferenceSource {
  std::vector<SourceGroup> groups;
};

// A fault in a source, with the number of the line it was found on (1-based).
class SourceError : public std::runtime_error {
 public:
  SourceError(int line, const std::string& message) : std::runtime_error(message), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

// Reads a source; throws SourceError.
ReferenceSource ParseReferenceSource(std::string_view text);

// The capital pinyin initials of a function name (UTF-8).
using InitialsFunction = std::function<std::string(std::string_view name)>;

// The tables of the database: 配置 with the group list, then one table per group with the
// columns 函数名, 首拼, 排列 (1, 2, … in source order), 返回值, 参数, 说明 and 备注. Empty texts
// are stored as nulls, as Access stores an empty field. A function without a written 首拼
// gets initials(name); throws SourceError when initials is empty then.
std::vector<Table> ReferenceTables(const ReferenceSource& source, const InitialsFunction& initials);

// The seven columns of a group table, in their order.
std::vector<Column> GroupTableColumns();

// An empty text is stored as null.
Cell TextOrNull(const std::string& text);

}  // namespace tavrel::mdb
