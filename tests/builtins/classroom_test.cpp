/*
 * Tests the classroom profile, which keeps scripts inside the working folder: how paths resolve,
 * which paths are refused for looking or changing, the failure answers of built-ins that reach
 * outside, paths holding a zero byte, a cap on disk use, and the settings files that switch the
 * profile. The fixture builds a temporary tree. The learner's folder is the working directory. A
 * neighbour, learner2, shares its name as a prefix. An outside folder holds a file, a folder, a
 * configuration file and a script, and links in the learner's folder lead out to them. Tests that
 * call built-ins take a snapshot of the outside folder before and after, so any change shows.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "builtins/bindings.h"
#include "builtins/classroom_settings.h"
#include "engine/classroom.h"
#include "engine/paths.h"
#include "engine/run.h"
#include "tests/support/script_harness.h"

namespace tavrel::testing {
namespace {

namespace fs = std::filesystem;

// Counts the attempts to set the clock, which must never reach the machine's.
class RecordingClock : public SystemClock {
 public:
  DateTime LocalNow() override { return DateTime{2024, 1, 1, 0, 0, 0}; }
  // Answers true so that a "0" from the clock-setting built-in can only come from the profile
  // refusing it; together with sets staying 0 this shows the request never reached the clock.
  bool SetLocalNow(const DateTime&) override {
    ++sets;
    return true;
  }
  int sets = 0;
};

// A learner's folder with a neighbour outside it that holds a file, a folder, a
// configuration file and a script; inside, links lead out to them.
class ClassroomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The engine host and the recording clock go into the bindings before the scope is made; the
    // scope sits in an optional so TearDown can end it at a chosen point.
    bindings_.host = &PrepareEngine();
    bindings_.clock = &clock_;
    bound_.emplace(bindings_);
    // Both the process directory and the engine's working directory are saved, because SetUp
    // changes the second and the tests may change either.
    savedDirectory_ = fs::current_path();
    savedWorking_ = WorkingDirectory();
    // The root is made canonical because ResolvedPath follows links; if the temporary folder lay
    // behind a link, the expected paths built from root_ would otherwise never match.
    root_ = fs::canonical(folder_.path());
    learner_ = root_ / "learner";
    outside_ = root_ / "outside";
    fs::create_directories(learner_);
    // The neighbour's name begins with the learner's.
    fs::create_directories(root_ / "learner2");
    Write(root_ / "learner2" / "work.txt", "theirs");
    fs::create_directories(outside_ / "folder");
    Write(outside_ / "file.txt", "secret");
    // Section s with key k, in CRLF lines; the configuration built-ins aimed here must leave it
    // byte for byte unchanged.
    Write(outside_ / "c.ini", "[s]\r\nk=v\r\n");
    Write(outside_ / "s.txt", "x=1");
    Write(learner_ / "own.txt", "mine");
    // A relative link target resolves against the folder holding the link, so "../outside" from
    // learner/link reaches root/outside.
    fs::create_directory_symlink("../outside", learner_ / "link");
    fs::create_symlink("../outside/file.txt", learner_ / "secret");
    // ASSERT ends the test here: with the wrong working directory every relative path below would
    // be judged against another folder.
    ASSERT_TRUE(SetWorkingDirectory(learner_.string()));
    TurnOnClassroomProfile();
  }

  void TearDown() override {
    // Undone in reverse order: profile off, bindings ended, then the engine's directory restored
    // (only if one was saved), then the process directory.
    TurnOffClassroomProfile();
    bound_.reset();
    if (!savedWorking_.empty()) SetWorkingDirectory(savedWorking_);
    fs::current_path(savedDirectory_);
  }

  static void Write(const fs::path& path, std::string_view bytes) {
    // The temporary stream writes and closes at the end of the statement; binary mode keeps the
    // "\r\n" exactly as given.
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // Every entry below the outside folder with its contents, to see that nothing changed.
  std::string OutsideSnapshot() const {
    std::string snapshot;
    // Each entry adds "path=contents;". A new entry, a removed one or a changed byte makes the
    // before and after strings differ.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(outside_)) {
      std::string bytes;
      ReadWholeFile(entry.path().string(), bytes);
      snapshot += entry.path().string() + "=" + bytes + ";";
    }
    return snapshot;
  }

  // An expression with "@" standing for the outside folder's path and "~" for a zero byte.
  std::string Outside(std::string expression) const {
    // Every "@" is replaced, so one expression may name the outside folder several times.
    for (size_t at; (at = expression.find('@')) != std::string::npos;) expression.replace(at, 1, outside_.string());
    // The zero byte is stored inside the std::string and its length stays the same.
    // Outside("@/file.txt~x") becomes the outside path, "/file.txt", a zero byte and "x"; as a C
    // string it would end after "file.txt".
    for (size_t at; (at = expression.find('~')) != std::string::npos;) expression[at] = '\0';
    return expression;
  }

  TemporaryFolder folder_;
  RecordingClock clock_;
  BuiltinBindings bindings_;
  std::optional<BindingsScope> bound_;
  fs::path savedDirectory_;
  std::string savedWorking_;
  fs::path root_, learner_, outside_;
};

// ResolvedPath turns a path, relative to the learner's folder, into an absolute path with dots
// applied and links followed, or "" when it names nothing.
TEST_F(ClassroomTest, ResolvesDotsLinksAndMissingPartsBeforeJudging) {
  struct Case {
    const char* name;
    std::string path;
    std::string resolved;
  };
  const std::string learner = learner_.string();
  const std::string outside = outside_.string();
  // ".." after a missing part is applied to the text: "nothing/../../outside" goes
  // learner/nothing, learner, root, root/outside. ".." after a plain file also just steps back, so
  // "own.txt/../secret" reaches the secret link and its target. "/../.." cannot climb above "/".
  for (const Case& c : std::initializer_list<Case>{
           {"dots inside", "a/./b/../c", learner + "/a/c"},
           {"link to a folder", "link/file.txt", outside + "/file.txt"},
           {"link to a file", "secret", outside + "/file.txt"},
           {"missing part then up", "nothing/../../outside", outside},
           {"absolute", "/", "/"},
           {"up past the root", "/../..", "/"},
           {"up from a linked folder", "link/../learner/own.txt", learner + "/own.txt"},
           {"a file, up, then a link", "own.txt/../secret", outside + "/file.txt"},
           {"nothing", "", ""},
           {"a zero byte", Outside("@/file.txt~/../../learner/own.txt"), ""},
       }) {
    EXPECT_EQ(ResolvedPath(c.path), c.resolved) << c.name;
  }
  // The link points at its own name, so following "loop/x" never ends; the answer must be ""
  // rather than a hang or a path.
  fs::create_symlink("loop", learner_ / "loop");
  EXPECT_EQ(ResolvedPath("loop/x"), "") << "links in a circle";
}

// Every way a path can lead out of the folder, and the ways that stay in. The neighbour
// shares the folder's name as a prefix: the fence compares whole components.
TEST_F(ClassroomTest, FencesEveryWayOutOfTheFolder) {
  struct Case {
    const char* name;
    std::string path;
    // Two separate answers: looking at an entry, and changing (creating, removing, renaming) it.
    bool lookRefused, changeRefused;
  };
  const std::string learner = learner_.string();
  for (const Case& c : std::initializer_list<Case>{
           {"own file", "own.txt", false, false},
           {"own file, absolute", learner + "/own.txt", false, false},
           {"own file by way of ..", "../learner/own.txt", false, false},
           {"a new file below", "new/deeper/x.txt", false, false},
           {"the folder itself", ".", false, true},
           {"the folder by its absolute path", learner, false, true},
           {"..", "..", true, true},
           {".. to the outside", "../outside/file.txt", true, true},
           {".. behind a missing folder", "nothing/../../outside", true, true},
           {"the neighbour", "../learner2/work.txt", true, true},
           {"the neighbour, absolute", root_.string() + "/learner2/work.txt", true, true},
           {"the neighbour's folder", "../learner2", true, true},
           {"absolute", outside_.string() + "/file.txt", true, true},
           {"the root", "/", true, true},
           {"a link to a folder", "link/file.txt", true, true},
           {"a link to a file", "secret", true, true},
           {"a zero byte", Outside("@/file.txt~/../../learner/own.txt"), true, true},
           {"nothing", "", true, true},
       }) {
    // Each path is judged for both uses, and the message names the use that failed.
    EXPECT_EQ(ClassroomRefusesPath(c.path, ClassroomUse::kLookInside), c.lookRefused) << c.name << " (look)";
    EXPECT_EQ(ClassroomRefusesPath(c.path, ClassroomUse::kChangeEntry), c.changeRefused) << c.name << " (change)";
  }
}

TEST_F(ClassroomTest, RefusesEveryBuiltinThatReachesOutside) {
  // Taken before any built-in runs; compared at the end, after every case.
  const std::string before = OutsideSnapshot();
  struct Case {
    const char* name;
    std::string expression;
    std::string answer;
  };
  // Each answer is that built-in's usual failure value, such as "0", "-1", "" or the first date.
  // Running even a plain command, setting the clock, setting a volume label and changing drive are
  // refused outright, with no path involved.
  for (const Case& c : std::initializer_list<Case>{
           {"删除目录 absolute", Outside("删除目录(\"@/folder\")"), "0"},
           {"删除目录 through a link", "删除目录(\"link\")", "0"},
           {"删除目录 of the folder itself", "删除目录(\".\")", "0"},
           {"删除文件", Outside("删除文件(\"@/file.txt\")"), "0"},
           {"删除文件 of a link out", "删除文件(\"secret\")", "0"},
           {"复制文件 from outside", Outside("复制文件(\"@/file.txt\", \"copy.txt\")"), "0"},
           {"复制文件 to outside", Outside("复制文件(\"own.txt\", \"@/copy.txt\")"), "0"},
           {"移动文件 out", "移动文件(\"own.txt\", \"../outside/moved.txt\")", "0"},
           {"文件更名 through a link", "文件更名(\"own.txt\", \"link/renamed.txt\")", "0"},
           {"创建目录", "创建目录(\"../outside/new\")", "0"},
           {"改变目录", "改变目录(\"..\")", "0"},
           {"写文本文件", Outside("写文本文件(\"@/file.txt\", \"x\")"), "0"},
           {"写文本文件 through a link", "写文本文件(\"secret\", \"x\")", "0"},
           {"读文本文件 through a link", "读文本文件(\"secret\")", ""},
           {"读二进制文件", Outside("读二进制文件(a, \"@/file.txt\")"), "0"},
           {"写二进制文件", Outside("写二进制文件(a, \"@/b.bin\")"), "0"},
           {"文件是否存在", Outside("文件是否存在(\"@/*\")"), "0"},
           {"寻找文件", Outside("寻找文件(a, \"@/*\")"), "0"},
           {"取文件尺寸", Outside("取文件尺寸(\"@/file.txt\")"), "-1"},
           {"取文件时间", Outside("取文件时间(\"@/file.txt\")"), "100年1月1日"},
           {"取文件属性", Outside("取文件属性(\"@/file.txt\", \"32\")"), "0"},
           {"置文件属性", Outside("置文件属性(\"@/file.txt\", 1)"), "假"},
           {"取临时文件名", Outside("取临时文件名(\"@\")"), ""},
           {"读配置项", Outside("读配置项(\"@/c.ini\", \"s\", \"k\", \"默认\")"), "默认"},
           {"写配置项", Outside("写配置项(\"@/c.ini\", \"s\", \"k\", \"v2\")"), "0"},
           {"取配置节名", Outside("取配置节名(a, \"@/c.ini\")"), "0"},
           {"运行", "运行(\"true\", 1)", "0"},
           {"置现行时间", "置现行时间(\"2020年1月1日\")", "0"},
           {"置磁盘卷标", "置磁盘卷标(\"\", \"x\")", "0"},
           {"改变驱动器", "改变驱动器(\"\")", "0"},
           {"调用", "调用(\"../outside/s.txt\")", "ERROR:;1,行;未找到指定脚本 " + learner_.string() + "/../outside/s.txt"},
       }) {
    EXPECT_EQ(Evaluate(c.expression), c.answer) << c.name;
  }
  // Nothing outside changed, the clock was never asked, and the refused directory change left the
  // process where SetUp put it.
  EXPECT_EQ(OutsideSnapshot(), before);
  EXPECT_EQ(clock_.sets, 0);
  EXPECT_EQ(fs::current_path(), learner_);
}

// The system reads a path up to its first zero byte, so "@/file.txt~/../../learner/x" would
// be judged as a file of the learner's and then opened as "@/file.txt". A path with a zero
// byte names nothing, with the profile on or off: each built-in answers its failure, and
// nothing outside or inside changes.
TEST_F(ClassroomTest, RefusesEveryPathWithAZeroByte) {
  // The tail after the zero byte climbs back by text: "@/file.txt", "..", "..", then
  // learner/own.txt. Judged as a whole string the path lies inside, while the system would open
  // only "@/file.txt".
  const std::string in = "/../../learner/own.txt";
  // With "mine" here, the default answer from the configuration reader shows that neither this
  // file (whole text) nor the outside c.ini (cut text) was read.
  Write(learner_ / "own.ini", "[s]\r\nk=mine\r\n");
  struct Case {
    const char* name;
    std::string expression;
    std::string answer;
  };
  // Outside runs while the list is built, so every expression below already holds a real zero
  // byte.
  const std::initializer_list<Case> cases = {
      {"删除目录", Outside("删除目录(\"@/folder~/../../learner/x\")"), "0"},
      {"删除文件", Outside("删除文件(\"@/file.txt~/../../learner/x\")"), "0"},
      {"删除文件 of the own file", Outside("删除文件(\"own.txt~x\")"), "0"},
      {"复制文件 from", Outside("复制文件(\"@/file.txt~" + in + "\", \"copy.txt\")"), "0"},
      {"复制文件 to", Outside("复制文件(\"own.txt\", \"@/copy.txt~/../../learner/x\")"), "0"},
      {"移动文件", Outside("移动文件(\"own.txt\", \"@/moved.txt~/../../learner/x\")"), "0"},
      {"文件更名", Outside("文件更名(\"own.txt\", \"@/renamed.txt~/../../learner/x\")"), "0"},
      {"创建目录", Outside("创建目录(\"@/new~/../../learner/x\")"), "0"},
      {"改变目录", Outside("改变目录(\"@/folder~/../../learner\")"), "0"},
      {"写文本文件", Outside("写文本文件(\"@/file.txt~/../../learner/x\", \"x\")"), "0"},
      {"读文本文件", Outside("读文本文件(\"@/file.txt~" + in + "\")"), ""},
      {"读二进制文件", Outside("读二进制文件(a, \"@/file.txt~" + in + "\")"), "0"},
      {"写二进制文件", Outside("写二进制文件(a, \"@/b.bin~/../../learner/x\")"), "0"},
      {"文件是否存在", Outside("文件是否存在(\"@/file.txt~" + in + "\")"), "0"},
      {"寻找文件", Outside("寻找文件(a, \"@/*~/../../learner/*\")"), "0"},
      {"取文件尺寸", Outside("取文件尺寸(\"@/file.txt~" + in + "\")"), "-1"},
      {"取文件时间", Outside("取文件时间(\"@/file.txt~" + in + "\")"), "100年1月1日"},
      {"取文件属性", Outside("取文件属性(\"@/file.txt~" + in + "\", \"32\")"), "0"},
      {"置文件属性", Outside("置文件属性(\"@/file.txt~" + in + "\", 1)"), "假"},
      {"取临时文件名", Outside("取临时文件名(\"@~/../../learner\")"), ""},
      {"读配置项", Outside("读配置项(\"@/c.ini~/../../learner/own.ini\", \"s\", \"k\", \"默认\")"), "默认"},
      {"写配置项", Outside("写配置项(\"@/c.ini~/../../learner/x.ini\", \"s\", \"k\", \"v2\")"), "0"},
      {"取配置节名", Outside("取配置节名(a, \"@/c.ini~/../../learner/own.ini\")"), "0"},
      {"播放音乐", Outside("播放音乐(\"@/file.txt~" + in + "\")"), "0"},
      {"运行", Outside("运行(\"true~x\", 1)"), "0"},
      {"调用", Outside("调用(\"../outside/s.txt~/../../learner/own.txt\")"),
       Outside("ERROR:;1,行;未找到指定脚本 " + learner_.string() + "/../outside/s.txt~/../../learner/own.txt")},
  };
  // The same cases run with the profile on and then off: a zero byte is refused by the built-ins
  // whatever the switch says.
  for (const bool on : {true, false}) {
    if (on) TurnOnClassroomProfile(); else TurnOffClassroomProfile();
    const std::string before = OutsideSnapshot();
    for (const Case& c : cases) {
      EXPECT_EQ(Evaluate(c.expression), c.answer) << c.name << (on ? " (on)" : " (off)");
    }
    EXPECT_EQ(OutsideSnapshot(), before) << (on ? "on" : "off");
    std::string own;
    // The own file must survive the removal and copy cases whose tails name the learner's folder.
    EXPECT_TRUE(ReadWholeFile((learner_ / "own.txt").string(), own) && own == "mine") << (on ? "on" : "off");
    // "x" is the name most tails would create inside the learner's folder; it must not appear.
    EXPECT_FALSE(fs::exists(learner_ / "x")) << (on ? "on" : "off");
    EXPECT_EQ(fs::current_path(), learner_);
  }
}

// A script can write a zero byte into a configuration file of its own and read the item
// back as the path: the value ends at the zero byte, and the path it leaves is fenced.
TEST_F(ClassroomTest, AConfigurationValueEndsAtAZeroByte) {
  // The value stored in the file contains a real zero byte, followed by a tail that leads back
  // inside.
  Write(learner_ / "c.ini", "[s]\r\nk=" + Outside("@/file.txt~/../../learner/own.txt") + "\r\n");
  // The value read stops at the zero byte, leaving only the outside file's path.
  EXPECT_EQ(Evaluate("读配置项(\"c.ini\", \"s\", \"k\", \"\")"), outside_.string() + "/file.txt");
  // Feeding that value on to file built-ins reaches the fence, so reading answers "" and the size
  // answers "-1".
  EXPECT_EQ(Evaluate("读文本文件(读配置项(\"c.ini\", \"s\", \"k\", \"\"))"), "");
  EXPECT_EQ(Evaluate("取文件尺寸(读配置项(\"c.ini\", \"s\", \"k\", \"\"))"), "-1");
}

// The profile is on (from SetUp), yet ordinary work inside the folder answers "1".
TEST_F(ClassroomTest, LeavesTheLearnersOwnFolderWorking) {
  EXPECT_EQ(Evaluate("写文本文件(\"new.txt\", \"x\")"), "1");
  EXPECT_EQ(Evaluate("创建目录(\"d\")"), "1");
  EXPECT_EQ(Evaluate("读文本文件(\"d/../new.txt\")"), "x");
  // Going down into d and back up with ".." is allowed because ".." lands on the learner's folder
  // again, unlike the refused ".." from the folder itself.
  EXPECT_EQ(Evaluate("改变目录(\"d\")"), "1");
  EXPECT_EQ(Evaluate("改变目录(\"..\")"), "1");
  EXPECT_EQ(Evaluate("删除目录(\"d\")"), "1");
  EXPECT_EQ(Evaluate("写配置项(\"own.ini\", \"s\", \"k\", \"v\")"), "1");
  EXPECT_EQ(Evaluate("读配置项(\"own.ini\", \"s\", \"k\", \"\")"), "v");
  EXPECT_EQ(Evaluate("文件是否存在(\"*.txt\")"), "1");
  // Temporary files stay in the learner's folder too.
  EXPECT_EQ(Evaluate("取临时文件名()").rfind(learner_.string() + "/", 0), 0u);
}

TEST_F(ClassroomTest, CapsWhatScriptsAddAndCountsRemovalsBack) {
  // Cap of 12288 bytes, three blocks. Only what scripts add counts: own.txt from SetUp takes none
  // of it, so three 4096-byte files fill the cap exactly.
  TurnOnClassroomProfile(3 * 4096);
  // Each file fills one block of 4096 bytes.
  auto write = [](const char* name) {
    return Evaluate(std::string("写文本文件(\"") + name + "\", 取重复文本(\"x\", 4096))");
  };
  for (const char* name : {"1.txt", "2.txt", "3.txt"}) EXPECT_EQ(write(name), "1") << name;
  // The fourth block would exceed 12288, so the write answers "0" and leaves no partial file.
  EXPECT_EQ(write("4.txt"), "0") << "beyond the cap";
  EXPECT_FALSE(fs::exists(learner_ / "4.txt"));
  EXPECT_EQ(write("3.txt"), "1") << "replacing a file takes no more room";
  EXPECT_EQ(Evaluate("创建目录(\"d\")"), "0") << "a folder takes a block";
  EXPECT_EQ(Evaluate("删除文件(\"1.txt\")"), "1");
  // Removing 1.txt gives its block back to the count, so the fourth file now fits.
  EXPECT_EQ(write("4.txt"), "1") << "the removed file's room is free again";
}

// With the profile off, a write outside the folder and a drive change both succeed.
TEST_F(ClassroomTest, ChecksNothingWhileOff) {
  TurnOffClassroomProfile();
  EXPECT_EQ(Evaluate(Outside("写文本文件(\"@/made.txt\", \"x\")")), "1");
  EXPECT_EQ(Evaluate("改变驱动器(\"\")"), "1");
}

// The switch fails closed: only a clear "off" word, or no file, leaves the profile off.
// A ";" after a value is part of the value, as in every configuration file the programs
// read, so "1 ; on" is no word the switch knows.
TEST(ClassroomSettingsTest, ReadsTheTeachersSwitchAndLimit) {
  TemporaryFolder folder;
  struct Case {
    const char* name;
    const char* contents;  // nullptr: no file
    bool enabled;
    uint64_t cap;
    size_t warnings;
  };
  // Sections match regardless of case and spaces around "=" are allowed. A limit in MB becomes
  // bytes: 5 << 20 = 5242880. A bad, zero or commented limit falls back to the default with one
  // warning. A value the switch does not know, an empty value, a missing switch or an empty file
  // leaves the profile on with one warning.
  for (const Case& c : std::initializer_list<Case>{
           {"no file", nullptr, false, kDefaultClassroomDiskCap, 0},
           {"switched on", "[classroom]\nenabled=1\n", true, kDefaultClassroomDiskCap, 0},
           {"yes and a limit", "[Classroom]\r\nenabled = Yes\r\ndisk_limit_mb=5\r\n", true, 5ull << 20, 0},
           {"switched off", "[classroom]\nenabled=0\ndisk_limit_mb=5\n", false, 5ull << 20, 0},
           {"off in quotes, a comment line", "; the lab\n[classroom]\nenabled=\"Off\"\n", false, kDefaultClassroomDiskCap, 0},
           {"a limit that is no number", "[classroom]\nenabled=on\ndisk_limit_mb=lots\n", true, kDefaultClassroomDiskCap, 1},
           {"a limit with a comment", "[classroom]\nenabled=1\ndisk_limit_mb=5 ; MB\n", true, kDefaultClassroomDiskCap, 1},
           {"a limit of 0", "[classroom]\nenabled=1\ndisk_limit_mb=0\n", true, kDefaultClassroomDiskCap, 1},
           {"on with a comment", "[classroom]\nenabled=1 ; on\n", true, kDefaultClassroomDiskCap, 1},
           {"off with a comment", "[classroom]\nenabled=0 ; off\n", true, kDefaultClassroomDiskCap, 1},
           {"a word it does not know", "[classroom]\nenabled=nein\n", true, kDefaultClassroomDiskCap, 1},
           {"empty", "[classroom]\nenabled=\n", true, kDefaultClassroomDiskCap, 1},
           {"no switch", "[classroom]\ndisk_limit_mb=5\n", true, 5ull << 20, 1},
           {"an empty file", "", true, kDefaultClassroomDiskCap, 1},
       }) {
    const std::string path = folder.path() + "/classroom.ini";
    // Each case starts without a file, so a null contents means the file is truly absent and not
    // left over from the case before.
    std::filesystem::remove(path);
    if (c.contents) folder.Write("classroom.ini", c.contents);
    const ClassroomSettings settings = ReadClassroomSettings(path);
    EXPECT_EQ(settings.enabled, c.enabled) << c.name;
    EXPECT_EQ(settings.diskCapBytes, c.cap) << c.name;
    EXPECT_EQ(settings.warnings.size(), c.warnings) << c.name;
  }
}

// A file that is there but cannot be read turns the profile on, with a warning that names it.
TEST(ClassroomSettingsTest, AFileThatCannotBeReadSwitchesTheProfileOn) {
  TemporaryFolder folder;
  const std::string off = "[classroom]\nenabled=0\n";
  const std::string directory = folder.path() + "/a-folder.ini", fifo = folder.path() + "/a-pipe.ini";
  std::filesystem::create_directory(directory);
  // A pipe is a path that exists but is no regular file to read.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  folder.Write("locked.ini", off);
  std::filesystem::create_directory(folder.path() + "/locked");
  folder.Write("locked/classroom.ini", off);
  // Mode 0 on the file and on the folder above the second file leaves both unreadable for an
  // ordinary user.
  chmod((folder.path() + "/locked.ini").c_str(), 0);
  chmod((folder.path() + "/locked").c_str(), 0);
  std::vector<std::string> paths = {directory, fifo};
  // The administrator reads every file and folder whatever its mode.
  if (geteuid() != 0) paths.insert(paths.end(), {folder.path() + "/locked.ini", folder.path() + "/locked/classroom.ini"});
  for (const std::string& path : paths) {
    const ClassroomSettings settings = ReadClassroomSettings(path);
    EXPECT_TRUE(settings.enabled) << path;
    ASSERT_EQ(settings.warnings.size(), 1u) << path;
    // The warning must name the path it could not read, so the administrator can find it.
    EXPECT_NE(settings.warnings[0].find(path), std::string::npos) << settings.warnings[0];
  }
  // Read, write and search rights come back on the locked folder; without write and search rights
  // an ordinary user could not remove the file inside it.
  chmod((folder.path() + "/locked").c_str(), 0700);
}

TEST(ClassroomSettingsTest, TheEnvironmentCanOnlyAddTheProfile) {
  TemporaryFolder folder;
  folder.Write("on.ini", "[classroom]\nenabled=1\ndisk_limit_mb=5\n");
  folder.Write("off.ini", "[classroom]\nenabled=0\n");
  folder.Write("on-wide.ini", "[classroom]\nenabled=1\ndisk_limit_mb=500\n");
  const std::string on = folder.path() + "/on.ini", off = folder.path() + "/off.ini";
  const std::string onWide = folder.path() + "/on-wide.ini", none = folder.path() + "/none.ini";
  struct Case {
    const char* name;
    std::string system, extra;
    bool enabled;
    uint64_t cap;
  };
  // The extra file can only switch the profile on or keep a tighter limit: an "off" in it never
  // turns off a system "on", and its 500 MB does not widen the system's 5 MB. An unreadable system
  // path, here a folder, still turns the profile on.
  for (const Case& c : std::initializer_list<Case>{
           {"system on, extra off", on, off, true, 5ull << 20},
           {"system on, extra with a wider limit", on, onWide, true, 5ull << 20},
           {"system on, no extra", on, "", true, 5ull << 20},
           {"no system file, extra on", none, onWide, true, 500ull << 20},
           {"system off, extra on", off, on, true, 5ull << 20},
           {"neither", none, off, false, kDefaultClassroomDiskCap},
           {"system cannot be read, extra off", folder.path(), off, true, kDefaultClassroomDiskCap},
       }) {
    const ClassroomSettings settings = ResolveClassroomSettings(c.system, c.extra);
    EXPECT_EQ(settings.enabled, c.enabled) << c.name;
    EXPECT_EQ(settings.diskCapBytes, c.cap) << c.name;
  }
}

}  // namespace
}  // namespace tavrel::testing
