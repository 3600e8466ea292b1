// A normalised script ready to run: its lines, what each line's head means to the block
// depth, and each line's plan, compiled the first time the line runs. One loaded script
// serves every executor that runs it (a script that 调用 calls again and again, or that
// calls itself), so each line is lexed and compiled once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/line_plan.h"

namespace tavrel {

// The first bytes of a line, as the executor's depth tracking reads them.
enum class LineHead : uint8_t {
  Plain,
  Comment,  // begins with "/"
  If,       // 如果(
  Loop,     // 循环(
  ElseIf,   // 又如(
  Else,     // 否则(
  EndIf,    // 如果尾(
  EndLoop,  // 循环尾(
};

class LoadedScript {
 public:
  // The text is split at CR LF; an empty piece after the last one is dropped. Throws
  // std::bad_alloc when the script would not fit in the memory left (EnsureScriptMemory).
  explicit LoadedScript(std::string_view normalisedText);

  int32_t LineCount() const { return static_cast<int32_t>(lines_.size()); }
  // Lines are numbered from 1.
  LineHead Head(int32_t line) const { return lines_[static_cast<size_t>(line - 1)].head; }
  // The line's plan. Most lines of a long script run once, so a line's first run gets a
  // plan of its own in `once`, which the caller keeps while the line runs (until it asks
  // for its next line), and the names in it get no numbers; from its second run on (a loop,
  // a script called again) the plan is compiled once more and kept with the script.
  const CompiledLine& Compiled(int32_t line, std::unique_ptr<const CompiledLine>& once) {
    Line& l = lines_[static_cast<size_t>(line - 1)];
    if (l.compiled) return *l.compiled;
    return Compile(l, once);
  }
  // The registry the plans were compiled against; a changed registry needs a new load.
  uint32_t RegistryVersion() const { return registryVersion_; }

  // The bytes that holding the script takes before any line runs: its text and a record
  // per line.
  static uint64_t LoadedSize(std::string_view normalisedText);

 private:
  // A script may have millions of lines (a file of line ends is a script), so a line is a
  // place in the script's text, and a plan once it has run twice: a few bytes beside its
  // text for a line that runs once.
  struct Line {
    uint32_t start = 0;
    uint32_t length = 0;
    LineHead head = LineHead::Plain;
    bool ranOnce = false;
    const CompiledLine* compiled = nullptr;
  };
  const CompiledLine& Compile(Line& line, std::unique_ptr<const CompiledLine>& once);

  std::string text_;
  std::vector<Line> lines_;
  // The plans of the lines that have run; every empty line shares one.
  std::vector<std::unique_ptr<const CompiledLine>> plans_;
  const CompiledLine* emptyLinePlan_ = nullptr;
  int32_t nameCount_ = 0;
  uint32_t registryVersion_ = 0;
};

}  // namespace tavrel
