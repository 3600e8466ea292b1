/*
 * Pins the expression evaluator's results through the harness's Evaluate and RunScript helpers,
 * with each test starting from a freshly prepared engine. One table checks precedence, unary
 * minus, grouping, full-width signs and lenient parsing. A second checks that each infix operator
 * gives the same result as its built-in called by name. A third checks the error text that a
 * failing expression leaves as the run's last error, which begins with the line number.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/encoding.h"
#include "tests/support/script_harness.h"

namespace tavrel::testing {
namespace {

// Each test gets a freshly prepared engine, so registrations or variables left by an earlier test
// cannot change a result.
class EvaluatorTest : public ::testing::Test {
 protected:
  void SetUp() override { PrepareEngine(); }
};

TEST_F(EvaluatorTest, ReducesOperatorsByPrecedence) {
  // An empty expected string is the empty result the evaluator gives, as for division by zero.
  // Some rows pin lenient input: an unclosed call still yields 3, and square brackets call like
  // round ones.
  const ExpressionCase cases[] = {
      {"multiplication before addition", "1+2*3", "7"},
      {"division left to right", "8/2/2", "2"},
      {"subtraction through negation", "2-3-4", "-5"},
      {"double minus is plus", "5--2", "7"},
      {"leading minus", "-5", "-5"},
      {"negated zero", "-0", "-0"},
      {"groups left first", "(1)+(2)", "3"},
      {"nested calls", "取绝对值(负(3)*2)", "6"},
      {"comparison after addition", "1+1==2", "1"},
      {"logic last", "1<2&&2<3", "1"},
      {"or", "0||1.7", "1"},
      {"not of two", "!2", "1"},
      {"not of negated", "!-1", "1"},
      {"whole division", "-7\\2", "-3"},
      {"remainder", "-7%3", "-1"},
      {"guarded division", "1/0", ""},
      {"square brackets are calls", "取绝对值[-4]", "4"},
      {"full-width signs", "（１＋２）＊３", "9"},
      {"string literal", "\"a b\"", "a b"},
      {"unclosed call", "取绝对值(-3", "3"},
  };
  for (const auto& c : cases) EXPECT_EQ(Evaluate(c.expression), c.expected) << c.name;
}

// Within a row, the operand pairs give results that tell the operator apart from its neighbours.
// For example, < on (1,2), (2,1), (2,2) gives 1,0,0, while <= gives 1,0,1 on the same pairs.
TEST_F(EvaluatorTest, EveryBinaryOperatorCallsItsBuiltIn) {
  // Each operator on operand pairs whose results tell it apart from every other operator
  // of its row, and the same through the built-in's name.
  const struct {
    const char* op;
    const char* builtin;
    // Each entry is the left operand, the right operand and the expected result; the operands of
    // ?= are quoted string literals.
    std::vector<std::array<const char*, 3>> operandsAndResults;
  } operators[] = {
      {"*", "相乘", {{"7", "2", "14"}}},
      {"/", "相除", {{"7", "2", "3.5"}, {"7", "0", ""}}},
      {"\\", "整除", {{"7", "2", "3"}, {"7", "0", ""}}},
      {"%", "求余数", {{"7", "2", "1"}, {"7", "0", ""}}},
      {"+", "相加", {{"7", "2", "9"}}},
      {"$", "相连", {{"7", "2", "72"}}},
      {"==", "等于", {{"1", "2", "0"}, {"2", "1", "0"}, {"2", "2", "1"}}},
      {"!=", "不等于", {{"1", "2", "1"}, {"2", "1", "1"}, {"2", "2", "0"}}},
      {"<", "小于", {{"1", "2", "1"}, {"2", "1", "0"}, {"2", "2", "0"}}},
      {">", "大于", {{"1", "2", "0"}, {"2", "1", "1"}, {"2", "2", "0"}}},
      {"<=", "小于等于", {{"1", "2", "1"}, {"2", "1", "0"}, {"2", "2", "1"}}},
      {">=", "大于等于", {{"1", "2", "0"}, {"2", "1", "1"}, {"2", "2", "1"}}},
      {"?=", "近似等于", {{"\"abc\"", "\"ab\"", "1"}, {"\"ab\"", "\"abc\"", "0"}}},
      {"&&", "并且", {{"1", "1", "1"}, {"1", "0", "0"}, {"0", "0", "0"}}},
      {"||", "或者", {{"1", "1", "1"}, {"1", "0", "1"}, {"0", "0", "0"}}},
  };
  for (const auto& o : operators) {
    for (const auto& [a, b, result] : o.operandsAndResults) {
      // Builds the infix form: "7" + "/" + "2" gives 7/2, expected 3.5. The call form below feeds
      // the same operands to the built-in as two comma-separated arguments.
      const std::string infix = std::string(a) + o.op + b;
      // The expression text is converted from GBK to UTF-8 only for the failure message.
      EXPECT_EQ(Evaluate(infix), result) << GbkToUtf8(infix);
      const std::string call = std::string(o.builtin) + "(" + a + "," + b + ")";
      EXPECT_EQ(Evaluate(call), result) << GbkToUtf8(call);
    }
  }
}

TEST_F(EvaluatorTest, ReportsExpressionErrorsWithLine) {
  const ExpressionCase cases[] = {
      {"dot at the start", ".5", ";1,行;#102,(点)运算错误"},
      {"minus before operator", "x=5-*2", ";1,行;#103_(负)运算错误"},
      {"minus at the end", "x=-", ";1,行;#103_(负)运算错误"},
      {"minus before not", "-!x", ";1,行;#103_(负)运算错误"},
      {"bare subtraction", "a-1", ";1,行;#0,表达式错误"},
      {"nothing but minus signs", "--", ";1,行;#0,表达式错误"},
      {"four minus signs", "----", ";1,行;#0,表达式错误"},
      {"unknown function", "QWE(1)", ";1,行;#7,调用未知函数;qwe"},
  };
  // Errors are read from a full run rather than Evaluate, because the message carries the line
  // prefix. The unknown-function row also shows the name reported in lower case.
  for (const auto& c : cases) EXPECT_EQ(RunScript(c.expression).lastError, c.expected) << c.name;
}

}  // namespace
}  // namespace tavrel::testing
