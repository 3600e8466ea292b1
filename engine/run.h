// Starting a run, the stop flag that ends it, the first error message, the stop-signal
// file, and the working directory in which 调用 finds scripts.
#pragma once

#include <string>
#include <string_view>

namespace tavrel {

// Set while no script runs and when a running script must stop; every executor tests it
// before each line.
bool StopFlagIsSet();
void SetStopFlag();

// The first error message of the current run, "" when there was none.
const std::string& LastError();
// Keeps the message when it is the run's first.
void RecordFirstError(std::string message);

// The engine at rest: stop flag set, no executors.
void PutEngineToRest();

// Runs a code page 936 text as the top-level script (name ""); returns what it returned.
// Does nothing and returns "" while a run is in progress. A compiled script's text is
// already normalised and runs without a second normalisation.
std::string RunScriptText(std::string_view text, bool alreadyNormalised = false);

// Writes the empty stop-signal file (replacing one that exists) and starts a thread that
// sets the stop flag once the file is gone, polling every 300 ms.
void StartStopSignalWatch(const std::string& signalFilePath);

// The directory text in which 调用 looks for scripts; "" until set.
const std::string& WorkingDirectory();
// Makes the path (a code page 936 text) the process's current directory and, on success,
// the working directory text, unchanged.
bool SetWorkingDirectory(std::string_view path);

}  // namespace tavrel
