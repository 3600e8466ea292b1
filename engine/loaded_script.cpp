/*
 * Splits a normalised script's text into line records and compiles each line's plan on demand. The
 * constructor checks memory, copies the text, counts the lines in a first pass so the record
 * vector is reserved once, then records each line's start, length and head in a second. Compile
 * gives a line's first run a plan owned by the caller; from the second run on, the plan is kept
 * with the script, and empty lines share one.
 */
#include "engine/loaded_script.h"

#include "engine/context.h"
#include "engine/memory_limit.h"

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
  // An empty line gives an empty substring here, so it is Plain.
  return line.substr(0, 1) == "/" ? LineHead::Comment : LineHead::Plain;
}

}  // namespace

uint64_t LoadedScript::LoadedSize(std::string_view text) {
  uint64_t lines = 1;
  // One record per CR LF plus one: "a\r\nb" counts 2; "a\r\n" also counts 2 though only one line
  // is kept, so the estimate errs high by at most one record.
  for (size_t at = text.find("\r\n"); at != std::string_view::npos; at = text.find("\r\n", at + 2)) ++lines;
  return text.size() + lines * sizeof(Line);
}

LoadedScript::LoadedScript(std::string_view text) : registryVersion_(tavrel::RegistryVersion()) {
  // A line's place is held in 32 bits; a text of 4 GiB would not fit in memory anyway.
  if (text.size() >= UINT32_MAX) throw std::bad_alloc();
  EnsureScriptMemory(LoadedSize(text), 1);
  text_.assign(text);
  size_t count = 0;
  // Counts exactly what the next loop pushes: an empty text gives 0, and a trailing CR LF adds no
  // line.
  for (size_t start = 0; start < text_.size(); ++count) {
    const size_t end = text_.find("\r\n", start);
    if (end == std::string::npos) {
      ++count;
      break;
    }
    start = end + 2;
  }
  lines_.reserve(count);
  const std::string_view all(text_);
  for (size_t start = 0; start < all.size();) {
    const size_t end = all.find("\r\n", start);
    const std::string_view line = all.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // The casts fit because the size check above keeps every offset below UINT32_MAX.
    lines_.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(line.size()), HeadOf(line), false, nullptr});
    if (end == std::string_view::npos) break;
    start = end + 2;
  }
}

const CompiledLine& LoadedScript::Compile(Line& line, std::unique_ptr<const CompiledLine>& once) {
  // Empty lines skip the run-once branch, so the first empty line to run builds this shared plan
  // directly.
  if (line.length == 0 && emptyLinePlan_) {
    line.compiled = emptyLinePlan_;
    return *line.compiled;
  }
  const std::string_view text = std::string_view(text_).substr(line.start, line.length);
  // `compiled` stays null, so the line's next run comes back here and takes the kept path below.
  if (!line.ranOnce && line.length > 0) {
    line.ranOnce = true;
    once = std::make_unique<const CompiledLine>(Lex(text), nullptr);
    return *once;
  }
  // One counter across all of the script's kept plans numbers each name within the whole script.
  plans_.push_back(std::make_unique<const CompiledLine>(Lex(text), &nameCount_));
  line.compiled = plans_.back().get();
  if (line.length == 0) emptyLinePlan_ = line.compiled;
  return *line.compiled;
}

}  // namespace tavrel
