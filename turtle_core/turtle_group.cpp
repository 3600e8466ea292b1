/*
 * Writes the console row's text and starts the engine in a fixed order: at rest, core built-ins,
 * working directory, then the caller's turtle-group registration.
 */
#include "turtle_core/turtle_group.h"

#include "builtins/arguments.h"
#include "builtins/groups.h"
#include "engine/bindings.h"
#include "engine/run.h"

namespace tavrel {

void ConsoleOutput(ExecutorIndex e) {
  Host& host = CurrentHost();
  host.ShowConsoleOutput();
  host.AppendConsoleText(ArgumentValue(e, 1) + "\r\n");
}

void StartEngineWith(std::string_view workingDirectory, void (*registerTurtleGroup)()) {
  PutEngineToRest();
  RegisterCoreBuiltins();
  SetWorkingDirectory(workingDirectory);
  registerTurtleGroup();
}

}  // namespace tavrel
