/*
 * Pins the lexer's behaviour in three tests. NormaliseLine and NormaliseText with false strip
 * blanks outside quotes, map full-width signs and curly quotes to ASCII, and close an open quote.
 * Lex cuts a normalised line into kinded tokens. NormaliseText with true tidies code, adding
 * spacing and four-space indentation inside blocks. Describe flattens a token list into one
 * string, so each case compares a single line.
 */
#include <gtest/gtest.h>

#include "engine/context.h"

namespace tavrel {
namespace {

// Tokens written as "kind:text" joined by blanks, kinds V, O, N, F.
std::string Describe(const std::vector<Token>& tokens) {
  std::string out;
  for (const Token& t : tokens) {
    if (!out.empty()) out += ' ';
    // Indexes the letters by the kind's integer value: 0 prints ?, and 1 to 4 print V, O, N, F.
    // The kind must therefore lie in 0..4.
    out += "?VONF"[static_cast<int>(t.kind)];
    out += ':';
    out += t.text;
  }
  return out;
}

TEST(LexerTest, NormalisesLines) {
  struct Case {
    const char* line;
    const char* expected;
  } cases[] = {
      {"   如果 （ x ＞＝ 1 ）", "如果(x>=1)"},
      {"x = \"a  b\"", "x=\"a  b\""},
      {"x=“a b”", "x=\"a b\""},
      {"x=\"abc", "x=\"abc\""},
      {"　　//  a  comment", "//  a  comment"},
      {"f(1) // note", "f(1)//note"},
      {"x\t=\t\"\ta\"", "x=\"\ta\""},
      {"x=1。5", "x=1.5"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NormaliseLine(c.line, false), c.expected) << c.line;
  EXPECT_EQ(NormaliseText("a = 1\r\n\r\nb = 2\n", false), "a=1\r\n\r\nb=2");
  EXPECT_EQ(NormaliseText("", false), "");
}

// A function name is tokenised together with its opening bracket as F, and square brackets act
// like round ones. Each empty argument or empty line becomes an empty V token. A quoted text
// becomes one V token without its quotes, even when unclosed.
TEST(LexerTest, CutsLinesIntoTokens) {
  struct Case {
    const char* line;
    const char* expected;
  } cases[] = {
      {"如果(x>=1)", "F:如果 N:x O:>= V:1 O:)"},
      {"", "V:"},
      {"f(a,,b)", "F:f N:a O:, V: O:, N:b O:)"},
      {"f(,x)", "F:f V: O:, N:x O:)"},
      {"f(x,)", "F:f N:x O:, V: O:)"},
      {"f()", "F:f O:)"},
      {"a!=b", "N:a O:!= N:b"},
      {"a=-1", "N:a O:= O:- V:1"},
      {"a>==b", "N:a O:== N:b"},
      {"a||b&&c", "N:a O:|| N:b O:&& N:c"},
      {"a[1]", "F:a V:1 O:)"},
      {"x.3", "N:x O:. V:3"},
      {"#total=7abc+1.2.3", "N:#total O:= V:7abc O:+ V:1.2.3"},
      {"f(1)//x", "F:f V:1 O:) O:/ O:/ N:x"},
      {"\"a(b\"", "V:a(b"},
      {"\"open", "V:open"},
  };
  for (const auto& c : cases) EXPECT_EQ(Describe(Lex(c.line)), c.expected) << c.line;
}

// Numeric quoted literals lose their quotes (x="12" becomes x = 12), while 1. gains them. In the
// fifteenth row, the unmatched end-if leaves the lines after the later if unindented.
TEST(LexerTest, TidiesCode) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"如果(a>b)\r\nx=1\r\n如果尾()", "如果 (a > b)\r\n    x = 1\r\n如果尾 ()"},
      {"如果(1)\r\nx=1\r\n否则()\r\n又如(0)\r\n如果尾()", "如果 (1)\r\n    x = 1\r\n否则 ()\r\n又如 (0)\r\n如果尾 ()"},
      {"a=-1", "a = -1"},
      {"a-1", "a - 1"},
      {"(a)-1", "(a)-1"},
      {"f(x,y)", "f (x, y)"},
      {"a[1]", "a (1)"},
      {"f(,x)", "f (\"\", x)"},
      {"x=“a  b”", "x = \"a  b\""},
      {"x=\"12\"", "x = 12"},
      {"x=1.", "x = \"1.\""},
      {"   // keep  this", "// keep  this"},
      {"f(1) // a note", "f (1) /  / anote"},
      {"循环(1)\r\n\r\n循环尾()", "循环 (1)\r\n    \r\n循环尾 ()"},
      {"如果尾()\r\nx=1\r\n如果(1)\r\ny=2", "如果尾 ()\r\nx = 1\r\n如果 (1)\r\ny = 2"},
      {"x=1\r\n", "x = 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormaliseText(c.text, true), c.expected) << c.text;
}

}  // namespace
}  // namespace tavrel
