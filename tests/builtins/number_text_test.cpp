/*
 * Checks the number-to-text built-ins by evaluating expressions in an engine that SetUp prepares
 * anew for each test. The cases cover Chinese numerals, money amounts, grouped decimal text, base
 * conversion and byte wrapping. Each case compares the text a call returns with the expected one.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/registry.h"
#include "tests/support/script_harness.h"

namespace tavrel::testing {
namespace {

class NumberTextBuiltinsTest : public ::testing::Test {
 protected:
  void SetUp() override { PrepareEngine(); }
};

TEST_F(NumberTextBuiltinsTest, RegistersTheGroupInOrder) {
  ExpectRegisteredInOrder({"数值到大写", "数值到金额", "数值到格式文本", "进制转换", "到字节"});
}

TEST_F(NumberTextBuiltinsTest, WritesChineseNumerals) {
  ExpectEvaluations({
      {"zero", "数值到大写(0)", "零"},
      {"negative zero", "数值到大写(-0)", "零"},
      {"capital by default", "数值到大写(12)", "壹拾贰"},
      {"ten", "数值到大写(10,1)", "一十"},
      {"inner zero", "数值到大写(105,1)", "一百零五"},
      {"zeros across ten thousand", "数值到大写(10010,1)", "一万零一十"},
      {"lost ten thousand", "数值到大写(100001,1)", "一十万零一"},
      {"hundred million and ten thousand", "数值到大写(1000010000,1)", "一十亿零一万"},
      {"one hundred million", "数值到大写(100000000,1)", "一亿"},
      {"ten thousand hundred million", "数值到大写(1000000000000,1)", "一万亿"},
      {"thirteen digits", "数值到大写(1234567890123,1)", "一万二千三百四十五亿六千七百八十九万零一百二十三"},
      {"largest", "数值到大写(9999999999999)", "玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖"},
      {"overflow", "数值到大写(10000000000000)", "溢出"},
      {"negative overflow has no sign", "数值到大写(-10000000000000)", "溢出"},
      {"infinity", "数值到大写(1e999)", "溢出"},
      {"half", "数值到大写(1.5,1)", "一点五"},
      {"rounded hundredths", "数值到大写(1.005,1)", "一点零一"},
      {"leading zero of hundredths", "数值到大写(0.05,1)", "零点零五"},
      {"fraction below one hundredth", "数值到大写(2.004,1)", "二"},
      {"carry into the whole part", "数值到大写(9.996,1)", "一十"},
      {"negative", "数值到大写(-3.2,1)", "负三点二"},
      {"flag must be exactly 1", "数值到大写(3,\"1.0\")", "叁"},
  });
}

// Amounts are rounded to fen, so 0.001 comes to nothing and gives 零. 整 closes an amount ending in
// yuan or jiao but not one ending in fen, as 0.5 and 0.07 show.
TEST_F(NumberTextBuiltinsTest, WritesMoneyAmounts) {
  ExpectEvaluations({
      {"yuan jiao fen", "数值到金额(12.34)", "壹拾贰元叁角肆分"},
      {"jiao only", "数值到金额(0.5)", "伍角整"},
      {"fen only", "数值到金额(0.07)", "柒分"},
      {"zero jiao", "数值到金额(100.05)", "壹佰元零伍分"},
      {"inner zeros", "数值到金额(1001)", "壹仟零壹元整"},
      {"ten thousand", "数值到金额(100000)", "壹拾万元整"},
      {"zero yuan digit", "数值到金额(10.5)", "壹拾元零伍角整"},
      {"simplified", "数值到金额(16,1)", "一十六元整"},
      {"below a fen", "数值到金额(0.001)", "零"},
      {"negative", "数值到金额(-5)", "负伍元整"},
      {"millions", "数值到金额(1234567.89)", "壹佰贰拾叁万肆仟伍佰陆拾柒元捌角玖分"},
      {"hundred million", "数值到金额(300000000)", "叁亿元整"},
      {"lost ten thousand", "数值到金额(1000000001)", "壹拾亿零壹元整"},
      {"largest", "数值到金额(9999999999999.99)", "玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
      {"overflow", "数值到金额(10000000000000)", "溢出"},
      {"infinity", "数值到金额(\"-1e999\")", "溢出"},
  });
}

// Negative places round left of the point before grouping, so 1234.5 with -2 becomes 1200 and then
// 1,200. Scientific results such as 1e20 are left ungrouped, and a padding too large to build
// gives an empty text.
TEST_F(NumberTextBuiltinsTest, FormatsDecimalText) {
  ExpectEvaluations({
      {"grouped with places", "数值到格式文本(1234567.891,2,1)", "1,234,567.89"},
      {"padded places", "数值到格式文本(5,2)", "5.00"},
      {"padded fraction", "数值到格式文本(2.5,3)", "2.500"},
      {"negative places grouped", "数值到格式文本(1234.5,-2,1)", "1,200"},
      {"no places rounds to whole", "数值到格式文本(3.14159)", "3"},
      {"half away from zero", "数值到格式文本(-2.5)", "-3"},
      {"grouped negative", "数值到格式文本(-1234567,0,1)", "-1,234,567"},
      {"three digits stay", "数值到格式文本(123,0,1)", "123"},
      {"four digits", "数值到格式文本(1000,0,1)", "1,000"},
      {"scientific is not grouped", "数值到格式文本(1e20,0,1)", "1e+020"},
      {"huge padding gives nothing", "数值到格式文本(1,2000000000)", ""},
  });
  // Rounding is that of 四舍五入.
  for (const char* args : {"1.005,2", "-1.005,2", "1250,-2", "0.125,2", "2.675,2"})
    EXPECT_EQ(Evaluate(std::string("数值到格式文本(") + args + ")"), Evaluate(std::string("四舍五入(") + args + ")"))
        << args;
}

// An error for a bad digit names the source base in the same simplified numerals that 数值到大写(n,1)
// writes, 16 as 一十六 and 36 as 三十六. Digits of either letter case and full-width digits are
// accepted, the output is upper case, and results beyond 32 bits are kept whole.
TEST_F(NumberTextBuiltinsTest, ConvertsBases) {
  ExpectEvaluations({
      {"hex to decimal", "进制转换(\"FF\",16,10)", "255"},
      {"decimal to hex", "进制转换(255,10,16)", "FF"},
      {"base 36", "进制转换(\"z\",36,10)", "35"},
      {"same base folds", "进制转换(\"abc\",16,16)", "ABC"},
      {"full-width digits", "进制转换(\"ｆｆ\",16,2)", "11111111"},
      {"largest whole", "进制转换(\"7fffffff\",16,10)", "2147483647"},
      {"beyond 32 bits", "进制转换(\"FFFFFFFFFF\",16,10)", "1099511627775"},
      {"zero", "进制转换(0,10,2)", "0"},
      {"empty digits", "进制转换(\"\",10,2)", "0"},
      {"base too small", "进制转换(12,1,10)", "参数错误-进制只能在2-36之间"},
      {"target base too large", "进制转换(12,10,37)", "参数错误-进制只能在2-36之间"},
      {"bad digit", "进制转换(\"1G\",16,10)", "参数错误-1G不是一个有效的一十六进制数！"},
      {"sign is a bad digit", "进制转换(\"-5\",10,2)", "参数错误--5不是一个有效的一十进制数！"},
      {"binary name", "进制转换(2,2,10)", "参数错误-2不是一个有效的二进制数！"},
      {"base 36 name", "进制转换(\"中\",36,10)", "参数错误-中不是一个有效的三十六进制数！"},
  });
}

// The value wraps modulo 256, so 300 gives 44 and -1 gives 255; a missing argument counts as 0.
TEST_F(NumberTextBuiltinsTest, WritesBytes) {
  ExpectEvaluations({
      {"minus one", "到字节(-1)", "255"},
      {"wraps", "到字节(300)", "44"},
      {"plain", "到字节(214)", "214"},
      {"empty", "到字节()", "0"},
  });
}

}  // namespace
}  // namespace tavrel::testing
