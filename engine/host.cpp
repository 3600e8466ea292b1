#include "engine/host.h"

namespace tavrel {

int DefaultMessageBoxButton(int style) {
  // The buttons of each button code, in the order they stand in the box.
  static const int kButtons[6][3] = {
      {0, -1, -1},  // OK
      {0, 1, -1},   // OK, Cancel
      {2, 3, 4},    // Abort, Retry, Ignore
      {5, 6, 1},    // Yes, No, Cancel
      {5, 6, -1},   // Yes, No
      {3, 1, -1},   // Retry, Cancel
  };
  int buttons = style & 0xF;
  if (buttons > 5 || buttons < 0) buttons = 0;
  int which = (style & 0xF00) >> 8;  // 0 first, 1 second, 2 third
  if (which > 2 || kButtons[buttons][which] < 0) which = 0;
  return kButtons[buttons][which];
}

}  // namespace tavrel
