/*
 * Runs scripts through RunScript in a fresh temporary working folder and checks how 调用 runs other
 * script files. It covers passing arguments and return values, reading UTF-8 and compiled files,
 * and reporting errors with the called file's name and line. It also checks that changed files are
 * read again and that recursion is limited. Each test writes its called files with folder_ first,
 * then runs a caller and compares the captured console text, whose lines end in \r\n, and
 * lastError.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "engine/compiled.h"
#include "engine/context.h"
#include "engine/paths.h"
#include "engine/run.h"
#include "tests/support/script_harness.h"

namespace tavrel::testing {
namespace {

class ScriptCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareEngine();
    // ASSERT_TRUE stops the test if the folder cannot be made current, since the errors below show
    // called names resolved against WorkingDirectory().
    ASSERT_TRUE(SetWorkingDirectory(folder_.path()));
  }
  TemporaryFolder folder_;
};

TEST_F(ScriptCallsTest, CallsPassArgumentsAndReturnValues) {
  // Called with 3 and "a", x.txt prints 2,3,a, because the script name is not counted and 参数值(3),
  // past the end, is empty; 返回 ends the file, so never is not printed.
  folder_.Write("x.txt", Lines({"控台输出(参数个数() $ \",\" $ 参数值(1) $ \",\" $ 参数值(2) $ \",\" $ 参数值(3) $ \";\")",
                                 "loc=1", "#shared=2", "返回(\"ret\")", "控台输出(\"never\")"}));
  folder_.Write("none.txt", "y=1");
  // r gets ret, while loc, set only inside x.txt, is empty here and #shared is 2, giving ret2;
  // none.txt never calls 返回, so its call yields empty and the line is just |.
  RunOutcome outcome = RunScript(Lines({"r=调用(\"x.txt\",3,\"a\")", "控台输出(r $ loc $ #shared)",
                                        "控台输出(调用(\"none.txt\") $ \"|\")"}));
  EXPECT_EQ(outcome.console, "2,3,a,;\r\nret2\r\n|\r\n");
  EXPECT_EQ(outcome.lastError, "");
}

TEST_F(ScriptCallsTest, CalledScriptsMayBeUtf8) {
  auto utf8 = [](std::u8string_view text) { return std::string(reinterpret_cast<const char*>(text.data()), text.size()); };
  folder_.Write("utf8.txt", utf8(u8"控台输出(\"你好\" $ 参数值(1))\n"));
  // bom.txt starts with the UTF-8 byte order mark, which is skipped, since the returned text is
  // exactly 世界.
  folder_.Write("bom.txt", "\xEF\xBB\xBF" + utf8(u8"返回(\"世界\")"));
  RunOutcome outcome = RunScript(Lines({"调用(\"utf8.txt\",\"！\")", "控台输出(调用(\"bom.txt\"))"}));
  EXPECT_EQ(outcome.console, "你好！\r\n世界\r\n");
  EXPECT_EQ(outcome.lastError, "");
}

TEST_F(ScriptCallsTest, ErrorsNameTheScriptAndLine) {
  folder_.Write("bad.txt", Lines({"a=1", "a=", "控台输出(\"never\")"}));
  RunOutcome outcome = RunScript(Lines({"x=1", "调用(\"bad.txt\")", "控台输出(\"caller goes on\")"}));
  // The error in bad.txt stops the caller as well, so not even caller goes on is printed.
  EXPECT_EQ(outcome.console, "");
  EXPECT_EQ(outcome.lastError, "bad.txt;2,行;#0,表达式错误");

  // Only regular files are scripts: a named pipe would wait for a writer for ever.
  ASSERT_EQ(mkfifo((folder_.path() + "/pipe.txt").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((folder_.path() + "/folder.txt").c_str(), 0700), 0);
  for (const char* name : {"missing.txt", "pipe.txt", "folder.txt"}) {
    outcome = RunScript(Lines({"", std::string("调用(\"") + name + "\")"}));
    EXPECT_EQ(outcome.lastError, ";2,行;未找到指定脚本 " + WorkingDirectory() + "/" + name) << name;
  }
  // A name that begins with a separator is still looked for in the working folder, and
  // the error shows that path with one separator.
  for (const char* name : {"/tmp/missing.txt", "\\tmp/missing.txt"}) {
    outcome = RunScript(Lines({std::string("调用(\"") + name + "\")"}));
    EXPECT_EQ(outcome.lastError, ";1,行;未找到指定脚本 " + WorkingDirectory() + "/tmp/missing.txt") << name;
  }
}

TEST_F(ScriptCallsTest, EmptyAndShortFilesRunNothing) {
  folder_.Write("empty.txt", "");
  // Five bytes, a zero then four others, is a compiled header with no body, so nothing runs.
  folder_.Write("short.ejb", std::string("\0\1\2\3\4", 5));
  static const char kZero[] = "控台输出(1)\0控台输出(2)";
  // Subtracting one from sizeof drops only the closing zero and keeps the one in the middle; the
  // text ends at that zero, so only 1 is printed.
  folder_.Write("zero.txt", std::string(kZero, sizeof kZero - 1));
  RunOutcome outcome = RunScript(Lines({"调用(\"empty.txt\")", "调用(\"short.ejb\")", "调用(\"zero.txt\")"}));
  EXPECT_EQ(outcome.console, "1\r\n");
  EXPECT_EQ(outcome.lastError, "");
}

// Called scripts are kept between calls: a file rewritten between two calls, by the script
// itself or between two runs, is read again, however soon after the first call.
TEST_F(ScriptCallsTest, AScriptRewrittenBetweenCallsIsReadAgain) {
  // 写文本文件 rewrites v.txt within the same run, so the second call must see 22, not the kept 1.
  RunOutcome outcome = RunScript(Lines({"写文本文件(\"v.txt\",\"返回(1)\")", "a=调用(\"v.txt\")",
                                        "写文本文件(\"v.txt\",\"返回(22)\")", "控台输出(a $ \",\" $ 调用(\"v.txt\"))"}));
  EXPECT_EQ(outcome.console, "1,22\r\n");
  folder_.Write("v.txt", "返回(333)");
  EXPECT_EQ(RunScript("控台输出(调用(\"v.txt\"))").console, "333\r\n");
}

TEST_F(ScriptCallsTest, RecursionStopsAtThePoolSize) {
  // Every level counts itself, calls itself, and goes on after the call that ran nothing.
  folder_.Write("self.txt", Lines({"#n=#n+1", "调用(\"self.txt\")", "#after=#after+1"}));
  RunOutcome outcome = RunScript(Lines({"调用(\"self.txt\")", "控台输出(#n $ \",\" $ #after)"}));
  // self.txt ran 999 times and every level went on after its call; lastError stays empty, so the
  // call that ran nothing raised no error.
  EXPECT_EQ(outcome.console, "999,999\r\n");
  EXPECT_EQ(outcome.lastError, "");
}

TEST_F(ScriptCallsTest, CompiledScriptsRoundTripAndRun) {
  std::string text = Lines({"x = “a  b”", "控台输出(x $ 参数值(1))"});
  std::string first = EncodeCompiledScript(text);
  std::string second = EncodeCompiledScript(text);
  // Bytes 1 to 4 differ between two encodings of the same text, so they do not depend on the text
  // alone.
  EXPECT_NE(first.substr(1, 4), second.substr(1, 4));
  for (const std::string& file : {first, second}) {
    // Each file is the 5-byte header followed by exactly as many bytes as the normalised text, so
    // empty text gives 5 bytes.
    ASSERT_EQ(file.size(), 5 + NormaliseText(text, false).size());
    EXPECT_EQ(file[0], '\0');
    for (int i = 1; i <= 4; ++i) EXPECT_NE(file[i], '\0');
    EXPECT_EQ(ReadCompiledScript(file), NormaliseText(text, false));
  }
  EXPECT_EQ(EncodeCompiledScript("").size(), 5u);

  ASSERT_TRUE(WriteCompiledScript(folder_.path() + "/c.ejb", text));
  // The two spaces inside the curly quotes survive compiling: the run prints a  b, then the
  // argument !.
  EXPECT_EQ(RunScript("调用(\"c.ejb\",\"!\")").console, "a  b!\r\n");
}

TEST(Rc4Test, MatchesPublishedVectors) {
  EXPECT_EQ(Rc4("Key", "Plaintext"), "\xBB\xF3\x16\xE8\xD9\x40\xAF\x0A\xD3");
  EXPECT_EQ(Rc4("Secret", "Attack at dawn"), "\x45\xA0\x1F\x64\x5F\xC3\x5B\x38\x35\x52\x54\x4B\x9B\xF5");
  // The password is the four numbers written in decimal one after another.
  EXPECT_EQ(CompiledScriptPassword(1, 20, 255, 7), "1202557");
}

}  // namespace
}  // namespace tavrel::testing
