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
  // The text is split at CR LF; an empty piece after the last one is dropped.
  explicit LoadedScript(std::string_view normalisedText);

  int32_t LineCount() const { return static_cast<int32_t>(lines_.size()); }
  // Lines are numbered from 1.
  LineHead Head(int32_t line) const { return lines_[static_cast<size_t>(line - 1)].head; }
  const CompiledLine& Compiled(int32_t line) {
    Line& l = lines_[static_cast<size_t>(line - 1)];
    if (!l.compiled) Compile(l);
    return *l.compiled;
  }
  // The registry the plans were compiled against; a changed registry needs a new load.
  uint32_t RegistryVersion() const { return registryVersion_; }

 private:
  struct Line {
    std::string text;
    LineHead head = LineHead::Plain;
    std::unique_ptr<const CompiledLine> compiled;
  };
  void Compile(Line& line);

  std::vector<Line> lines_;
  int32_t nameCount_ = 0;
  uint32_t registryVersion_ = 0;
};

}  // namespace tavrel
