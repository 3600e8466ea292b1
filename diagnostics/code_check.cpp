#include "diagnostics/code_check.h"

#include <algorithm>
#include <set>
#include <utility>

#include "engine/context.h"
#include "engine/gbk_text.h"
#include "engine/registry.h"

namespace tavrel {

namespace {

// The heads by which the executor counts block depth: a line begins with them once
// normalised.
constexpr std::string_view kIfHead = "如果(";
constexpr std::string_view kLoopHead = "循环(";
constexpr std::string_view kElseIfHead = "又如(";
constexpr std::string_view kEndIfHead = "如果尾(";
constexpr std::string_view kEndLoopHead = "循环尾(";

// The built-ins that take a variable's name rather than its value, and which of their
// arguments are names (bit n - 1 for argument n). Such a name is given a value, or is an
// array read as a whole, so it is no text that lacks its quotes.
struct NameArguments {
  std::string_view builtin;
  unsigned arguments;
};
constexpr NameArguments kNameArguments[] = {
    {"赋值", 1},     {"定义数组", 1}, {"插入成员", 1},     {"加入成员", 1},   {"删除成员", 1},
    {"数组清值", 1}, {"清除数组", 1}, {"取成员数", 1},     {"数组排序", 1},   {"复制数组", 3},
    {"输入框", 8},   {"寻找文件", 1}, {"读二进制文件", 1}, {"写二进制文件", 1}, {"分割文本", 1},
    {"到文本", 1},   {"取配置节名", 1},
};
// 变量 makes a name from a text at run time: a script that uses it may give any name a value.
constexpr std::string_view kNameFromText = "变量";

struct ScriptLineParts {
  int32_t number = 0;
  std::string normalised;
  std::vector<Token> tokens;
};

bool StartsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

bool IsOperator(const Token& token, std::string_view text) {
  return token.kind == TokenKind::Operator && token.text == text;
}

// A variable's name as the variable tables compare it.
std::string VariableKey(std::string_view name) { return ToLowerText(name); }

unsigned NameArgumentsOf(std::string_view function) {
  const std::string name = NormaliseBuiltinName(function);
  for (const NameArguments& row : kNameArguments)
    if (row.builtin == name) return row.arguments;
  return 0;
}

// A name a script can call: registered, and not an operator's or an inner entry's name.
bool IsCallableBuiltin(std::string_view name) {
  const RegistryEntry* entry = FindRegistryEntry(NormaliseBuiltinName(name));
  if (!entry) return false;
  const std::vector<Token> tokens = Lex(entry->name);
  return tokens.size() == 1 && tokens.front().kind == TokenKind::Name;
}

// For each token, whether it stands alone as a name argument of a built-in that takes
// names (定义数组(a, 3): the a).
std::vector<bool> NameArgumentTokens(const std::vector<Token>& tokens) {
  struct Group {
    unsigned nameArguments = 0;  // 0 for a plain bracket
    int argument = 1;
  };
  std::vector<Group> groups;
  std::vector<bool> marked(tokens.size(), false);
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& token = tokens[i];
    if (token.kind == TokenKind::Function) {
      // The lexer dropped the bracket: the first argument follows the name directly.
      groups.push_back({NameArgumentsOf(token.text), 1});
      continue;
    }
    if (IsOperator(token, "(")) {
      groups.push_back({});
    } else if (IsOperator(token, ")")) {
      if (!groups.empty()) groups.pop_back();
    } else if (IsOperator(token, ",")) {
      if (!groups.empty()) ++groups.back().argument;
    } else if (token.kind == TokenKind::Name && !groups.empty() && groups.back().nameArguments != 0 &&
               groups.back().argument <= 32 && (groups.back().nameArguments >> (groups.back().argument - 1)) & 1) {
      const bool startsArgument = i > 0 && (tokens[i - 1].kind == TokenKind::Function || IsOperator(tokens[i - 1], ","));
      const bool endsArgument = i + 1 == tokens.size() || IsOperator(tokens[i + 1], ",") || IsOperator(tokens[i + 1], ")");
      marked[i] = startsArgument && endsArgument;
    }
  }
  return marked;
}

// How many tokens at the start of the line name the variable it assigns (a, or a.i, then
// "="); 0 when the line assigns nothing.
size_t AssignmentTargetLength(const std::vector<Token>& tokens) {
  if (tokens.empty() || tokens.front().kind != TokenKind::Name) return 0;
  for (size_t i = 1; i < tokens.size(); ++i) {
    if (IsOperator(tokens[i], "=")) return i;
    if (!IsOperator(tokens[i], ".") && tokens[i].kind != TokenKind::Name && tokens[i].kind != TokenKind::Value)
      return 0;
  }
  return 0;
}

// The names that a script gives values: assigned with "=", or handed to a built-in that
// takes names. `dynamic` tells that 变量 may give any other name a value too.
std::set<std::string> AssignedNames(const std::vector<ScriptLineParts>& lines, bool& dynamic) {
  std::set<std::string> names;
  dynamic = false;
  for (const ScriptLineParts& line : lines) {
    if (AssignmentTargetLength(line.tokens) > 0) names.insert(VariableKey(line.tokens.front().text));
    const std::vector<bool> nameArguments = NameArgumentTokens(line.tokens);
    for (size_t i = 0; i < line.tokens.size(); ++i) {
      if (nameArguments[i]) names.insert(VariableKey(line.tokens[i].text));
      if (line.tokens[i].kind == TokenKind::Function && NormaliseBuiltinName(line.tokens[i].text) == kNameFromText)
        dynamic = true;
    }
  }
  return names;
}

// The longest callable built-in name that `name` begins with and goes on after; 0 bytes
// when there is none.
size_t BuiltinPrefixLength(std::string_view name) {
  std::vector<size_t> ends;
  for (size_t i = 0; i < name.size();) {
    i += CharLength(name, i);
    if (i < name.size()) ends.push_back(i);
  }
  for (auto end = ends.rbegin(); end != ends.rend(); ++end)
    if (IsCallableBuiltin(name.substr(0, *end))) return *end;
  return 0;
}

std::string MissingBracketsText(std::string_view builtin, std::string_view argument) {
  std::string text(builtin);
  text += " 后面要加括号：";
  text += builtin;
  text += '(';
  text += argument;
  text += ')';
  return text;
}

// A built-in's name used without its brackets, or a name that nothing assigns: what was
// probably meant.
void CheckReadNames(const ScriptLineParts& line, const std::set<std::string>& assigned, bool dynamic,
                    std::vector<CodeWarning>& warnings) {
  const std::vector<Token>& tokens = line.tokens;
  const std::vector<bool> nameArguments = NameArgumentTokens(tokens);
  const size_t target = AssignmentTargetLength(tokens);
  std::set<std::string> reported;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& token = tokens[i];
    if (token.kind != TokenKind::Name || nameArguments[i] || (target > 0 && i == 0)) continue;
    // A "#" name may be given its value by another script of the run; the base of a
    // member (a.3) is an array, read member by member.
    if (token.text.front() == '#' || (i + 1 < tokens.size() && IsOperator(tokens[i + 1], "."))) continue;
    const std::string key = VariableKey(token.text);
    if (assigned.count(key) != 0 || !reported.insert(key).second) continue;
    // After the name: the rest of the line when the name begins it, else nothing.
    const std::string_view lineRest =
        i == 0 ? std::string_view(line.normalised).substr(token.text.size()) : std::string_view();
    if (IsCallableBuiltin(token.text)) {
      warnings.push_back({line.number, CodeProblem::MissingBrackets, MissingBracketsText(token.text, lineRest)});
      continue;
    }
    const size_t prefix = BuiltinPrefixLength(token.text);
    const std::string_view rest = std::string_view(token.text).substr(prefix);
    if (prefix > 0 && (i == 0 || (rest.front() >= '0' && rest.front() <= '9'))) {
      const std::string argument =
          i == 0 ? std::string(std::string_view(line.normalised).substr(prefix)) : std::string(rest);
      warnings.push_back({line.number, CodeProblem::MissingBrackets,
                          MissingBracketsText(std::string_view(token.text).substr(0, prefix), argument)});
      continue;
    }
    if (dynamic) continue;
    warnings.push_back({line.number, CodeProblem::UnquotedText,
                        token.text + " 没有加引号，是想写 \"" + token.text + "\" 吗？"});
  }
}

void CheckCondition(const ScriptLineParts& line, std::vector<CodeWarning>& warnings) {
  const std::string_view text = line.normalised;
  if (!StartsWith(text, kIfHead) && !StartsWith(text, kLoopHead) && !StartsWith(text, kElseIfHead) &&
      !StartsWith(text, kEndLoopHead))
    return;
  for (const Token& token : line.tokens) {
    if (IsOperator(token, "=")) {
      warnings.push_back({line.number, CodeProblem::AssignInCondition, "括号里的 = 不会比较两边，比较请写 =="});
      return;
    }
  }
}

// 如果 and 循环 blocks by nesting, as the executor counts depth: a closing line ends the
// innermost block of its kind, and every block opened inside that one is left unclosed.
void CheckBlocks(const std::vector<ScriptLineParts>& lines, std::vector<CodeWarning>& warnings) {
  struct OpenBlock {
    bool loop;
    int32_t line;
  };
  std::vector<OpenBlock> open;
  const auto unclosed = [&warnings](const OpenBlock& block) {
    warnings.push_back(block.loop ? CodeWarning{block.line, CodeProblem::UnclosedLoop,
                                                "这个 循环 没有对应的 循环尾：在要重复的最后一行后面写 循环尾()"}
                                  : CodeWarning{block.line, CodeProblem::UnclosedIf,
                                                "这个 如果 没有对应的 如果尾：在条件成立时要做的最后一行后面写 如果尾()"});
  };
  for (const ScriptLineParts& line : lines) {
    const std::string_view text = line.normalised;
    if (StartsWith(text, kIfHead) || StartsWith(text, kLoopHead)) {
      open.push_back({StartsWith(text, kLoopHead), line.number});
      continue;
    }
    const bool endIf = StartsWith(text, kEndIfHead);
    if (!endIf && !StartsWith(text, kEndLoopHead)) continue;
    const bool loop = !endIf;
    auto match = std::find_if(open.rbegin(), open.rend(), [loop](const OpenBlock& b) { return b.loop == loop; });
    // A closing line with nothing to close stops the run with an error of its own.
    if (match == open.rend()) continue;
    const size_t matched = open.size() - 1 - static_cast<size_t>(match - open.rbegin());
    for (size_t i = matched + 1; i < open.size(); ++i) unclosed(open[i]);
    open.resize(matched);
  }
  for (const OpenBlock& block : open) unclosed(block);
}

}  // namespace

std::vector<CodeWarning> CheckScript(std::string_view text) {
  std::vector<ScriptLineParts> lines;
  std::vector<CodeWarning> warnings;
  int32_t number = 0;
  ForEachPiece(text, '\n', [&](std::string_view piece) {
    ++number;
    if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    std::string normalised = NormaliseLine(piece, false);
    // The executor never looks into a comment line.
    if (normalised.empty() || normalised.front() == '/') return;
    if (HasUnclosedQuote(piece))
      warnings.push_back({number, CodeProblem::UnclosedQuote, "引号没有配对：文本的两头都要有引号，例如 \"你好\""});
    std::vector<Token> tokens = Lex(normalised);
    lines.push_back({number, std::move(normalised), std::move(tokens)});
  });
  CheckBlocks(lines, warnings);
  bool dynamic = false;
  const std::set<std::string> assigned = AssignedNames(lines, dynamic);
  for (const ScriptLineParts& line : lines) {
    CheckCondition(line, warnings);
    CheckReadNames(line, assigned, dynamic, warnings);
  }
  std::stable_sort(warnings.begin(), warnings.end(),
                   [](const CodeWarning& a, const CodeWarning& b) { return a.line < b.line; });
  return warnings;
}

}  // namespace tavrel
