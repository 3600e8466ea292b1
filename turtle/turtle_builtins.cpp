// The turtle built-ins: they drive the turtle panel and write to the console.
#include "turtle/turtle_builtins.h"

#include "builtins/arguments.h"
#include "engine/host.h"

namespace tavrel {

namespace {

void ConsoleOutput(ExecutorIndex e) {
  Host& host = CurrentHost();
  host.ShowConsoleOutput();
  host.AppendConsoleText(ArgumentValue(e, 1) + "\r\n");
}

const BuiltinRow kTurtleBuiltins[] = {
    {"控台输出", ConsoleOutput},
};

}  // namespace

void RegisterTurtleBuiltins() { RegisterRows(kTurtleBuiltins); }

}  // namespace tavrel
