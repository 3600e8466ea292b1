#include "engine/classroom.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <deque>
#include <dirent.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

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

void PushComponents(std::string_view path, std::deque<std::string>& pending, bool atFront) {
  std::deque<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash > start) parts.emplace_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  if (atFront)
    pending.insert(pending.begin(), parts.begin(), parts.end());
  else
    pending.insert(pending.end(), parts.begin(), parts.end());
}

void DropLastComponent(std::string& resolved) {
  const size_t slash = resolved.rfind('/');
  resolved.resize(slash == 0 ? 1 : slash);
}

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
  std::deque<std::string> pending;
  std::string resolved = "/";
  if (path.empty() || path[0] != '/') {
    const std::string current = CurrentDirectoryPath();
    if (current.empty()) return std::string();
    PushComponents(current, pending, false);
  }
  PushComponents(path, pending, false);
  int links = 0;
  // Once a component is missing, nothing below it exists either, and it has no links to
  // follow: the rest is taken as written.
  bool missing = false;
  while (!pending.empty()) {
    std::string component = std::move(pending.front());
    pending.pop_front();
    if (component == ".") continue;
    if (component == "..") {
      DropLastComponent(resolved);
      continue;
    }
    std::string next = resolved == "/" ? "/" + component : resolved + "/" + component;
    struct stat status;
    if (!missing && lstat(next.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
      if (++links > kMaxLinks) return std::string();
      std::string target(PATH_MAX, '\0');
      const ssize_t length = readlink(next.c_str(), target.data(), target.size());
      if (length < 0) return std::string();
      target.resize(static_cast<size_t>(length));
      if (!target.empty() && target[0] == '/') resolved.assign(1, '/');
      PushComponents(target, pending, true);
      continue;
    }
    if (!missing && lstat(next.c_str(), &status) != 0) missing = true;
    resolved = std::move(next);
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
