// What the program takes from the function reference databases: the groups of a database
// with the names and initials of their functions, for the tree and the completion list,
// and the help columns of one function. Every text is UTF-8.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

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

// Splits at "," as 分割文本 does: empty pieces between two commas stay, an empty piece
// after a final comma is dropped, and the empty text has no pieces. The group list of a
// database and the parameter list of a function are both split this way.
std::vector<std::string> SplitAtCommas(std::string_view text);

}  // namespace tavrel
