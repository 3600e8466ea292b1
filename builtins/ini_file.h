// Configuration (INI) files: section headers in square brackets and "name=value" items,
// read and written the way the Windows profile service reads and writes them. Texts are
// code page 936 byte strings; names are compared ignoring the case of ASCII letters only,
// so two-byte characters never compare equal to anything but themselves.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

// The buffers through which the profile service hands texts back: a value is cut to one
// byte less than its buffer, and the list of section names (each name followed by a
// terminator, the list by one more) to what fits in its buffer.
inline constexpr size_t kProfileValueBuffer = 10240;
inline constexpr size_t kProfileSectionNamesBuffer = 204800;

// The value of the item in the file's text, or the default when the section or the item
// is absent or the item line has no "=". Blanks around names and values are ignored,
// quotes around a value are removed, trailing spaces of the default are dropped, and the
// answer is cut at its first zero byte and to bufferSize - 1 bytes (never inside a
// two-byte character). The first
// section of that name counts, and in it the first item of that name.
std::string ProfileValue(std::string_view contents, std::string_view section, std::string_view item,
                         std::string_view defaultValue, size_t bufferSize = kProfileValueBuffer);

// The names of every section in file order, each cut at its first zero byte, as many as
// the buffer holds.
std::vector<std::string> ProfileSectionNames(std::string_view contents,
                                             size_t bufferSize = kProfileSectionNamesBuffer);

// The file's text with the item set to the value: the item's line is rewritten in place,
// a new item goes after the last line of its section, a new section at the end of the
// file. Every other line stays byte for byte; new lines end as the file's first line
// does (CR LF for a new file). Leading blanks of the value are not written.
std::string WithProfileValue(std::string_view contents, std::string_view section, std::string_view item,
                             std::string_view value);

// The same on files; the path is a file-system (UTF-8) path.
std::string ReadProfileValue(const std::string& path, std::string_view section, std::string_view item,
                             std::string_view defaultValue);
std::vector<std::string> ReadProfileSectionNames(const std::string& path);
// False when the file cannot be read or written, or when a name or the value holds a
// line break (it could not be written as one item); a missing file is created.
bool WriteProfileValue(const std::string& path, std::string_view section, std::string_view item,
                       std::string_view value);

}  // namespace tavrel
