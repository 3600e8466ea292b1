/*
 * Tests the comparison and logic built-ins through the script harness: the order they are
 * registered in, numeric orderings with a tolerance, text equality and prefix matching, and the
 * rule for what counts as true. The engine is prepared before every test.
 */
#include <gtest/gtest.h>

#include "tests/support/script_harness.h"

namespace tavrel::testing {
namespace {

class CompareBuiltinsTest : public ::testing::Test {
 protected:
  void SetUp() override { PrepareEngine(); }
};

TEST_F(CompareBuiltinsTest, RegistersTheGroupInOrder) {
  // The names must appear in this exact order among the registered built-ins.
  ExpectRegisteredInOrder(
      {"等于", "不等于", "小于", "大于", "小于等于", "大于等于", "近似等于", "并且", "或者", "取反"});
}

TEST_F(CompareBuiltinsTest, OrderingsCountDifferencesUpToTheToleranceAsEqual) {
  // The tolerance is 1e-7: numbers that far apart are equal, twice as far they are not.
  ExpectEvaluations({
      {"less", "小于(1,2)", "1"},
      {"less, equal numbers", "小于(2,2)", "0"},
      {"less, within the tolerance", "小于(0,0.0000001)", "0"},
      {"less, beyond the tolerance", "小于(0,0.0000002)", "1"},
      {"less, texts read as numbers", "小于(\"abc\",\"1x\")", "1"},
      {"greater, within the tolerance", "大于(0.0000001,0)", "0"},
      {"greater, beyond the tolerance", "大于(0.0000002,0)", "1"},
      {"less or equal, within the tolerance", "小于等于(0.0000001,0)", "1"},
      {"less or equal, beyond the tolerance", "小于等于(0.0000002,0)", "0"},
      {"greater or equal, within the tolerance", "大于等于(0,0.0000001)", "1"},
      {"greater or equal, beyond the tolerance", "大于等于(0,0.0000002)", "0"},
      {"negative numbers", "小于(-2,-1)", "1"},
  });
}

// Equality compares the written texts, so 1 and "1.0" differ although they are the same number.
// The prefix built-in answers 1 when the second text begins the first, including the empty text.
TEST_F(CompareBuiltinsTest, EqualityComparesTexts) {
  ExpectEvaluations({
      {"equal texts", "等于(\"a\",\"a\")", "1"},
      {"equal numbers written apart", "等于(1,\"1.0\")", "0"},
      {"case counts", "等于(\"A\",\"a\")", "0"},
      {"not equal", "不等于(1,\"1.0\")", "1"},
      {"not equal, same text", "不等于(\"\",\"\")", "0"},
      {"begins with", "近似等于(\"abc\",\"ab\")", "1"},
      {"begins with nothing", "近似等于(\"abc\",\"\")", "1"},
      {"longer prefix", "近似等于(\"ab\",\"abc\")", "0"},
  });
}

// Only the value one is true, with any fraction dropped first: 1.7 counts as one, 2 does not, and
// texts such as "a" and "" are false.
TEST_F(CompareBuiltinsTest, LogicTakesExactlyTheWholeNumberOneAsTrue) {
  ExpectEvaluations({
      {"and", "并且(1,1)", "1"},
      {"and with false", "并且(1,0)", "0"},
      {"two is not true", "并且(1,2)", "0"},
      {"one with a fraction reads as one", "并且(1,1.7)", "1"},
      {"or", "或者(0,1)", "1"},
      {"or of texts", "或者(\"a\",\"\")", "0"},
      {"not", "取反(0)", "1"},
      {"not of one", "取反(\"1\")", "0"},
      {"not of two", "取反(2)", "1"},
  });
}

}  // namespace
}  // namespace tavrel::testing
