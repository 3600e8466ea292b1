#include "builtins/disk_files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <locale.h>
#include <optional>
#include <unistd.h>
#include <vector>

#include "engine/paths.h"
#include "engine/temporary_files.h"

namespace tavrel {

namespace {

bool IsDotOrDotDot(std::string_view name) { return name == "." || name == ".."; }

// Closes a file descriptor when it goes.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Hands the descriptor over, to be closed by the caller.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// The entry's status, following a symbolic link unless it dangles.
bool EntryStatus(int directoryFd, const char* name, struct stat& status) {
  return fstatat(directoryFd, name, &status, 0) == 0 || fstatat(directoryFd, name, &status, AT_SYMLINK_NOFOLLOW) == 0;
}

// fnmatch reads "?" as one character only in a multibyte locale, and file names are UTF-8.
// The locale is made once and switched to for the match alone, so the process's own
// locale stays as it is.
locale_t Utf8Locale() {
  static locale_t locale = [] {
    locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!made) made = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
    return made;
  }();
  return locale;
}

bool HasWildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

// The last component as fnmatch reads it: only "*" and "?" are special, so "[" is escaped
// (the component holds no "\", which FileSystemPath has made a separator).
std::string FnmatchPattern(std::string_view component) {
  std::string pattern;
  for (char c : component) {
    if (c == '[' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern;
}

// A pattern's last component as names are matched against it. A final ".*" may also
// match nothing, so "*.*" means every name and "read*.*" finds "readme", as users of these
// patterns expect, not only names with a dot.
class WildcardPattern {
 public:
  explicit WildcardPattern(std::string_view component) : pattern_(FnmatchPattern(component)) {
    if (component.size() >= 2 && component.substr(component.size() - 2) == ".*")
      withoutExtension_ = FnmatchPattern(component.substr(0, component.size() - 2));
  }

  bool Matches(const char* name) const {
    locale_t utf8 = Utf8Locale();
    locale_t previous = utf8 ? uselocale(utf8) : static_cast<locale_t>(nullptr);
    const bool matches = fnmatch(pattern_.c_str(), name, 0) == 0 ||
                         (withoutExtension_ && fnmatch(withoutExtension_->c_str(), name, 0) == 0);
    if (utf8) uselocale(previous);
    return matches;
  }

 private:
  std::string pattern_;
  std::optional<std::string> withoutExtension_;
};

// Deletes every entry of the open directory, depth first, with one open descriptor per
// level and an explicit stack, so deep trees need no deep recursion. Subdirectories are
// opened with O_NOFOLLOW relative to their parent, so a symbolic link (or one put in the
// place of a directory meanwhile) is never followed: it is deleted as a link.
void DeleteContents(int topFd) {
  struct Level {
    DIR* directory;
    std::string name;  // the name of this directory in its parent
  };
  std::vector<Level> levels;
  int duplicate = dup(topFd);
  if (duplicate < 0) return;
  DIR* top = fdopendir(duplicate);
  if (!top) {
    close(duplicate);
    return;
  }
  levels.push_back({top, {}});
  while (!levels.empty()) {
    DIR* directory = levels.back().directory;
    const int fd = dirfd(directory);
    errno = 0;
    struct dirent* entry = readdir(directory);
    if (!entry) {
      std::string name = std::move(levels.back().name);
      closedir(directory);
      levels.pop_back();
      if (!levels.empty()) unlinkat(dirfd(levels.back().directory), name.c_str(), AT_REMOVEDIR);
      continue;
    }
    const char* name = entry->d_name;
    if (IsDotOrDotDot(name)) continue;
    struct stat status;
    if (fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISDIR(status.st_mode)) {
      unlinkat(fd, name, 0);
      continue;
    }
    int childFd = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* child = childFd >= 0 ? fdopendir(childFd) : nullptr;
    if (!child) {
      if (childFd >= 0) close(childFd);
      unlinkat(fd, name, AT_REMOVEDIR);  // fails unless it is empty already
      continue;
    }
    levels.push_back({child, name});
  }
}

// Undoes the escapes of udev's link names ("\x20" for a space).
std::string UnescapeUdevName(std::string_view name) {
  std::string plain;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
      char hex[3] = {name[i + 2], name[i + 3], 0};
      char* end = nullptr;
      long value = std::strtol(hex, &end, 16);
      if (end == hex + 2) {
        plain += static_cast<char>(value);
        i += 3;
        continue;
      }
    }
    plain += name[i];
  }
  return plain;
}

}  // namespace

uint32_t AttributesOf(const struct stat& status, std::string_view name) {
  uint32_t attributes = 0;
  if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attributes |= kAttributeReadOnly;
  if (!name.empty() && name.front() == '.' && !IsDotOrDotDot(name)) attributes |= kAttributeHidden;
  if (S_ISDIR(status.st_mode)) attributes |= kAttributeDirectory;
  if (S_ISREG(status.st_mode)) attributes |= kAttributeArchive;
  return attributes;
}

std::string_view LastComponent(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool PathAttributes(const std::string& path, uint32_t& attributes) {
  struct stat status;
  if (!EntryStatus(AT_FDCWD, path.c_str(), status)) return false;
  attributes = AttributesOf(status, LastComponent(path));
  return true;
}

void ForEachMatch(const std::string& pattern, bool withAttributes,
                  const std::function<bool(const std::string& name, uint32_t attributes)>& found) {
  const size_t slash = pattern.rfind('/');
  const std::string component = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  if (component.empty()) return;
  if (!HasWildcard(component)) {
    struct stat status;
    if (!EntryStatus(AT_FDCWD, pattern.c_str(), status)) return;
    found(component, withAttributes ? AttributesOf(status, component) : 0);
    return;
  }
  const std::string directoryPath =
      slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : pattern.substr(0, slash));
  DIR* directory = opendir(directoryPath.c_str());
  if (!directory) return;
  const WildcardPattern matcher(component);
  while (struct dirent* entry = readdir(directory)) {
    if (!matcher.Matches(entry->d_name)) continue;
    uint32_t attributes = 0;
    if (withAttributes) {
      struct stat status;
      if (!EntryStatus(dirfd(directory), entry->d_name, status)) continue;
      attributes = AttributesOf(status, entry->d_name);
    }
    if (!found(entry->d_name, attributes)) break;
  }
  closedir(directory);
}

bool ReplaceableFile(const std::string& path, std::string& replaced) {
  replaced = path;
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return true;
  if (S_ISLNK(status.st_mode)) {
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved)) return true;  // a dangling link is replaced itself
    replaced = resolved;
    if (stat(replaced.c_str(), &status) != 0) return false;
  }
  return S_ISREG(status.st_mode) && (AttributesOf(status, LastComponent(replaced)) & kAttributeReadOnly) == 0;
}

namespace {

// Copies the open source over the target where it stands, which keeps the target's owner,
// mode and links. The room for the copy is taken first, so that on a full disk the target
// stays as it was.
bool CopyInPlace(int source, const struct stat& sourceStatus, const std::string& target) {
  FileDescriptor out(open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat status;
  if (!out.valid() || fstat(out.get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  if (sourceStatus.st_size > status.st_size && fallocate(out.get(), FALLOC_FL_KEEP_SIZE, 0, sourceStatus.st_size) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS)
    return false;
  off_t copied = 0;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(source, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    for (ssize_t written = 0; written < n;) {
      const ssize_t w = pwrite(out.get(), buffer + written, static_cast<size_t>(n - written), copied + written);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      written += w;
    }
    copied += n;
  }
  if (ftruncate(out.get(), copied) != 0) return false;
  const struct timespec times[2] = {sourceStatus.st_atim, sourceStatus.st_mtim};
  futimens(out.get(), times);
  return close(out.release()) == 0;
}

}  // namespace

bool CopyFileReplacing(const std::string& source, const std::string& target) {
  // O_NONBLOCK keeps a named pipe from blocking the open; it is no regular file anyway.
  FileDescriptor in(open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat sourceStatus;
  if (!in.valid() || fstat(in.get(), &sourceStatus) != 0 || !S_ISREG(sourceStatus.st_mode)) return false;
  fcntl(in.get(), F_SETFL, fcntl(in.get(), F_GETFL) & ~O_NONBLOCK);
  std::string replaced;
  if (!ReplaceableFile(target, replaced)) return false;
  struct stat targetStatus;
  // Copying a file onto itself would only risk it.
  if (stat(replaced.c_str(), &targetStatus) == 0 && targetStatus.st_dev == sourceStatus.st_dev &&
      targetStatus.st_ino == sourceStatus.st_ino)
    return false;
  const ExistingTarget existing = HowToReplace(replaced);
  if (existing == ExistingTarget::kRefuse) return false;
  if (existing == ExistingTarget::kWriteInPlace) return CopyInPlace(in.get(), sourceStatus, replaced);
  std::string temporary;
  int fd = CreateTemporaryFileBeside(replaced, temporary);
  if (fd < 0) return false;
  bool ok = true;
  char buffer[65536];
  for (;;) {
    ssize_t n = read(in.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) break;
    for (ssize_t written = 0; written < n;) {
      ssize_t w = write(fd, buffer + written, static_cast<size_t>(n - written));
      if (w < 0) {
        if (errno == EINTR) continue;
        ok = false;
        break;
      }
      written += w;
    }
    if (!ok) break;
  }
  // The copy keeps the source's permission bits (so its read-only attribute) and its
  // last-write time, as a copied file does on the system scripts were written for.
  fchmod(fd, sourceStatus.st_mode & 0777);
  const struct timespec times[2] = {sourceStatus.st_atim, sourceStatus.st_mtim};
  futimens(fd, times);
  if (close(fd) != 0) ok = false;
  if (ok && rename(temporary.c_str(), replaced.c_str()) != 0) ok = false;
  if (!ok) unlink(temporary.c_str());
  return ok;
}

bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Some file systems do not know the flag; there the check comes just before the rename.
  if (errno != EINVAL && errno != ENOSYS) return false;
  struct stat status;
  if (lstat(to.c_str(), &status) == 0) return false;
  return rename(from.c_str(), to.c_str()) == 0;
}

bool IsRootDirectoryPath(const std::string& path) {
  char resolved[PATH_MAX];
  return !path.empty() && realpath(path.c_str(), resolved) && std::string_view(resolved) == "/";
}

bool DeleteDirectoryTree(std::string path) {
  // A trailing "/" would make the system follow a link named as the directory.
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty() || IsRootDirectoryPath(path)) return false;
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return false;
  if (S_ISLNK(status.st_mode)) {
    struct stat target;
    return stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode) && unlink(path.c_str()) == 0;
  }
  if (!S_ISDIR(status.st_mode)) return false;
  {
    FileDescriptor fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.valid()) DeleteContents(fd.get());
  }
  return rmdir(path.c_str()) == 0;
}

std::string CurrentVolumeLabel() {
  struct stat current;
  if (stat(".", &current) != 0) return {};
  const std::string folder = "/dev/disk/by-label";
  DIR* directory = opendir(folder.c_str());
  if (!directory) return {};
  std::string label;
  while (struct dirent* entry = readdir(directory)) {
    if (IsDotOrDotDot(entry->d_name)) continue;
    struct stat device;
    if (fstatat(dirfd(directory), entry->d_name, &device, 0) == 0 && S_ISBLK(device.st_mode) &&
        device.st_rdev == current.st_dev) {
      label = UnescapeUdevName(entry->d_name);
      break;
    }
  }
  closedir(directory);
  return label;
}

}  // namespace tavrel
