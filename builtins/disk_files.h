// File-system services of the disk and file built-ins on Linux. Every path here is a
// file-system path (UTF-8, "/" separators), as FileSystemPath makes it from a script's text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace tavrel {

// The attribute bits that scripts see.
inline constexpr uint32_t kAttributeReadOnly = 1;
inline constexpr uint32_t kAttributeHidden = 2;
inline constexpr uint32_t kAttributeSystem = 4;
inline constexpr uint32_t kAttributeDirectory = 16;
inline constexpr uint32_t kAttributeArchive = 32;

// Read-only when no write permission bit is set, hidden when the name starts with "."
// ("." and ".." themselves are not hidden), directory for directories, archive for
// regular files; never system.
uint32_t AttributesOf(const struct stat& status, std::string_view name);

// The attributes of the entry at path (a symbolic link counts as what it points to, a
// dangling one as itself); false when there is no such entry.
bool PathAttributes(const std::string& path, uint32_t& attributes);

// The last component of a path, trailing "/" ignored.
std::string_view LastComponent(std::string_view path);

// Calls found(name, attributes) for every entry that the pattern matches, in the order
// the file system lists them, until found returns false. The wildcards "*" and "?" count
// only in the pattern's last component; without them the pattern names one entry. When
// withAttributes is false the attributes passed are 0 and no entry is examined.
void ForEachMatch(const std::string& pattern, bool withAttributes,
                  const std::function<bool(const std::string& name, uint32_t attributes)>& found);

// Whether a write may replace the file at path, and the path to replace: a missing entry
// or a regular file is replaced where it is, a link to a regular file at the file it
// points to (so the link stays a link). Directories, devices, pipes and sockets are never
// replaced: renaming a new file over "/dev/null" would break the system. Nor is a file
// with the read-only attribute: a new file renamed over it would pass by its protection.
bool ReplaceableFile(const std::string& path, std::string& replaced);

// Copies a regular file with its permission bits and last-write time, overwriting the
// target, through a temporary file and a rename so that a failed copy leaves the old
// target as it was. Refuses to copy a file onto itself and, as ReplaceableFile says, onto
// anything but a regular file.
bool CopyFileReplacing(const std::string& source, const std::string& target);

// Renames without replacing an existing target.
bool RenameWithoutReplacing(const std::string& from, const std::string& to);

// True when the path names the root directory, however it is written ("//", "/tmp/..", a
// link to "/").
bool IsRootDirectoryPath(const std::string& path);

// Deletes the directory with everything in it, depth first. Symbolic links inside are
// deleted themselves, never followed; a link given as the directory is deleted itself
// when it points to a directory. The root directory is refused. The result reports the
// removal of the directory itself; failures inside are not reported.
bool DeleteDirectoryTree(std::string path);

// The label of the file system that holds the current directory, from the links in
// /dev/disk/by-label; "" when it has none or none is found.
std::string CurrentVolumeLabel();

}  // namespace tavrel
