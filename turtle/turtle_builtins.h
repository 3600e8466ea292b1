// The turtle group of built-ins, registered last of all groups. They work on the parts of
// the current bindings (turtle/bindings.h).
#pragma once

#include <string_view>

namespace tavrel {

void RegisterTurtleBuiltins();

// The engine as a program starts it: at rest, every group registered in its order with
// the working directory set before the turtle group, which comes last.
void StartEngine(std::string_view workingDirectory);

}  // namespace tavrel
