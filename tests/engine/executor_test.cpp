/*
 * Runs small multi-line scripts through the harness and compares the console text and last error
 * against tables. The tables cover block structure, loops, break and continue, error reporting,
 * arrays, indirection and the global and local variable tables. Lines joins each script's lines,
 * and every test starts from a freshly prepared engine. Two further tests check how a run ends
 * from outside: a stop flag set by another thread, and the built-in that ends the program.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/run.h"
#include "tests/support/script_harness.h"

namespace tavrel::testing {
namespace {

class ExecutorTest : public ::testing::Test {
 protected:
  void SetUp() override { PrepareEngine(); }
};

// One table row: the script, the console text it must write and the last error it must leave,
// where an empty string means none.
struct FlowCase {
  const char* name;
  std::string script;
  const char* console;  // lines written by 控台输出, joined by CR LF
  const char* error;
};

TEST_F(ExecutorTest, ControlFlow) {
  const FlowCase cases[] = {
      {"if else", Lines({"如果(1)", "控台输出(\"A\")", "否则()", "控台输出(\"B\")", "如果尾()"}), "A\r\n", ""},
      {"else if", Lines({"如果(0)", "控台输出(\"A\")", "又如(1)", "控台输出(\"B\")", "否则()", "控台输出(\"C\")", "如果尾()"}),
       "B\r\n", ""},
      {"else", Lines({"如果(0)", "控台输出(\"A\")", "又如(0)", "控台输出(\"B\")", "否则()", "控台输出(\"C\")", "如果尾()"}),
       "C\r\n", ""},
      {"only exact 1 is true", Lines({"如果(\"真\")", "控台输出(\"A\")", "又如(2)", "控台输出(\"B\")", "如果尾()", "控台输出(\"end\")"}),
       "end\r\n", ""},
      {"nested if in skipped branch",
       Lines({"如果(0)", "如果(1)", "控台输出(\"A\")", "否则()", "控台输出(\"B\")", "如果尾()", "否则()", "控台输出(\"C\")", "如果尾()"}),
       "C\r\n", ""},
      {"while loop", Lines({"i=1", "循环(i<4)", "i=i+1", "循环尾()", "控台输出(i)"}), "4\r\n", ""},
      {"foot-tested loop", Lines({"i=1", "循环(1)", "i=i+1", "循环尾(i<4)", "控台输出(i)"}), "4\r\n", ""},
      {"loop never entered", Lines({"循环(0)", "控台输出(\"x\")", "循环尾()", "控台输出(\"after\")", "如果尾()"}), "after\r\n",
       ";5,行;未找到对应的  如果 ( )"},
      {"empty loop condition is false", Lines({"循环()", "控台输出(\"x\")", "循环尾()", "控台输出(\"y\")"}), "y\r\n", ""},
      {"break on a later pass",
       Lines({"i=0", "循环(1)", "i=i+1", "如果(i==3)", "跳出循环()", "如果尾()", "控台输出(i)", "循环尾()", "控台输出(\"out\" )"}),
       "1\r\n2\r\nout\r\n", ""},
      {"break on the first pass", Lines({"循环(1)", "如果(1)", "跳出循环()", "如果尾()", "控台输出(\"x\")", "循环尾()", "控台输出(\"y\")"}),
       "y\r\n", ""},
      {"continue", Lines({"i=0", "循环(i<4)", "i=i+1", "如果(i==2)", "到循环尾()", "如果尾()", "控台输出(i)", "循环尾()"}),
       "1\r\n3\r\n4\r\n", ""},
      {"nested loops",
       Lines({"i=0", "循环(i<2)", "i=i+1", "j=0", "循环(j<2)", "j=j+1", "控台输出(i*10+j)", "循环尾()", "循环尾()"}),
       "11\r\n12\r\n21\r\n22\r\n", ""},
      {"comments never run", Lines({"如果(0)", "/控台输出(\"a\")", "如果尾()", "//控台输出(\"b\")", "控台输出(\"c\")"}), "c\r\n", ""},
      {"end if without if", Lines({"如果尾()"}), "", ";1,行;未找到对应的  如果 ( )"},
      {"else without if", Lines({"x=1", "否则()"}), "", ";2,行;未找到对应的  如果 ( )"},
      {"end loop without loop", Lines({"循环尾()"}), "", ";1,行;未找到对应的  循环 ( )"},
      {"break outside loop", Lines({"如果(1)", "跳出循环()", "如果尾()"}), "", ";2,行;未找到对应的  循环 ( )"},
      {"end loop over an open if", Lines({"循环(1)", "如果(1)", "循环尾()"}), "", ";3,行;未找到对应的  循环 ( )"},
      {"first error wins", Lines({"控台输出(\"a\")", "x=", "控台输出(\"b\")"}), "a\r\n", ";2,行;#0,表达式错误"},
      {"unknown name lower-cased", Lines({"", "QWE(1)"}), "", ";2,行;#7,调用未知函数;qwe"},
      {"open blocks at the end are dropped", Lines({"如果(1)", "控台输出(\"a\")"}), "a\r\n", ""},
      {"end script", Lines({"控台输出(\"a\")", "结束脚本()", "控台输出(\"b\")"}), "a\r\n", ""},
      {"a single name has no effect", Lines({"x", "控台输出(\"ok\")"}), "ok\r\n", ""},
      {"f(1)g(2) calls only f", Lines({"控台输出(1)控台输出(2)"}), "1\r\n", ""},
  };
  // Both console and error are checked per row, so an erroring row also pins which lines ran
  // before the error, as 'first error wins' prints a and not b.
  for (const auto& c : cases) {
    RunOutcome outcome = RunScript(c.script);
    EXPECT_EQ(outcome.console, c.console) << c.name;
    EXPECT_EQ(outcome.lastError, c.error) << c.name;
  }
}

// In 'sort arrays' the plain sort prints 10,3,2 and the sort with 1 prints 2,3,10. In 'copy arrays
// across tables' the last print is 17: assigning 7 to loc leaves one member, and $ joins 1 with 7.
// Unset members read as empty, as 'clear values' shows with 2| after clearing.
TEST_F(ExecutorTest, EvaluatorRewritesThatReachVariables) {
  const FlowCase cases[] = {
      {"member assignment", Lines({"x.2=5", "控台输出(x $ \",\" $ 取成员数(x))"}), "5,1\r\n", ""},
      {"member read by index variable", Lines({"定义数组(a,3)", "a.2=\"q\"", "i=2", "控台输出(a.i)"}), "q\r\n", ""},
      {"dot chain", Lines({"定义数组(a,2)", "a.2=\"z\"", "b=a.2.7", "控台输出(b)"}), "z\r\n", ""},
      {"equals inside a call is dropped", Lines({"x=1", "如果(x=1)", "控台输出(\"yes\")", "如果尾()"}), "yes\r\n", ""},
      {"empty argument", Lines({"定义数组(a,,)", "控台输出(取成员数(a))"}), "0\r\n", ""},
      {"indirection", Lines({"t=\"a\"", "赋值(变量(t),5)", "控台输出(a)"}), "5\r\n", ""},
      {"literal is no name", Lines({"赋值(\"a\",5)", "控台输出(a $ \"|\")"}), "|\r\n", ""},
      {"globals and locals differ", Lines({"#x=1", "x=2", "控台输出(#x $ x)"}), "12\r\n", ""},
      {"sort arrays", Lines({"定义数组(a,3)", "a.1=3", "a.2=10", "a.3=2", "数组排序(a)", "控台输出(a.1 $ a.2 $ a.3)",
                               "数组排序(a,1)", "控台输出(a.1 $ a.2 $ a.3)"}),
       "1032\r\n2310\r\n", ""},
      {"insert and delete", Lines({"加入成员(b,1)", "控台输出(取成员数(b))", "定义数组(a,2)", "a.1=\"p\"", "a.2=\"q\"",
                                   "插入成员(a,1,\"z\")", "删除成员(a,2,5)", "控台输出(取成员数(a) $ a.1)"}),
       "0\r\n1z\r\n", ""},
      {"copy arrays across tables", Lines({"定义数组(#g,2)", "#g.2=\"v\"", "复制数组(#g,loc)", "控台输出(loc.2)", "清除数组(loc)",
                                            "控台输出(取成员数(loc))", "loc=7", "控台输出(取成员数(loc) $ loc)"}),
       "v\r\n0\r\n17\r\n", ""},
      {"clear values", Lines({"定义数组(a,2)", "a.1=1", "数组清值(a)", "控台输出(取成员数(a) $ \"|\" $ a.1)"}), "2|\r\n", ""},
      {"script arguments at the top", Lines({"控台输出(参数个数() $ 参数值(1) $ \"|\")"}), "0|\r\n", ""},
  };
  for (const auto& c : cases) {
    RunOutcome outcome = RunScript(c.script);
    EXPECT_EQ(outcome.console, c.console) << c.name;
    EXPECT_EQ(outcome.lastError, c.error) << c.name;
  }
}

// A second thread sets the stop flag after 100 ms while the script spins in an endless loop. The
// run must return, and the empty lastError shows that a stop is not reported as an error.
TEST_F(ExecutorTest, StopFlagEndsARunBeforeTheNextLine) {
  std::thread stopper([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    SetStopFlag();
  });
  RunOutcome outcome = RunScript(Lines({"循环(1)", "循环尾()"}));
  // Joined only after RunScript returns, so the stopper has always set the flag by the time the
  // assertion runs.
  stopper.join();
  EXPECT_EQ(outcome.lastError, "");
}

// Ending the program happens inside the argument of a print, so that print and the following line
// never run and only "a" reaches the console. The outcome carries ProgramEnded with exit code 0
// and leaves the stop flag set.
TEST_F(ExecutorTest, EndProgramEndsTheRunAtOnceWithItsExitCode) {
  RunOutcome outcome = RunScript(Lines({"控台输出(\"a\")", "控台输出(结束程序())", "控台输出(\"b\")"}));
  EXPECT_EQ(outcome.end, RunEnd::ProgramEnded) << "结束程序 returned";
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.console, "a\r\n");
  EXPECT_TRUE(StopFlagIsSet());
}

}  // namespace
}  // namespace tavrel::testing
