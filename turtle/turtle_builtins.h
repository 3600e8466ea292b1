// The turtle group of built-ins, registered last of all groups.
#pragma once

namespace tavrel {

void RegisterTurtleBuiltins();

}  // namespace tavrel
