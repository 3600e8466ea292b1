// The rules that every writer which replaces a file through a temporary file beside it and a
// rename follows: when it may rename at all, and what becomes of the temporary files that a
// killed write leaves behind.
#pragma once

#include <cstdint>
#include <string>

namespace tavrel {

// What a writer does with the file it replaces.
enum class ExistingTarget {
  kNone,          // there is none: a new file is renamed into place
  kReplace,       // the process's own file with one link: replaced through a rename, keeping its mode
  kWriteInPlace,  // written over where it stands, so that what a rename would change stays
  kRefuse,        // the write fails
};

// A rename gives the file a new owner (the process's user and group) and a new inode, which
// leaves the file's other hard links with the old contents and puts a file where a symbolic
// link stood. So a file of another owner or group, with more than one link, or reached
// through a link is written in place; one that the process could not write in place (a
// root-owned 0644 file in a learner's folder) is refused, since replacing it would only get
// round its permissions; a directory or another file that is not regular is refused too.
ExistingTarget HowToReplace(const std::string& fileSystemPath);

// The name pattern of the temporary files: "." and "tavrel-" and six characters that mkstemp
// chooses. The short name leaves room beside a file whose own name is as long as the file
// system allows.
inline constexpr char kTemporaryFilePattern[] = ".tavrel-XXXXXX";

// A writer holds a lock on its temporary file while it writes it (CreateTemporaryFileBeside
// takes it). One that no process holds and that is older than kStaleTemporaryAgeSeconds
// (a writer closes its file just before the rename) was left by a write that was killed;
// it is removed at the next write into its folder.
inline constexpr int kStaleTemporaryAgeSeconds = 10;

// Removes the stale temporary files of the folder ("" is the current directory), giving
// their room back to the classroom's cap. Returns how many it removed.
int RemoveStaleTemporaryFiles(const std::string& folder);

// The bytes of the stale temporary files anywhere under the folder.
uint64_t StaleTemporaryBytesUnder(const std::string& folder);

// Counts the stale temporary files under the learner's folder against the classroom's cap,
// when the profile is on: they take room that the scripts' writes left behind, until a
// write into their folder removes them and gives it back. A program that runs scripts
// calls it once the profile is on, before the first script.
void CountStaleTemporaryFilesAgainstClassroomCap(const std::string& folder);

}  // namespace tavrel
