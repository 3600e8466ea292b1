// The system clock as the date and time built-ins see it. Tests bind a fake in its place,
// so that no test ever reads a changing clock where it needs a fixed one, and none ever
// sets the real clock of the machine.
#pragma once

#include "builtins/date_text.h"

namespace tavrel {

class SystemClock {
 public:
  virtual ~SystemClock() = default;
  // The current local date and time, to the second.
  virtual DateTime LocalNow() = 0;
  // Sets the clock to a local date and time; false when the system refuses.
  virtual bool SetLocalNow(const DateTime& date) = 0;
};

// The clock of the current bindings (builtins/bindings.h), or the operating system's.
SystemClock& CurrentClock();

}  // namespace tavrel
