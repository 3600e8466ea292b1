#include "builtins/groups.h"

namespace tavrel {

// This group's built-ins are not written yet.
void RegisterNumberTextBuiltins() {}

}  // namespace tavrel
