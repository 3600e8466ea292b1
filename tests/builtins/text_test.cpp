/*
 * Tests the text built-ins, which treat a text as bytes in a double-byte encoding: lengths and
 * positions count bytes, and positions start at 1. Searching, case changes, trims, replacements
 * and splits keep lead and trail bytes together, so no match and no change starts on a trail byte.
 * Most tests are ExpectEvaluations tables of a name, an expression and its expected result. The
 * split and join tests run whole scripts and compare the console output.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/registry.h"
#include "tests/support/script_harness.h"

namespace tavrel::testing {
namespace {

class TextBuiltinsTest : public ::testing::Test {
 protected:
  void SetUp() override { PrepareEngine(); }
};

// The returned index is the entry just past the last listed name, which lets the next group's
// first name be checked.
TEST_F(TextBuiltinsTest, RegistersTheGroupInOrderAfterTheVariableBuiltins) {
  const size_t after = ExpectRegisteredInOrder({"相连",     "字符",     "取文本长度", "取文本左边", "取文本右边", "取文本中间",
                         "取代码",   "寻找文本", "倒找文本",   "到大写",     "到小写",     "到全角",
                         "到半角",   "删首空",   "删尾空",     "删首尾空",   "删全部空",   "文本替换",
                         "子文本替换", "取重复文本", "文本比较", "分割文本",   "指针到文本", "到文本"});
  // The comparison group follows directly.
  ASSERT_LT(after, RegistryEntries().size());
  EXPECT_EQ(RegistryEntries()[after].name, "等于");
}

// 字符 keeps each code's low byte, so 321 becomes 65, "A"; a zero ends the text, so nothing after it
// is added.
TEST_F(TextBuiltinsTest, JoinsAndBuildsTexts) {
  ExpectEvaluations({
      {"dollar operator", "\"ab\"$\"中\"$1", "ab中1"},
      {"by name", "相连(\"x\",)", "x"},
      {"codes", "字符(72,105)", "Hi"},
      {"a zero code ends the text", "字符(65,0,66)", "A"},
      {"first code zero", "字符(0,65)", ""},
      {"codes are bytes", "字符(214,208)", "中"},
      {"codes wrap", "字符(321)", "A"},
  });
}

// Lengths count bytes, so "中文" has 4, and cutting one byte from the left leaves a lone lead byte.
// 取文本中间 takes a 1-based start and a length: start 0 or a start past the end gives nothing, and a
// length running past the end stops there.
TEST_F(TextBuiltinsTest, CutsByBytes) {
  ExpectEvaluations({
      {"length of Chinese", "取文本长度(\"中文\")", "4"},
      {"length of nothing", "取文本长度()", "0"},
      {"left cuts a character", "取文本左边(\"中文\",1)", "\xD6"},
      {"left beyond the end", "取文本左边(\"abc\",10)", "abc"},
      {"left of zero", "取文本左边(\"abc\",0)", ""},
      {"left of negative", "取文本左边(\"abc\",-1)", ""},
      {"right", "取文本右边(\"中文\",2)", "文"},
      {"right beyond the end", "取文本右边(\"abc\",5)", "abc"},
      {"right of negative", "取文本右边(\"abc\",-2)", ""},
      {"middle cut at the end", "取文本中间(\"abcdef\",3,10)", "cdef"},
      {"middle from zero", "取文本中间(\"abcdef\",0,2)", ""},
      {"middle past the end", "取文本中间(\"abcdef\",7,2)", ""},
      {"middle of no length", "取文本中间(\"abcdef\",2,0)", ""},
      {"middle", "取文本中间(\"abcdef\",2,3)", "bcd"},
  });
}

// The byte at the 1-based position is returned as a signed number, so 214 reads as 214-256 = -42.
// Position 0 counts as 1, and positions outside the text give 0.
TEST_F(TextBuiltinsTest, ReadsSignedByteCodes) {
  ExpectEvaluations({
      {"lead byte of zhong", "取代码(\"中\")", "-42"},
      {"trail byte", "取代码(\"中\",2)", "-48"},
      {"ascii", "取代码(\"aA\",2)", "65"},
      {"position zero means one", "取代码(\"aA\",0)", "97"},
      {"past the end", "取代码(\"aA\",3)", "0"},
      {"negative position", "取代码(\"aA\",-1)", "0"},
      {"empty text", "取代码(\"\")", "0"},
  });
}

// Results are 1-based positions of the match, or -1. The optional start is 1-based and may sit on
// the match itself, a negative start counts as 1, and only a fourth argument of exactly 1 ignores
// case. An empty sought text gives 1 while the start is within the text.
TEST_F(TextBuiltinsTest, FindsForwardAtCharacterBoundaries) {
  ExpectEvaluations({
      {"first", "寻找文本(\"abcabc\",\"c\")", "3"},
      {"from start", "寻找文本(\"abcabc\",\"c\",4)", "6"},
      {"start on the match", "寻找文本(\"abcabc\",\"c\",6)", "6"},
      {"case matters by default", "寻找文本(\"abc\",\"B\")", "-1"},
      {"case-blind flag", "寻找文本(\"abc\",\"B\",0,1)", "2"},
      {"flag other than 1 is off", "寻找文本(\"abc\",\"B\",0,2)", "-1"},
      {"empty sought gives 1", "寻找文本(\"abc\",\"\",2)", "1"},
      {"start past the end", "寻找文本(\"abc\",\"\",4)", "-1"},
      {"empty text", "寻找文本(\"\",\"\")", "-1"},
      {"negative start", "寻找文本(\"abc\",\"a\",-5)", "1"},
      {"longer than the text", "寻找文本(\"ab\",\"abc\")", "-1"},
      // "晶东" is BE A7 B6 AB: the bytes A7 B6 of "Ф" stand across its two characters,
      // but no match may begin on a trail byte.
      {"no match across characters", "寻找文本(\"晶东\",\"Ф\")", "-1"},
      {"Chinese", "寻找文本(\"中文中文\",\"文\",5)", "7"},
      // A start on a trail byte walks the following bytes as characters of their own.
      {"start on a trail byte", "寻找文本(\"中文中文\",\"文\",4)", "-1"},
      // Bytes 81 61 form one character whose trail byte is "a": "aa" stands only across it.
      {"letter as a trail byte", "寻找文本(字符(129,97,97,98),\"aa\")", "-1"},
      {"match after a letter trail byte", "寻找文本(字符(129,97,97,98),\"ab\")", "3"},
      {"case-blind folds trail bytes", "寻找文本(字符(129,97),字符(129,65),0,1)", "1"},
      {"repeating sought", "寻找文本(\"aabaabaaab\",\"aaab\")", "7"},
  });
}

// Only bytes before the start count, and the whole match must fit among them: in "abcabc" a start
// of 6 leaves bytes 1 to 5, so "abc" is found at 1, while a start of 7 lets it be found at 4. A
// start above the length counts as the end. A start of 1 or below finds nothing.
TEST_F(TextBuiltinsTest, FindsBackwardInsideTheRegion) {
  ExpectEvaluations({
      {"last", "倒找文本(\"abcabc\",\"abc\")", "4"},
      {"region before start", "倒找文本(\"abcabc\",\"abc\",6)", "1"},
      {"match must fit the region", "倒找文本(\"abcabc\",\"abc\",7)", "4"},
      {"start one", "倒找文本(\"abcabc\",\"abc\",1)", "-1"},
      {"start beyond the end", "倒找文本(\"abcabc\",\"c\",100)", "6"},
      {"negative start", "倒找文本(\"abc\",\"a\",-3)", "-1"},
      {"empty sought", "倒找文本(\"abc\",\"\")", "1"},
      {"empty text", "倒找文本(\"\",\"a\")", "-1"},
      {"overlapping", "倒找文本(\"aaa\",\"aa\")", "2"},
      {"case-blind", "倒找文本(\"aBab\",\"AB\",0,1)", "3"},
      {"not found", "倒找文本(\"abc\",\"x\")", "-1"},
      {"no match across characters", "倒找文本(\"晶东\",\"Ф\")", "-1"},
      {"last match not on a trail byte", "倒找文本(字符(97,129,97,97,129,97),\"a\")", "4"},
      {"overlapping repeats", "倒找文本(\"abababa\",\"aba\")", "5"},
  });
}

// Only ASCII letters change case. Full width turns the space and the printable ASCII range into
// their full-width forms, keeps controls and Chinese, and drops a lone lead byte at the end.
TEST_F(TextBuiltinsTest, ChangesOnlyAsciiLettersAndWidths) {
  ExpectEvaluations({
      {"upper", "到大写(\"abC中z\")", "ABC中Z"},
      {"lower", "到小写(\"ABc中Z\")", "abc中z"},
      // "癮" is B0 61: its trail byte is the letter "a", which must stay.
      {"trail byte letter kept", "到大写(\"癮a\")", "癮A"},
      // "癆" is B0 41, whose trail byte is the letter "A".
      {"trail byte letter kept in lower case", "到小写(\"癆A\")", "癆a"},
      {"full width", "到全角(\"A 1~}\")", "Ａ　１～｝"},
      {"full width keeps Chinese and controls", "到全角(字符(9)$\"中\"$字符(127))", "\t中\x7F"},
      {"full width drops a lone lead byte", "到全角(取文本左边(\"a中\",2))", "ａ"},
      {"half width", "到半角(\"Ａ　１～★中\")", "A 1~*中"},
      {"round trip", "到半角(到全角(\"A 1\"))", "A 1"},
  });
}

// Only the ASCII space and the full-width space are trimmed; a tab stays. A lone lead byte at the
// end is dropped by 删尾空 but kept by 删全部空.
TEST_F(TextBuiltinsTest, TrimsSpacesAndIdeographicSpaces) {
  ExpectEvaluations({
      {"leading", "删首空(\" 　a b \")", "a b "},
      {"trailing", "删尾空(\" a b　 \")", " a b"},
      {"both", "删首尾空(\"　 a b 　\")", "a b"},
      {"all", "删全部空(\" a　b c \")", "abc"},
      {"tabs are not spaces", "删首尾空(字符(9,32,97,9))", "\t a\t"},
      {"trailing drops a lone lead byte", "删尾空(取文本左边(\"a 中\",3))", "a"},
      {"all keeps a lone lead byte", "删全部空(取文本左边(\"a 中\",3))", "a\xD6"},
      // "薄、" is B1 A1 A1 A2: the bytes A1 A1 across its two characters are no space.
      {"no space across characters", "删全部空(\"薄、\")", "薄、"},
      {"no trailing space across characters", "删尾空(\"薄、\")", "薄、"},
  });
}

// The 1-based start counts as 1 at 0 and appends past the end. The count of bytes removed is cut
// at the end of the text, and a negative count removes nothing, so the new text is inserted.
TEST_F(TextBuiltinsTest, ReplacesRanges) {
  ExpectEvaluations({
      {"middle", "文本替换(\"abcdef\",2,3,\"X\")", "aXef"},
      {"start beyond the end appends", "文本替换(\"abcdef\",10,3,\"X\")", "abcdefX"},
      {"negative count removes nothing", "文本替换(\"abcdef\",2,-1,\"X\")", "aXbcdef"},
      {"count beyond the end", "文本替换(\"abcdef\",5,99,\"X\")", "abcdX"},
      {"start zero", "文本替换(\"abc\",0,1,\"X\")", "Xbc"},
      {"empty replacement", "文本替换(\"abc\",2,1,)", "ac"},
  });
}

// The arguments after the replacement are start, count and a case flag. Unlike the search
// built-ins, case is ignored unless the flag is 1. Matches are taken left to right without
// overlapping, and the inserted text is never searched again: "aaaaa" with "aa" becomes "b", "b",
// then the "a" left over.
TEST_F(TextBuiltinsTest, ReplacesOccurrences) {
  ExpectEvaluations({
      {"case-blind by default", "子文本替换(\"aAa\",\"a\",\"b\")", "bbb"},
      {"case-sensitive flag", "子文本替换(\"aAa\",\"a\",\"b\",,,1)", "bAb"},
      {"count", "子文本替换(\"aAa\",\"a\",\"b\",1,1)", "bAa"},
      {"negative count has no limit", "子文本替换(\"aaa\",\"a\",\"b\",1,-1)", "bbb"},
      {"zero count", "子文本替换(\"aaa\",\"a\",\"b\",1,0)", "aaa"},
      {"start", "子文本替换(\"aaa\",\"a\",\"b\",2)", "abb"},
      {"start past the end", "子文本替换(\"aaa\",\"a\",\"b\",4)", "aaa"},
      {"empty sought", "子文本替换(\"aaa\",\"\",\"b\")", "aaa"},
      {"replacement may contain sought", "子文本替换(\"ab\",\"a\",\"aa\")", "aab"},
      {"longer replacement", "子文本替换(\"中a中\",\"中\",\"文字\")", "文字a文字"},
      {"no match across characters", "子文本替换(\"晶东\",\"Ф\",\"x\")", "晶东"},
      {"long case-blind sought", "子文本替换(\"xAbAbAbY\",\"ababab\",\"-\")", "x-Y"},
      {"matches do not overlap", "子文本替换(\"aaaaa\",\"aa\",\"b\")", "bba"},
      {"letter as a trail byte", "子文本替换(字符(129,97,97),\"a\",\"b\")", "\x81" "ab"},
  });
}

// The bound is 67108864 bytes of result: 33554432 copies of "ab" reach it exactly, while one more
// copy, or any count that would go beyond it, gives an empty text.
TEST_F(TextBuiltinsTest, RepeatsWithinTheBound) {
  ExpectEvaluations({
      {"three times", "取重复文本(3,\"ab\")", "ababab"},
      {"zero", "取重复文本(0,\"ab\")", ""},
      {"negative", "取重复文本(-2,\"ab\")", ""},
      {"empty text", "取重复文本(1000000000,\"\")", ""},
      {"beyond the bound", "取重复文本(2000000000,\"abcd\")", ""},
      {"just beyond the bound", "取重复文本(33554433,\"ab\")", ""},
  });
  EXPECT_EQ(Evaluate("取文本长度(取重复文本(33554432,\"ab\"))"), "67108864");
}

// The result is -1, 0 or 1. Case is ignored unless the third argument is 1, and then letters are
// compared in upper case: "a" becomes "A" (65), below "B" (66), but "_" (95) stays above it. Bytes
// above 127 sort after ASCII, and a prefix sorts first.
TEST_F(TextBuiltinsTest, ComparesCharacterByCharacter) {
  ExpectEvaluations({
      {"case-blind by default", "文本比较(\"a\",\"B\")", "-1"},
      {"case-sensitive", "文本比较(\"a\",\"B\",1)", "1"},
      {"equal ignoring case", "文本比较(\"abc\",\"ABC\")", "0"},
      {"equal", "文本比较(\"abc\",\"abc\",1)", "0"},
      {"prefix first", "文本比较(\"ab\",\"abc\")", "-1"},
      {"longer after", "文本比较(\"abc\",\"ab\")", "1"},
      {"empty", "文本比较(\"\",\"\")", "0"},
      {"Chinese after ascii", "文本比较(\"中\",\"z\")", "1"},
      {"by character code", "文本比较(\"啊\",\"中\")", "-1"},
      // An underscore (0x5F) lies between the upper and lower case letters.
      {"folding upper-cases", "文本比较(\"_\",\"a\")", "1"},
  });
}

// 分割文本 fills the named array and returns the number of pieces. Empty pieces are kept except one
// after a trailing separator. A limit caps the count, and a negative limit gives 0. An empty
// separator leaves the whole text as one piece.
TEST_F(TextBuiltinsTest, SplitsIntoAnArray) {
  struct SplitCase {
    const char* name;
    const char* call;
    const char* expected;  // the count, then each member after "|"
  };
  const SplitCase cases[] = {
      {"empty pieces kept", "分割文本(a,\"a,,b\",\",\")", "3|a||b"},
      {"leading separator", "分割文本(a,\",a\",\",\")", "2||a"},
      {"trailing separator", "分割文本(a,\"a,b,\",\",\")", "2|a|b"},
      {"limit", "分割文本(a,\"a b c\",\" \",2)", "2|a|b"},
      {"negative limit", "分割文本(a,\"a b c\",\" \",-1)", "0"},
      {"empty text", "分割文本(a,\"\",\",\")", "0"},
      {"empty separator", "分割文本(a,\"a,b\",\"\")", "1|a,b"},
      {"long separator", "分割文本(a,\"1<>2<>3\",\"<>\")", "3|1|2|3"},
      {"Chinese separator", "分割文本(a,\"甲，乙，丙\",\"，\")", "3|甲|乙|丙"},
      {"no match across characters", "分割文本(a,\"晶东\",\"Ф\")", "1|晶东"},
      {"separator as a trail byte", "分割文本(a,字符(129,44,44,98),\",\")", "2|\x81,|b"},
  };
  for (const auto& c : cases) {
    // The array starts with nine members, so that every member left over shows.
    std::string call = std::string("n=") + c.call;
    RunOutcome run = RunScript(Lines({"定义数组(a,9)", call, "控台输出(n)", "i=1", "循环(i<=取成员数(a))",
                                      "控台输出(\"|\"$a.i)", "i=i+1", "循环尾()"}));
    ASSERT_EQ(run.lastError, "") << c.name;
    std::string got = run.console;
    std::string flat;
    // Each console line ends in "\r\n"; dropping those pairs joins the count and the members into
    // one line to compare.
    for (size_t i = 0; i < got.size(); ++i) {
      if (got.compare(i, 2, "\r\n") == 0) {
        ++i;
        continue;
      }
      flat += got[i];
    }
    EXPECT_EQ(flat, c.expected) << c.name;
  }
}

// 到文本 turns each member into one byte. The member 0 is skipped rather than ending the text, so "72
// 105 0 33" gives "Hi!".
TEST_F(TextBuiltinsTest, SplitsIntoAGlobalArrayAndJoinsBytesBack) {
  RunOutcome run = RunScript(Lines({"分割文本(#parts,\"72 105 0 33\",\" \")", "控台输出(取成员数(#parts))",
                                    "控台输出(到文本(#parts))"}));
  EXPECT_EQ(run.lastError, "");
  EXPECT_EQ(run.console, "4\r\nHi!\r\n");
}

// The members keep their low bytes: 214 and -48 (208) form "中", and 321 becomes 65, "A". An
// unknown name and a plain text both give an empty line.
TEST_F(TextBuiltinsTest, JoinsArrayBytes) {
  RunOutcome run = RunScript(Lines({"定义数组(b,3)", "b.1=214", "b.2=-48", "b.3=321", "控台输出(到文本(b))",
                                    "控台输出(到文本(没有))", "控台输出(到文本(\"b\"))"}));
  EXPECT_EQ(run.lastError, "");
  EXPECT_EQ(run.console, "中A\r\n\r\n\r\n");
}

// Every number given, an address among them, returns an empty text.
TEST_F(TextBuiltinsTest, NeverReadsMemoryAtAnAddress) {
  ExpectEvaluations({
      {"zero", "指针到文本(0)", ""},
      {"an address", "指针到文本(4198400)", ""},
      {"negative", "指针到文本(-1)", ""},
  });
}

}  // namespace
}  // namespace tavrel::testing
