// The turtle group of built-ins, registered last of all groups. They work on the parts of
// the current bindings (turtle_core/bindings.h).
#pragma once

#include <string_view>

#include "engine/registry.h"

namespace tavrel {

void RegisterTurtleBuiltins();

// The engine as a program starts it: at rest, every group registered in its order with
// the working directory set before the turtle group, which comes last.
void StartEngine(std::string_view workingDirectory);

// The handler of the turtle group's row with this name (code page 936, as the table has
// it), or nullptr.
BuiltinHandler TurtleCanvasHandler(std::string_view name);

}  // namespace tavrel
