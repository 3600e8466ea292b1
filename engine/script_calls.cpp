#include "engine/script_calls.h"

#include "engine/classroom.h"
#include "engine/compiled.h"
#include "engine/conventions.h"
#include "engine/encoding.h"
#include "engine/errors.h"
#include "engine/executor.h"
#include "engine/paths.h"
#include "engine/run.h"
#include "engine/run_state.h"

namespace tavrel {

namespace {

ScriptExecutor* ExecutorFor(ExecutorIndex e) {
  return (e >= 1 && e <= kExecutorCount && ExecutorPoolExists()) ? &ExecutorAt(e) : nullptr;
}

}  // namespace

void CallScript(ExecutorIndex e) {
  std::string name = ArgumentValue(e, 1);
  std::string path = WorkingDirectory().empty() ? name : WorkingDirectory() + "/" + name;
  std::string fsPath = FileSystemPath(path);
  std::string bytes;
  // Only regular files are scripts; in the classroom, only those of the learner's folder.
  if (ClassroomRefusesPath(fsPath, ClassroomUse::kLookInside) || !ReadRegularFile(fsPath, bytes)) {
    ReportError(e, std::string(kErrorScriptNotFound) + path);
    return;
  }
  if (bytes.empty()) return;
  std::string text;
  if (bytes.front() != '\0') {
    // A script written with a Linux editor is UTF-8; the engine reads code page 936.
    text = NormaliseText(FileText::FromFileBytes(bytes).AsGbk(), false);
  } else {
    if (bytes.size() < 6) return;
    text = ReadCompiledScript(bytes);
  }
  std::vector<std::string> args;
  for (int32_t i = 2; i <= ArgumentCount(e); ++i) args.push_back(ArgumentValue(e, i));
  std::string result = DispatchScript(std::move(name), text, std::move(args));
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
