#include <gtest/gtest.h>

#include "diagnostics/explanations.h"
#include "diagnostics/script_lines.h"
#include "engine/encoding.h"
#include "engine/errors.h"
#include "engine/run.h"
#include "tests/support/script_harness.h"

namespace tavrel::testing {
namespace {

class ExplanationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareEngine();
    ASSERT_TRUE(SetWorkingDirectory(folder_.path()));
  }

  // Runs the script and diagnoses its error as a host does after the run.
  Diagnosis RunAndDiagnose(const std::string& script, ScriptError& error) {
    RunOutcome outcome = RunScript(script);
    EXPECT_EQ(outcome.end, RunEnd::ScriptError) << GbkToUtf8(script);
    error = outcome.error;
    return Diagnose(error, SurroundingsAfterRun(error, script));
  }

  TemporaryFolder folder_;
};

std::string Utf8(const std::string& text) { return GbkToUtf8(text); }

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

struct ErrorCase {
  const char* name;
  std::string script;
  ErrorKind kind;
  int32_t line;
  std::string inExplanation;  // a piece of the explanation that only this kind has
};

// One row per error the engine reports, each produced by a script, so that a changed
// engine text that no row recognises shows here.
TEST_F(ExplanationsTest, EveryEngineErrorHasItsExplanation) {
  const ErrorCase cases[] = {
      {"unknown function", Lines({"x=1", "前近(100)"}), ErrorKind::UnknownFunction, 2, "程序不认识“前近”"},
      {"expression that does not reduce", "a - 1", ErrorKind::Expression, 1, "算不下去"},
      {"dot at the end", "x=a。", ErrorKind::Dot, 1, "点“.”用来取数组的成员"},
      {"minus before an operator", Lines({"", "x=5-*2"}), ErrorKind::Negate, 2, "减号“-”后面"},
      {"如果尾 without 如果", "如果尾()", ErrorKind::UnmatchedIf, 1, "又如、否则 或 如果尾"},
      {"循环尾 without 循环", Lines({"x=1", "循环尾()"}), ErrorKind::UnmatchedLoop, 2, "循环尾、到循环尾 或 跳出循环"},
      {"跳出循环 outside a loop", "跳出循环()", ErrorKind::UnmatchedLoop, 1, "不在任何 循环"},
      {"script not found", "调用(\"无此脚本.txt\")", ErrorKind::ScriptNotFound, 1, "无此脚本.txt。检查文件名"},
  };
  for (const ErrorCase& c : cases) {
    ScriptError error;
    Diagnosis d = RunAndDiagnose(c.script, error);
    EXPECT_EQ(d.kind, c.kind) << c.name << ": " << Utf8(error.text);
    EXPECT_EQ(error.line, c.line) << c.name;
    EXPECT_TRUE(Contains(d.explanation, c.inExplanation)) << c.name << ": " << Utf8(d.explanation);
    EXPECT_TRUE(d.where.empty()) << c.name;
  }
}

TEST_F(ExplanationsTest, ErrorsNoScriptProducesAreExplainedByTheirText) {
  // Memory running out and a registration without handler cannot be produced safely here;
  // their texts are the engine's constants.
  struct Case {
    std::string text;
    ErrorKind kind;
    std::string inExplanation;
  };
  const Case cases[] = {
      {std::string(kErrorOutOfMemory), ErrorKind::OutOfMemory, "内存太多"},
      {std::string(kErrorRegistration) + "坏函数", ErrorKind::Registration, "函数“坏函数”登记了名字"},
      {"#9,别的错误", ErrorKind::Other, ""},
  };
  for (const Case& c : cases) {
    Diagnosis d = Diagnose({"", 1, c.text}, {});
    EXPECT_EQ(d.kind, c.kind) << Utf8(c.text);
    EXPECT_TRUE(Contains(d.explanation, c.inExplanation)) << Utf8(d.explanation);
  }
  EXPECT_TRUE(Diagnose({"", 1, "#9,别的错误"}, {}).Lines().empty());
}

TEST_F(ExplanationsTest, FailingLineGivesItsHint) {
  struct Case {
    const char* name;
    std::string script;
    std::string hint;  // a piece of the hint; "" for none
  };
  const Case cases[] = {
      {"Chinese full stop", "x=a。", "中文句号“。”"},
      {"close bracket missing", "x=(1+2", "少了 1 个右括号"},
      {"close bracket extra", "x=1+2)+3)", "右括号“)”比左括号“(”多了"},
      {"operator at the end", "x=1+", "以“+”结尾"},
      {"bare expression", "a - 1", "既不是赋值"},
      {"variable called like a function", Lines({"a.1=5", "x=a[1]"}), "a.1，不能写成 a[1]"},
      {"if left open inside a loop", Lines({"循环(1)", "如果(1)", "循环尾()"}), "如果(…) 没有用 如果尾() 结束"},
      {"loop left open inside an if", Lines({"如果(1)", "循环(1)", "如果尾()"}), "循环(…) 没有用 循环尾() 结束"},
      {"unknown name without a line hint", "画画画画画画(1)", ""},
  };
  for (const Case& c : cases) {
    ScriptError error;
    Diagnosis d = RunAndDiagnose(c.script, error);
    if (c.hint.empty()) {
      EXPECT_EQ(d.hint, "") << c.name;
    } else {
      EXPECT_TRUE(Contains(d.hint, c.hint)) << c.name << ": " << Utf8(d.hint) << " / " << Utf8(error.text);
    }
  }
}

TEST_F(ExplanationsTest, UnknownNamesGetSuggestions) {
  // File names on disk are UTF-8.
  folder_.Write(GbkToUtf8("画星星.txt"), "x=1");
  struct Case {
    const char* name;
    std::string script;
    std::string expected;  // the whole suggestion sentence, or a piece of the hint
  };
  const Case cases[] = {
      {"built-in by its reading", "x=取文本长渡(\"abc\")", "你是不是想写 取文本长度？"},
      {"variable of the script", Lines({"#总分=1", "x=#总份(2)"}), "你是不是想写 #总分？"},
      {"script of the working directory", "画星星(5)", "调用(\"画星星.txt\")"},
      {"missing extension of a called script", "调用(\"画星星\")", "你是不是想写 画星星.txt？"},
      {"mistyped called script", "调用(\"画猩猩.txt\")", "你是不是想写 画星星.txt？"},
  };
  for (const Case& c : cases) {
    ScriptError error;
    Diagnosis d = RunAndDiagnose(c.script, error);
    const std::string all = d.hint + d.SuggestionSentence();
    EXPECT_TRUE(Contains(all, c.expected)) << c.name << ": " << Utf8(all);
  }
}

TEST_F(ExplanationsTest, ErrorInCalledScriptNamesFileAndLine) {
  folder_.Write(GbkToUtf8("坏.txt"), Lines({"y=2", "y=1+"}));
  ScriptError error;
  Diagnosis d = RunAndDiagnose(Lines({"x=1", "调用(\"坏.txt\")"}), error);
  EXPECT_EQ(error.scriptName, "坏.txt");
  EXPECT_EQ(d.where, "出错的是用 调用 运行的脚本 坏.txt 的第 2 行。");
  // The hint reads the called file's line, not the editor's.
  EXPECT_TRUE(Contains(d.hint, "以“+”结尾")) << Utf8(d.hint);
  const std::vector<std::string> lines = d.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines.front(), d.where);
}

// The editor marks this line: the 调用 that led to the failing script, also from the last
// line of the script, after which no line of it is left to run.
TEST_F(ExplanationsTest, StartedScriptLineIsTheFailingLineOrItsCall) {
  folder_.Write("sub.txt", Lines({"y=2", "y=1+"}));
  folder_.Write("mid.txt", Lines({"", "", "调用(\"sub.txt\")"}));
  ScriptError error;
  RunAndDiagnose(Lines({"x=1", "", "调用(\"mid.txt\")"}), error);
  EXPECT_EQ(error.line, 2);
  EXPECT_EQ(error.startedScriptLine, 3);
  RunAndDiagnose(Lines({"x=1", "x=2+", "x=3"}), error);
  EXPECT_EQ(error.startedScriptLine, 2);
}

TEST(ScriptLinesTest, LinesAndNames) {
  const std::string text = "a=1\r\nb.2=3\n\n// c=4\r\n#g=前进(d)";
  EXPECT_EQ(ScriptLine(text, 1), "a=1");
  EXPECT_EQ(ScriptLine(text, 2), "b.2=3");
  EXPECT_EQ(ScriptLine(text, 3), "");
  EXPECT_EQ(ScriptLine(text, 5), "#g=前进(d)");
  EXPECT_EQ(ScriptLine(text, 6), "");
  EXPECT_EQ(ScriptLine(text, 0), "");
  EXPECT_EQ(VariableNamesIn(text), (std::vector<std::string>{"a", "b", "#g", "d"}));
}

}  // namespace
}  // namespace tavrel::testing
