// tavrel-run after a failed run: standard output keeps its contract to the byte, standard
// error explains the error.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/runner/runner_support.h"

namespace tavrel::testing {
namespace {

TEST(RunnerExplanationTest, ErrorIsExplainedOnStandardErrorOnly) {
  RunnerFolder folder;
  ASSERT_EQ(folder.Run("x=1\n取文本长渡(\"abc\")\n"), 1);
  EXPECT_EQ(folder.Output(), "script.txt 开始运行\n错误信息：;2,行;#7,调用未知函数;取文本长渡\n 异常终止\n");
  // The explanation suggests 取文本长度, which differs from the misspelled name in one character.
  EXPECT_EQ(folder.Errors(),
            "程序不认识“取文本长渡”这个名字：它不是内置的函数，也没有用 调用 去运行一个脚本。检查这个名字有没有写错字。\n"
            "你是不是想写 取文本长度？\n");
}

TEST(RunnerExplanationTest, ErrorInCalledScriptNamesItsFileAndLine) {
  RunnerFolder folder;
  std::ofstream(folder.path() / "sub.txt") << "y=1\ny=2+\n";
  ASSERT_EQ(folder.Run("调用(\"sub.txt\")\n"), 1);
  EXPECT_EQ(folder.Output(), "script.txt 开始运行\n错误信息：sub.txt;2,行;#0,表达式错误\n 异常终止\n");
  const std::string errors = folder.Errors();
  // A position of 0 means the explanation opens with this sentence.
  EXPECT_EQ(errors.find("出错的是用 调用 运行的脚本 sub.txt 的第 2 行。\n"), 0u) << errors;
  EXPECT_NE(errors.find("这一行以“+”结尾"), std::string::npos) << errors;
}

TEST(RunnerExplanationTest, RunWithoutErrorWritesNothingOnStandardError) {
  RunnerFolder folder;
  ASSERT_EQ(folder.Run("x=1\n"), 0);
  // A run that exits with 0 writes nothing to standard error.
  EXPECT_EQ(folder.Errors(), "");
}

}  // namespace
}  // namespace tavrel::testing
