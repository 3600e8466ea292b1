// The expression evaluator: rewrites a lexed line in place, group by group, calling a
// registered built-in for every operator and every call.

#include <span>

#include "engine/context.h"
#include "engine/errors.h"
#include "engine/gbk_text.h"

namespace tavrel {

namespace {

// A binary operator and the built-in it calls.
struct BinaryOperator {
  std::string_view symbol;
  std::string_view builtin;
};

// The binary operators by precedence, highest first. Within a group the levels reduce
// one after the other; the operators of one level are equal and reduce left to right.
constexpr BinaryOperator kMultiplicative[] = {{"*", "相乘"}, {"/", "相除"}, {"\\", "整除"}, {"%", "求余数"}};
constexpr BinaryOperator kAdditive[] = {{"+", "相加"}};
constexpr BinaryOperator kJoin[] = {{"$", "相连"}};
constexpr BinaryOperator kComparison[] = {{"==", "等于"},     {"!=", "不等于"},   {"<", "小于"},      {">", "大于"},
                                          {"<=", "小于等于"}, {">=", "大于等于"}, {"?=", "近似等于"}};
constexpr BinaryOperator kLogic[] = {{"&&", "并且"}, {"||", "或者"}};
constexpr std::span<const BinaryOperator> kPrecedenceLevels[] = {kMultiplicative, kAdditive, kJoin, kComparison,
                                                                 kLogic};

// The built-in that the token calls as an operator of the level, or "".
std::string_view LevelBuiltin(std::span<const BinaryOperator> level, const Token& t) {
  if (t.kind != TokenKind::Operator) return {};
  for (const BinaryOperator& op : level)
    if (t.text == op.symbol) return op.builtin;
  return {};
}

constexpr std::string_view kDot = "&点";
constexpr std::string_view kNegate = "负";
constexpr std::string_view kNot = "取反";
constexpr std::string_view kAssign = "赋值";

bool IsOperator(const Token& t) { return t.kind == TokenKind::Operator; }
// True for the one-byte operator c.
bool IsOperator(const Token& t, char c) {
  return t.kind == TokenKind::Operator && t.text.size() == 1 && t.text[0] == c;
}

}  // namespace

void ScriptContext::CallByName(std::string_view name) {
  if (HasUpperAscii(name)) {
    std::string lowered = ToLowerText(name);
    CallHandler(FindRegistryEntry(lowered), lowered);
  } else {
    CallHandler(FindRegistryEntry(name), name);
  }
}

void ScriptContext::CallHandler(const RegistryEntry* entry, std::string_view name) {
  if (!entry) {
    SetError(std::string(kErrorUnknownFunction) + std::string(name));
  } else if (!entry->handler) {
    SetError(std::string(kErrorRegistration) + std::string(name));
  } else {
    entry->handler(executorIndex_);
  }
}

// Each cycle reduces the innermost group: the member references, the one-operand minus,
// "!", then the binary operators level by level, and at last the group's brackets or its
// call. Positions are 1-based; T(i) is token i, s and e the group's first and last.
std::string ScriptContext::Evaluate(std::vector<Token>& tokens) {
  auto T = [&](int32_t i) -> Token& { return tokens[static_cast<size_t>(i - 1)]; };
  auto count = [&] { return static_cast<int32_t>(tokens.size()); };
  // Replaces tokens i..k by the result of the call just made.
  auto replaceByResult = [&](int32_t i, int32_t k) {
    T(i) = result_;
    tokens.erase(tokens.begin() + i, tokens.begin() + k);
  };
  auto removeAt = [&](int32_t i) {
    if (i >= 1 && i <= count()) tokens.erase(tokens.begin() + (i - 1));
  };
  auto insertPlusAt = [&](int32_t i) {
    tokens.insert(tokens.begin() + (i - 1), Token{TokenKind::Operator, "+"});
  };

  int32_t previousCount = 0;
  for (;;) {
    if (errorFlag_) return std::string();
    const int32_t n = count();
    if (n == previousCount || n == 0) {
      SetError(std::string(kErrorExpression));
      return std::string();
    }
    previousCount = n;

    // The innermost group: the last opener before the first ")".
    int32_t s = 1, e = n;
    for (int32_t i = 1; i <= n; ++i) {
      const Token& t = T(i);
      if (t.kind == TokenKind::Function || IsOperator(t, '(')) {
        s = i;
      } else if (IsOperator(t, ')')) {
        e = i;
        break;
      }
    }

    // An assignment ends the line. A lone minus after the "=" is no value: it is left to
    // the minus pass, which reports it.
    if (e == 3 && IsOperator(T(2), '=') && !IsOperator(T(3), '-')) {
      BeginCall();
      PushArgToken(T(1));
      PushArgToken(T(3));
      CallByName(kAssign);
      return std::string();
    }

    // "." builds a member reference.
    for (int32_t i = s; i <= e; ++i) {
      if (!IsOperator(T(i), '.')) continue;
      if (i == s || i == e || IsOperator(T(i - 1)) || IsOperator(T(i + 1))) {
        SetError(std::string(kErrorDot));
        return std::string();
      }
      BeginCall();
      PushArgToken(T(i - 1));
      PushArgToken(T(i + 1));
      CallByName(kDot);
      replaceByResult(i - 1, i + 1);
      e -= 2;
    }

    // The one-operand minus; a - b becomes a + 负(b).
    for (int32_t j = s; j <= e;) {
      if (!IsOperator(T(j), '-')) {
        ++j;
        continue;
      }
      if (j == e) {
        SetError(std::string(kErrorNegate));
        return std::string();
      }
      if (T(j + 1).text == "-") {
        removeAt(j);
        removeAt(j);
        e -= 2;
        if (j != s && j - 1 >= 1 && !IsOperator(T(j - 1))) {
          insertPlusAt(j);
          ++e;
          ++j;
        }
        continue;
      }
      if (IsOperator(T(j + 1))) {
        SetError(std::string(kErrorNegate));
        return std::string();
      }
      BeginCall();
      PushArgToken(T(j + 1));
      CallByName(kNegate);
      replaceByResult(j, j + 1);
      --e;
      if (j - 1 >= 1 && j - 1 != s && !IsOperator(T(j - 1))) {
        insertPlusAt(j);
        ++e;
        ++j;
      }
      ++j;
    }

    // "!".
    for (int32_t k = s; k < e;) {
      if (!IsOperator(T(k), '!')) {
        ++k;
        continue;
      }
      BeginCall();
      PushArgToken(T(k + 1));
      CallByName(kNot);
      replaceByResult(k, k + 1);
      --e;
    }

    // The binary operators, level by level.
    for (std::span<const BinaryOperator> level : kPrecedenceLevels) {
      for (int32_t l = s + 1; l < e;) {
        std::string_view builtin = LevelBuiltin(level, T(l));
        if (builtin.empty()) {
          ++l;
          continue;
        }
        BeginCall();
        PushArgToken(T(l - 1));
        PushArgToken(T(l + 1));
        CallByName(builtin);
        replaceByResult(l - 1, l + 1);
        e -= 2;
      }
    }

    // A line of nothing but minus signs ("--") has lost every token to the double minus,
    // its group's first one included: there is nothing left to close or to reduce.
    if (count() < s) {
      SetError(std::string(kErrorExpression));
      return std::string();
    }

    // Close the group.
    if (IsOperator(T(s), '(')) {
      removeAt(e);
      removeAt(s);
      e -= 2;
    } else if (T(s).kind == TokenKind::Function) {
      BeginCall();
      for (int32_t i = s + 1; i <= e; ++i)
        if (!IsOperator(T(i))) PushArgToken(T(i));
      if (e > s) tokens.erase(tokens.begin() + s, tokens.begin() + e);
      e = s;
      // The name is taken out of T(s), which then receives the call's result.
      std::string name = std::move(T(s).text);
      CallByName(name);
      T(s) = result_;
    }

    if (e == 1 && count() >= 1) return T(1).text;
  }
}

}  // namespace tavrel
