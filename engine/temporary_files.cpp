#include "engine/temporary_files.h"

#include <cctype>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/classroom.h"

namespace tavrel {

namespace {

bool HasTemporaryName(std::string_view name) {
  constexpr std::string_view pattern = kTemporaryFilePattern;
  const std::string_view prefix = pattern.substr(0, pattern.find('X'));
  if (name.size() != pattern.size() || !name.starts_with(prefix)) return false;
  for (char c : name.substr(prefix.size()))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

// A temporary file of this program, of the process's user, old enough, that no writer
// holds: `locked` receives a descriptor that holds its lock (the caller closes it), so that
// no writer can take it up in between.
bool IsStale(const std::string& path, int& locked) {
  locked = -1;
  struct stat status;
  if (lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != geteuid()) return false;
  if (std::time(nullptr) - status.st_mtime < kStaleTemporaryAgeSeconds) return false;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  locked = fd;
  return true;
}

}  // namespace

ExistingTarget HowToReplace(const std::string& fileSystemPath) {
  struct stat entry, file;
  if (lstat(fileSystemPath.c_str(), &entry) != 0) return errno == ENOENT ? ExistingTarget::kNone : ExistingTarget::kRefuse;
  // A link that leads nowhere is replaced itself, as a missing file is made.
  if (stat(fileSystemPath.c_str(), &file) != 0) return S_ISLNK(entry.st_mode) ? ExistingTarget::kReplace : ExistingTarget::kRefuse;
  if (!S_ISREG(file.st_mode)) return ExistingTarget::kRefuse;
  if (faccessat(AT_FDCWD, fileSystemPath.c_str(), W_OK, AT_EACCESS) != 0) return ExistingTarget::kRefuse;
  if (S_ISLNK(entry.st_mode) || file.st_nlink > 1 || file.st_uid != geteuid() || file.st_gid != getegid())
    return ExistingTarget::kWriteInPlace;
  return ExistingTarget::kReplace;
}

int RemoveStaleTemporaryFiles(const std::string& folder) {
  DIR* directory = opendir(folder.empty() ? "." : folder.c_str());
  if (!directory) return 0;
  const std::string prefix = folder.empty() ? std::string() : folder + "/";
  int removed = 0;
  while (const dirent* item = readdir(directory)) {
    if (!HasTemporaryName(item->d_name)) continue;
    const std::string path = prefix + item->d_name;
    int locked = -1;
    if (!IsStale(path, locked)) continue;
    ClassroomRemoval removal(path);
    if (unlink(path.c_str()) == 0) {
      removal.Succeeded();
      ++removed;
    }
    close(locked);
  }
  closedir(directory);
  return removed;
}

uint64_t StaleTemporaryBytesUnder(const std::string& folder) {
  namespace fs = std::filesystem;
  uint64_t bytes = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    if (!HasTemporaryName(it->path().filename().string())) continue;
    int locked = -1;
    if (!IsStale(it->path().string(), locked)) continue;
    struct stat status;
    if (fstat(locked, &status) == 0) bytes += static_cast<uint64_t>(status.st_blocks) * 512;
    close(locked);
  }
  return bytes;
}

void CountStaleTemporaryFilesAgainstClassroomCap(const std::string& folder) {
  if (!ClassroomProfileIsOn()) return;
  const uint64_t bytes = StaleTemporaryBytesUnder(folder);
  // Counted as the write of a new file of that size, which is what they were.
  if (bytes > 0) ClassroomRefusesWrite(folder + "/" + kTemporaryFilePattern, bytes);
}

}  // namespace tavrel
