// The runner's host: the console goes to standard output, message boxes to standard
// error, input boxes read standard input.
#pragma once

#include <functional>

#include "engine/host.h"

namespace tavrel {

class ConsoleHost final : public Host {
 public:
  void AppendConsoleText(std::string_view text) override;
  int MessageBox(std::string_view text, int style, std::string_view caption) override;
  bool InputBox(std::string_view prompt, std::string_view caption, std::string_view initial, int mode,
                std::string& entered) override;
  void Delay(int milliseconds) override;
  // Called at the start of every wait; the canvas, once loaded, lets its events through.
  void SetBeforeWait(std::function<void()> hook) { beforeWait_ = std::move(hook); }
  void Beep() override;
  // Writes what the console still holds back (a CR that may begin a CR LF) and flushes
  // both streams; called once the run is over.
  void Finish();

 private:
  bool pendingCarriageReturn_ = false;
  std::function<void()> beforeWait_;
};

}  // namespace tavrel
