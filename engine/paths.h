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
// two different texts would share (and which a pattern would read as a wildcard). A text
// holding a zero byte names no file either and gives "" too.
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
// a name too long for the file system then leaves nothing behind. An existing file is
// treated as HowToReplace (temporary_files.h) says: written in place where a rename would
// change its owner or links, refused where the process could not write it in place.
bool WriteFileReplacing(const std::string& fileSystemPath, std::string_view contents);

// The same, and where the folder lets no new file be made beside the file (a folder the
// user may not write to, holding a file they may), the file is written over in place, as a
// program that opens a file for writing does.
bool RewriteFile(const std::string& fileSystemPath, std::string_view contents);

// Creates and opens an empty temporary file in the folder of the path, with a short name
// of its own ("." followed by 13 bytes), so that beside a file whose name is as long as
// the file system allows there is still room for it, and locks it until it is closed.
// The stale temporary files of that folder are removed first. Returns the descriptor, or
// -1 with errno set.
int CreateTemporaryFileBeside(const std::string& fileSystemPath, std::string& temporary);

}  // namespace tavrel
