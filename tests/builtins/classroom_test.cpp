#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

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
    bindings_.host = &PrepareEngine();
    bindings_.clock = &clock_;
    bound_.emplace(bindings_);
    savedDirectory_ = fs::current_path();
    savedWorking_ = WorkingDirectory();
    root_ = fs::canonical(folder_.path());
    learner_ = root_ / "learner";
    outside_ = root_ / "outside";
    fs::create_directories(learner_);
    fs::create_directories(outside_ / "folder");
    Write(outside_ / "file.txt", "secret");
    Write(outside_ / "c.ini", "[s]\r\nk=v\r\n");
    Write(outside_ / "s.txt", "x=1");
    Write(learner_ / "own.txt", "mine");
    fs::create_directory_symlink("../outside", learner_ / "link");
    fs::create_symlink("../outside/file.txt", learner_ / "secret");
    ASSERT_TRUE(SetWorkingDirectory(learner_.string()));
    TurnOnClassroomProfile();
  }

  void TearDown() override {
    TurnOffClassroomProfile();
    bound_.reset();
    if (!savedWorking_.empty()) SetWorkingDirectory(savedWorking_);
    fs::current_path(savedDirectory_);
  }

  static void Write(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // Every entry below the outside folder with its contents, to see that nothing changed.
  std::string OutsideSnapshot() const {
    std::string snapshot;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(outside_)) {
      std::string bytes;
      ReadWholeFile(entry.path().string(), bytes);
      snapshot += entry.path().string() + "=" + bytes + ";";
    }
    return snapshot;
  }

  // An expression with "@" standing for the outside folder's path.
  std::string Outside(std::string expression) const {
    for (size_t at; (at = expression.find('@')) != std::string::npos;) expression.replace(at, 1, outside_.string());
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

TEST_F(ClassroomTest, ResolvesDotsLinksAndMissingPartsBeforeJudging) {
  struct Case {
    const char* name;
    std::string path;
    std::string resolved;
  };
  const std::string learner = learner_.string();
  const std::string outside = outside_.string();
  for (const Case& c : std::initializer_list<Case>{
           {"dots inside", "a/./b/../c", learner + "/a/c"},
           {"link to a folder", "link/file.txt", outside + "/file.txt"},
           {"link to a file", "secret", outside + "/file.txt"},
           {"missing part then up", "nothing/../../outside", outside},
           {"absolute", "/", "/"},
           {"up past the root", "/../..", "/"},
       }) {
    EXPECT_EQ(ResolvedPath(c.path), c.resolved) << c.name;
  }
  fs::create_symlink("loop", learner_ / "loop");
  EXPECT_EQ(ResolvedPath("loop/x"), "") << "links in a circle";
}

TEST_F(ClassroomTest, RefusesEveryBuiltinThatReachesOutside) {
  const std::string before = OutsideSnapshot();
  struct Case {
    const char* name;
    std::string expression;
    std::string answer;
  };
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
  EXPECT_EQ(OutsideSnapshot(), before);
  EXPECT_EQ(clock_.sets, 0);
  EXPECT_EQ(fs::current_path(), learner_);
}

TEST_F(ClassroomTest, LeavesTheLearnersOwnFolderWorking) {
  EXPECT_EQ(Evaluate("写文本文件(\"new.txt\", \"x\")"), "1");
  EXPECT_EQ(Evaluate("创建目录(\"d\")"), "1");
  EXPECT_EQ(Evaluate("读文本文件(\"d/../new.txt\")"), "x");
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
  TurnOnClassroomProfile(3 * 4096);
  // Each file fills one block of 4096 bytes.
  auto write = [](const char* name) {
    return Evaluate(std::string("写文本文件(\"") + name + "\", 取重复文本(\"x\", 4096))");
  };
  for (const char* name : {"1.txt", "2.txt", "3.txt"}) EXPECT_EQ(write(name), "1") << name;
  EXPECT_EQ(write("4.txt"), "0") << "beyond the cap";
  EXPECT_FALSE(fs::exists(learner_ / "4.txt"));
  EXPECT_EQ(write("3.txt"), "1") << "replacing a file takes no more room";
  EXPECT_EQ(Evaluate("创建目录(\"d\")"), "0") << "a folder takes a block";
  EXPECT_EQ(Evaluate("删除文件(\"1.txt\")"), "1");
  EXPECT_EQ(write("4.txt"), "1") << "the removed file's room is free again";
}

TEST_F(ClassroomTest, ChecksNothingWhileOff) {
  TurnOffClassroomProfile();
  EXPECT_EQ(Evaluate(Outside("写文本文件(\"@/made.txt\", \"x\")")), "1");
  EXPECT_EQ(Evaluate("改变驱动器(\"\")"), "1");
}

TEST(ClassroomSettingsTest, ReadsTheTeachersSwitchAndLimit) {
  TemporaryFolder folder;
  struct Case {
    const char* name;
    const char* contents;  // nullptr: no file
    bool enabled;
    uint64_t cap;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"no file", nullptr, false, kDefaultClassroomDiskCap},
           {"switched on", "[classroom]\nenabled=1\n", true, kDefaultClassroomDiskCap},
           {"yes and a limit", "[Classroom]\r\nenabled = Yes\r\ndisk_limit_mb=5\r\n", true, 5ull << 20},
           {"switched off", "[classroom]\nenabled=0\ndisk_limit_mb=5\n", false, 5ull << 20},
           {"a limit that is no number", "[classroom]\nenabled=on\ndisk_limit_mb=lots\n", true, kDefaultClassroomDiskCap},
       }) {
    const std::string path = folder.path() + "/classroom.ini";
    std::filesystem::remove(path);
    if (c.contents) folder.Write("classroom.ini", c.contents);
    const ClassroomSettings settings = ReadClassroomSettings(path);
    EXPECT_EQ(settings.enabled, c.enabled) << c.name;
    EXPECT_EQ(settings.diskCapBytes, c.cap) << c.name;
  }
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
  for (const Case& c : std::initializer_list<Case>{
           {"system on, extra off", on, off, true, 5ull << 20},
           {"system on, extra with a wider limit", on, onWide, true, 5ull << 20},
           {"system on, no extra", on, "", true, 5ull << 20},
           {"no system file, extra on", none, onWide, true, 500ull << 20},
           {"system off, extra on", off, on, true, 5ull << 20},
           {"neither", none, off, false, kDefaultClassroomDiskCap},
       }) {
    const ClassroomSettings settings = ResolveClassroomSettings(c.system, c.extra);
    EXPECT_EQ(settings.enabled, c.enabled) << c.name;
    EXPECT_EQ(settings.diskCapBytes, c.cap) << c.name;
  }
}

}  // namespace
}  // namespace tavrel::testing
