#include "engine/run.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

#include "engine/context.h"
#include "engine/executor.h"
#include "engine/paths.h"

namespace tavrel {

namespace {

// Written by the stop-signal thread, read before every line: one atomic flag, no lock.
std::atomic<bool> g_stopFlag{true};
std::string g_lastError;
std::string g_workingDirectory;
// True while RunScriptText is on the stack: the pool must not be rebuilt under a
// running executor, whatever the stop flag says (结束脚本 sets it during a run).
bool g_runInProgress = false;

}  // namespace

bool StopFlagIsSet() { return g_stopFlag.load(std::memory_order_relaxed); }
void SetStopFlag() { g_stopFlag.store(true, std::memory_order_relaxed); }

const std::string& LastError() { return g_lastError; }

void RecordFirstError(std::string message) {
  if (g_lastError.empty()) g_lastError = std::move(message);
}

void PutEngineToRest() {
  SetStopFlag();
  EmptyExecutorPool();
}

std::string RunScriptText(std::string_view text, bool alreadyNormalised) {
  if (!StopFlagIsSet() || g_runInProgress) return std::string();
  // Leaves the engine at rest however the run ends (an embedding host may leave it with an
  // exception where the program would have ended).
  struct RunScope {
    RunScope() { g_runInProgress = true; }
    ~RunScope() {
      SetStopFlag();
      g_runInProgress = false;
    }
  } scope;
  RebuildExecutorPool();
  g_lastError.clear();
  g_stopFlag.store(false, std::memory_order_relaxed);
  std::string normalised = alreadyNormalised ? std::string(text) : NormaliseText(text, false);
  return DispatchScript(std::string(), normalised, {});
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
