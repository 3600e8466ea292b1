#include "engine/script_calls.h"

#include <sys/stat.h>
#include <time.h>

#include <memory>
#include <unordered_map>

#include "engine/classroom.h"
#include "engine/compiled.h"
#include "engine/conventions.h"
#include "engine/encoding.h"
#include "engine/errors.h"
#include "engine/executor.h"
#include "engine/loaded_script.h"
#include "engine/paths.h"
#include "engine/run.h"
#include "engine/run_state.h"

namespace tavrel {

uint64_t g_outsideWorkCount = 0;

namespace {

ScriptExecutor* ExecutorFor(ExecutorIndex e) {
  return (e >= 1 && e <= kExecutorCount && ExecutorPoolExists()) ? &ExecutorAt(e) : nullptr;
}

// A script that 调用 calls again and again (a recursive one calls itself thousands of
// times) is read, converted and lexed once: the loaded script is kept by path with the
// file's identity and times, and used again while a stat finds the file unchanged.
//
// A stat costs as much as running a short script, so a look at the file is trusted for the
// rest of the coarse clock's tick (a few milliseconds), as long as nothing that may change
// files has happened since (g_outsideWorkCount): a script that writes a file and then calls
// it, or a run started after the file was edited, always finds the new text. Another
// program's edit is seen at the next tick, as if it had come those milliseconds later.
struct ScriptFileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  static ScriptFileStamp Of(const struct stat& status) {
    return {status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
  }
  bool operator==(const ScriptFileStamp& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
  }
};

struct CoarseTime {
  timespec reading{};

  static CoarseTime Now() {
    CoarseTime now;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now.reading);
    return now;
  }
  bool operator==(const CoarseTime& o) const {
    return reading.tv_sec == o.reading.tv_sec && reading.tv_nsec == o.reading.tv_nsec;
  }
};

struct CachedScript {
  ScriptFileStamp stamp;
  std::shared_ptr<LoadedScript> script;
  // When the stamp was last found to be the file's.
  CoarseTime checkedAt;
  uint64_t checkedAfterWork = 0;
};

// Few scripts call others; the cache is emptied rather than grown past this.
constexpr size_t kCachedScriptLimit = 64;

std::unordered_map<std::string, CachedScript>& ScriptCache() {
  static std::unordered_map<std::string, CachedScript> cache;
  return cache;
}

// The loaded script at the path, nullptr when it has no lines to run; `found` is false when
// the path names no regular file that can be read.
std::shared_ptr<LoadedScript> LoadScriptFile(const std::string& fsPath, bool& found, std::string& unreadable) {
  auto& cache = ScriptCache();
  const CoarseTime now = CoarseTime::Now();
  auto cached = cache.find(fsPath);
  if (cached != cache.end() && cached->second.script->RegistryVersion() != RegistryVersion()) {
    cache.erase(cached);
    cached = cache.end();
  }
  if (cached != cache.end() && cached->second.checkedAt == now && cached->second.checkedAfterWork == g_outsideWorkCount) {
    found = true;
    return cached->second.script;
  }
  struct stat status;
  const bool stamped = stat(fsPath.c_str(), &status) == 0 && S_ISREG(status.st_mode);
  if (stamped && cached != cache.end() && cached->second.stamp == ScriptFileStamp::Of(status)) {
    cached->second.checkedAt = now;
    cached->second.checkedAfterWork = g_outsideWorkCount;
    found = true;
    return cached->second.script;
  }
  std::string bytes;
  found = ReadRegularFile(fsPath, bytes);
  if (!found || bytes.empty()) return nullptr;
  std::string text;
  if (bytes.front() != '\0') {
    // A script written with a Linux editor is UTF-8; the engine reads code page 936.
    const FileText file = FileText::FromFileBytes(bytes);
    if (!file.problem.empty()) {
      unreadable = file.problem;
      return nullptr;
    }
    text = NormaliseText(file.AsGbk(), false);
  } else {
    if (bytes.size() < 6) return nullptr;
    text = ReadCompiledScript(bytes);
  }
  auto script = std::make_shared<LoadedScript>(text);
  // A file changed between the stat and the read is kept under the older stamp, which the
  // next look does not match, so it is read again then.
  if (stamped) {
    if (cache.size() >= kCachedScriptLimit) cache.clear();
    cache[fsPath] = {ScriptFileStamp::Of(status), script, now, g_outsideWorkCount};
  }
  return script;
}

// The working folder and the name joined by one separator: a name that begins with one
// ("/tmp/a.txt", "\\a.txt") is still looked up inside the folder, and the error names
// the path as it was looked up, without a doubled separator.
std::string ScriptPathInWorkingDirectory(std::string_view name) {
  const std::string& folder = WorkingDirectory();
  if (folder.empty()) return std::string(name);
  size_t skip = 0;
  while (skip < name.size() && (name[skip] == '/' || name[skip] == '\\')) ++skip;
  std::string path = folder;
  if (path.back() != '/') path += '/';
  path.append(name.substr(skip));
  return path;
}

}  // namespace

void CallScript(ExecutorIndex e) {
  std::string name = ArgumentValue(e, 1);
  std::string path = ScriptPathInWorkingDirectory(name);
  std::string fsPath = FileSystemPath(path);
  // Only regular files are scripts; in the classroom, only those of the learner's folder.
  bool found = false;
  std::string unreadable;
  std::shared_ptr<LoadedScript> script;
  if (!ClassroomRefusesPath(fsPath, ClassroomUse::kLookInside)) script = LoadScriptFile(fsPath, found, unreadable);
  if (!found) {
    ReportError(e, std::string(kErrorScriptNotFound) + path);
    return;
  }
  if (!unreadable.empty()) {
    ReportError(e, unreadable);
    return;
  }
  if (!script) return;
  std::vector<std::string> args;
  for (int32_t i = 2; i <= ArgumentCount(e); ++i) args.push_back(ArgumentValue(e, i));
  std::string result = DispatchScript(std::move(name), std::move(script), std::move(args));
  SetResultValue(e, std::move(result));
}

void ReturnFromScript(ExecutorIndex e) {
  std::string value = ArgumentValue(e, 1);
  if (ScriptExecutor* x = ExecutorFor(e)) x->ReturnFromScript(std::move(value));
}

void EndScript(ExecutorIndex) { SetStopFlag(); }

void EndProgram(ExecutorIndex) { throw ProgramEndRequest{0}; }

void ScriptArgCount(ExecutorIndex e) {
  ScriptExecutor* x = ExecutorFor(e);
  SetResultValue(e, WholeToText(x ? x->ScriptArgCount() : 0));
}

void ScriptArgValue(ExecutorIndex e) {
  int32_t n = TextToWhole(ArgumentValue(e, 1));
  ScriptExecutor* x = ExecutorFor(e);
  SetResultValue(e, x ? x->ScriptArg(n) : std::string());
}

}  // namespace tavrel
