// What a debugger sees of a run: an observer called before every line, and a read-only
// look at the scripts on the stack with their variables and at the "#" variables.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/registry.h"
#include "engine/variables.h"

namespace tavrel {

// Where a script is about to run a line.
struct LinePosition {
  ExecutorIndex executor = 0;
  std::string_view scriptName;  // "" for the script that the run started
  int32_t line = 0;             // 1-based
  int32_t callDepth = 0;        // 1 for the script that the run started, 2 for a script it calls …
  int32_t blockDepth = 0;       // how many 如果 and 循环 blocks enclose the line
};

// Called before each line that runs (a skipped line or a comment is not announced). It
// may wait as long as it likes, letting events through: the line runs when it returns,
// unless the stop flag was set in the meantime, which ends the run as the stop window
// does. It may read the variables through RunningScripts and GlobalVariables, and must
// not start a run or change variables.
class LineObserver {
 public:
  virtual ~LineObserver() = default;
  virtual void BeforeLine(const LinePosition& position) = 0;
};

// A script on the stack of the run in progress.
struct RunningScript {
  LinePosition position;          // the line it runs or is about to run
  const VariableTable* locals = nullptr;
};

// The scripts of the run in progress, the one the run started first; empty at rest.
std::vector<RunningScript> RunningScripts();

// The "#" variables shared by every script of a run.
const VariableTable& GlobalVariables();

}  // namespace tavrel
