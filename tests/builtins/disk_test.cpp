#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "builtins/disk_files.h"
#include "engine/context.h"
#include "engine/encoding.h"
#include "engine/paths.h"
#include "engine/registry.h"
#include "engine/run.h"
#include "tests/support/script_harness.h"

namespace tavrel::testing {
namespace {

namespace fs = std::filesystem;

// Puts the folder's path in place of every "@" of an expression.
std::string WithFolder(std::string expression, const std::string& folder) {
  for (size_t at; (at = expression.find('@')) != std::string::npos;) expression.replace(at, 1, folder);
  return expression;
}

// Every test works inside its own temporary folder; paths given to scripts are absolute,
// so the tests never depend on (or write to) the current directory.
class DiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareEngine();
    ASSERT_FALSE(folder_.path().empty());
  }

  // The script text of a path inside the folder.
  std::string P(std::string_view name) const { return folder_.path() + "/" + std::string(name); }
  // The file-system path of a name given in code page 936.
  std::string F(std::string_view name) const { return FileSystemPath(P(name)); }
  // Built by appending: GCC 12 warns of a false overlap (-Wrestrict) in "\"" + std::string.
  static std::string Q(std::string_view text) {
    std::string quoted(1, '"');
    quoted.append(text);
    quoted += '"';
    return quoted;
  }

  std::string Call(std::string_view name, std::initializer_list<std::string> arguments) const {
    std::string expression(name);
    expression += "(";
    bool first = true;
    for (const std::string& a : arguments) {
      if (!first) expression += ",";
      expression += a;
      first = false;
    }
    return Evaluate(expression + ")");
  }

  // Writes a file whose name is given in code page 936, as scripts name it.
  void Put(std::string_view name, std::string_view bytes) const {
    std::ofstream out(F(name), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  static std::string Contents(const std::string& path) {
    std::string bytes;
    return ReadWholeFile(path, bytes) ? bytes : "<missing>";
  }

  TemporaryFolder folder_;
};

// Restores the process's current directory when it goes.
class CurrentDirectoryGuard {
 public:
  CurrentDirectoryGuard() : saved_(fs::current_path()) {}
  ~CurrentDirectoryGuard() { fs::current_path(saved_); }

 private:
  fs::path saved_;
};

TEST_F(DiskTest, DrivesAreTheCurrentFileSystem) {
  const long long total = std::atoll(Evaluate("取磁盘总空间(\"\")").c_str());
  const long long available = std::atoll(Evaluate("取磁盘剩余空间(\"1\")").c_str());
  EXPECT_GT(total, 0);
  EXPECT_GE(available, 0);
  EXPECT_LE(available, total);
  const ExpressionCase cases[] = {
      {"total of a drive letter", "取磁盘总空间(\"C\")", "-1"},
      {"free space of a drive", "取磁盘剩余空间(\"d:\\\")", "-1"},
      {"label of a drive", "取磁盘卷标(\"C:\")", ""},
      {"label cannot be set", "置磁盘卷标(\"\",\"数据\")", "0"},
      {"label of a drive cannot be set", "置磁盘卷标(\"C\",\"数据\")", "0"},
      {"no drive to change to", "改变驱动器(\"D:\")", "0"},
      {"empty drive changes nothing", "改变驱动器(\"\")", "1"},
      {"non-letter changes nothing", "改变驱动器(\"\\\")", "1"},
  };
  for (const auto& c : cases) EXPECT_EQ(Evaluate(c.expression), c.expected) << c.name;
}

TEST_F(DiskTest, CurrentDirectoryIsTheProcessOne) {
  CurrentDirectoryGuard guard;
  const std::string working = WorkingDirectory();
  ASSERT_TRUE(fs::create_directory(F("子目录")));
  EXPECT_EQ(Call("改变目录", {Q(P("子目录"))}), "1");
  EXPECT_EQ(fs::current_path(), fs::canonical(F("子目录")));
  EXPECT_EQ(Evaluate("取当前目录()"), ScriptPathText(fs::current_path().string()));
  // Relative paths and "\" separators work from there.
  EXPECT_EQ(Evaluate("写文本文件(\"..\\相对.txt\",\"x\")"), "1");
  EXPECT_EQ(Contents(F("相对.txt")), "x");
  EXPECT_EQ(Call("改变目录", {Q(P("没有"))}), "0");
  EXPECT_EQ(Evaluate("改变目录(\"\")"), "0");
  EXPECT_EQ(fs::current_path(), fs::canonical(F("子目录")));
  EXPECT_EQ(Evaluate("取工作目录()"), working);
}

TEST_F(DiskTest, WorkingDirectoryIsTheEngineText) {
  CurrentDirectoryGuard guard;
  ASSERT_TRUE(SetWorkingDirectory(folder_.path()));
  EXPECT_EQ(Evaluate("取工作目录()"), folder_.path());
  EXPECT_FALSE(SetWorkingDirectory(P("没有")));
  EXPECT_EQ(Evaluate("取工作目录()"), folder_.path());
}

TEST_F(DiskTest, CreatesOneLevel) {
  EXPECT_EQ(Call("创建目录", {Q(P("甲"))}), "1");
  EXPECT_TRUE(fs::is_directory(F("甲")));
  EXPECT_EQ(Call("创建目录", {Q(P("甲"))}), "0");
  EXPECT_EQ(Call("创建目录", {Q(P("乙\\丙"))}), "0");
  EXPECT_EQ(Call("创建目录", {Q(P("甲\\丁"))}), "1");
  EXPECT_TRUE(fs::is_directory(F("甲/丁")));
  EXPECT_EQ(Evaluate("创建目录(\"\")"), "0");
}

TEST_F(DiskTest, DeletesATreeWithoutFollowingLinks) {
  // Outside the tree: a folder and a file that links inside it point to.
  fs::create_directories(F("外/深"));
  Put("外/深/留.txt", "keep");
  Put("外.txt", "keep");
  fs::create_directories(F("树/一/二/三"));
  Put("树/a.txt", "1");
  Put("树/一/二/三/b.txt", "2");
  Put("树/.隐藏", "3");
  fs::create_directory_symlink(F("外"), F("树/一/链到目录"));
  fs::create_symlink(F("外.txt"), F("树/一/二/链到文件"));
  chmod(F("树/a.txt").c_str(), 0444);

  EXPECT_EQ(Call("删除目录", {Q("  " + P("树"))}), "1");
  EXPECT_FALSE(fs::exists(fs::symlink_status(F("树"))));
  EXPECT_EQ(Contents(F("外/深/留.txt")), "keep");
  EXPECT_EQ(Contents(F("外.txt")), "keep");

  EXPECT_EQ(Call("删除目录", {Q(P("树"))}), "0");
  EXPECT_EQ(Call("删除目录", {Q(P("外.txt"))}), "0");
  EXPECT_EQ(Contents(F("外.txt")), "keep");
}

TEST_F(DiskTest, DeletesALinkNamedAsTheDirectoryItself) {
  fs::create_directories(F("目标/里"));
  Put("目标/里/留.txt", "keep");
  fs::create_directory_symlink(F("目标"), F("链"));
  fs::create_directory_symlink(F("目标"), F("链2"));
  EXPECT_EQ(Call("删除目录", {Q(P("链"))}), "1");
  EXPECT_EQ(Call("删除目录", {Q(P("链2\\"))}), "1");
  EXPECT_FALSE(fs::exists(fs::symlink_status(F("链"))));
  EXPECT_FALSE(fs::exists(fs::symlink_status(F("链2"))));
  EXPECT_EQ(Contents(F("目标/里/留.txt")), "keep");
}

TEST_F(DiskTest, RefusesDrivesAndTheRoot) {
  const ExpressionCase cases[] = {
      {"empty", "删除目录(\"\")", "0"},
      {"spaces", "删除目录(\"   \")", "0"},
      {"drive", "删除目录(\"C:\")", "0"},
      {"drive and separator", "删除目录(\"C:\\\")", "0"},
      {"drive after spaces", "删除目录(\"  c:/\")", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Evaluate(c.expression), c.expected) << c.name;
  // The root itself is never handed to the deletion here: a regression would be
  // catastrophic. The check is tested on its own, and through a link to the root, which
  // the deletion would otherwise remove.
  for (const std::string& root :
       std::vector<std::string>{"/", "//", "/..", "/tmp/../", folder_.path() + "/../../../../../../../../.."})
    EXPECT_TRUE(IsRootDirectoryPath(root)) << root;
  fs::create_directory_symlink("/", F("根"));
  EXPECT_TRUE(IsRootDirectoryPath(F("根")));
  EXPECT_FALSE(IsRootDirectoryPath(F("")));
  EXPECT_EQ(Call("删除目录", {Q(P("根"))}), "0");
  EXPECT_EQ(Call("删除目录", {Q(P("根\\"))}), "0");
  EXPECT_TRUE(fs::is_symlink(F("根")));
}

TEST_F(DiskTest, CopiesMovesRenamesAndDeletesFiles) {
  Put("源.txt", "source");
  Put("旧.txt", "old");
  Put("别.txt", "other");
  fs::create_directory(F("夹"));
  // A copy overwrites, keeps the permission bits and the last-write time.
  chmod(F("源.txt").c_str(), 0444);
  const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  utimensat(AT_FDCWD, F("源.txt").c_str(), times, 0);
  EXPECT_EQ(Call("复制文件", {Q(P("源.txt")), Q(P("旧.txt"))}), "1");
  EXPECT_EQ(Contents(F("旧.txt")), "source");
  struct stat copied;
  ASSERT_EQ(stat(F("旧.txt").c_str(), &copied), 0);
  EXPECT_EQ(copied.st_mode & 0777, 0444u);
  EXPECT_EQ(copied.st_mtim.tv_sec, 1000000000);
  chmod(F("源.txt").c_str(), 0644);
  chmod(F("旧.txt").c_str(), 0644);

  const ExpressionCase failures[] = {
      {"copy of a missing file", "复制文件(\"@/没有.txt\",\"@/别.txt\")", "0"},
      {"copy onto itself", "复制文件(\"@/别.txt\",\"@\\别.txt\")", "0"},
      {"copy of a folder", "复制文件(\"@/夹\",\"@/夹2\")", "0"},
      {"copy onto a folder", "复制文件(\"@/别.txt\",\"@/夹\")", "0"},
      {"copy into a missing folder", "复制文件(\"@/别.txt\",\"@/没有/别.txt\")", "0"},
      {"move onto itself", "移动文件(\"@/别.txt\",\"@/别.txt\")", "0"},
      {"move of a missing file", "移动文件(\"@/没有.txt\",\"@/新.txt\")", "0"},
      {"rename onto an existing file", "文件更名(\"@/源.txt\",\"@/别.txt\")", "0"},
      {"rename of a missing file", "文件更名(\"@/没有.txt\",\"@/新.txt\")", "0"},
      {"delete a missing file", "删除文件(\"@/没有.txt\")", "0"},
      {"delete a folder", "删除文件(\"@/夹\")", "0"},
  };
  for (const auto& c : failures) EXPECT_EQ(Evaluate(WithFolder(c.expression, folder_.path())), c.expected) << c.name;
  EXPECT_EQ(Contents(F("别.txt")), "other");
  EXPECT_EQ(Contents(F("源.txt")), "source");
  EXPECT_TRUE(fs::is_directory(F("夹")));
  EXPECT_FALSE(fs::exists(F("新.txt")));

  EXPECT_EQ(Call("移动文件", {Q(P("源.txt")), Q(P("夹\\移.txt"))}), "1");
  EXPECT_FALSE(fs::exists(F("源.txt")));
  EXPECT_EQ(Contents(F("夹/移.txt")), "source");
  // A move onto an existing file overwrites it, by copying.
  EXPECT_EQ(Call("移动文件", {Q(P("夹/移.txt")), Q(P("旧.txt"))}), "1");
  EXPECT_FALSE(fs::exists(F("夹/移.txt")));
  EXPECT_EQ(Contents(F("旧.txt")), "source");

  EXPECT_EQ(Call("文件更名", {Q(P("旧.txt")), Q(P("新.txt"))}), "1");
  EXPECT_EQ(Contents(F("新.txt")), "source");
  EXPECT_EQ(Call("文件更名", {Q(P("夹")), Q(P("新夹"))}), "1");
  EXPECT_TRUE(fs::is_directory(F("新夹")));

  fs::create_symlink(F("别.txt"), F("链.txt"));
  EXPECT_EQ(Call("删除文件", {Q(P("链.txt"))}), "1");
  EXPECT_EQ(Contents(F("别.txt")), "other");
  EXPECT_EQ(Call("删除文件", {Q(P("别.txt"))}), "1");
  EXPECT_FALSE(fs::exists(F("别.txt")));
}

TEST_F(DiskTest, ExistenceWithWildcards) {
  Put("中.txt", "");
  Put("[a].txt", "");
  Put("readme", "");
  fs::create_directory(F("子"));
  const ExpressionCase cases[] = {
      {"file", "文件是否存在(\"@/中.txt\")", "1"},
      {"folder", "文件是否存在(\"@\\子\")", "1"},
      {"missing", "文件是否存在(\"@/没有.txt\")", "0"},
      {"star", "文件是否存在(\"@/*.txt\")", "1"},
      {"question mark is one character", "文件是否存在(\"@/?.txt\")", "1"},
      {"two question marks", "文件是否存在(\"@/??.txt\")", "0"},
      {"brackets are plain characters", "文件是否存在(\"@/[a]*\")", "1"},
      {"no bracket sets", "文件是否存在(\"@/[ab].txt\")", "0"},
      {"star dot star matches names without dot", "文件是否存在(\"@/read*.*\")", "1"},
      {"no match", "文件是否存在(\"@/*.doc\")", "0"},
      {"wildcards only in the last part", "文件是否存在(\"@/?/*\")", "0"},
      {"trailing separator", "文件是否存在(\"@/子/\")", "0"},
      {"empty", "文件是否存在(\"\")", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Evaluate(WithFolder(c.expression, folder_.path())), c.expected) << c.name;
}

TEST_F(DiskTest, FindsFilesByAttributes) {
  Put("甲.txt", "a");
  Put("乙.txt", "b");
  Put(".隐藏", "c");
  Put("只读.dat", "d");
  chmod(F("只读.dat").c_str(), 0444);
  fs::create_directory(F("子目录"));
  ASSERT_EQ(mkfifo(F("管道").c_str(), 0644), 0);

  auto found = [&](const std::string& attributes, const std::string& pattern = "*") {
    std::string expression = "寻找文件(#列表,\"" + P(pattern) + "\"" + (attributes.empty() ? "" : "," + attributes) + ")";
    RunOutcome outcome = RunScript("#n=" + expression);
    EXPECT_EQ(outcome.lastError, "");
    std::vector<std::string> names;
    const int32_t count = CountMembers(1, "#列表");
    for (int32_t i = 1; i <= count; ++i) names.push_back(GlobalTable().GetValue("#列表." + std::to_string(i)));
    EXPECT_EQ(GlobalTable().GetValue("#n"), std::to_string(count));
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const auto& name : names) joined += name + "|";
    return joined;
  };
  std::vector<std::string> expected = {"甲.txt", "乙.txt", ".隐藏", "只读.dat", "管道"};
  std::sort(expected.begin(), expected.end());
  std::string everyFile;
  for (const auto& name : expected) everyFile += name + "|";
  EXPECT_EQ(found(""), everyFile);
  EXPECT_EQ(found("", "*.*"), everyFile);
  EXPECT_EQ(found("16"), ".|..|子目录|");
  EXPECT_EQ(found("2"), ".隐藏|");
  EXPECT_EQ(found("1"), "只读.dat|");
  EXPECT_EQ(found("0"), "管道|");           // no bit at all: neither a file nor a folder
  EXPECT_EQ(found("64"), "管道|");          // masked to 0
  EXPECT_EQ(found("4"), "");
  EXPECT_EQ(found("", "*.txt"), "甲.txt|乙.txt|");
  EXPECT_EQ(found("", "?.txt"), "甲.txt|乙.txt|");
  EXPECT_EQ(found("", "甲.txt"), "甲.txt|");
  EXPECT_EQ(found("", "*.doc"), "");
}

TEST_F(DiskTest, FileTimeSizeAndAttributes) {
  Put("文.txt", "Hello");
  Put(".隐.txt", "");
  fs::create_directory(F("夹"));
  struct tm local = {};
  local.tm_year = 2024 - 1900;
  local.tm_mon = 0;
  local.tm_mday = 15;
  local.tm_hour = 8;
  local.tm_min = 30;
  local.tm_sec = 5;
  local.tm_isdst = -1;
  const struct timespec times[2] = {{mktime(&local), 0}, {mktime(&local), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, F("文.txt").c_str(), times, 0), 0);
  local.tm_sec = 0;
  local.tm_min = 0;
  local.tm_hour = 0;
  const struct timespec midnight[2] = {{mktime(&local), 0}, {mktime(&local), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, F("夹").c_str(), midnight, 0), 0);
  // Sparse files: sizes past 4 GiB keep their low 32 bits, as a signed number.
  int fd = open(F("大").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  const bool sparse = ftruncate(fd, (4LL << 30) + 5) == 0;
  close(fd);
  fd = open(F("三G").c_str(), O_CREAT | O_WRONLY, 0644);
  const bool sparse3 = ftruncate(fd, 3LL << 30) == 0;
  close(fd);

  const ExpressionCase cases[] = {
      {"time", "取文件时间(\"@/文.txt\")", "2024年1月15日8时30分5秒"},
      {"midnight", "取文件时间(\"@/夹\")", "2024年1月15日"},
      {"time of a missing file", "取文件时间(\"@/没有\")", "100年1月1日"},
      {"size", "取文件尺寸(\"@\\文.txt\")", "5"},
      {"size of a missing file", "取文件尺寸(\"@/没有\")", "-1"},
      {"size of a folder", "取文件尺寸(\"@/夹\")", "0"},
      {"writable", "取文件属性(\"@/文.txt\",1)", "0"},
      {"not hidden", "取文件属性(\"@/文.txt\",2)", "0"},
      {"archive", "取文件属性(\"@/文.txt\",32)", "1"},
      {"never system", "取文件属性(\"@/文.txt\",4)", "0"},
      {"directory bit is not queried", "取文件属性(\"@/文.txt\",16)", ""},
      {"other texts", "取文件属性(\"@/文.txt\",\"01\")", ""},
      {"no attribute", "取文件属性(\"@/文.txt\")", ""},
      {"hidden", "取文件属性(\"@/.隐.txt\",2)", "1"},
      {"folder is no archive", "取文件属性(\"@/夹\",32)", "0"},
      {"missing file has no bit", "取文件属性(\"@/没有\",1)", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Evaluate(WithFolder(c.expression, folder_.path())), c.expected) << c.name;
  if (sparse) {
    EXPECT_EQ(Call("取文件尺寸", {Q(P("大"))}), "5");
  }
  if (sparse3) {
    EXPECT_EQ(Call("取文件尺寸", {Q(P("三G"))}), "-1073741824");
  }
}

TEST_F(DiskTest, SetsTheReadOnlyAttribute) {
  Put("文.txt", "x");
  chmod(F("文.txt").c_str(), 0664);
  auto mode = [&] {
    struct stat status;
    stat(F("文.txt").c_str(), &status);
    return status.st_mode & 0777;
  };
  EXPECT_EQ(Call("置文件属性", {Q(P("文.txt")), "1"}), "真");
  EXPECT_EQ(mode(), 0444u);
  EXPECT_EQ(Call("取文件属性", {Q(P("文.txt")), "1"}), "1");
  EXPECT_EQ(Call("置文件属性", {Q(P("文.txt")), "33"}), "真");
  EXPECT_EQ(mode(), 0444u);
  EXPECT_EQ(Call("置文件属性", {Q(P("文.txt")), "0"}), "真");
  EXPECT_EQ(mode(), 0644u);
  EXPECT_EQ(Call("取文件属性", {Q(P("文.txt")), "1"}), "0");
  // Hidden, system and archive have nothing to set; the name and kind stay.
  EXPECT_EQ(Call("置文件属性", {Q(P("文.txt")), "6"}), "真");
  EXPECT_EQ(mode(), 0644u);
  EXPECT_EQ(Call("置文件属性", {Q(P("没有")), "1"}), "假");
}

TEST_F(DiskTest, TemporaryFileNames) {
  // A folder without a separator at its end gets a backslash; one that ends in either
  // separator keeps it.
  const std::string first = Call("取临时文件名", {Q(folder_.path())});
  const std::string second = Call("取临时文件名", {Q(folder_.path() + "\\")});
  const std::string third = Call("取临时文件名", {Q(folder_.path() + "/")});
  EXPECT_EQ(first.substr(0, folder_.path().size() + 1), folder_.path() + "\\");
  EXPECT_EQ(second.substr(0, folder_.path().size() + 1), folder_.path() + "\\");
  EXPECT_EQ(third.substr(0, folder_.path().size() + 1), folder_.path() + "/");
  EXPECT_EQ(third.find_first_of("/\\", folder_.path().size() + 1), std::string::npos) << third;
  for (const std::string& name : {first, second, third}) {
    ASSERT_GT(name.size(), folder_.path().size() + 1) << name;
    const std::string file = name.substr(folder_.path().size() + 1);
    ASSERT_GT(file.size(), 4u);
    EXPECT_EQ(file.substr(file.size() - 4), ".tmp");
    EXPECT_EQ(file.find_first_not_of("0123456789abcdef"), file.size() - 4) << file;
    EXPECT_FALSE(fs::exists(FileSystemPath(name)));
  }
  EXPECT_NE(first.substr(first.size() - 12), second.substr(second.size() - 12));
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string system = (tmpdir && tmpdir[0] == '/') ? tmpdir : "/tmp";
  EXPECT_EQ(Evaluate("取临时文件名()").substr(0, system.size()), system);
}

TEST_F(DiskTest, TextFiles) {
  EXPECT_EQ(Call("写文本文件", {Q(P("文.txt")), "\"中文 text\""}), "1");
  EXPECT_EQ(Contents(F("文.txt")), "中文 text");
  EXPECT_EQ(Call("读文本文件", {Q(P("文.txt"))}), "中文 text");
  EXPECT_EQ(Call("写文本文件", {Q(P("文.txt"))}), "1");
  EXPECT_EQ(Contents(F("文.txt")), "");
  Put("零.bin", std::string("ab\0cd", 5));
  EXPECT_EQ(Call("读文本文件", {Q(P("零.bin"))}), "ab");
  EXPECT_EQ(Call("读文本文件", {Q(P("没有"))}), "");
  EXPECT_EQ(Call("读文本文件", {Q(folder_.path())}), "");
  EXPECT_EQ(Evaluate("写文本文件(\"\",\"x\")"), "0");
  EXPECT_EQ(Call("写文本文件", {Q(folder_.path()), "\"x\""}), "0");
  EXPECT_EQ(Call("写文本文件", {Q(P("没有/文.txt")), "\"x\""}), "0");
}

// A pipe (like a device) is neither read to its end nor replaced by a new file; a link to
// a file is written through and stays a link. A read-only file keeps its contents.
TEST_F(DiskTest, OnlyRegularFilesAreReadOrReplaced) {
  ASSERT_EQ(mkfifo(F("管道").c_str(), 0644), 0);
  Put("目标.txt", "old");
  fs::create_symlink(F("目标.txt"), F("链.txt"));
  Put("只读.txt", "kept");
  Put("源.txt", "new");
  ASSERT_EQ(Call("置文件属性", {Q(P("只读.txt")), "1"}), "真");
  const ExpressionCase cases[] = {
      {"read a pipe", "读文本文件(\"@/管道\")", ""},
      {"read a pipe as bytes", "读二进制文件(字节,\"@/管道\")", "0"},
      {"write a pipe", "写文本文件(\"@/管道\",\"x\")", "0"},
      {"copy from a pipe", "复制文件(\"@/管道\",\"@/拷.txt\")", "0"},
      {"copy onto a pipe", "复制文件(\"@/目标.txt\",\"@/管道\")", "0"},
      {"move onto a pipe", "移动文件(\"@/目标.txt\",\"@/管道\")", "0"},
      {"write through a link", "写文本文件(\"@/链.txt\",\"new\")", "1"},
      {"write a read-only file", "写文本文件(\"@/只读.txt\",\"x\")", "0"},
      {"write a read-only file as bytes", "写二进制文件(没有,\"@/只读.txt\")", "0"},
      {"copy onto a read-only file", "复制文件(\"@/源.txt\",\"@/只读.txt\")", "0"},
      {"move onto a read-only file", "移动文件(\"@/源.txt\",\"@/只读.txt\")", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Evaluate(WithFolder(c.expression, folder_.path())), c.expected) << c.name;
  EXPECT_TRUE(fs::is_fifo(F("管道")));
  EXPECT_TRUE(fs::is_symlink(F("链.txt")));
  EXPECT_EQ(Contents(F("目标.txt")), "new");
  EXPECT_FALSE(fs::exists(F("拷.txt")));
  EXPECT_EQ(Contents(F("只读.txt")), "kept");
  EXPECT_EQ(Contents(F("源.txt")), "new");
}

// A write that fails half way leaves the old file whole and no temporary file behind.
// The failure comes from a file-size limit, which holds for root as well.
TEST_F(DiskTest, FailedWritesKeepTheOldFile) {
  Put("旧.txt", "old contents");
  Put("旧.bin", "old");
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 4;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string text = Call("写文本文件", {Q(P("旧.txt")), "\"a longer text than four bytes\""});
  const std::string binary = RunScript("定义数组(b,5)\r\nb.1=1\r\nb.2=2\r\nb.3=3\r\nb.4=4\r\nb.5=5\r\n#r=写二进制文件(b,\"" + P("旧.bin") + "\")").lastError;
  const std::string binaryResult = GlobalTable().GetValue("#r");
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(text, "0");
  EXPECT_EQ(binary, "");
  EXPECT_EQ(binaryResult, "0");
  EXPECT_EQ(Contents(F("旧.txt")), "old contents");
  EXPECT_EQ(Contents(F("旧.bin")), "old");
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(folder_.path())) entries += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(entries, 2);
}

// A byte that is not part of a whole code page 936 character has no file-system form. Two
// names differing only in such a byte would otherwise meet in one file ("a" with 0xD6 or
// 0xB0 both became "a?"), which a pattern would even read as a wildcard.
TEST_F(DiskTest, NamesWithBrokenCharactersAreRefused) {
  Put("ab", "kept");
  const ExpressionCase cases[] = {
      {"write a lone lead byte", "写文本文件(\"@/a\"$字符(214),\"X\")", "0"},
      {"write another lone lead byte", "写文本文件(\"@/a\"$字符(176),\"Y\")", "0"},
      {"read it back", "读文本文件(\"@/a\"$字符(214))", ""},
      {"a lead byte before a byte no character continues with", "写文本文件(\"@/\"$字符(129,127)$\"b\",\"Z\")", "0"},
      {"0xFF", "创建目录(\"@/\"$字符(255))", "0"},
      {"no wildcard", "文件是否存在(\"@/a\"$字符(214))", "0"},
      {"no copy", "复制文件(\"@/ab\",\"@/a\"$字符(214))", "0"},
      {"no configuration file", "写配置项(\"@/a\"$字符(214),\"s\",\"k\",\"v\")", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Evaluate(WithFolder(c.expression, folder_.path())), c.expected) << c.name;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder_.path())) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"ab"});
  EXPECT_EQ(Contents(F("ab")), "kept");
}

// 83 two-byte characters make 249 bytes of UTF-8, which the file system holds: each writer
// can write that name, since its temporary file has a short name of its own. 86 make 258
// bytes, more than a name can have: the write fails and leaves nothing behind.
TEST_F(DiskTest, NamesAsLongAsTheFileSystemHolds) {
  std::string longest, tooLong;
  for (int i = 0; i < 83; ++i) longest += "文";
  for (int i = 0; i < 86; ++i) tooLong += "文";
  ASSERT_EQ(FileSystemPath(longest).size(), 249u);
  Put("源.txt", "copied");
  const ExpressionCase cases[] = {
      {"text file", "写文本文件(\"@/" + longest + "\",\"text\")", "1"},
      {"text file again", "写文本文件(\"@/" + longest + "\",\"again\")", "1"},
      {"binary file", "写二进制文件(无,\"@/" + longest.substr(6) + "\")", "1"},
      {"configuration file", "写配置项(\"@/" + longest.substr(2) + "\",\"s\",\"k\",\"v\")", "1"},
      {"copy", "复制文件(\"@/源.txt\",\"@/" + longest.substr(4) + "\")", "1"},
      {"too long: text file", "写文本文件(\"@/" + tooLong + "\",\"text\")", "0"},
      {"too long: configuration file", "写配置项(\"@/" + tooLong + "\",\"s\",\"k\",\"v\")", "0"},
      {"too long: copy", "复制文件(\"@/源.txt\",\"@/" + tooLong + "\")", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Evaluate(WithFolder(c.expression, folder_.path())), c.expected) << c.name;
  EXPECT_EQ(Contents(F(longest)), "again");
  EXPECT_EQ(Contents(F(longest.substr(2))), "[s]\r\nk=v\r\n");
  EXPECT_EQ(Contents(F(longest.substr(4))), "copied");
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(folder_.path())) entries += entry.exists() ? 1 : 0;
  EXPECT_EQ(entries, 5) << "the four long names and the source, no temporary file";
}

// In a folder where no new file can be made, a file that may be written is written over in
// place by the three writers, as a program that opens it for writing does; a new file still
// cannot be made there. The writes run in a child process, as a user without the right to
// write to the folder (root passes by every permission, so the child becomes "nobody").
TEST_F(DiskTest, FilesInAReadOnlyFolderAreRewrittenInPlace) {
  const std::string folder = P("只读夹");
  ASSERT_EQ(mkdir(FileSystemPath(folder).c_str(), 0755), 0);
  Put("只读夹/文.txt", "old text");
  Put("只读夹/二.bin", "old");
  Put("只读夹/配.ini", "[s]\r\nk=1\r\n");
  for (const char* name : {"只读夹/文.txt", "只读夹/二.bin", "只读夹/配.ini"}) ASSERT_EQ(chmod(F(name).c_str(), 0666), 0);
  ASSERT_EQ(chmod(FileSystemPath(folder).c_str(), 0555), 0);
  ASSERT_EQ(chmod(folder_.path().c_str(), 0755), 0);
  const std::string script = WithFolder(Lines({
      "定义数组(字节,2)", "字节.1=72", "字节.2=105",
      "控台输出(写文本文件(\"@/只读夹/文.txt\",\"new\"))",
      "控台输出(写二进制文件(字节,\"@/只读夹/二.bin\"))",
      "控台输出(写配置项(\"@/只读夹/配.ini\",\"s\",\"k\",\"a longer value\"))",
      "控台输出(写文本文件(\"@/只读夹/新.txt\",\"x\"))",
  }), folder_.path());
  const ChildOutcome outcome = RunInChildProcess([&] {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return std::string("cannot become nobody");
    return RunScript(script).console;
  });
  chmod(FileSystemPath(folder).c_str(), 0755);
  ASSERT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.output, "1\r\n1\r\n1\r\n0\r\n");
  EXPECT_EQ(Contents(F("只读夹/文.txt")), "new");
  EXPECT_EQ(Contents(F("只读夹/二.bin")), "Hi");
  EXPECT_EQ(Contents(F("只读夹/配.ini")), "[s]\r\nk=a longer value\r\n");
  EXPECT_FALSE(fs::exists(F("只读夹/新.txt")));
}

// Every writer that replaces a file through a temporary file and a rename keeps what the
// rename would change: a file with a second hard link, or of another owner, is written in
// place (both links see the new contents; the owner stays), and a file the writer could
// not write in place is refused rather than replaced behind its permissions (mode 0464:
// neither the owner nor others may write it, so the group bit is no read-only attribute).
// The writes run as "nobody" when the test runs as root, so that the other-owner rows
// mean something; the files of the writer's own are made by the child.
TEST_F(DiskTest, WritersKeepOwnerModeAndLinksOrRefuse) {
  ASSERT_EQ(chmod(folder_.path().c_str(), 0777), 0);
  const bool root = geteuid() == 0;
  struct Writer {
    const char* name;
    std::string call;  // @ is the target's path
  } writers[] = {
      {"text", "写文本文件(\"@\",\"new\")"},
      {"binary", "写二进制文件(字节,\"@\")"},
      {"configuration", "写配置项(\"@\",\"s\",\"k\",\"v\")"},
      {"copy", "复制文件(\"" + P("源.txt") + "\",\"@\")"},
  };
  Put("源.txt", "copied");
  ASSERT_EQ(chmod(F("源.txt").c_str(), 0644), 0);
  for (const Writer& w : writers) {
    const std::string other = std::string(w.name) + "-other";
    Put(other, "old");
    ASSERT_EQ(chmod(F(other).c_str(), 0666), 0);
  }
  const ChildOutcome outcome = RunInChildProcess([&] {
    if (root && (setgid(65534) != 0 || setuid(65534) != 0)) return std::string("cannot become nobody");
    std::string answers;
    for (const Writer& w : writers) {
      const std::string linked = std::string(w.name) + "-linked", unwritable = std::string(w.name) + "-unwritable";
      Put(linked, "old");
      Put(unwritable, "old");
      if (link(F(linked).c_str(), F(linked + "2").c_str()) != 0 || chmod(F(unwritable).c_str(), 0464) != 0)
        return std::string("cannot prepare");
      for (const std::string& target : {linked, unwritable, std::string(w.name) + "-other"}) {
        RunOutcome run = RunScript("定义数组(字节,2)\r\n字节.1=72\r\n字节.2=105\r\n#r=" + WithFolder(w.call, P(target)));
        answers += target + "=" + GlobalTable().GetValue("#r") + run.lastError + " ";
      }
    }
    return answers;
  });
  ASSERT_TRUE(outcome.exited);
  for (const Writer& w : writers) {
    const std::string name = w.name;
    EXPECT_NE(outcome.output.find(name + "-linked=1 "), std::string::npos) << outcome.output;
    EXPECT_NE(Contents(F(name + "-linked")), "old") << name;
    EXPECT_EQ(Contents(F(name + "-linked2")), Contents(F(name + "-linked"))) << name << ": the other link";
    struct stat status;
    ASSERT_EQ(stat(F(name + "-linked").c_str(), &status), 0);
    EXPECT_EQ(status.st_nlink, 2u) << name;

    EXPECT_NE(outcome.output.find(name + "-unwritable=0 "), std::string::npos) << outcome.output;
    EXPECT_EQ(Contents(F(name + "-unwritable")), "old") << name;
    ASSERT_EQ(stat(F(name + "-unwritable").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0464u) << name;

    if (!root) continue;
    EXPECT_NE(outcome.output.find(name + "-other=1 "), std::string::npos) << outcome.output;
    ASSERT_EQ(stat(F(name + "-other").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 0u) << name << ": the owner stays";
    EXPECT_EQ(status.st_mode & 07777, 0666u) << name;
    EXPECT_NE(Contents(F(name + "-other")), "old") << name;
  }
}

// A write killed half way leaves its temporary file behind. The next write into the folder
// removes such files of this program once no writer holds them and they are a little old;
// a young one, one that a writer holds, and other names are left alone.
TEST_F(DiskTest, StaleTemporaryFilesGoAtTheNextWrite) {
  const std::string folder = folder_.path();
  auto make = [&](const std::string& name, int ageSeconds) {
    Put(name, "left");
    const struct timespec then = {std::time(nullptr) - ageSeconds, 0};
    const struct timespec times[2] = {then, then};
    utimensat(AT_FDCWD, F(name).c_str(), times, 0);
  };
  make(".tavrel-Stale1", 3600);
  make(".tavrel-Young1", 0);
  make(".tavrel-Held01", 3600);
  make(".tavrel-longer-name", 3600);
  make("tavrel-Stale2", 3600);
  const int held = open(F(".tavrel-Held01").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  EXPECT_EQ(Call("写文本文件", {Q(P("新.txt")), "\"x\""}), "1");
  close(held);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".tavrel-Held01", ".tavrel-Young1", ".tavrel-longer-name",
                                             "tavrel-Stale2", FileSystemPath("新.txt")}));
}

TEST_F(DiskTest, BinaryFiles) {
  RunOutcome outcome = RunScript(Lines({
      "定义数组(字节,4)",
      "字节.1=72",
      "字节.2=105",
      "字节.3=256",
      "字节.4=-1",
      "#写=写二进制文件(字节,\"" + P("二.bin") + "\")",
      "#读=读二进制文件(#回,\"" + P("二.bin") + "\")",
      "定义数组(空,0)",
      "#空=写二进制文件(空,\"" + P("空.bin") + "\")",
      "#无名=写二进制文件(字节,\"\")",
      "#缺数=读二进制文件(#缺,\"" + P("没有") + "\")",
      "#缺成员=取成员数(#缺)",
  }));
  ASSERT_EQ(outcome.lastError, "");
  EXPECT_EQ(GlobalTable().GetValue("#写"), "1");
  EXPECT_EQ(Contents(F("二.bin")), std::string("Hi\0\xFF", 4));
  EXPECT_EQ(GlobalTable().GetValue("#读"), "4");
  EXPECT_EQ(GlobalTable().GetValue("#回.1"), "72");
  EXPECT_EQ(GlobalTable().GetValue("#回.2"), "105");
  EXPECT_EQ(GlobalTable().GetValue("#回.3"), "0");
  EXPECT_EQ(GlobalTable().GetValue("#回.4"), "255");
  EXPECT_EQ(GlobalTable().GetValue("#空"), "1");
  EXPECT_EQ(Contents(F("空.bin")), "");
  EXPECT_EQ(GlobalTable().GetValue("#无名"), "0");
  EXPECT_EQ(GlobalTable().GetValue("#缺数"), "0");
  EXPECT_EQ(GlobalTable().GetValue("#缺成员"), "0");
}

TEST_F(DiskTest, RegisteredInOrder) {
  ExpectRegisteredInOrder({"取磁盘总空间", "取磁盘剩余空间", "取磁盘卷标", "置磁盘卷标", "改变驱动器",
                            "改变目录", "取当前目录", "创建目录", "删除目录", "复制文件",
                            "移动文件", "删除文件", "文件更名", "文件是否存在", "寻找文件",
                            "取文件时间", "取文件尺寸", "取文件属性", "置文件属性", "取临时文件名",
                            "读文本文件", "写文本文件", "读二进制文件", "写二进制文件", "取工作目录"});
}

}  // namespace
}  // namespace tavrel::testing
