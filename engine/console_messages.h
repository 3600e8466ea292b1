// The lines that a run writes to the console around what the script itself writes: the
// start line, then the end line or the two error lines. Every host shows the same texts.
#pragma once

#include <string>
#include <string_view>

namespace tavrel {

struct RunConsoleMessages {
  std::string_view started;     // after the script's name
  std::string_view finished;    // after the script's name
  std::string_view errorLead;   // before the error message
  std::string_view errorClose;  // after it
};

inline constexpr RunConsoleMessages kRunConsoleMessages = {
    " 开始运行\r\n",
    " 运行完毕\r\n",
    "错误信息：",
    "\r\n 异常终止\r\n",
};

inline std::string RunStartedLine(std::string_view scriptName) {
  return std::string(scriptName).append(kRunConsoleMessages.started);
}

inline std::string RunFinishedLine(std::string_view scriptName) {
  return std::string(scriptName).append(kRunConsoleMessages.finished);
}

inline std::string RunErrorLines(std::string_view message) {
  return std::string(kRunConsoleMessages.errorLead).append(message).append(kRunConsoleMessages.errorClose);
}

}  // namespace tavrel
