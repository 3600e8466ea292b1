/*
 * Tests the profile file built-ins at two levels. ProfileValue, ProfileSectionNames and
 * WithProfileValue work on file contents held in a string, and are checked against kSettings and
 * small texts. ProfileBuiltinsTest then runs 读配置项, 写配置项 and 取配置节名 on real files; SetUp points the
 * engine's working directory at a temporary folder and TearDown restores the previous one. The
 * cases cover parsing rules, size limits, zero bytes, what a write changes, how names resolve,
 * links, named pipes and calls that fail.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "builtins/ini_file.h"
#include "engine/context.h"
#include "engine/paths.h"
#include "engine/run.h"
#include "tests/support/script_harness.h"

namespace tavrel::testing {
namespace {

// A file as a Windows program writes it: CR LF, a comment, blanks around names and
// values, quotes, an empty value, a line without "=", Chinese names, a second section of
// a name already used and an item named twice.
const std::string kSettings =
    "; settings\r\n"
    "[Window]\r\n"
    "  Width = 640 \t\r\n"
    "title=\"My Game\"\r\n"
    "single='x'\r\n"
    "half=\"open\r\n"
    "empty=\r\n"
    "novalue\r\n"
    "\r\n"
    "[ 窗口 ]\r\n"
    "宽度=800\r\n"
    "[window]\r\n"
    "Height=480\r\n"
    "[Dup]\r\n"
    "a=first\r\n"
    "A=second\r\n"
    "[\x81\x41]\r\n"  // a character whose trail byte is "A"
    "k=upper\r\n";

// One lookup: the section, item and default passed to ProfileValue and the text it must return,
// with name labelling the failure.
struct ReadCase {
  const char* name;
  std::string section;
  std::string item;
  std::string defaultValue;
  std::string expected;
};

// Names match without ASCII case and with blanks trimmed on both sides; values lose their blanks
// and one pair of matching quotes. When a name occurs twice only the first section or item is
// searched, so Height under the second [window] is never found.
TEST(ProfileFileTest, ReadsValuesAsTheProfileServiceDoes) {
  const ReadCase cases[] = {
      {"blanks around name and value", "Window", "Width", "d", "640"},
      {"names ignore ASCII case", "WINDOW", "wIDTH", "d", "640"},
      {"blanks around the asked names", " Window\t", " Width ", "d", "640"},
      {"double quotes removed", "Window", "title", "d", "My Game"},
      {"single quotes removed", "Window", "single", "d", "x"},
      {"an unmatched quote stays", "Window", "half", "d", "\"open"},
      {"an empty value is a value", "Window", "empty", "d", ""},
      {"a line without = is no item", "Window", "novalue", "d", "d"},
      {"missing item", "Window", "Depth", "d", "d"},
      {"missing section", "Nothing", "Width", "d", "d"},
      {"trailing spaces of the default dropped", "Window", "Depth", " d  ", " d"},
      {"quotes of the default removed", "Window", "Depth", "'q'", "q"},
      {"two-byte names", "窗口", "宽度", "d", "800"},
      {"only the first section of a name counts", "window", "Height", "d", "d"},
      {"the first of two items counts", "Dup", "A", "d", "first"},
      {"a trail byte is not folded", "\x81\x61", "k", "d", "d"},
      {"a trail byte matches itself", "\x81\x41", "K", "d", "upper"},
      {"a comment is not a section", "; settings", "x", "d", "d"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProfileValue(kSettings, c.section, c.item, c.defaultValue), c.expected) << c.name;
  }
  // A leading UTF-8 byte-order mark must not become part of the first header, or [s] would not be
  // found.
  EXPECT_EQ(ProfileValue("\xEF\xBB\xBF[s]\r\nk=v\r\n", "s", "k", "d"), "v") << "a byte-order mark is skipped";
  // Line ends of LF alone read the same.
  EXPECT_EQ(ProfileValue("[a]\nb = c\n", "A", "B", ""), "c");
  EXPECT_EQ(ProfileValue("[a]\rb=c", "a", "b", "d"), "d") << "a lone CR does not end a line";
}

// An ASCII value longer than the buffer keeps kProfileValueBuffer - 1 bytes, the last byte being
// taken by the terminator.
TEST(ProfileFileTest, CutsValuesToTheBuffer) {
  std::string ascii(kProfileValueBuffer + 50, 'x');
  EXPECT_EQ(ProfileValue("[s]\r\nk=" + ascii + "\r\n", "s", "k", "").size(), kProfileValueBuffer - 1);
  // 10239 bytes would end inside a character: the whole character goes.
  std::string chinese;
  for (int i = 0; i < 5200; ++i) chinese += "中";
  std::string cut = ProfileValue("[s]\r\nk=" + chinese + "\r\n", "s", "k", "");
  EXPECT_EQ(cut.size(), kProfileValueBuffer - 2);
  EXPECT_EQ(cut, chinese.substr(0, kProfileValueBuffer - 2));
  EXPECT_EQ(ProfileValue("", "s", "k", ascii).size(), kProfileValueBuffer - 1) << "the default too";
}

// A value goes back as a zero-terminated text: a zero byte that a script wrote into the
// file (写二进制文件 writes one for a member 0) ends it, and never reaches a path.
TEST(ProfileFileTest, AZeroByteEndsAValueOrAName) {
  using namespace std::string_literals;
  EXPECT_EQ(ProfileValue("[s]\r\nk=/etc/hostname\0/../x\r\n"s, "s", "k", "d"), "/etc/hostname");
  EXPECT_EQ(ProfileValue("[s]\r\nk=\"a\0b\"\r\n"s, "s", "k", "d"), "a") << "inside quotes";
  EXPECT_EQ(ProfileValue("", "s", "k", "d\0e"s), "d") << "the default";
  const std::vector<std::string> names = {"a", "c"};
  // A zero byte inside a header ends that name, so [a\0b] lists a; a header starting with one
  // gives an empty name and is left out.
  EXPECT_EQ(ProfileSectionNames("[a\0b]\r\n[\0z]\r\n[c]\r\n"s), names);
}

TEST(ProfileFileTest, ListsSectionNamesInFileOrder) {
  const std::vector<std::string> expected = {"Window", "窗口", "window", "Dup", "\x81\x41"};
  EXPECT_EQ(ProfileSectionNames(kSettings), expected);
  const std::vector<std::string> odd = {"a", "b]c"};
  // [] gives an empty name and is dropped, [b lacks its closing bracket, and x=[y] does not start
  // with a bracket. In [b]c] after leading blanks the last bracket closes, so the name is b]c.
  EXPECT_EQ(ProfileSectionNames("[]\r\n[a]\r\n[b\r\n x=[y]\r\n  [b]c] \r\n"), odd)
      << "empty names left out, a header needs its bracket, the last bracket closes";
  EXPECT_TRUE(ProfileSectionNames("").empty());
}

TEST(ProfileFileTest, ListsAsManySectionNamesAsTheBufferHolds) {
  // Each name of 12 bytes takes 13 in the buffer; 204799 bytes hold 15753 names and 10
  // bytes more, enough for 9 bytes of the next name and its terminator.
  std::string contents;
  for (int i = 0; i < 16000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "[section%05d]\r\n", i);
    contents += name;
  }
  std::vector<std::string> names = ProfileSectionNames(contents);
  // 15753 whole names plus the cut one make 15754, and the last whole name sits at index 15752.
  ASSERT_EQ(names.size(), 15754u);
  EXPECT_EQ(names[15752], "section15752");
  EXPECT_EQ(names.back(), "section15");
  // Two names of 2 bytes fill a buffer of 7 to the last byte; the third finds no room at
  // all, not a room of "minus one" that would take it whole.
  const std::vector<std::string> full = {"ab", "cd"};
  // The second argument sets the buffer size; here 7 bytes admit exactly two names.
  EXPECT_EQ(ProfileSectionNames("[ab]\r\n[cd]\r\n[ef]\r\n", 7), full);
}

// One write: the file text before, the section, item and value passed to WithProfileValue, and the
// exact text it must give.
struct WriteCase {
  const char* name;
  std::string before;
  std::string section;
  std::string item;
  std::string value;
  std::string after;
};

// A write rewrites only the line of the first matching item as name=value, keeping the name's
// spelling from the file. A new item goes after the last non-blank line of its section, and a new
// section goes at the end. The file's own line end, CR LF or LF, is used, and CR LF for an empty
// file.
TEST(ProfileFileTest, WritesOnlyTheLineOfTheItem) {
  const WriteCase cases[] = {
      {"a new file is CR LF", "", "S", "k", "v", "[S]\r\nk=v\r\n"},
      {"the item's line rewritten, the rest kept byte for byte",
       "; c\x1a\r\n[S]\r\n  Key = old \r\nother = 1\r\n", "s", "key", "new",
       "; c\x1a\r\n[S]\r\nKey=new\r\nother = 1\r\n"},
      {"an unchanged value changes nothing", "[S]\r\n k = v \r\n", "S", "k", "v", "[S]\r\n k = v \r\n"},
      {"a new item after the section's last line", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "a", "z", "3",
       "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"},
      {"a new item under a bare header", "[A]\r\n[B]\r\n", "A", "k", "v", "[A]\r\nk=v\r\n[B]\r\n"},
      {"a last line without line end", "[A]\r\nx=1", "A", "z", "3", "[A]\r\nx=1\r\nz=3\r\n"},
      {"a new section at the end", "[A]\r\nx=1\r\n", "B", "k", "v", "[A]\r\nx=1\r\n[B]\r\nk=v\r\n"},
      {"LF files stay LF", "[A]\nx=1", "B", "k", "v", "[A]\nx=1\n[B]\nk=v\n"},
      {"an empty value is written", "[S]\r\nk=v\r\n", "S", "k", "", "[S]\r\nk=\r\n"},
      {"leading blanks of the value are not written", "", "S", "k", "  v ", "[S]\r\nk=v \r\n"},
      {"the first of two items", "[S]\r\na=1\r\nA=2\r\n", "S", "a", "3", "[S]\r\na=3\r\nA=2\r\n"},
      {"two-byte names", "[窗口]\r\n宽度=1\r\n", "窗口", "宽度", "中文", "[窗口]\r\n宽度=中文\r\n"},
      {"asked names are trimmed", "", " S ", " k ", "v", "[S]\r\nk=v\r\n"},
  };
  for (const auto& c : cases) {
    std::string after = WithProfileValue(c.before, c.section, c.item, c.value);
    EXPECT_EQ(after, c.after) << c.name;
    // Reading the produced text must agree with reading the expected one, so both the bytes and
    // their meaning are checked.
    EXPECT_EQ(ProfileValue(after, c.section, c.item, "?"), ProfileValue(c.after, c.section, c.item, "?"));
  }
}

// The built-ins on real files, in a working directory of their own.
class ProfileBuiltinsTest : public ::testing::Test {
 protected:
  // The previous directory is saved in script text form so TearDown can hand it back to
  // SetWorkingDirectory. A failed assertion here skips the test body, so nothing runs outside the
  // temporary folder.
  void SetUp() override {
    PrepareEngine();
    previous_ = ScriptPathText(std::filesystem::current_path().string());
    ASSERT_TRUE(SetWorkingDirectory(ScriptPathText(folder_.path())));
  }
  void TearDown() override { SetWorkingDirectory(previous_); }

  // Reads a file below the temporary folder; the result of ReadWholeFile is not checked, the
  // returned text is compared instead.
  std::string Read(const std::string& name) {
    std::string contents;
    ReadWholeFile(folder_.path() + "/" + name, contents);
    return contents;
  }

  TemporaryFolder folder_;
  std::string previous_;
};

// The two sections come out in write order. An empty value is written as 高度= and reads back as
// empty, not as the default, and 取配置节名 fills #节.1 and #节.2 and returns the count.
TEST_F(ProfileBuiltinsTest, WritesAndReadsFilesOfTheWorkingDirectory) {
  RunOutcome outcome = RunScript(Lines({
      "#w1=写配置项(\"设置.ini\",\"窗口\",\"宽度\",640)",
      "#w2=写配置项(\"设置.ini\",\"窗口\",\"高度\",\"\")",
      "#w3=写配置项(\"设置.ini\",\"声音\",\"音量\",\"80\")",
      "#r1=读配置项(\"设置.ini\",\"窗口\",\"宽度\",\"无\")",
      "#r2=读配置项(\"设置.ini\",\"窗口\",\"高度\",\"无\")",
      "#r3=读配置项(\"设置.ini\",\"窗口\",\"深度\",\"无\")",
      "#n=取配置节名(#节,\"设置.ini\")",
  }));
  ASSERT_EQ(outcome.lastError, "");
  for (const char* name : {"#w1", "#w2", "#w3"}) EXPECT_EQ(GlobalTable().GetValue(name), "1") << name;
  EXPECT_EQ(GlobalTable().GetValue("#r1"), "640");
  EXPECT_EQ(GlobalTable().GetValue("#r2"), "");
  EXPECT_EQ(GlobalTable().GetValue("#r3"), "无");
  EXPECT_EQ(GlobalTable().GetValue("#n"), "2");
  EXPECT_EQ(GlobalTable().GetValue("#节.1"), "窗口");
  EXPECT_EQ(GlobalTable().GetValue("#节.2"), "声音");
  // The script's file name goes through FileSystemPath first, so the file is read under the name
  // the engine used on disk.
  EXPECT_EQ(Read(FileSystemPath("设置.ini")), "[窗口]\r\n宽度=640\r\n高度=\r\n[声音]\r\n音量=80\r\n");
}

TEST_F(ProfileBuiltinsTest, ResolvesNamesWithoutAFolderInTheWorkingDirectory) {
  std::filesystem::create_directories(folder_.path() + "/sub");
  std::filesystem::create_directories(folder_.path() + "/elsewhere/sub");
  // The process moves on; a bare name still means the working directory, a name with a
  // folder is taken from the current directory.
  ASSERT_EQ(chdir((folder_.path() + "/elsewhere").c_str()), 0);
  // The engine's working directory stays the temporary folder although chdir moved the process,
  // and a backslash counts as a folder separator.
  RunScript(Lines({
      "#a=写配置项(\"a.ini\",\"s\",\"k\",\"bare\")",
      "#b=写配置项(\"sub\\b.ini\",\"s\",\"k\",\"backslash\")",
      "#c=写配置项(\"./c.ini\",\"s\",\"k\",\"slash\")",
  }));
  EXPECT_EQ(Read("a.ini"), "[s]\r\nk=bare\r\n");
  EXPECT_EQ(Read("elsewhere/sub/b.ini"), "[s]\r\nk=backslash\r\n");
  EXPECT_EQ(Read("elsewhere/c.ini"), "[s]\r\nk=slash\r\n");
}

// The link is followed: the target gets the new value, and link.ini is still a link afterwards
// rather than a regular file put in its place.
TEST_F(ProfileBuiltinsTest, WritesIntoTheFileThatALinkNames) {
  std::filesystem::create_directories(folder_.path() + "/shared");
  folder_.Write("shared/real.ini", "[s]\r\nk=v\r\n");
  std::filesystem::create_symlink("shared/real.ini", folder_.path() + "/link.ini");
  EXPECT_EQ(Evaluate("写配置项(\"link.ini\",\"s\",\"k\",\"new\")"), "1");
  EXPECT_TRUE(std::filesystem::is_symlink(folder_.path() + "/link.ini"));
  EXPECT_EQ(Read("shared/real.ini"), "[s]\r\nk=new\r\n");
}

// Each call runs on its own thread so a blocked open cannot hang the test. All three calls must
// answer as for an unusable file, with d, 0 and 0, and the pipe must survive the write attempt.
TEST_F(ProfileBuiltinsTest, NeverReadsANamedPipe) {
  const std::string pipe = folder_.path() + "/pipe.ini";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const struct {
    const char* expression;
    const char* expected;
  } cases[] = {
      {"读配置项(\"pipe.ini\",\"s\",\"k\",\"d\")", "d"},
      {"写配置项(\"pipe.ini\",\"s\",\"k\",\"v\")", "0"},
      {"取配置节名(#n,\"pipe.ini\")", "0"},
  };
  for (const auto& c : cases) {
    // A call that waits for a writer is let go by opening the pipe's other end, and
    // fails the test.
    auto answer = std::async(std::launch::async, [&] { return Evaluate(c.expression); });
    bool waited = false;
    // Polls every 100 ms until the call answers. A successful open both records that the call
    // waited and, once closed, releases the blocked reader so the future can finish.
    while (answer.wait_for(std::chrono::milliseconds(100)) == std::future_status::timeout) {
      // The other end opens only while a reader is waiting on the pipe.
      int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        waited = true;
        close(fd);
      }
    }
    EXPECT_FALSE(waited) << c.expression;
    EXPECT_EQ(answer.get(), c.expected) << c.expression;
  }
  struct stat st;
  ASSERT_EQ(stat(pipe.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe is not replaced by a file";
}

// An empty file, section or item name gives an empty read or a failing write, whereas a missing
// file or a folder gives the default. Writes return 0 into missing folders, onto folders, onto
// read-only files, or when a name or value holds a line break.
TEST_F(ProfileBuiltinsTest, AnswersWithoutAFileWhenANameIsMissing) {
  folder_.Write("x.ini", "[s]\r\nk=v\r\n");
  const struct {
    const char* name;
    const char* expression;
    const char* expected;
  } cases[] = {
      {"read without item", "读配置项(\"x.ini\",\"s\",\"\",\"d\")", ""},
      {"read without section", "读配置项(\"x.ini\",\"\",\"k\",\"d\")", ""},
      {"read without file", "读配置项(\"\",\"s\",\"k\",\"d\")", ""},
      {"read of a missing file", "读配置项(\"nothing.ini\",\"s\",\"k\",\"d\")", "d"},
      {"read of a folder", "读配置项(\".\",\"s\",\"k\",\"d\")", "d"},
      {"write without item", "写配置项(\"x.ini\",\"s\",\"\",\"v\")", "0"},
      {"write without section", "写配置项(\"x.ini\",\"\",\"k\",\"v\")", "0"},
      {"write without file", "写配置项(\"\",\"s\",\"k\",\"v\")", "0"},
      {"write into a missing folder", "写配置项(\"no\\such\\x.ini\",\"s\",\"k\",\"v\")", "0"},
      {"write onto a folder", "写配置项(\"sub2/\",\"s\",\"k\",\"v\")", "0"},
      {"write onto a read-only file", "写配置项(\"ro.ini\",\"s\",\"k\",\"new\")", "0"},
      {"read-only, value unchanged", "写配置项(\"ro.ini\",\"s\",\"k\",\"v\")", "0"},
      {"a value with a line break", "写配置项(\"x.ini\",\"s\",\"k\",\"v\"$字符(10)$\"[t]\")", "0"},
      {"an item with a line break", "写配置项(\"x.ini\",\"s\",\"k\"$字符(13),\"v\")", "0"},
      {"sections of a missing file", "取配置节名(#n,\"nothing.ini\")", "0"},
      {"sections without file", "取配置节名(#n,\"\")", "0"},
  };
  std::filesystem::create_directories(folder_.path() + "/sub2");
  folder_.Write("ro.ini", "[s]\r\nk=v\r\n");
  // Write permission is removed for everyone, so even writing the value already there returns 0.
  std::filesystem::permissions(folder_.path() + "/ro.ini", std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::group_read |
                                                             std::filesystem::perms::others_read);
  for (const auto& c : cases) EXPECT_EQ(Evaluate(c.expression), c.expected) << c.name;
  // The failed writes must leave both files byte for byte as they were, and a read of a missing
  // file must not create it.
  EXPECT_EQ(Read("x.ini"), "[s]\r\nk=v\r\n");
  EXPECT_EQ(Read("ro.ini"), "[s]\r\nk=v\r\n");
  EXPECT_FALSE(std::filesystem::exists(folder_.path() + "/nothing.ini"));
}

}  // namespace
}  // namespace tavrel::testing
