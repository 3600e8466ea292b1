#include "engine/classroom.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/inspection.h"
#include "engine/paths.h"
#include "engine/run.h"

namespace tavrel {

namespace {

bool g_on = false;
int64_t g_capBytes = 0;
// What the scripts have added to their folder since the profile was turned on; removals
// count back, so it can fall below 0.
int64_t g_addedBytes = 0;

ClassroomRefusalObserver g_refusalObserver = nullptr;

// Tells the observer where the innermost running script stands.
void NoteRefusal(std::string_view path) {
  if (!g_refusalObserver) return;
  ClassroomRefusal refusal;
  refusal.path = path;
  int32_t depth = 0;
  const std::vector<RunningScript> scripts = RunningScripts();
  for (const RunningScript& script : scripts) {
    if (script.position.callDepth <= depth) continue;
    depth = script.position.callDepth;
    refusal.scriptName = script.position.scriptName;
    refusal.line = script.position.line;
  }
  g_refusalObserver(refusal);
}

// As the kernel refuses a path that follows more links than this.
constexpr int kMaxLinks = 40;

// A file takes whole blocks, and even an empty one takes an entry: every file counts as at
// least one block, so that a flood of empty files meets the cap as well.
constexpr int64_t kBlock = 4096;
int64_t Footprint(int64_t size) { return size <= 0 ? kBlock : (size + kBlock - 1) / kBlock * kBlock; }

std::string CurrentDirectoryPath() {
  std::string path(PATH_MAX, '\0');
  while (!getcwd(path.data(), path.size())) {
    if (errno != ERANGE || path.size() > (1u << 20)) return std::string();
    path.resize(path.size() * 2);
  }
  path.resize(path.find('\0'));
  return path;
}

// Puts the components of the path on the stack so that the first comes off first.
void PushComponents(std::string_view path, std::vector<std::string>& pending) {
  size_t end = path.size();
  while (end > 0) {
    const size_t slash = path.rfind('/', end - 1);
    const size_t begin = slash == std::string_view::npos ? 0 : slash + 1;
    if (end > begin) pending.emplace_back(path.substr(begin, end - begin));
    if (slash == std::string_view::npos) break;
    end = slash;
  }
}

void DropLastComponent(std::string& resolved) {
  const size_t slash = resolved.rfind('/');
  resolved.resize(slash == 0 ? 1 : slash);
}

void AppendComponent(std::string& resolved, std::string_view component) {
  if (resolved.size() > 1) resolved += '/';
  resolved += component;
}

// A directory held open only to look up names in it: each component of a path is then
// looked up in its own folder, and a deep path costs no more per component than a short
// one (asking the system for a whole prefix would walk it again for every component).
class Directory {
 public:
  explicit Directory(int fd) : fd_(fd) {}
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;
  ~Directory() { Close(); }
  int fd() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Moves to the entry `name` of this directory (which must be a directory itself).
  void Enter(const char* name) { Replace(openat(fd_, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)); }
  void Replace(int fd) {
    Close();
    fd_ = fd;
  }

 private:
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  int fd_;
};

int OpenDirectoryPath(const char* path) { return open(path, O_PATH | O_DIRECTORY | O_CLOEXEC); }

// The folder that scripts are kept in: the working directory, resolved; "" when there is
// none, which fences every path out.
std::string FenceFolder() {
  if (WorkingDirectory().empty()) return std::string();
  return ResolvedPath(FileSystemPath(WorkingDirectory()));
}

bool Inside(const std::string& resolved, ClassroomUse use) {
  const std::string folder = FenceFolder();
  if (folder.empty() || resolved.empty()) return false;
  if (resolved == folder) return use == ClassroomUse::kLookInside;
  if (folder == "/") return true;
  return resolved.size() > folder.size() && resolved.compare(0, folder.size(), folder) == 0 &&
         resolved[folder.size()] == '/';
}

int64_t TreeFootprint(const std::string& path, int depth) {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return 0;
  if (!S_ISDIR(status.st_mode)) return Footprint(status.st_size);
  int64_t total = kBlock;
  if (depth > 256) return total;
  DIR* directory = opendir(path.c_str());
  if (!directory) return total;
  while (const dirent* entry = readdir(directory)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    total += TreeFootprint(path + "/" + entry->d_name, depth + 1);
  }
  closedir(directory);
  return total;
}

bool ChargeForGrowth(int64_t growth) {
  if (growth > 0 && g_addedBytes + growth > g_capBytes) return false;
  g_addedBytes += growth;
  return true;
}

// The size of the regular file at path, -1 when there is none.
int64_t RegularFileSize(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) ? status.st_size : -1;
}

bool RefusesReplacement(const std::string& path, int64_t oldSize, uint64_t newSize) {
  if (ClassroomRefusesPath(path)) return true;
  const int64_t size = static_cast<int64_t>(std::min<uint64_t>(newSize, INT64_MAX / 4));
  return !ChargeForGrowth(Footprint(size) - (oldSize < 0 ? 0 : Footprint(oldSize)));
}

}  // namespace

void TurnOnClassroomProfile(uint64_t diskCapBytes) {
  g_on = true;
  g_capBytes = static_cast<int64_t>(std::min<uint64_t>(diskCapBytes, INT64_MAX / 2));
  g_addedBytes = 0;
}

void TurnOffClassroomProfile() { g_on = false; }

bool ClassroomProfileIsOn() { return g_on; }

bool ClassroomRefusesSystemChange() {
  if (g_on) NoteRefusal("");
  return g_on;
}

void SetClassroomRefusalObserver(ClassroomRefusalObserver observer) { g_refusalObserver = observer; }

std::string ResolvedPath(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return std::string();
  // The current directory as the system names it is already free of links and dots.
  std::string resolved = path[0] == '/' ? std::string("/") : CurrentDirectoryPath();
  if (resolved.empty() || resolved[0] != '/') return std::string();
  Directory directory(OpenDirectoryPath(path[0] == '/' ? "/" : "."));
  std::vector<std::string> pending;
  PushComponents(path, pending);
  int links = 0;
  // Once a component is missing, nothing below it exists either, and it has no links to
  // follow: the rest is taken as written.
  bool missing = !directory.valid();
  // The last component taken is an entry that is no directory: ".." leads back to the
  // directory still open, any other name below it is missing.
  bool atFile = false;
  while (!pending.empty()) {
    const std::string component = std::move(pending.back());
    pending.pop_back();
    if (component == ".") continue;
    if (component == "..") {
      DropLastComponent(resolved);
      if (atFile) {
        atFile = false;
      } else if (!missing) {
        // The path so far is free of links, so the directory's own parent is the one meant.
        directory.Enter("..");
        missing = !directory.valid();
      }
      continue;
    }
    struct stat status;
    if (atFile || missing || fstatat(directory.fd(), component.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      missing = true;
      atFile = false;
      AppendComponent(resolved, component);
      continue;
    }
    if (S_ISLNK(status.st_mode)) {
      if (++links > kMaxLinks) return std::string();
      std::string target(PATH_MAX, '\0');
      const ssize_t length = readlinkat(directory.fd(), component.c_str(), target.data(), target.size());
      if (length <= 0) return std::string();
      target.resize(static_cast<size_t>(length));
      if (target[0] == '/') {
        resolved.assign(1, '/');
        directory.Replace(OpenDirectoryPath("/"));
        missing = !directory.valid();
      }
      PushComponents(target, pending);
      continue;
    }
    AppendComponent(resolved, component);
    if (S_ISDIR(status.st_mode)) {
      directory.Enter(component.c_str());
      missing = !directory.valid();
    } else {
      atFile = true;
    }
  }
  return resolved;
}

bool ClassroomRefusesPath(const std::string& path, ClassroomUse use) {
  if (!g_on || Inside(ResolvedPath(path), use)) return false;
  NoteRefusal(path);
  return true;
}

bool ClassroomRefusesWrite(const std::string& path, uint64_t newSize) {
  return g_on && RefusesReplacement(path, RegularFileSize(path), newSize);
}

bool ClassroomRefusesGrowth(const std::string& path, uint64_t extraBytes) {
  if (!g_on) return false;
  const int64_t oldSize = RegularFileSize(path);
  return RefusesReplacement(path, oldSize, static_cast<uint64_t>(std::max<int64_t>(oldSize, 0)) + extraBytes);
}

bool ClassroomRefusesNewDirectory(const std::string& path) {
  if (!g_on) return false;
  if (ClassroomRefusesPath(path)) return true;
  struct stat status;
  return lstat(path.c_str(), &status) != 0 && !ChargeForGrowth(kBlock);
}

ClassroomRemoval::ClassroomRemoval(const std::string& path) {
  if (g_on) bytes_ = TreeFootprint(path, 0);
}

void ClassroomRemoval::Succeeded() {
  if (g_on) g_addedBytes -= bytes_;
  bytes_ = 0;
}

}  // namespace tavrel
