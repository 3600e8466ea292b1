// The lines that a run writes to the console around what the script itself writes: the
// start line, then the end line or the two error lines. Every host shows the same texts,
// and a program that reads what tavrel-run printed finds them here too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrel {

struct RunConsoleMessages {
  std::string started;    // " 开始运行", after the script's name
  std::string finished;   // " 运行完毕", after the script's name
  std::string errorLead;  // "错误信息：", before the error message
  std::string aborted;    // " 异常终止", the line after the error message
  std::string lineMark;   // ",行;", between the line number and the text of an error message
};

// The texts in code page 936, as the engine writes them.
const RunConsoleMessages& RunConsoleTexts();
// The same texts in UTF-8, as tavrel-run prints them.
const RunConsoleMessages& RunConsoleTextsUtf8();

// The lines, with their CR LF ends.
std::string RunStartedLine(std::string_view scriptName);
std::string RunFinishedLine(std::string_view scriptName);
std::string RunErrorLines(std::string_view message);

// An error message as the console and the message box show it: the script's name, ";",
// the line number, the line mark and the error text.
std::string ScriptErrorMessage(std::string_view scriptName, int32_t line, std::string_view text);

}  // namespace tavrel
