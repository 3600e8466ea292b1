// Random script texts, made from the pieces the language is built of, must always end with
// a result or an error message: no crash, no out-of-bounds access, no hang beyond the
// script's own loops (which the stop flag ends).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include <sys/resource.h>

#include "engine/context.h"
#include "engine/run.h"
#include "tests/support/script_harness.h"

namespace tavrel::testing {
namespace {

const char* const kPieces[] = {
    "(", ")", "[", "]", "{", "}", ",", "-", "--", "*", "/", "\\", "%", "+", "$", ">", ".", "<", "=", "!", "?", "|",
    "&", "==", "!=", ">=", "&&", "||", "\"", "“", "”", " ", "\t", "　", "（", "）", "，", "。", "＋", "１",
    "0", "1", "2", "7", "3.5", "1e3", "1.2.3", "x", "y", "#g", "x.2", "a.i", "中", "文本", "如果(", "又如(",
    "否则()", "如果尾()", "循环(", "循环尾(", "到循环尾()", "跳出循环()", "返回(", "相加(", "取绝对值(",
    "定义数组(", "赋值(", "变量(", "&点(", "加入成员(", "数组排序(", "复制数组(", "取成员数(", "参数值(",
    "求平方根(", "四舍五入(", "取随机数(", "置随机数种子(", "//", "\xA1", "\xFF", "\x80", "\x01", "\r", "\n",
};

std::string RandomLine(std::mt19937& rng) {
  std::uniform_int_distribution<size_t> count(0, 14);
  std::uniform_int_distribution<size_t> pick(0, std::size(kPieces) - 1);
  std::string line;
  for (size_t n = count(rng); n > 0; --n) line += kPieces[pick(rng)];
  return line;
}

TEST(RobustnessTest, RandomTextsEndWithAResultOrAnError) {
  PrepareEngine();
  std::mt19937 rng(20261213);
  std::atomic<bool> done{false};
  // Loops a random script writes are ended the way the stop button ends them.
  std::thread watchdog([&] {
    while (!done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      SetStopFlag();
    }
  });
  // Each line runs once on its own (a script stops at its first error, so most lines of a
  // longer script would never be evaluated) and once inside a script of eight lines.
  for (int script = 0; script < 600; ++script) {
    std::string text;
    for (int line = 0; line < 8; ++line) {
      std::string one = RandomLine(rng);
      for (const Token& t : Lex(NormaliseLine(one, false))) ASSERT_LE(static_cast<int>(t.kind), 4);
      RunScript(one);
      text += one + "\r\n";
    }
    NormaliseText(text, true);
    RunScript(text);
  }
  done = true;
  watchdog.join();
}

// A script that asks for more memory than there is ends with an error on its line, like any
// failing line, instead of ending the program (and, in the workbench, the user's unsaved text).
// Each case runs in a child process whose address space is limited to 1 GiB.
TEST(RobustnessTest, RunningOutOfMemoryIsAnErrorOfTheLine) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves far more address space than the limit";
#else
  const struct {
    const char* name;
    std::string script;
    std::string error;
  } cases[] = {
      {"a huge array", Lines({"x=1", "定义数组(a, 2000000000)", "x=2"}), ";2,行;内存不足"},
      {"a text doubled in a loop", Lines({"a=\"0123456789abcdef\"", "循环(1)", "a=a$a", "循环尾()"}),
       ";3,行;内存不足"},
  };
  PrepareEngine();
  for (const auto& c : cases) {
    const ChildOutcome outcome = RunInChildProcess([&] {
      rlimit limit{rlim_t{1} << 30, rlim_t{1} << 30};
      setrlimit(RLIMIT_AS, &limit);
      return RunScript(c.script).lastError;
    });
    EXPECT_TRUE(outcome.exited) << c.name << ": the run ended the process";
    EXPECT_EQ(outcome.output, c.error) << c.name;
  }
#endif
}

}  // namespace
}  // namespace tavrel::testing
