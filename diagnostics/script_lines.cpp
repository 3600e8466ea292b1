#include "diagnostics/script_lines.h"

#include <algorithm>

#include "engine/compiled.h"
#include "engine/context.h"
#include "engine/gbk_text.h"
#include "engine/paths.h"
#include "engine/run.h"

namespace tavrel {

std::string ScriptLine(std::string_view text, int32_t n) {
  size_t start = 0;
  for (int32_t line = 1; line < n; ++line) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) return std::string();
    start = end + 1;
  }
  if (n < 1 || start > text.size()) return std::string();
  std::string_view line = text.substr(start, text.find('\n', start) - start);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return std::string(line);
}

std::string CalledScriptText(std::string_view name) {
  std::string path = WorkingDirectory().empty() ? std::string(name) : WorkingDirectory() + "/" + std::string(name);
  std::string bytes;
  if (!ReadRegularFile(FileSystemPath(path), bytes) || bytes.empty()) return std::string();
  if (bytes.front() == '\0') return bytes.size() < 6 ? std::string() : ReadCompiledScript(bytes);
  return bytes.substr(0, bytes.find('\0'));
}

std::vector<std::string> VariableNamesIn(std::string_view text) {
  std::vector<std::string> names;
  for (size_t start = 0; start < text.size();) {
    size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string normalised = NormaliseLine(line, false);
    start = end + 1;
    if (!normalised.empty() && normalised.front() == '/') continue;  // a comment line
    for (const Token& token : Lex(normalised)) {
      if (token.kind != TokenKind::Name) continue;
      // Variable names are looked up without regard to ASCII case.
      std::string name = ToLowerText(token.text);
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    }
  }
  return names;
}

}  // namespace tavrel
