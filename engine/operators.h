// The evaluator's operators: what the lexer's operator texts are, and the built-in each
// one calls. The binary operators reduce level by level, highest first; the operators of
// one level are equal and reduce left to right.
#pragma once

#include <cstdint>
#include <string_view>

namespace tavrel {

enum class OperatorCode : uint8_t {
  None,  // not an operator, or one that no pass reduces and that is not a bracket
  Dot,
  Minus,
  Not,
  Times,
  Slash,
  Backslash,
  Percent,
  Plus,
  Dollar,
  Equal,
  NotEqual,
  Less,
  Greater,
  LessOrEqual,
  GreaterOrEqual,
  ApproximatelyEqual,
  And,
  Or,
  Open,
  Close,
  Assign,
};

// The built-ins that the evaluator calls for its operators and for the line's "=".
enum class Builtin : uint8_t {
  Dot,
  Negate,
  Not,
  Multiply,
  Divide,
  WholeDivide,
  Remainder,
  Add,
  Join,
  Equal,
  NotEqual,
  Less,
  Greater,
  LessOrEqual,
  GreaterOrEqual,
  BeginsWith,
  And,
  Or,
  Assign,
};
inline constexpr int kBuiltinCount = static_cast<int>(Builtin::Assign) + 1;

// The names they are registered under, in the order of Builtin.
inline constexpr std::string_view kBuiltinNames[kBuiltinCount] = {
    "&点", "负", "取反", "相乘", "相除", "整除", "求余数", "相加", "相连", "等于",
    "不等于", "小于", "大于", "小于等于", "大于等于", "近似等于", "并且", "或者", "赋值",
};

struct BinaryOperator {
  std::string_view symbol;
  OperatorCode code;
  Builtin builtin;
  int level;  // 0 reduces first
};

inline constexpr BinaryOperator kBinaryOperators[] = {
    {"*", OperatorCode::Times, Builtin::Multiply, 0},
    {"/", OperatorCode::Slash, Builtin::Divide, 0},
    {"\\", OperatorCode::Backslash, Builtin::WholeDivide, 0},
    {"%", OperatorCode::Percent, Builtin::Remainder, 0},
    {"+", OperatorCode::Plus, Builtin::Add, 1},
    {"$", OperatorCode::Dollar, Builtin::Join, 2},
    {"==", OperatorCode::Equal, Builtin::Equal, 3},
    {"!=", OperatorCode::NotEqual, Builtin::NotEqual, 3},
    {"<", OperatorCode::Less, Builtin::Less, 3},
    {">", OperatorCode::Greater, Builtin::Greater, 3},
    {"<=", OperatorCode::LessOrEqual, Builtin::LessOrEqual, 3},
    {">=", OperatorCode::GreaterOrEqual, Builtin::GreaterOrEqual, 3},
    {"?=", OperatorCode::ApproximatelyEqual, Builtin::BeginsWith, 3},
    {"&&", OperatorCode::And, Builtin::And, 4},
    {"||", OperatorCode::Or, Builtin::Or, 4},
};
inline constexpr int kBinaryLevelCount = 5;

namespace operator_tables {
inline constexpr int kCodeCount = static_cast<int>(OperatorCode::Assign) + 1;
struct ByCode {
  int level[kCodeCount];
  Builtin builtin[kCodeCount];
};
constexpr ByCode MakeByCode() {
  ByCode t{};
  for (int i = 0; i < kCodeCount; ++i) {
    t.level[i] = -1;
    t.builtin[i] = Builtin::Add;
  }
  for (const BinaryOperator& op : kBinaryOperators) {
    t.level[static_cast<int>(op.code)] = op.level;
    t.builtin[static_cast<int>(op.code)] = op.builtin;
  }
  return t;
}
inline constexpr ByCode kByCode = MakeByCode();
}  // namespace operator_tables

// The level of a binary operator, or -1.
constexpr int BinaryLevel(OperatorCode code) { return operator_tables::kByCode.level[static_cast<int>(code)]; }

constexpr Builtin BinaryBuiltin(OperatorCode code) { return operator_tables::kByCode.builtin[static_cast<int>(code)]; }

// True for the operators that a pass of the cycle reduces.
constexpr bool IsReducible(OperatorCode code) {
  return code == OperatorCode::Dot || code == OperatorCode::Minus || code == OperatorCode::Not ||
         BinaryLevel(code) >= 0;
}

// The code of a lexed operator text.
constexpr OperatorCode OperatorCodeOf(std::string_view text) {
  if (text == ".") return OperatorCode::Dot;
  if (text == "-") return OperatorCode::Minus;
  if (text == "!") return OperatorCode::Not;
  if (text == "(") return OperatorCode::Open;
  if (text == ")") return OperatorCode::Close;
  if (text == "=") return OperatorCode::Assign;
  for (const BinaryOperator& op : kBinaryOperators)
    if (op.symbol == text) return op.code;
  return OperatorCode::None;
}

}  // namespace tavrel
