// The workbench's side of the engine's host: console output goes to the console window,
// message and input boxes are dialogs over the main window, and waiting lets the window
// events through.
#pragma once

#include <functional>

#include "engine/host.h"

class QWidget;

namespace tavrel {

class ConsoleWindow;

class WorkbenchHost final : public Host {
 public:
  // `dialogParent` owns the dialogs; `beforeExit` runs just before 结束程序 ends the
  // process (it removes the stop-signal file).
  WorkbenchHost(QWidget* dialogParent, std::function<void()> beforeExit);

  // The console window, once it exists. Not owned.
  void SetConsole(ConsoleWindow* console) { console_ = console; }

  void AppendConsoleText(std::string_view text) override;
  void ShowConsoleOutput() override;
  int MessageBox(std::string_view text, int style, std::string_view caption) override;
  bool InputBox(std::string_view prompt, std::string_view caption, std::string_view initial, int mode,
                std::string& entered) override;
  void Delay(int milliseconds) override;
  void ProcessEvents() override;
  void KeepResponsive() override;
  void Beep() override;
  // Ends the program at once with the exit code, after `beforeExit`: for 结束程序, and
  // for closing the main window while a script waits.
  [[noreturn]] void ExitProgram(int code);

 private:
  QWidget* dialogParent_;
  std::function<void()> beforeExit_;
  ConsoleWindow* console_ = nullptr;
};

}  // namespace tavrel
