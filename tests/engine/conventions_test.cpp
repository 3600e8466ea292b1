/*
 * Checks the engine's rules for turning text into numbers and numbers into text. It also covers
 * the fold of full-width characters to half-width and the two readings of a true argument.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "engine/conventions.h"

namespace tavrel {
namespace {

// Only the leading number is read, and anything unreadable gives 0. "1,000" stops at the comma,
// "0x1A" stops at the x, and "- 7" gives 0 because a space follows the sign. "1d3" takes d as an
// exponent and gives 1000. Full-width digits and the full-width space are folded before reading.
TEST(ConventionsTest, TextToNumberReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    double expected;
  } cases[] = {
      {"", 0},          {"abc", 0},         {"  -3.5e2xyz", -350}, {"1,000", 1},   {"0x1A", 0},
      {".5", 0.5},      {"5.", 5},          {"- 7", 0},            {"1e", 1},      {"1d3", 1000},
      {"１２．５", 12.5}, {"　7", 7},         {"+7", 7},             {"1E-2", 0.01}, {"\t\r\n 4", 4},
      {"0.1", 0.1},     {"1.2.3", 1.2},     {"12345678901234567890123456789", 1.2345678901234567890123456789e28},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(TextToNumber(c.text), c.expected) << c.text;
  EXPECT_TRUE(std::isinf(TextToNumber("1e999")));
  EXPECT_LT(TextToNumber("-1e999"), 0);
  EXPECT_EQ(TextToNumber("1e-999"), 0);
  EXPECT_EQ(TextToNumber("1.#INF"), 1);
}

// "3000000000" wraps to 3000000000 − 4294967296 = −1294967296. Fractions are cut toward zero, and
// "1e3" gives 1 because no exponent is read. A byte reading wraps modulo 256: 256 gives 0 and −1
// gives 255.
TEST(ConventionsTest, WholeAndByteReadings) {
  struct Case {
    const char* text;
    int32_t whole;
  } cases[] = {
      {"3000000000", -1294967296}, {"+7", 7}, {"７", 7}, {"2.9", 2}, {"-2.9", -2}, {"1e3", 1}, {"", 0}, {"x1", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToWhole(c.text), c.whole) << c.text;
  EXPECT_EQ(TextToByte("256"), 0);
  EXPECT_EQ(TextToByte("-1"), 255);
  EXPECT_EQ(TextToByte("214"), 214);
}

// Numbers print with up to thirteen significant digits, and exponents always take three digits.
// 9999999999999.5 rounds up to fourteen digits and so prints as 1e+013.
TEST(ConventionsTest, NumberToTextUsesThirteenDigitsAndThreeDigitExponents) {
  struct Case {
    double value;
    const char* expected;
  } cases[] = {
      {3, "3"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.3333333333333"},
      {2.0 / 3, "0.6666666666667"},
      {0.0001, "0.0001"},
      {1e13, "1e+013"},
      {1234567890123, "1234567890123"},
      {0.00001, "1e-005"},
      {123456789012.5, "123456789012.5"},
      {1.5e-5, "1.5e-005"},
      {12345678901234, "1.234567890123e+013"},
      {-0.0, "-0"},
      {-2.5, "-2.5"},
      {1e100, "1e+100"},
      {9999999999999.5, "1e+013"},
      {HUGE_VAL, "1.#INF"},
      {-HUGE_VAL, "-1.#INF"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberToText(c.value), c.expected) << c.value;
  EXPECT_EQ(NumberToText(std::sqrt(-1.0 + 0 * TextToNumber("1"))), "-1.#IND");
  EXPECT_EQ(NumberToText(std::log(-TextToNumber("1"))), "-1.#IND");
  EXPECT_EQ(NumberToText(std::nan("")), "1.#QNAN");
}

// FlagArgument is true only for the exact text "1". IsTrue reads the leading number as a whole
// number and is true when it is 1, so "1.9", "01" and "1abc" are true, while "2", "-1" and "" are
// false.
TEST(ConventionsTest, HalfWidthFoldAndFlags) {
  EXPECT_EQ(HalfWidthFold("（１，２）"), "(1,2)");
  EXPECT_EQ(HalfWidthFold("　～☆★"), " ~**");
  EXPECT_EQ(HalfWidthFold("中文"), "中文");
  EXPECT_EQ(HalfWidthFold(std::string("a\xD6")), "a");  // a lone lead byte at the end is dropped
  EXPECT_TRUE(FlagArgument("1"));
  for (const char* off : {"1.0", " 1", "2", "true", ""}) EXPECT_FALSE(FlagArgument(off)) << off;
  for (const char* yes : {"1", "01", " 1", "1.9", "1abc"}) EXPECT_TRUE(IsTrue(yes)) << yes;
  for (const char* no : {"2", "-1", "真", "", "0"}) EXPECT_FALSE(IsTrue(no)) << no;
}

}  // namespace
}  // namespace tavrel
