#include "engine/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/encoding.h"
#include "engine/gbk_text.h"
#include "engine/memory_limit.h"

namespace tavrel {

std::string FileSystemPath(std::string_view path) {
  std::string slashed(path);
  for (size_t i = 0; i < slashed.size();) {
    size_t length = CharLength(slashed, i);
    if (length == 1 && slashed[i] == '\\') slashed[i] = '/';
    i += length;
  }
  std::string converted;
  return GbkToUtf8Exactly(slashed, converted) ? converted : std::string();
}

std::string ScriptPathText(std::string_view fileSystemPath) { return Utf8ToGbk(fileSystemPath); }

namespace {

// Reads an open file to its end and closes it; with `regularOnly`, anything but a regular
// file is refused, and so is one larger than maxBytes. The bytes go straight into the
// text: a buffer on the stack would sit on top of the deepest 调用 chain. A file that would
// not fit in the memory left (/proc/kcore declares 128 TiB) cannot be read either.
bool ReadOpenFile(int fd, bool regularOnly, uint64_t maxBytes, std::string& contents) {
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode) && (!regularOnly || S_ISREG(st.st_mode));
  // One byte more than the file declares shows its end without another step.
  const uint64_t declared = ok && S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  ok = ok && declared <= maxBytes && FitsScriptMemory(declared + 1, kTextCopies);
  size_t used = 0;
  if (ok) contents.resize(std::max<size_t>(static_cast<size_t>(declared) + 1, 4096));
  while (ok) {
    if (used == contents.size()) {
      const size_t grown = contents.size() * 2;
      if (used > maxBytes || !FitsScriptMemory(grown, kTextCopies)) {
        ok = false;
        break;
      }
      contents.resize(grown);
    }
    ssize_t n = read(fd, contents.data() + used, contents.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    used += static_cast<size_t>(n);
  }
  close(fd);
  ok = ok && used <= maxBytes;
  if (ok) {
    contents.resize(used);
  } else {
    contents.clear();
  }
  return ok;
}

}  // namespace

bool ReadWholeFile(const std::string& fileSystemPath, std::string& contents) {
  return ReadOpenFile(open(fileSystemPath.c_str(), O_RDONLY | O_CLOEXEC), false, UINT64_MAX, contents);
}

bool ReadRegularFile(const std::string& fileSystemPath, std::string& contents, uint64_t maxBytes) {
  // Without O_NONBLOCK, opening a named pipe would wait for a writer; a regular file reads
  // the same either way.
  return ReadOpenFile(open(fileSystemPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK), true, maxBytes, contents);
}

namespace {

bool WriteAll(int fd, std::string_view contents, off_t offset) {
  for (size_t written = 0; written < contents.size();) {
    ssize_t n = pwrite(fd, contents.data() + written, contents.size() - written, offset + static_cast<off_t>(written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<size_t>(n);
  }
  return true;
}

enum class Replaced { kYes, kNo, kNoTemporaryFile };

Replaced ReplaceThroughTemporaryFile(const std::string& fileSystemPath, std::string_view contents) {
  ReplacingFile file;
  if (!file.Open(fileSystemPath)) return errno == EACCES || errno == EPERM ? Replaced::kNoTemporaryFile : Replaced::kNo;
  if (!WriteAll(file.Descriptor(), contents, 0)) return Replaced::kNo;
  return file.Commit() ? Replaced::kYes : Replaced::kNo;
}

// Writes over an existing regular file where it stands. The space for what is longer than
// the old contents is taken first, so that on a full disk the file stays as it was.
bool RewriteInPlace(const std::string& fileSystemPath, std::string_view contents) {
  int fd = open(fileSystemPath.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok && contents.size() > static_cast<uint64_t>(st.st_size) &&
      fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(contents.size())) != 0)
    ok = errno == EOPNOTSUPP || errno == ENOSYS;
  ok = ok && WriteAll(fd, contents, 0) && ftruncate(fd, static_cast<off_t>(contents.size())) == 0;
  if (close(fd) != 0) ok = false;
  return ok;
}

}  // namespace

int CreateTemporaryFileBeside(const std::string& fileSystemPath, std::string& temporary) {
  const size_t slash = fileSystemPath.rfind('/');
  temporary = slash == std::string::npos ? std::string() : fileSystemPath.substr(0, slash + 1);
  temporary += ".tavrel-XXXXXX";
  return mkostemp(temporary.data(), O_CLOEXEC);
}

bool WriteFileReplacing(const std::string& fileSystemPath, std::string_view contents) {
  return ReplaceThroughTemporaryFile(fileSystemPath, contents) == Replaced::kYes;
}

bool RewriteFile(const std::string& fileSystemPath, std::string_view contents) {
  switch (ReplaceThroughTemporaryFile(fileSystemPath, contents)) {
    case Replaced::kYes: return true;
    case Replaced::kNo: return false;
    case Replaced::kNoTemporaryFile: return RewriteInPlace(fileSystemPath, contents);
  }
  return false;
}

bool ReplacingFile::Open(const std::string& fileSystemPath) {
  Discard();
  if (fileSystemPath.empty()) {
    errno = ENOENT;
    return false;
  }
  struct stat existing;
  const bool exists = stat(fileSystemPath.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) {
    errno = EISDIR;
    return false;
  }
  fd_ = CreateTemporaryFileBeside(fileSystemPath, temporary_);
  if (fd_ < 0) {
    temporary_.clear();
    return false;
  }
  path_ = fileSystemPath;
  // Keep the permissions of the file being replaced; a new file gets the usual ones.
  mode_t mode = exists ? (existing.st_mode & 07777) : 0666;
  if (!exists) {
    const mode_t mask = umask(0);
    umask(mask);
    mode &= ~mask;
  }
  fchmod(fd_, mode);
  return true;
}

int ReplacingFile::ReleaseDescriptor() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

bool ReplacingFile::Commit() {
  if (temporary_.empty()) return false;
  bool ok = true;
  if (fd_ >= 0 && close(fd_) != 0) ok = false;
  fd_ = -1;
  if (ok && rename(temporary_.c_str(), path_.c_str()) != 0) ok = false;
  if (ok) {
    temporary_.clear();
  } else {
    Discard();
  }
  return ok;
}

void ReplacingFile::Discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace tavrel
