// The script text around an error: the failing line, the script that 调用 ran, and the
// variable names a script uses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

// Line n (1-based) of a script text whose lines end in LF or CR LF; "" beyond its end.
std::string ScriptLine(std::string_view text, int32_t n);

// A script file as 调用 reads it from the working directory: a text file up to its first
// zero byte, as code page 936 also when the file is UTF-8, or a compiled file deciphered.
struct CalledScript {
  std::string text;  // "" when the file cannot be read
  bool compiled = false;
};
CalledScript ReadCalledScript(std::string_view name);

// The text of ReadCalledScript.
std::string CalledScriptText(std::string_view name);

// The base names of the variables that a script text uses ("#" names included, the index
// part after "." left out), each once, in the order they first occur.
std::vector<std::string> VariableNamesIn(std::string_view text);

}  // namespace tavrel
