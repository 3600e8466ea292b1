// The code check: each mistake it knows is found on the line where it is, and the same
// script without the mistake gets no warning.
#include <gtest/gtest.h>

#include "diagnostics/code_check.h"
#include "engine/encoding.h"
#include "engine/registry.h"
#include "tests/support/script_harness.h"

namespace tavrel::testing {
namespace {

// PrepareEngine comes first; the three turtle names are then registered with empty bodies, so the
// missing-bracket check has built-ins to find in learners' scripts.
class CodeCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareEngine();
    // Turtle names, for scripts as learners write them.
    for (const char* name : {"前进", "右转", "抬笔"}) RegisterBuiltin(name, [](ExecutorIndex) {});
  }
};

// Only the line and the problem of a warning are compared; the defaulted == lets whole vectors be
// compared with EXPECT_EQ.
struct Found {
  int32_t line;
  CodeProblem problem;
  bool operator==(const Found&) const = default;
};

// Lets a failed EXPECT_EQ print each finding as its line and problem number.
std::ostream& operator<<(std::ostream& out, const Found& f) {
  return out << "line " << f.line << " problem " << static_cast<int>(f.problem);
}

// Reduces each warning to its line and problem, in the order CheckScript reports them.
std::vector<Found> Check(const std::string& script) {
  std::vector<Found> found;
  for (const CodeWarning& w : CheckScript(script)) found.push_back({w.line, w.problem});
  return found;
}

struct CheckCase {
  const char* name;
  std::string script;
  std::vector<Found> expected;
};

using P = CodeProblem;

TEST_F(CodeCheckTest, FindsEachMistakeAndOnlyThere) {
  const CheckCase cases[] = {
      // Blocks, by nesting.
      {"loop without its end", "i=0\n循环(i<3)\ni=i+1\n", {{2, P::UnclosedLoop}}},
      {"loop with its end", "i=0\n循环(i<3)\ni=i+1\n循环尾()\n", {}},
      {"if without its end", "x=1\r\n如果(x==1)\r\n控台输出(\"一\")\r\n", {{2, P::UnclosedIf}}},
      {"if with else and end", "x=1\n如果(x==1)\n又如(x==2)\n否则()\n如果尾()", {}},
      {"if closed after its loop", "x=1\n循环(x<3)\n如果(x==1)\nx=x+1\n循环尾()\n如果尾()", {{3, P::UnclosedIf}}},
      {"nested blocks closed in order", "x=1\n循环(x<3)\n如果(x==1)\n如果尾()\nx=x+1\n循环尾()", {}},
      {"tidied spacing and full-width brackets", "x = 1\n  如果 （x == 1）\n  如果尾 ()\n循环（x＜1）\n循环尾（）", {}},
      {"comment lines are no blocks", "// 循环(1)\n/如果(1)", {}},
      {"end written without brackets", "x=1\n如果(x==1)\n如果尾", {{2, P::UnclosedIf}, {3, P::MissingBrackets}}},
      // A built-in's name followed by a value, without brackets.
      {"value after a space", "前进 100", {{1, P::MissingBrackets}}},
      {"value right after the name", "抬笔()\n右转90", {{2, P::MissingBrackets}}},
      {"text after the name", "控台输出 \"你好\"", {{1, P::MissingBrackets}}},
      {"name alone", "抬笔", {{1, P::MissingBrackets}}},
      {"number after a name inside an expression", "x=前进10", {{1, P::MissingBrackets}}},
      {"called properly", "前进(100)\n右转(90)\n抬笔()", {}},
      {"variable named after a built-in", "前进距离=5\n前进(前进距离)", {}},
      // Names that nothing assigns.
      {"text without quotes", "控台输出(你好)", {{1, P::UnquotedText}}},
      {"each line once", "控台输出(你好 $ 你好)\n控台输出(你好)", {{1, P::UnquotedText}, {2, P::UnquotedText}}},
      {"text with quotes", "控台输出(\"你好\")", {}},
      {"assigned after it is read", "i=0\n循环(i<3)\n控台输出(k)\nk=i\ni=i+1\n循环尾()", {}},
      {"case does not matter", "X=1\n控台输出(x)", {}},
      {"filled by a built-in that takes names", "分割文本(词,\"a,b\",\",\")\n控台输出(词.1)", {}},
      {"assigned through 赋值", "赋值(总数,3)\n控台输出(总数)", {}},
      {"given by an input box", "输入框(\"名字\",\"\",\"\",名)\n控台输出(名)", {}},
      {"member index and array base", "定义数组(a,3)\ni=1\na.i=2\n控台输出(a.i $ b.2)", {}},
      {"global names come from any script", "控台输出(#分数)", {}},
      {"names made at run time", "变量(\"a\" $ 1)=5\n控台输出(a1)", {}},
      {"name argument of a built-in that reads values", "定义数组(a,3)\n控台输出(a)\n控台输出(b)",
       {{3, P::UnquotedText}}},
      // Quotes.
      {"unclosed quote", "控台输出(\"你好)", {{1, P::UnclosedQuote}}},
      {"unclosed curly quote", "控台输出(“你好)", {{1, P::UnclosedQuote}}},
      {"full-width quote opens a text", "控台输出(＂你好)", {{1, P::UnclosedQuote}}},
      {"curly quotes closed", "控台输出(“你好”)", {}},
      {"full-width quote inside a text", "控台输出(\"你＂好\")", {}},
      {"quote in a comment", "// 他说\"", {}},
      // "=" in a condition's brackets.
      {"= in 如果", "x=1\n如果(x=1)\n如果尾()", {{2, P::AssignInCondition}}},
      {"= in 循环 and 循环尾", "x=1\n循环(x=1)\n循环尾(x=2)", {{2, P::AssignInCondition}, {3, P::AssignInCondition}}},
      {"= in 又如", "x=1\n如果(x==1)\n又如(x=2)\n如果尾()", {{3, P::AssignInCondition}}},
      {"comparisons", "x=1\n如果(x==1 || x>=2 || x<=0 || x!=3)\n如果尾()", {}},
  };
  for (const CheckCase& c : cases) EXPECT_EQ(Check(c.script), c.expected) << c.name;
}

// Each script gives exactly one warning, and its text names the built-in and the corrected call,
// the text meant to be quoted, or the == to use.
TEST_F(CodeCheckTest, ExplainsWhatWasMeant) {
  const struct {
    std::string script, text;
  } cases[] = {
      {"前进 100", "前进 后面要加括号：前进(100)"},
      {"右转90", "右转 后面要加括号：右转(90)"},
      {"控台输出 \"你好\"", "控台输出 后面要加括号：控台输出(\"你好\")"},
      {"抬笔", "抬笔 后面要加括号：抬笔()"},
      {"控台输出(你好)", "你好 没有加引号，是想写 \"你好\" 吗？"},
      {"x=1\n如果(x=1)\n如果尾()", "括号里的 = 不会比较两边，比较请写 =="},
  };
  for (const auto& c : cases) {
    const std::vector<CodeWarning> warnings = CheckScript(c.script);
    // Texts are converted from GBK to UTF-8 so that a failure prints them readably.
    ASSERT_EQ(warnings.size(), 1u) << GbkToUtf8(c.script);
    EXPECT_EQ(GbkToUtf8(warnings.front().text), GbkToUtf8(c.text));
  }
}

}  // namespace
}  // namespace tavrel::testing
