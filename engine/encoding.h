// The one place where texts cross between code page 936 (everything inside the engine)
// and UTF-8 (the editor, Qt, file names, standard output).
#pragma once

#include <string>
#include <string_view>

namespace tavrel {

// A character that the target cannot hold becomes "?"; so does an invalid input sequence.
std::string Utf8ToGbk(std::string_view utf8);
std::string GbkToUtf8(std::string_view gbk);

}  // namespace tavrel
