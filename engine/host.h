// Everything a built-in needs from the program around the engine goes through the host:
// the workbench implements it with windows, the runner with standard input and output.
// The program installs its host with the rest of its bindings (engine/bindings.h).
#pragma once

#include <string>
#include <string_view>

namespace tavrel {

class Host {
 public:
  virtual ~Host() = default;

  // Appends code page 936 text (line ends as CR LF) to the console output box.
  virtual void AppendConsoleText(std::string_view text) = 0;
  // Brings the console's output tab to the front.
  virtual void ShowConsoleOutput() {}

  // A message box; the style is the sum of the button, icon, default-button and modality
  // codes. Returns the pressed button's number (0 OK, 1 Cancel, 2 Abort, 3 Retry,
  // 4 Ignore, 5 Yes, 6 No).
  virtual int MessageBox(std::string_view text, int style, std::string_view caption) = 0;

  // A modal input box (mode 1 any text, 2 whole numbers, 3 decimals, 4 password). True
  // when confirmed, with the entered text in `entered`.
  virtual bool InputBox(std::string_view prompt, std::string_view caption, std::string_view initial, int mode,
                        std::string& entered) = 0;

  // Waits the given milliseconds while letting the program's events through.
  virtual void Delay(int milliseconds) = 0;
  // Lets pending events through once, without waiting.
  virtual void ProcessEvents() {}
  // Called every few tens of milliseconds while a script keeps the thread busy between
  // waits: the host answers its window system (repaints, a window manager asking whether
  // the program is alive) without taking any user input.
  virtual void KeepResponsive() {}

  // The desktop's bell.
  virtual void Beep() {}
};

// The button a message box of this style answers with when nobody presses one: its
// default button.
int DefaultMessageBoxButton(int style);

}  // namespace tavrel
