// The code check (代码体检): mistakes that run without an error but almost never mean what
// the learner wanted, found in the script text before it runs. The check reads the lines
// with the engine's own normalisation and lexer and changes nothing: a run of a script
// with warnings does exactly what it would do without the check.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

enum class CodeProblem {
  UnclosedLoop,       // a 循环 that no 循环尾 closes
  UnclosedIf,         // an 如果 that no 如果尾 closes
  MissingBrackets,    // 前进 100: a built-in's name followed by a value, without brackets
  UnquotedText,       // 控台输出(你好): a name that nothing assigns, meant as a text
  UnclosedQuote,      // a text whose closing quote is missing
  AssignInCondition,  // 如果(x=1): the = inside a condition's brackets compares nothing
};

struct CodeWarning {
  int32_t line = 0;  // 1-based, as the editor and the error messages count
  CodeProblem problem = CodeProblem::UnclosedLoop;
  std::string text;  // the plain-Chinese explanation, code page 936
};

// The warnings for a script text (code page 936, lines ending in LF or CR LF), ordered by
// line. Built-in names are those of the engine's registry as it stands.
std::vector<CodeWarning> CheckScript(std::string_view text);

}  // namespace tavrel
