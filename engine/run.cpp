#include "engine/run.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <new>
#include <thread>
#include <unistd.h>

#include "engine/bindings.h"
#include "engine/console_messages.h"
#include "engine/context.h"
#include "engine/errors.h"
#include "engine/executor.h"
#include "engine/inspection.h"
#include "engine/paths.h"
#include "engine/run_state.h"
#include "engine/script_calls.h"

namespace tavrel {

std::atomic<bool> g_stopFlag{true};

namespace {

// The first error of the run in progress or of the last run.
bool g_hasError = false;
ScriptError g_firstError;
std::string g_workingDirectory;
// True while RunScript is on the stack: the pool must not be rebuilt under a running
// executor, whatever the stop flag says (结束脚本 sets it during a run).
bool g_runInProgress = false;

// Runs the text in a fresh executor pool and says how it ended; the console lines are
// the caller's.
RunOutcome RunInFreshPool(const RunRequest& request) {
  RunOutcome outcome;
  RebuildExecutorPool(request.observer);
  g_hasError = false;
  g_firstError = ScriptError{};
  g_stopFlag.store(false, std::memory_order_relaxed);
  try {
    if (!request.unreadable.empty()) {
      RecordFirstError(std::string(), request.unreadableLine, request.unreadable);
    } else {
      outcome.result = DispatchScript(
          std::string(), request.normalised ? std::string(request.text) : NormaliseText(request.text, false), {});
    }
  } catch (const ProgramEndRequest& programEnd) {
    outcome.end = RunEnd::ProgramEnded;
    outcome.exitCode = programEnd.exitCode;
    return outcome;
  } catch (const std::bad_alloc&) {
    // The script itself does not fit in the memory left (a file of millions of lines): it
    // fails at its first line, as a line that asks for too much does.
    RecordFirstError(std::string(), 1, std::string(kErrorOutOfMemory));
  }
  if (g_hasError) {
    outcome.end = RunEnd::ScriptError;
    outcome.error = g_firstError;
    outcome.lastError = ScriptErrorMessage(g_firstError.scriptName, g_firstError.line, g_firstError.text);
  } else {
    outcome.end = StopFlagIsSet() ? RunEnd::Stopped : RunEnd::Finished;
  }
  return outcome;
}

}  // namespace

void SetStopFlag() { g_stopFlag.store(true, std::memory_order_relaxed); }

void RecordFirstError(const std::string& scriptName, int32_t line, const std::string& text) {
  if (g_hasError) return;
  g_hasError = true;
  g_firstError = ScriptError{scriptName, line, text};
  // The scripts that 调用 started are still on the stack now, the failing one included.
  for (const RunningScript& script : RunningScripts()) {
    if (script.position.callDepth == 1) g_firstError.startedScriptLine = script.position.line;
  }
}

void PutEngineToRest() {
  SetStopFlag();
  EmptyExecutorPool();
}

bool RunInProgress() { return g_runInProgress; }

RunOutcome RunScript(const RunRequest& request) {
  GlobalTable().Clear();
  if (g_runInProgress || !StopFlagIsSet()) return RunOutcome{};
  // Leaves the engine at rest however the run ends, also when a host leaves it with an
  // exception.
  struct RunScope {
    RunScope() { g_runInProgress = true; }
    ~RunScope() {
      SetStopFlag();
      g_runInProgress = false;
    }
  } scope;
  auto scriptName = [&] { return request.scriptName ? request.scriptName() : std::string(); };
  // Files may have changed since the last run's scripts were read.
  NoteOutsideWork();

  if (request.prepare) request.prepare();
  Host& host = CurrentHost();
  host.AppendConsoleText(RunStartedLine(scriptName()));
  RunOutcome outcome = RunInFreshPool(request);
  SetStopFlag();
  switch (outcome.end) {
    case RunEnd::ScriptError:
      host.AppendConsoleText(RunErrorLines(outcome.lastError));
      break;
    case RunEnd::ProgramEnded:
      // The program ends at once: no end line.
      break;
    default:
      host.AppendConsoleText(RunFinishedLine(scriptName()));
      break;
  }
  if (request.conclude) request.conclude(outcome);
  return outcome;
}

void StartStopSignalWatch(const std::string& signalFilePath) {
  if (FILE* f = std::fopen(signalFilePath.c_str(), "wb")) std::fclose(f);
  std::thread([signalFilePath] {
    do {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    } while (access(signalFilePath.c_str(), F_OK) == 0);
    SetStopFlag();
  }).detach();
}

const std::string& WorkingDirectory() { return g_workingDirectory; }

bool SetWorkingDirectory(std::string_view path) {
  std::string fsPath = FileSystemPath(path);
  if (fsPath.empty() || chdir(fsPath.c_str()) != 0) return false;
  g_workingDirectory.assign(path);
  return true;
}

}  // namespace tavrel
