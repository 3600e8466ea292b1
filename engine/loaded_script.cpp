#include "engine/loaded_script.h"

#include "engine/context.h"

namespace tavrel {

namespace {

constexpr std::string_view kHeadIf = "如果(";
constexpr std::string_view kHeadLoop = "循环(";
constexpr std::string_view kHeadElseIf = "又如(";
constexpr std::string_view kHeadElse = "否则(";
constexpr std::string_view kHeadEndIf = "如果尾(";
constexpr std::string_view kHeadEndLoop = "循环尾(";

// The head is read as the executor has always read it: the first five bytes, then the
// first seven, then the first byte.
LineHead HeadOf(std::string_view line) {
  const std::string_view five = line.substr(0, 5);
  if (five == kHeadIf) return LineHead::If;
  if (five == kHeadLoop) return LineHead::Loop;
  if (five == kHeadElseIf) return LineHead::ElseIf;
  if (five == kHeadElse) return LineHead::Else;
  const std::string_view seven = line.substr(0, 7);
  if (seven == kHeadEndIf) return LineHead::EndIf;
  if (seven == kHeadEndLoop) return LineHead::EndLoop;
  return line.substr(0, 1) == "/" ? LineHead::Comment : LineHead::Plain;
}

}  // namespace

LoadedScript::LoadedScript(std::string_view text) : registryVersion_(tavrel::RegistryVersion()) {
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find("\r\n", start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    lines_.push_back({std::string(line), HeadOf(line), nullptr});
    if (end == std::string_view::npos) break;
    start = end + 2;
  }
}

void LoadedScript::Compile(Line& line) {
  line.compiled = std::make_unique<const CompiledLine>(Lex(line.text), &nameCount_);
  // The text is not needed any more: the plan holds the tokens.
  std::string().swap(line.text);
}

}  // namespace tavrel
