// The host of the browser and of the node runner: console, dialogs and waiting go to the
// JavaScript side (js_imports.h), and a script that keeps the thread busy gives it back
// every few milliseconds, showing the canvas as it grows.
#pragma once

#include <functional>
#include <string>

#include "engine/host.h"

namespace tavrel {

class WebHost final : public Host {
 public:
  // Called to show the canvas: before every wait, at most once a frame interval while a
  // script keeps the thread busy, and at the end of a run.
  void SetShowCanvas(std::function<void()> show) { showCanvas_ = std::move(show); }

  void AppendConsoleText(std::string_view text) override;
  int MessageBox(std::string_view text, int style, std::string_view caption) override;
  bool InputBox(std::string_view prompt, std::string_view caption, std::string_view initial, int mode,
                std::string& entered) override;
  void Delay(int milliseconds) override;
  void ProcessEvents() override;
  void KeepResponsive() override;

  // Shows the canvas now.
  void ShowCanvas();
  // Writes what the console still holds back (a CR that may begin a CR LF).
  void Finish();

 private:
  bool pendingCarriageReturn_ = false;
  double lastFrame_ = 0;
  std::function<void()> showCanvas_;
};

}  // namespace tavrel
