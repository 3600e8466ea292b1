/*
 * Checks that SplitCommandLine splits a line into words the way a shell does, while expanding
 * nothing, and that it refuses unclosed quotes. It then checks the 运行 builtin with the tests'
 * helper program, TAVREL_TEST_CHILD, working in a fresh temporary folder. The helper writes its
 * process id to "pid" at once and its output to "out" after a sleep. The tests use these two
 * files, polled with Eventually, to tell whether 运行 waited, passed the words through unchanged,
 * reaped the process, or refused what it could not start.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "builtins/process_start.h"
#include "engine/context.h"
#include "engine/paths.h"
#include "tests/support/script_harness.h"

namespace tavrel::testing {
namespace {

// One case: the line to split and the exact words it must give.
struct SplitCase {
  const char* name;
  std::string line;
  std::vector<std::string> words;
};

TEST(CommandLineTest, SplitsWordsAsAShellDoesWithoutExpanding) {
  const SplitCase cases[] = {
      {"blanks separate", "  ls\t-l  a  ", {"ls", "-l", "a"}},
      {"single quotes keep everything", "echo 'a  b' '\\n' '\"'", {"echo", "a  b", "\\n", "\""}},
      {"double quotes keep blanks", "echo \"a  b\"", {"echo", "a  b"}},
      {"escapes inside double quotes", "echo \"\\\" \\\\ \\$ \\` \\a\"", {"echo", "\" \\ $ ` \\a"}},
      {"backslash outside quotes", "echo a\\ b \\'c \\\\", {"echo", "a b", "'c", "\\"}},
      {"quotes join with their word", "echo a'b c'\"d\"e", {"echo", "ab cde"}},
      {"an empty quoted word stays", "echo '' \"\"", {"echo", "", ""}},
      {"nothing is expanded", "echo $HOME ~ * `id` a;b |c >d", {"echo", "$HOME", "~", "*", "`id`", "a;b", "|c", ">d"}},
      {"a backslash at the end stays", "echo a\\", {"echo", "a\\"}},
      {"backslash and line end join", "echo a\\\nb", {"echo", "ab"}},
      {"two-byte characters are whole", "echo 中文 \"文件\"", {"echo", "中文", "文件"}},
      // 0x5C is the trail byte of "\x81\x5C": it is no escape and does not eat the blank.
      {"a trail byte 0x5C is no backslash", "echo \x81\x5C x", {"echo", "\x81\x5C", "x"}},
      {"nothing at all", "   ", {}},
  };
  // Every case must split successfully; an unclosed quote is the only failure expected.
  for (const auto& c : cases) {
    std::optional<std::vector<std::string>> words = SplitCommandLine(c.line);
    ASSERT_TRUE(words.has_value()) << c.name;
    EXPECT_EQ(*words, c.words) << c.name;
  }
  // An unclosed single or double quote gives no value at all rather than a partial list of words.
  EXPECT_FALSE(SplitCommandLine("echo 'open").has_value());
  EXPECT_FALSE(SplitCommandLine("echo \"open").has_value());
}

// 运行 with the helper program of the tests.
class RunProgramTest : public ::testing::Test {
 protected:
  // Each test starts from a freshly prepared engine with its own host.
  void SetUp() override { PrepareEngine(); }

  // Files of the test's own folder, which the helper is told to write.
  std::string Path(const char* name) const { return folder_.path() + "/" + name; }

  // The command line of the helper: it notes its process id, sleeps, then writes words.
  std::string Helper(int milliseconds, const std::string& words) const {
    // The program and both paths are each quoted as one shell word. The words are appended
    // unquoted, so each test writes them with the quoting it means to check.
    return std::string("'") + TAVREL_TEST_CHILD + "' '" + Path("pid") + "' '" + Path("out") + "' " +
           std::to_string(milliseconds) + " " + words;
  }

  std::string ReadOutput() const {
    std::string contents;
    // The result of ReadWholeFile is not checked; the test's comparison with the expected text
    // catches a missing file.
    ReadWholeFile(Path("out"), contents);
    return contents;
  }

  // Waits until the condition holds, at most the given time.
  template <typename F>
  static bool Eventually(F&& condition, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is checked before the deadline and then every 10 ms, so a condition that
    // already holds returns at once.
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  pid_t ChildId() const {
    std::string text;
    // The pid file is written through a rename, so nonempty text is the whole id. After 5 seconds
    // without it, 0 is returned, and the caller's ASSERT_GT fails.
    if (!Eventually([&] { return ReadWholeFile(Path("pid"), text) && !text.empty(); }, std::chrono::seconds(5))) {
      return 0;
    }
    // std::stol stops at the newline the helper writes after the id.
    return static_cast<pid_t>(std::stol(text));
  }

  TemporaryFolder folder_;
};

TEST_F(RunProgramTest, WaitsForTheProgramAndPassesItsWords) {
  std::string line = Helper(300, "'a  b' c\\ d 中文 $HOME '*'");
  EXPECT_EQ(Evaluate("运行(\"" + line + "\",1)"), "1");
  // The words arrive as UTF-8; standard input is at its end from the start.
  EXPECT_EQ(ReadOutput(), "stdin:end\na  b\nc d\n\xE4\xB8\xAD\xE6\x96\x87\n$HOME\n*\n");
}

TEST_F(RunProgramTest, LeavesAProgramRunningWhenNotWaiting) {
  EXPECT_EQ(Evaluate("运行(\"" + Helper(3000, "late") + "\",0,1)"), "1");
  // The helper writes "out" only after its 3-second sleep, so the file's absence shows that 运行
  // returned first.
  EXPECT_FALSE(std::filesystem::exists(Path("out"))) << "the script did not wait for the program";
  pid_t child = ChildId();
  ASSERT_GT(child, 0);
  // The helper is ended here so that it does not go on running after the test.
  kill(child, SIGTERM);
}

TEST_F(RunProgramTest, ReapsAProgramThatWasNotWaitedFor) {
  // Without the second argument, 运行 returns before the 400 ms helper has finished.
  EXPECT_EQ(Evaluate("运行(\"" + Helper(400, "x") + "\")"), "1");
  pid_t child = ChildId();
  ASSERT_GT(child, 0);
  // Once the program has ended, its entry goes: it does not stay behind as a zombie.
  std::string proc = "/proc/" + std::to_string(child);
  // The /proc entry goes away only once the ended process has been reaped, so this waits up to 10
  // s for that.
  EXPECT_TRUE(Eventually([&] { return !std::filesystem::exists(proc); }, std::chrono::seconds(10)));
  EXPECT_EQ(ReadOutput(), "stdin:end\nx\n");
}

TEST_F(RunProgramTest, ReportsWhatCannotBeStarted) {
  // The file is written without an execute bit, so it exists but cannot be started.
  folder_.Write("not-executable", "#!/bin/sh\n");
  const struct {
    const char* name;
    std::string line;
  } cases[] = {
      {"empty", ""},
      {"blanks", "   "},
      {"empty program name", "'' x"},
      {"unclosed quote", "ls 'x"},
      {"unknown program", "tavrel-no-such-program-here"},
      {"missing path", "/no/such/folder/program"},
      {"not executable", Path("not-executable")},
      {"a folder", folder_.path()},
  };
  for (const auto& c : cases) {
    // Each line must give "0" both when waiting and when not waiting.
    EXPECT_EQ(Evaluate("运行(\"" + c.line + "\",1)"), "0") << c.name;
    EXPECT_EQ(Evaluate("运行(\"" + c.line + "\",0)"), "0") << c.name;
  }
}

}  // namespace
}  // namespace tavrel::testing
