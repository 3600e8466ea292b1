// The one way to run a script, for every program and test: the run function with its
// console lines and its outcome; the stop flag that ends a run; the stop-signal file; and
// the working directory in which 调用 finds scripts.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tavrel {

class LineObserver;

// How a run ended.
enum class RunEnd : uint8_t {
  NotStarted,    // a run was in progress already: nothing ran
  Finished,      // the script ran to its end or to 返回
  Stopped,       // the stop flag ended it: the stop window, 结束脚本
  ScriptError,   // a line failed; the run's first error is in RunOutcome::error
  ProgramEnded,  // 结束程序: the program is to end now with RunOutcome::exitCode
};

// The first error of a run, where it happened.
struct ScriptError {
  std::string scriptName;  // "" for the script that the run started
  int32_t line = 0;
  std::string text;        // the engine's or a built-in's error text
  // The line of the script that the run started on which it failed or whose 调用 led to
  // the script that failed: the line an editor holding that script marks.
  int32_t startedScriptLine = 0;
};

struct RunOutcome {
  RunEnd end = RunEnd::NotStarted;
  std::string result;     // what the started script gave to 返回
  ScriptError error;      // with RunEnd::ScriptError
  // The error as the console and the message box show it: the script name, ";", the
  // line number, ",行;" and the error text; "" without an error.
  std::string lastError;
  int exitCode = 0;       // with RunEnd::ProgramEnded
};

struct RunRequest {
  // The script, a code page 936 text. A compiled script's text is normalised already.
  std::string_view text;
  bool normalised = false;
  // The name the start line and the end line show, asked for each of them (a script
  // that waits lets the workbench's user save the text under another name); none: "".
  std::function<std::string()> scriptName;
  // Called once the run is in progress, before the start line: the workbench marks its
  // run button busy, starts the stop window and empties the console here.
  std::function<void()> prepare;
  // Called after the end line or the error lines, while the run is still in progress, so
  // that a second run cannot start under a message box the host shows here.
  std::function<void(const RunOutcome&)> conclude;
  // Told of every line before it runs; nullptr costs one test per line.
  LineObserver* observer = nullptr;
  // Why the script's file cannot be read as text (FileText::problem), "" when it can: the
  // run then fails at once at `unreadableLine` with that error, and no line runs.
  std::string unreadable;
  int32_t unreadableLine = 1;
};

// Runs a script as the run action does: the "#" variables are emptied (also when a run is
// in progress, which then goes on alone: the outcome is NotStarted); the executor pool is
// rebuilt; the start line goes to the host's console, the script runs, and the end line
// or the error lines follow. A run never starts while another is on the stack, so no
// running executor loses its pool.
RunOutcome RunScript(const RunRequest& request);

// True from the start of RunScript's preparation to the end of its conclusion.
bool RunInProgress();

// Set while no script runs and when a running script must stop; every executor tests it
// before each line.
// Written by the stop-signal thread, read before every line: one atomic flag, no lock.
extern std::atomic<bool> g_stopFlag;
inline bool StopFlagIsSet() { return g_stopFlag.load(std::memory_order_relaxed); }
void SetStopFlag();

// The engine at rest: stop flag set, no executors.
void PutEngineToRest();

// Writes the empty stop-signal file (replacing one that exists) and starts a thread that
// sets the stop flag once the file is gone, polling every 300 ms.
void StartStopSignalWatch(const std::string& signalFilePath);

// The directory text in which 调用 looks for scripts; "" until set.
const std::string& WorkingDirectory();
// Makes the path (a code page 936 text) the process's current directory and, on success,
// the working directory text, unchanged.
bool SetWorkingDirectory(std::string_view path);

}  // namespace tavrel
