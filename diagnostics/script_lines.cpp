/*
 * Gives diagnostics the script text around an error: one numbered line, the text of a file run by
 * 调用, and the variable names a text uses. A called script is read relative to the working
 * directory. A file whose first byte is zero is taken as compiled and deciphered; any other file
 * is converted to code page 936 and cut at its first zero byte.
 */
#include "diagnostics/script_lines.h"

#include <algorithm>

#include "engine/compiled.h"
#include "engine/context.h"
#include "engine/encoding.h"
#include "engine/gbk_text.h"
#include "engine/paths.h"
#include "engine/run.h"

namespace tavrel {

std::string ScriptLine(std::string_view text, int32_t n) {
  size_t start = 0;
  // Skips n-1 line ends; a text that runs out of them first has no line n. For "a\nb", n=2 gives
  // "b" and n=3 gives "".
  for (int32_t line = 1; line < n; ++line) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) return std::string();
    start = end + 1;
  }
  // The loop does not run for n<1, so that case needs this check.
  if (n < 1 || start > text.size()) return std::string();
  // With no further LF the length becomes npos-start, and substr takes the rest of the text.
  std::string_view line = text.substr(start, text.find('\n', start) - start);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return std::string(line);
}

CalledScript ReadCalledScript(std::string_view name) {
  std::string path = WorkingDirectory().empty() ? std::string(name) : WorkingDirectory() + "/" + std::string(name);
  std::string bytes;
  CalledScript script;
  // A file that cannot be read and an empty file both give "" with compiled false.
  if (!ReadRegularFile(FileSystemPath(path), bytes) || bytes.empty()) return script;
  if (bytes.front() == '\0') {
    script.compiled = true;
    // A compiled file shorter than 6 bytes keeps compiled true with an empty text.
    if (bytes.size() >= 6) script.text = ReadCompiledScript(bytes);
    return script;
  }
  // The lines 调用 runs: a UTF-8 file counts its lines in its own characters.
  script.text = FileText::FromFileBytes(bytes).AsGbk();
  // With no zero byte, find returns npos and min keeps the whole text.
  script.text.resize(std::min(script.text.size(), script.text.find('\0')));
  return script;
}

std::string CalledScriptText(std::string_view name) { return ReadCalledScript(name).text; }

std::vector<std::string> VariableNamesIn(std::string_view text) {
  std::vector<std::string> names;
  for (size_t start = 0; start < text.size();) {
    size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string normalised = NormaliseLine(line, false);
    start = end + 1;
    // A line that begins with "/" after normalising is a comment and gives no names.
    if (!normalised.empty() && normalised.front() == '/') continue;  // a comment line
    for (const Token& token : Lex(normalised)) {
      if (token.kind != TokenKind::Name) continue;
      // Variable names are looked up without regard to ASCII case.
      std::string name = ToLowerText(token.text);
      // A linear search removes repeats and keeps the order of first occurrence.
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    }
  }
  return names;
}

}  // namespace tavrel
