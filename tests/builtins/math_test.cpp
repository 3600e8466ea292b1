/*
 * Checks the math built-ins through the script harness. SetUp prepares the engine before each
 * test. One test checks the order in which the group is registered, the others evaluate script
 * expressions and compare the text results. The random-number test also runs whole scripts and
 * reads their console output.
 */
#include <gtest/gtest.h>

#include "tests/support/script_harness.h"

namespace tavrel::testing {
namespace {

class MathBuiltinsTest : public ::testing::Test {
 protected:
  void SetUp() override { PrepareEngine(); }
};

// The names must appear in exactly this order among the registered built-ins, so inserting or
// moving one fails here.
TEST_F(MathBuiltinsTest, RegistersTheGroupInOrder) {
  ExpectRegisteredInOrder({"相乘", "相除", "整除", "求余数", "相加", "相减", "负", "取绝对值", "取整", "绝对取整",
                           "四舍五入", "求次方", "求平方根", "求正弦", "求余弦", "求正切", "求反正切", "求自然对数",
                           "求反对数", "是否运算正确", "置随机数种子", "取随机数"});
}

// An empty expected result means the call gave nothing. Twice the tolerance already divides:
// 1/0.0000002 gives 5000000, and the remainder of 0.0000005 by 0.0000002 is 0.0000001 after two
// whole divisors.
TEST_F(MathBuiltinsTest, DivisionsGiveNothingForADivisorWithinTheToleranceOfZero) {
  // The tolerance is 1e-7: a divisor of exactly that size is still "zero".
  ExpectEvaluations({
      {"divide", "相除(7,2)", "3.5"},
      {"divide by zero", "相除(1,0)", ""},
      {"divide by the tolerance", "相除(1,0.0000001)", ""},
      {"divide by minus the tolerance", "相除(1,-0.0000001)", ""},
      {"divide by twice the tolerance", "相除(1,0.0000002)", "5000000"},
      {"divide a text", "相除(\"abc\",2)", "0"},
      {"whole division truncates toward zero", "整除(-7,2)", "-3"},
      {"whole division by the tolerance", "整除(1,0.0000001)", ""},
      {"whole division by twice the tolerance", "整除(1,0.0000002)", "5000000"},
      {"remainder takes the dividend's sign", "求余数(-7,3)", "-1"},
      {"a zero remainder keeps the dividend's sign", "求余数(-6,3)", "-0"},
      {"remainder of fractions", "求余数(5.5,2)", "1.5"},
      {"remainder by the tolerance", "求余数(1,0.0000001)", ""},
      {"remainder by twice the tolerance", "求余数(0.0000005,0.0000002)", "1e-007"},
  });
}

// Worked cases: 4294967297 is 2^32+1, so keeping the low 32 bits of its floor leaves 1. Rounding
// 1250 to -2 places rounds 12.5 hundreds up to 13, giving 1300.
TEST_F(MathBuiltinsTest, Arithmetic) {
  ExpectEvaluations({
      {"multiply", "相乘(-1.5,4)", "-6"},
      {"add", "相加(0.1,0.2)", "0.3"},
      {"subtract", "相减(1,3)", "-2"},
      {"negate", "负(\"-2\")", "2"},
      {"absolute", "取绝对值(-0.5)", "0.5"},
      {"floor", "取整(-1.5)", "-2"},
      {"floor just below a whole number", "取整(2.9999999999999)", "3"},
      {"truncate", "绝对取整(-1.5)", "-1"},
      {"floor keeps the low 32 bits", "取整(4294967297)", "1"},
      {"round half up", "四舍五入(2.5)", "3"},
      {"round half away from zero", "四舍五入(-2.5)", "-3"},
      {"round to places", "四舍五入(1.005,2)", "1.01"},
      {"round to tens", "四舍五入(1250,-2)", "1300"},
      {"power", "求次方(2,10)", "1024"},
      {"square root of a negative", "求平方根(-1)", "-1.#IND"},
      {"natural log of zero", "求自然对数(0)", "-1.#INF"},
      {"exponential", "求反对数(0)", "1"},
      {"finite", "是否运算正确(1)", "1"},
      {"not finite", "是否运算正确(1e999)", "0"},
  });
}

TEST_F(MathBuiltinsTest, RandomNumbersFollowTheSeed) {
  // The sequence that the reference promises after 置随机数种子(1).
  RunOutcome outcome = RunScript(Lines({"置随机数种子(1)", "i=0", "循环(i<5)", "控台输出(取随机数(0, 32767))", "i=i+1",
                                        "循环尾()"}));
  EXPECT_EQ(outcome.console, "41\r\n18467\r\n6334\r\n26500\r\n19169\r\n");
  // Bounds below zero are raised to zero, so -5 to -1 becomes 0 to 0 and the only result is 0.
  ExpectEvaluations({
      {"equal bounds", "取随机数(5,5)", "5"},
      {"negative bounds count as zero", "取随机数(-5,-1)", "0"},
  });
  // Reseeding with 7 before each draw must make the two results equal, whatever the drawn value
  // is.
  RunScript("置随机数种子(7)");
  const std::string first = Evaluate("取随机数(1,6)");
  RunScript("置随机数种子(7)");
  EXPECT_EQ(Evaluate("取随机数(1,6)"), first) << "the same seed gives the same numbers";
}

}  // namespace
}  // namespace tavrel::testing
