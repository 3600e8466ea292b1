/*
 * Builds a run's console lines from one table of code page 936 texts held in a function-local
 * static. Each line builder appends a text and a CR LF end to the script's name or the message,
 * and RunConsoleTextsUtf8 converts the table to UTF-8 once.
 */
#include "engine/console_messages.h"

#include "engine/encoding.h"

namespace tavrel {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

const RunConsoleMessages& RunConsoleTexts() {
  static const RunConsoleMessages texts = {" 开始运行", " 运行完毕", "错误信息：", " 异常终止", ",行;"};
  return texts;
}

const RunConsoleMessages& RunConsoleTextsUtf8() {
  // Converted once, on first call, from the code page 936 table, so the two always hold the same
  // texts.
  static const RunConsoleMessages texts = [] {
    const RunConsoleMessages& gbk = RunConsoleTexts();
    return RunConsoleMessages{GbkToUtf8(gbk.started), GbkToUtf8(gbk.finished), GbkToUtf8(gbk.errorLead),
                              GbkToUtf8(gbk.aborted), GbkToUtf8(gbk.lineMark)};
  }();
  return texts;
}

std::string RunStartedLine(std::string_view scriptName) {
  return std::string(scriptName).append(RunConsoleTexts().started).append(kLineEnd);
}

std::string RunFinishedLine(std::string_view scriptName) {
  return std::string(scriptName).append(RunConsoleTexts().finished).append(kLineEnd);
}

std::string RunErrorLines(std::string_view message) {
  const RunConsoleMessages& texts = RunConsoleTexts();
  // The error message and the aborted text each end with their own CR LF, making two lines.
  return std::string(texts.errorLead).append(message).append(kLineEnd).append(texts.aborted).append(kLineEnd);
}

std::string ScriptErrorMessage(std::string_view scriptName, int32_t line, std::string_view text) {
  return std::string(scriptName).append(";").append(std::to_string(line)).append(RunConsoleTexts().lineMark).append(text);
}

}  // namespace tavrel
