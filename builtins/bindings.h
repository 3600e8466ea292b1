// The bindings of the built-in groups: the engine's host and the clock that the date and
// time built-ins read and set.
#pragma once

#include "builtins/clock.h"
#include "engine/bindings.h"

namespace tavrel {

struct BuiltinBindings : EngineBindings {
  // nullptr: the operating system's clock.
  SystemClock* clock = nullptr;
};

}  // namespace tavrel
