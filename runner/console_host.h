// The runner's host: the console goes to standard output, message boxes to standard
// error, input boxes read standard input.
#pragma once

#include "engine/host.h"

namespace tavrel {

class ConsoleHost final : public Host {
 public:
  void AppendConsoleText(std::string_view text) override;
  int MessageBox(std::string_view text, int style, std::string_view caption) override;
  bool InputBox(std::string_view prompt, std::string_view caption, std::string_view initial, int mode,
                std::string& entered) override;
  void Delay(int milliseconds) override;
  void Beep() override;
  [[noreturn]] void ExitProgram(int code) override;

 private:
  bool pendingCarriageReturn_ = false;
};

}  // namespace tavrel
