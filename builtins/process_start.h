// Starting programs for 运行: the command line is split into words as a shell splits
// them, and the program is started directly, without a shell, so that nothing in the line
// is expanded or run besides the one program.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

// The words of a code page 936 command line: blanks separate words; a backslash keeps
// the next character as it is; single quotes keep everything up to the next single
// quote; double quotes keep everything up to the next double quote except that a
// backslash before "$", "`", "\"", "\\" or a line end is removed. Variables, globs,
// "~", pipes and redirections are not interpreted. Two-byte characters are kept whole (a
// trail byte that happens to be "\" is not an escape). No words when a quote is not
// closed.
std::optional<std::vector<std::string>> SplitCommandLine(std::string_view commandLine);

// Starts the command line (code page 936) as a new process, looking the program up in
// PATH when it has no "/". With `wait`, blocks until the program ends; otherwise waits
// at most kReadyWaitMilliseconds for it to get going (returning early when it ends) and
// leaves it running, to be reaped in the background. False when the line is empty or
// holds a zero byte, or the program cannot be started.
bool StartProgram(std::string_view commandLine, bool wait);

// Linux has no way to ask whether a program is ready for input; a started program that
// keeps running is given this long to come up before the script goes on.
inline constexpr int kReadyWaitMilliseconds = 200;

}  // namespace tavrel
