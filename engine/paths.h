// Paths that scripts and users write: "\" and "/" both separate directories, and the text
// is code page 936 while Linux file names are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrel {

// The file-system form of a script's path text: every "\" that is not the trail byte of a
// two-byte character becomes "/", and the text is converted to UTF-8. A text holding a
// byte that is not part of a whole code page 936 character names no file: it gives "",
// which every file operation refuses, rather than a name with "?" in that place, which
// two different texts would share (and which a pattern would read as a wildcard).
std::string FileSystemPath(std::string_view path);

// The reverse: a UTF-8 file name as a code page 936 text.
std::string ScriptPathText(std::string_view fileSystemPath);

// Reads a whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& fileSystemPath, std::string& contents);

// Reads a whole regular file; false for anything else (a folder, a named pipe, a device)
// without waiting: opening a pipe waits for a writer, and a device may never end, out of
// reach of the stop window. False too for a file larger than maxBytes, which is not read.
bool ReadRegularFile(const std::string& fileSystemPath, std::string& contents, uint64_t maxBytes = UINT64_MAX);

// Replaces a file through a temporary file in the same folder and a rename, so that a
// failed write (a full disk) leaves the old file as it was. False when the write failed;
// a name too long for the file system then leaves nothing behind.
bool WriteFileReplacing(const std::string& fileSystemPath, std::string_view contents);

// The same, and where the folder lets no new file be made beside the file (a folder the
// user may not write to, holding a file they may), the file is written over in place, as a
// program that opens a file for writing does.
bool RewriteFile(const std::string& fileSystemPath, std::string_view contents);

// Creates and opens an empty temporary file in the folder of the path, with a short name
// of its own ("." followed by 13 bytes), so that beside a file whose name is as long as
// the file system allows there is still room for it. Returns the descriptor, or -1 with
// errno set.
int CreateTemporaryFileBeside(const std::string& fileSystemPath, std::string& temporary);

// A file written in pieces that takes the place of another only once it is whole: the
// pieces go into a temporary file beside it, which Commit renames over the file. Until
// then the old file stays as it was, also when the program is killed; what stands at the
// path (a named pipe, a link) is replaced, never opened. An object destroyed without a
// Commit removes its temporary file.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile() { Discard(); }
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Creates the temporary file, with the permissions of the file it is to replace or, for
  // a new one, the usual ones. False, with errno set, when it cannot be made or the path
  // names a folder.
  bool Open(const std::string& fileSystemPath);
  // The temporary file's descriptor, -1 when none is open.
  int Descriptor() const { return fd_; }
  // Hands the descriptor over to a writer that closes it itself.
  int ReleaseDescriptor();
  // Closes the descriptor if it is still held and renames the temporary file over the
  // path; false (the temporary file removed) when either fails.
  bool Commit();
  // Removes the temporary file; the path keeps what it held.
  void Discard();

 private:
  std::string path_;
  std::string temporary_;
  int fd_ = -1;
};

}  // namespace tavrel
