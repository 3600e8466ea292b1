#include "engine/host.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace tavrel {

namespace {

class QuietHost final : public Host {
 public:
  void AppendConsoleText(std::string_view) override {}
  int MessageBox(std::string_view, int style, std::string_view) override { return DefaultMessageBoxButton(style); }
  bool InputBox(std::string_view, std::string_view, std::string_view, int, std::string&) override { return false; }
  void Delay(int milliseconds) override {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
  [[noreturn]] void ExitProgram(int code) override { std::exit(code); }
};

Host* g_host = nullptr;

}  // namespace

Host& CurrentHost() {
  static QuietHost quiet;
  return g_host ? *g_host : quiet;
}

void SetHost(Host* host) { g_host = host; }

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
