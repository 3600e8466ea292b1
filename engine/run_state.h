// The parts of the run in progress that the executors and 结束程序 report to the run
// function (engine-internal).
#pragma once

#include <cstdint>
#include <string>

namespace tavrel {

// Keeps the error when it is the run's first.
void RecordFirstError(const std::string& scriptName, int32_t line, const std::string& text);

// Thrown by 结束程序 and caught by the run function alone: the program ends at once, with
// no further line or call of the run, however deep the scripts are nested.
struct ProgramEndRequest {
  int exitCode = 0;
};

}  // namespace tavrel
