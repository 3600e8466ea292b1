// The one run function: how a run ends and what it writes around the script, the order of
// the host's preparation and conclusion, the line observer and the debugger's view of the
// running scripts, and the refusal of a second run while one is on the stack.
#include <gtest/gtest.h>

#include <functional>

#include "engine/context.h"
#include "engine/inspection.h"
#include "engine/run.h"
#include "tests/support/script_harness.h"

namespace tavrel::testing {
namespace {

// Each test starts from a prepared engine and a temporary folder made the working directory, so
// scripts written there are found by their file name.
class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = &PrepareEngine();
    ASSERT_TRUE(SetWorkingDirectory(folder_.path()));
  }

  // Runs the text as a host would, with its console cleared first.
  tavrel::RunOutcome Run(const std::string& text, LineObserver* observer = nullptr) {
    // Clearing the captured console first makes each expected text begin with the run's start
    // line. scriptName is a callable because the run asks for the name both at the start and at
    // the end.
    host_->console.clear();
    RunRequest request;
    request.text = text;
    request.scriptName = [] { return std::string("画.txt"); };
    request.observer = observer;
    return tavrel::RunScript(request);
  }

  // Collects what runs write to the console; set in SetUp from PrepareEngine's result.
  CapturingHost* host_ = nullptr;
  TemporaryFolder folder_;
};

// Covers each RunEnd a script can reach. An error in a called script names that script and its own
// line, while an error at the top leaves the name empty. An error replaces the finished line with
// the message and an abnormal-end line, and ending the program writes no end line at all.
TEST_F(RunTest, OutcomeAndConsoleLinesOfEachEnd) {
  folder_.Write("bad.txt", Lines({"a=1", "", "a=-"}));
  const struct {
    const char* name;
    std::string script;
    RunEnd end;
    std::string result;
    ScriptError error;
    std::string console;
  } cases[] = {
      {"empty text", "", RunEnd::Finished, "", {}, "画.txt 开始运行\r\n画.txt 运行完毕\r\n"},
      {"return value", Lines({"控台输出(1)", "返回(\"r\")", "控台输出(2)"}), RunEnd::Finished, "r", {},
       "画.txt 开始运行\r\n1\r\n画.txt 运行完毕\r\n"},
      {"end script is a stop", Lines({"结束脚本()", "控台输出(2)"}), RunEnd::Stopped, "", {},
       "画.txt 开始运行\r\n画.txt 运行完毕\r\n"},
      {"error at the top", Lines({"x=1", "x="}), RunEnd::ScriptError, "", {"", 2, "#0,表达式错误"},
       "画.txt 开始运行\r\n错误信息：;2,行;#0,表达式错误\r\n 异常终止\r\n"},
      {"error in a called script", Lines({"控台输出(1)", "调用(\"bad.txt\")", "控台输出(2)"}), RunEnd::ScriptError, "",
       {"bad.txt", 3, "#103_(负)运算错误"}, "画.txt 开始运行\r\n1\r\n错误信息：bad.txt;3,行;#103_(负)运算错误\r\n 异常终止\r\n"},
      {"end program writes no end line", Lines({"控台输出(1)", "控台输出(结束程序())"}), RunEnd::ProgramEnded, "", {},
       "画.txt 开始运行\r\n1\r\n"},
  };
  for (const auto& c : cases) {
    const tavrel::RunOutcome outcome = Run(c.script);
    EXPECT_EQ(outcome.end, c.end) << c.name;
    EXPECT_EQ(outcome.result, c.result) << c.name;
    EXPECT_EQ(outcome.error.scriptName, c.error.scriptName) << c.name;
    EXPECT_EQ(outcome.error.line, c.error.line) << c.name;
    EXPECT_EQ(outcome.error.text, c.error.text) << c.name;
    // Rebuilds the expected text as name;line,行;text, so {"", 2, "#0,表达式错误"} gives
    // ";2,行;#0,表达式错误". Every end other than ScriptError expects an empty string.
    const std::string lastError =
        c.end == RunEnd::ScriptError ? c.error.scriptName + ";" + std::to_string(c.error.line) + ",行;" + c.error.text : "";
    EXPECT_EQ(outcome.lastError, lastError) << c.name;
    EXPECT_EQ(host_->console, c.console) << c.name;
    EXPECT_EQ(outcome.exitCode, 0) << c.name;
    // After every kind of end the stop flag is set and no run is in progress, yet the next row
    // still runs to its own end.
    EXPECT_TRUE(StopFlagIsSet()) << c.name;
    EXPECT_FALSE(RunInProgress()) << c.name;
  }
}

// prepare and conclude both run while RunInProgress is true. prepare sees an empty console, and
// conclude sees the start and end lines already written.
TEST_F(RunTest, TheHostPreparesAndConcludesWhileTheRunIsInProgress) {
  std::vector<std::string> steps;
  int named = 0;
  RunRequest request;
  const std::string text = Lines({"#g=1", "控台输出(\"line\")"});
  request.text = text;
  // The end line asks for the name again: the workbench's current script may change.
  request.scriptName = [&] { return std::string("s").append(std::to_string(++named)); };
  request.prepare = [&] {
    steps.push_back(std::string("prepare ") + (RunInProgress() ? "in run" : "at rest") + " [" + host_->console + "]");
  };
  request.conclude = [&](const tavrel::RunOutcome& outcome) {
    steps.push_back(std::string("conclude ") + (RunInProgress() ? "in run" : "at rest") + " [" + host_->console + "]");
    EXPECT_EQ(outcome.end, RunEnd::Finished);
  };
  host_->console.clear();
  EXPECT_EQ(tavrel::RunScript(request).end, RunEnd::Finished);
  const std::vector<std::string> expected = {
      "prepare in run []",
      "conclude in run [s1 开始运行\r\nline\r\ns2 运行完毕\r\n]",
  };
  EXPECT_EQ(steps, expected);
  EXPECT_FALSE(RunInProgress());
  // Globals set by a run remain readable after it has ended.
  EXPECT_EQ(GlobalVariables().GetValue("#g"), "1") << "the globals stay until the next run";
}

// Calls a function before each line.
class RecordingObserver : public LineObserver {
 public:
  // Stores the callback; BeforeLine forwards each announced position to it unchanged.
  explicit RecordingObserver(std::function<void(const LinePosition&)> each) : each_(std::move(each)) {}
  void BeforeLine(const LinePosition& position) override { each_(position); }

 private:
  std::function<void(const LinePosition&)> each_;
};

TEST_F(RunTest, ObserverSeesEveryLineThatRunsWithItsNesting) {
  folder_.Write("sub.txt", Lines({"如果(参数值(1)==1)", "#n=#n+1", "如果尾()"}));
  std::vector<std::string> seen;
  RecordingObserver observer([&](const LinePosition& p) {
    seen.push_back(std::string(p.scriptName) + ":" + std::to_string(p.line) + " call " + std::to_string(p.callDepth) +
                   " block " + std::to_string(p.blockDepth) + " executor " + std::to_string(p.executor));
  });
  const tavrel::RunOutcome outcome = Run(Lines({"i=0",
                                                "循环(i<2)",
                                                "/ a comment is not announced",
                                                "i=i+1",
                                                "如果(i==9)",
                                                "控台输出(\"skipped\")",
                                                "如果尾()",
                                                "调用(\"sub.txt\",i)",
                                                "循环尾()"}),
                                         &observer);
  EXPECT_EQ(outcome.end, RunEnd::Finished);
  const std::vector<std::string> expected = {
      ":1 call 1 block 0 executor 1",       ":2 call 1 block 1 executor 1",       ":4 call 1 block 1 executor 1",
      ":5 call 1 block 2 executor 1",       ":7 call 1 block 1 executor 1",       ":8 call 1 block 1 executor 1",
      "sub.txt:1 call 2 block 1 executor 2", "sub.txt:2 call 2 block 1 executor 2", "sub.txt:3 call 2 block 0 executor 2",
      ":9 call 1 block 0 executor 1",       ":2 call 1 block 1 executor 1",       ":4 call 1 block 1 executor 1",
      ":5 call 1 block 2 executor 1",       ":7 call 1 block 1 executor 1",       ":8 call 1 block 1 executor 1",
      "sub.txt:1 call 2 block 1 executor 2", "sub.txt:3 call 2 block 0 executor 2", ":9 call 1 block 0 executor 1",
      // The last pass finds the loop closed and jumps from its head straight to its foot.
      ":2 call 1 block 1 executor 1",       ":9 call 1 block 1 executor 1",
  };
  EXPECT_EQ(seen, expected);
}

TEST_F(RunTest, ObserverViewsTheVariablesOfTheRunningScripts) {
  folder_.Write("sub.txt", Lines({"inner=参数值(1)", "定义数组(list,2)", "list.2=\"b\"", "#shared=\"s\"", "x=1"}));
  std::string view;
  RecordingObserver observer([&](const LinePosition& p) {
    if (p.scriptName != "sub.txt" || p.line != 5) return;
    for (const RunningScript& script : RunningScripts()) {
      view += std::string(script.position.scriptName) + ":" + std::to_string(script.position.line) + " {";
      script.locals->ForEachVariable([&](const Variable& v) {
        view += " " + v.GetName() + "=";
        for (const std::string& member : v.GetMembers()) view += "[" + member + "]";
      });
      view += " } ";
    }
    GlobalVariables().ForEachVariable([&](const Variable& v) { view += v.GetName() + "=" + v.GetMember(1); });
  });
  EXPECT_EQ(Run(Lines({"outer=7", "调用(\"sub.txt\",outer)"}), &observer).end, RunEnd::Finished);
  EXPECT_EQ(view, ":2 { outer=[7] } sub.txt:5 { inner=[7] list=[][b] } #shared=s");
  // Once the run has returned, no script is listed.
  EXPECT_TRUE(RunningScripts().empty()) << "no script runs at rest";
}

TEST_F(RunTest, ObserverMayWaitAndStopTheRunBeforeTheLine) {
  int lines = 0;
  RecordingObserver observer([&](const LinePosition& p) {
    ++lines;
    if (p.line == 2) SetStopFlag();  // the stop window pressed while the observer waits
  });
  const tavrel::RunOutcome outcome = Run(Lines({"控台输出(1)", "控台输出(2)", "控台输出(3)"}), &observer);
  EXPECT_EQ(outcome.end, RunEnd::Stopped);
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(host_->console, "画.txt 开始运行\r\n1\r\n画.txt 运行完毕\r\n");
}

TEST_F(RunTest, ASecondRunDuringARunEmptiesTheGlobalsAndLeavesThePoolAlone) {
  // The second run is asked for while the first waits before a line: once as it runs, once
  // after the stop window has set the stop flag, which a run at rest also has set.
  for (const bool stopRequested : {false, true}) {
    tavrel::RunOutcome nested;
    RecordingObserver observer([&](const LinePosition& p) {
      if (p.line != 3) return;
      EXPECT_TRUE(RunInProgress());
      if (stopRequested) SetStopFlag();
      RunRequest second;
      const std::string text = "控台输出(\"second\")";
      second.text = text;
      second.prepare = [] { ADD_FAILURE() << "the second run was prepared"; };
      nested = tavrel::RunScript(second);
      // Only the outer run's executor remains listed, with its local still 2.
      EXPECT_EQ(RunningScripts().size(), 1u) << "the first run's executor is still there";
      if (!RunningScripts().empty()) {
        EXPECT_EQ(RunningScripts().front().locals->GetValue("local"), "2");
      }
    });
    const tavrel::RunOutcome outcome =
        Run(Lines({"#g=1", "local=2", "控台输出(\"[\" $ #g $ \"|\" $ local $ \"]\")"}), &observer);
    EXPECT_EQ(nested.end, RunEnd::NotStarted) << stopRequested;
    EXPECT_EQ(outcome.end, stopRequested ? RunEnd::Stopped : RunEnd::Finished);
    EXPECT_EQ(host_->console, stopRequested ? "画.txt 开始运行\r\n画.txt 运行完毕\r\n"
                                            : "画.txt 开始运行\r\n[|2]\r\n画.txt 运行完毕\r\n");
  }
}

}  // namespace
}  // namespace tavrel::testing
