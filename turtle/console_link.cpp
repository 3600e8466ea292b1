/*
 * Holds one process-wide ConsoleLink pointer, null until SetConsoleLink sets it; each call
 * replaces the last.
 */
#include "turtle/console_link.h"

namespace tavrel {

namespace {
ConsoleLink* linked = nullptr;
}

ConsoleLink* CurrentConsoleLink() { return linked; }
void SetConsoleLink(ConsoleLink* link) { linked = link; }

}  // namespace tavrel
