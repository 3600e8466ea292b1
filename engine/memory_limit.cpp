#include "engine/memory_limit.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <malloc.h>
#include <new>
#include <optional>
#include <sstream>
#include <vector>

namespace tavrel {

namespace {

constexpr uint64_t kUnlimited = std::numeric_limits<uint64_t>::max();
constexpr uint64_t kCheckedFrom = uint64_t{16} << 20;

// A cgroup v1 limit this high means none: the kernel shows "no limit" as the largest page
// multiple of a signed 64-bit number.
constexpr uint64_t kV1NoLimit = uint64_t{1} << 62;

std::optional<uint64_t> ReadNumber(const std::string& path) {
  std::ifstream in(path);
  std::string word;
  if (!(in >> word)) return std::nullopt;
  if (word == "max") return kUnlimited;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(word.c_str(), &end, 10);
  if (end == word.c_str() || *end != '\0') return std::nullopt;
  return value;
}

// The value of the line "key N" of a stat file such as memory.stat or /proc/meminfo
// (where the key carries its colon); 0 when absent.
uint64_t StatValue(const std::string& path, std::string_view key) {
  std::ifstream in(path);
  std::string name;
  uint64_t value = 0;
  while (in >> name >> value) {
    if (name == key) return value;
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return 0;
}

struct CgroupFolder {
  std::string path;
  bool v2;
};

// The lines of a /proc file, split at `separator` into their fields.
std::vector<std::vector<std::string>> Fields(const char* path, char separator) {
  std::vector<std::vector<std::string>> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, separator);)
      if (separator != ' ' || !field.empty()) fields.push_back(field);
    lines.push_back(std::move(fields));
  }
  return lines;
}

bool ListsController(const std::string& list, std::string_view controller) {
  std::istringstream split(list);
  for (std::string item; std::getline(split, item, ',');)
    if (item == controller) return true;
  return false;
}

// The folders of the process's memory cgroup and of every cgroup above it, found once:
// a process does not move between groups while it runs.
const std::vector<CgroupFolder>& CgroupFolders() {
  static const std::vector<CgroupFolder> folders = [] {
    std::vector<CgroupFolder> found;
    std::optional<std::string> v2Path, v1Path;
    for (const auto& f : Fields("/proc/self/cgroup", ':')) {
      if (f.size() < 3) continue;
      if (f[0] == "0" && f[1].empty()) v2Path = f[2];
      if (ListsController(f[1], "memory")) v1Path = f[2];
    }
    // mountinfo: id, parent, device, root, mount point, options, optional fields, "-",
    // file-system type, source, super options.
    for (const auto& f : Fields("/proc/self/mountinfo", ' ')) {
      auto dash = std::find(f.begin(), f.end(), "-");
      if (f.size() < 5 || dash == f.end() || f.end() - dash < 4) continue;
      const std::string& type = dash[1];
      const bool v2 = type == "cgroup2" && v2Path;
      const bool v1 = type == "cgroup" && v1Path && ListsController(dash[3], "memory");
      if (!v2 && !v1) continue;
      const std::string& root = f[3];
      std::string path = v2 ? *v2Path : *v1Path;
      if (root != "/") {
        if (path.compare(0, root.size(), root) != 0) continue;
        path.erase(0, root.size());
      }
      const std::string& mountPoint = f[4];
      for (std::string folder = mountPoint + path;;) {
        while (folder.size() > mountPoint.size() && folder.back() == '/') folder.pop_back();
        found.push_back({folder, v2});
        if (folder.size() <= mountPoint.size()) break;
        folder.erase(folder.rfind('/'));
      }
    }
    return found;
  }();
  return folders;
}

uint64_t CgroupRoom(const CgroupFolder& folder) {
  const std::optional<uint64_t> limit =
      ReadNumber(folder.path + (folder.v2 ? "/memory.max" : "/memory.limit_in_bytes"));
  if (!limit || *limit == kUnlimited || (!folder.v2 && *limit >= kV1NoLimit)) return kUnlimited;
  const uint64_t usage = ReadNumber(folder.path + (folder.v2 ? "/memory.current" : "/memory.usage_in_bytes")).value_or(0);
  const uint64_t reclaimable = StatValue(folder.path + "/memory.stat", folder.v2 ? "inactive_file" : "total_inactive_file");
  const uint64_t used = usage > reclaimable ? usage - reclaimable : 0;
  return *limit > used ? *limit - used : 0;
}

}  // namespace

uint64_t AvailableMemory() {
  uint64_t room = kUnlimited;
  const uint64_t availableKiB = StatValue("/proc/meminfo", "MemAvailable:");
  if (availableKiB > 0) room = availableKiB * 1024;
  for (const CgroupFolder& folder : CgroupFolders()) room = std::min(room, CgroupRoom(folder));
  return room;
}

bool FitsScriptMemory(uint64_t bytes, uint32_t copies) {
  return bytes < kCheckedFrom || bytes <= AvailableMemory() / std::max<uint32_t>(copies, 1);
}

void EnsureScriptMemory(uint64_t bytes, uint32_t copies) {
  if (!FitsScriptMemory(bytes, copies)) throw std::bad_alloc();
}

uint64_t g_nextMemoryLook = 0;

void LookAtScriptMemory() {
  g_nextMemoryLook = BytesAllocated() + kMemoryLookStep;
  if (AvailableMemory() >= kMemoryReserve) return;
#if defined(__GLIBC__)
  // Memory the script has freed may still be held by the allocator and count as used.
  malloc_trim(0);
#endif
  if (AvailableMemory() < kMemoryReserve) throw std::bad_alloc();
}

void AppendScriptText(std::string& text, std::string_view piece) {
  const size_t needed = text.size() + piece.size();
  if (needed > text.capacity()) {
    const size_t grown = std::max(needed, text.capacity() * 2);
    EnsureScriptMemory(grown, kTextCopies);
    text.reserve(grown);
  }
  text.append(piece);
}

}  // namespace tavrel
