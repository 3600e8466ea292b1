#include <gtest/gtest.h>

#include "tests/support/script_harness.h"

namespace tavrel::testing {
namespace {

class EvaluatorTest : public ::testing::Test {
 protected:
  void SetUp() override { PrepareEngine(); }
};

TEST_F(EvaluatorTest, ReducesOperatorsByPrecedence) {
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

TEST_F(EvaluatorTest, ReportsExpressionErrorsWithLine) {
  const ExpressionCase cases[] = {
      {"dot at the start", ".5", ";1,行;#102,(点)运算错误"},
      {"minus before operator", "x=5-*2", ";1,行;#103_(负)运算错误"},
      {"minus at the end", "x=-", ";1,行;#103_(负)运算错误"},
      {"minus before not", "-!x", ";1,行;#103_(负)运算错误"},
      {"bare subtraction", "a-1", ";1,行;#0,表达式错误"},
      {"unknown function", "QWE(1)", ";1,行;#7,调用未知函数;qwe"},
  };
  for (const auto& c : cases) EXPECT_EQ(RunScript(c.expression).lastError, c.expected) << c.name;
}

}  // namespace
}  // namespace tavrel::testing
