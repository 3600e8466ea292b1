// The disk and file built-ins: drives, directories, files, attributes and whole-file
// reading and writing. Each is a thin layer over one file-system service; see
// disk_files.h for how Linux stands in for drives and attributes.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <sys/statvfs.h>
#include <unistd.h>

#include "builtins/arguments.h"
#include "builtins/date_text.h"
#include "builtins/disk_files.h"
#include "builtins/groups.h"
#include "engine/classroom.h"
#include "engine/conventions.h"
#include "engine/gbk_text.h"
#include "engine/memory_limit.h"
#include "engine/paths.h"
#include "engine/registry.h"
#include "engine/run.h"

namespace tavrel {

namespace {

const std::string kTrue = "真";
const std::string kFalse = "假";

std::string PathArgument(ExecutorIndex e, int32_t n) { return FileSystemPath(ArgumentValue(e, n)); }

// A drive argument names a drive when its first character is a letter. Linux has no
// drives, so such an argument fails; any other means the current directory's file system.
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool NamesDriveLetter(const std::string& drive) { return !drive.empty() && IsAsciiLetter(drive[0]); }

// The current file system's size and free space in units of 1024 bytes; -1 on failure.
void DriveSpace(ExecutorIndex e, bool freeSpace) {
  struct statvfs info;
  if (NamesDriveLetter(ArgumentValue(e, 1)) || statvfs(".", &info) != 0) {
    SetResultValue(e, "-1");
    return;
  }
  const unsigned long long blocks = freeSpace ? info.f_bavail : info.f_blocks;
  const unsigned long long kib = blocks * info.f_frsize / 1024;
  SetResultValue(e, WholeToText(static_cast<int64_t>(std::min<unsigned long long>(kib, LLONG_MAX))));
}

void DriveTotalSpace(ExecutorIndex e) { DriveSpace(e, false); }
void DriveFreeSpace(ExecutorIndex e) { DriveSpace(e, true); }

void VolumeLabel(ExecutorIndex e) {
  SetResultValue(e, NamesDriveLetter(ArgumentValue(e, 1)) ? std::string() : ScriptPathText(CurrentVolumeLabel()));
}

// Writing a file system's label needs the tools and rights of the system's administrator;
// a script cannot do it here.
void SetVolumeLabel(ExecutorIndex e) { SetResultValue(e, "0"); }

// Without drives there is nothing to change to; an argument that names no drive asks
// for no change. The classroom refuses even that, as it refuses every change of drive.
void ChangeDrive(ExecutorIndex e) {
  SetResultValue(e, TruthText(!ClassroomRefusesSystemChange() && !NamesDriveLetter(ArgumentValue(e, 1))));
}

void ChangeDirectory(ExecutorIndex e) {
  const std::string path = PathArgument(e, 1);
  SetResultValue(e, TruthText(!ClassroomRefusesPath(path, ClassroomUse::kLookInside) && chdir(path.c_str()) == 0));
}

void CurrentDirectory(ExecutorIndex e) {
  std::string path(PATH_MAX, '\0');
  for (;;) {
    if (getcwd(path.data(), path.size())) {
      path.resize(path.find('\0'));
      SetResultValue(e, ScriptPathText(path));
      return;
    }
    if (errno != ERANGE || path.size() > (1u << 20)) {
      SetResultValue(e, "");
      return;
    }
    path.resize(path.size() * 2);
  }
}

void CreateDirectory(ExecutorIndex e) {
  const std::string path = PathArgument(e, 1);
  SetResultValue(e, TruthText(!ClassroomRefusesNewDirectory(path) && mkdir(path.c_str(), 0777) == 0));
}

// "X:" and "X:\" name a bare drive on the system scripts were written for; like the root
// directory they are never deleted.
bool IsBareDrive(std::string_view path) {
  return (path.size() == 2 || (path.size() == 3 && (path[2] == '\\' || path[2] == '/'))) &&
         IsAsciiLetter(path[0]) && path[1] == ':';
}

void DeleteDirectory(ExecutorIndex e) {
  std::string path = ArgumentValue(e, 1);
  const size_t start = path.find_first_not_of(' ');
  path.erase(0, start == std::string::npos ? path.size() : start);
  if (path.empty() || IsBareDrive(path) || ClassroomRefusesPath(FileSystemPath(path))) {
    SetResultValue(e, "0");
    return;
  }
  ClassroomRemoval removal(FileSystemPath(path));
  const bool deleted = DeleteDirectoryTree(FileSystemPath(path));
  if (deleted) removal.Succeeded();
  SetResultValue(e, TruthText(deleted));
}

// The size of a regular file; 0 for anything else.
uint64_t FileBytes(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) ? static_cast<uint64_t>(status.st_size) : 0;
}

void CopyFile(ExecutorIndex e) {
  const std::string source = PathArgument(e, 1);
  const std::string target = PathArgument(e, 2);
  const bool refused = ClassroomRefusesPath(source) || ClassroomRefusesWrite(target, FileBytes(source));
  SetResultValue(e, TruthText(!refused && CopyFileReplacing(source, target)));
}

// A move that cannot be a rename (another file system, or an existing target) becomes a
// copy that overwrites the target, then the source is deleted; the copy alone counts.
void MoveFile(ExecutorIndex e) {
  const std::string source = PathArgument(e, 1);
  const std::string target = PathArgument(e, 2);
  if (ClassroomRefusesPath(source) || ClassroomRefusesPath(target)) {
    SetResultValue(e, "0");
    return;
  }
  bool moved = RenameWithoutReplacing(source, target);
  if (!moved && CopyFileReplacing(source, target)) {
    unlink(source.c_str());
    moved = true;
  }
  SetResultValue(e, TruthText(moved));
}

void DeleteFile(ExecutorIndex e) {
  const std::string path = PathArgument(e, 1);
  if (ClassroomRefusesPath(path)) {
    SetResultValue(e, "0");
    return;
  }
  ClassroomRemoval removal(path);
  const bool deleted = unlink(path.c_str()) == 0;
  if (deleted) removal.Succeeded();
  SetResultValue(e, TruthText(deleted));
}

// A rename never replaces an existing file: that would lose it silently.
void RenameFile(ExecutorIndex e) {
  const std::string from = PathArgument(e, 1);
  const std::string to = PathArgument(e, 2);
  const bool refused = ClassroomRefusesPath(from) || ClassroomRefusesPath(to);
  SetResultValue(e, TruthText(!refused && RenameWithoutReplacing(from, to)));
}

// A pattern reaches the folder that its last component lists.
bool ClassroomRefusesPattern(const std::string& pattern) {
  const size_t slash = pattern.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : pattern.substr(0, slash);
  return ClassroomRefusesPath(folder, ClassroomUse::kLookInside);
}

void FileExists(ExecutorIndex e) {
  bool any = false;
  const std::string pattern = PathArgument(e, 1);
  if (ClassroomRefusesPattern(pattern)) {
    SetResultValue(e, "0");
    return;
  }
  ForEachMatch(pattern, false, [&any](const std::string&, uint32_t) {
    any = true;
    return false;
  });
  SetResultValue(e, TruthText(any));
}

constexpr uint32_t kQueryMask = 0x37;
constexpr uint32_t kSettableMask = 0x27;

void FindFiles(ExecutorIndex e) {
  const std::string wanted = ArgumentValue(e, 3);
  const uint32_t request = static_cast<uint32_t>(TextToWhole(wanted)) & kQueryMask;
  std::vector<std::string> names;
  const std::string pattern = PathArgument(e, 2);
  if (ClassroomRefusesPattern(pattern)) {
    FillArrayResult(e, ArgumentName(e, 1), names);
    return;
  }
  ForEachMatch(pattern, true, [&](const std::string& name, uint32_t attributes) {
    attributes &= kQueryMask;
    bool keep;
    if (wanted.empty())
      keep = (attributes & kAttributeDirectory) == 0;
    else if (request == 0)
      keep = attributes == 0;
    else
      keep = (attributes & request) != 0;
    if (keep) names.push_back(ScriptPathText(name));
    return true;
  });
  FillArrayResult(e, ArgumentName(e, 1), names);
}

DateTime LocalDateTime(time_t seconds) {
  DateTime date;  // 100-01-01 00:00:00, the earliest date
  struct tm local;
  if (!localtime_r(&seconds, &local)) {
    if (seconds > 0) date = DateTime{9999, 12, 31, 0, 0, 0};
    return date;
  }
  const long long year = static_cast<long long>(local.tm_year) + 1900;
  if (year < 100) return date;
  if (year > 9999) return DateTime{9999, 12, 31, 0, 0, 0};
  return DateTime{static_cast<int>(year), local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                  std::min(local.tm_sec, 59)};
}

void FileTime(ExecutorIndex e) {
  struct stat status;
  DateTime date;
  const std::string path = PathArgument(e, 1);
  if (!ClassroomRefusesPath(path, ClassroomUse::kLookInside) && stat(path.c_str(), &status) == 0)
    date = LocalDateTime(status.st_mtime);
  SetResultValue(e, FormatDateText(date));
}

// The low 32 bits of the size as a signed number; directories and other entries that are
// not regular files have the size 0.
void FileSize(ExecutorIndex e) {
  struct stat status;
  const std::string path = PathArgument(e, 1);
  if (ClassroomRefusesPath(path, ClassroomUse::kLookInside) || stat(path.c_str(), &status) != 0) {
    SetResultValue(e, "-1");
    return;
  }
  const uint64_t size = S_ISREG(status.st_mode) ? static_cast<uint64_t>(status.st_size) : 0;
  SetResultValue(e, WholeToText(static_cast<int32_t>(static_cast<uint32_t>(size))));
}

void FileAttribute(ExecutorIndex e) {
  const std::string which = ArgumentValue(e, 2);
  if (which != "1" && which != "2" && which != "4" && which != "32") {
    SetResultValue(e, "");
    return;
  }
  // A missing file has no attribute at all, and neither has one outside the classroom.
  uint32_t attributes = 0;
  const std::string path = PathArgument(e, 1);
  if (!ClassroomRefusesPath(path, ClassroomUse::kLookInside)) PathAttributes(path, attributes);
  SetResultValue(e, TruthText((attributes & static_cast<uint32_t>(TextToWhole(which))) != 0));
}

// Only the read-only bit has a counterpart that can be set (the write permission bits);
// hidden follows the name, system does not exist and archive follows the kind of entry,
// so those requests change nothing. Clearing read-only gives back the owner's write bit.
void SetFileAttributes(ExecutorIndex e) {
  const std::string path = PathArgument(e, 1);
  const uint32_t requested = static_cast<uint32_t>(WholeArgument(e, 2)) & kSettableMask;
  struct stat status;
  if (ClassroomRefusesPath(path, ClassroomUse::kLookInside) || stat(path.c_str(), &status) != 0) {
    SetResultValue(e, kFalse);
    return;
  }
  mode_t mode = status.st_mode & 07777;
  const mode_t writeBits = S_IWUSR | S_IWGRP | S_IWOTH;
  if (requested & kAttributeReadOnly)
    mode &= ~writeBits;
  else if ((mode & writeBits) == 0)
    mode |= S_IWUSR;
  const bool ok = mode == (status.st_mode & 07777) || chmod(path.c_str(), mode) == 0;
  SetResultValue(e, ok ? kTrue : kFalse);
}

uint32_t MillisecondClock() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

bool EndsWithSeparator(std::string_view text) {
  bool separator = false;
  for (size_t i = 0; i < text.size();) {
    const size_t length = CharLength(text, i);
    separator = length == 1 && (text[i] == '\\' || text[i] == '/');
    i += length;
  }
  return separator;
}

// In the classroom a script's temporary files stay in its own folder. The folder ends in
// a separator, as the system's own temporary folder name always does.
std::string SystemTemporaryDirectory() {
  std::string directory = "/tmp";
  const char* tmpdir = std::getenv("TMPDIR");
  if (ClassroomProfileIsOn()) {
    directory = WorkingDirectory();
  } else if (tmpdir && tmpdir[0] == '/') {
    directory = ScriptPathText(tmpdir);
  }
  if (!EndsWithSeparator(directory)) directory += '/';
  return directory;
}

// Names are "%x.tmp" of the millisecond clock plus a counter of the calls, counted up
// while a file of that name exists; the file itself is not made.
void TemporaryFileName(ExecutorIndex e) {
  static uint32_t calls = 0;
  std::string directory = ArgumentValue(e, 1);
  // A folder the script names gets the backslash that scripts split such names at.
  if (directory.empty()) {
    directory = SystemTemporaryDirectory();
  } else if (!EndsWithSeparator(directory)) {
    directory += '\\';
  }
  uint32_t n = MillisecondClock() + calls++;
  const std::string directoryPath = FileSystemPath(directory);
  if (directoryPath.empty() || ClassroomRefusesPath(directoryPath, ClassroomUse::kLookInside)) {
    SetResultValue(e, "");
    return;
  }
  char name[16];
  for (;;) {
    std::snprintf(name, sizeof name, "%x.tmp", n);
    struct stat status;
    if (lstat((directoryPath + name).c_str(), &status) != 0) break;
    ++n;
  }
  SetResultValue(e, directory + name);
}

// Reads a whole regular file; "" for anything else or on failure.
std::string ReadFileBytes(const std::string& path) {
  std::string contents;
  if (ClassroomRefusesPath(path, ClassroomUse::kLookInside) || !ReadRegularFile(path, contents)) contents.clear();
  return contents;
}

// Replaces the file's contents through RewriteFile, so a failed write leaves the old file
// whole wherever a temporary file can be made beside it.
bool WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::string replaced;
  return ReplaceableFile(path, replaced) && !ClassroomRefusesWrite(replaced, bytes.size()) &&
         RewriteFile(replaced, bytes);
}

void ReadTextFile(ExecutorIndex e) {
  std::string contents = ReadFileBytes(PathArgument(e, 1));
  contents.resize(std::min(contents.size(), contents.find('\0')));
  SetResultValue(e, std::move(contents));
}

void WriteTextFile(ExecutorIndex e) {
  const std::string name = ArgumentValue(e, 1);
  SetResultValue(e, TruthText(!name.empty() && WriteFileBytes(FileSystemPath(name), ArgumentValue(e, 2))));
}

void ReadBinaryFile(ExecutorIndex e) {
  const std::string contents = ReadFileBytes(PathArgument(e, 2));
  std::vector<std::string> bytes;
  // Every byte becomes a member of its own, many times the file's size.
  EnsureScriptMemory(uint64_t{contents.size()} * sizeof(std::string));
  bytes.reserve(contents.size());
  for (unsigned char byte : contents) bytes.push_back(WholeToText(byte));
  FillArrayResult(e, ArgumentName(e, 1), bytes);
}

void WriteBinaryFile(ExecutorIndex e) {
  const std::string name = ArgumentValue(e, 2);
  if (name.empty()) {
    SetResultValue(e, "0");
    return;
  }
  std::string bytes;
  for (const std::string& member : ReadArrayArgument(e, ArgumentName(e, 1)))
    bytes += static_cast<char>(TextToByte(member));
  SetResultValue(e, TruthText(WriteFileBytes(FileSystemPath(name), bytes)));
}

void WorkingDirectoryText(ExecutorIndex e) { SetResultValue(e, WorkingDirectory()); }

const BuiltinRow kDiskBuiltins[] = {
    {"取磁盘总空间", DriveTotalSpace},
    {"取磁盘剩余空间", DriveFreeSpace},
    {"取磁盘卷标", VolumeLabel},
    {"置磁盘卷标", SetVolumeLabel},
    {"改变驱动器", ChangeDrive},
    {"改变目录", ChangeDirectory},
    {"取当前目录", CurrentDirectory},
    {"创建目录", CreateDirectory},
    {"删除目录", DeleteDirectory},
    {"复制文件", CopyFile},
    {"移动文件", MoveFile},
    {"删除文件", DeleteFile},
    {"文件更名", RenameFile},
    {"文件是否存在", FileExists},
    {"寻找文件", FindFiles},
    {"取文件时间", FileTime},
    {"取文件尺寸", FileSize},
    {"取文件属性", FileAttribute},
    {"置文件属性", SetFileAttributes},
    {"取临时文件名", TemporaryFileName},
    {"读文本文件", ReadTextFile},
    {"写文本文件", WriteTextFile},
    {"读二进制文件", ReadBinaryFile},
    {"写二进制文件", WriteBinaryFile},
    {"取工作目录", WorkingDirectoryText},
};

}  // namespace

void RegisterDiskBuiltins() { RegisterRows(kDiskBuiltins); }

}  // namespace tavrel
