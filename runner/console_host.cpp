#include "runner/console_host.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>
#include <unistd.h>

#include "engine/encoding.h"

namespace tavrel {

void ConsoleHost::AppendConsoleText(std::string_view text) {
  // Standard output gets UTF-8 with every CR LF written as LF, as soon as it is appended.
  std::string utf8 = GbkToUtf8(text);
  std::string out;
  out.reserve(utf8.size() + 1);
  for (char c : utf8) {
    if (pendingCarriageReturn_) {
      pendingCarriageReturn_ = false;
      if (c != '\n') out.push_back('\r');
    }
    if (c == '\r') {
      pendingCarriageReturn_ = true;
      continue;
    }
    out.push_back(c);
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

int ConsoleHost::MessageBox(std::string_view text, int style, std::string_view caption) {
  std::string line = GbkToUtf8(caption) + ": " + GbkToUtf8(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  return DefaultMessageBoxButton(style);
}

bool ConsoleHost::InputBox(std::string_view prompt, std::string_view caption, std::string_view, int,
                           std::string& entered) {
  std::string line;
  if (!std::getline(std::cin, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  entered = Utf8ToGbk(line);
  return true;
}

void ConsoleHost::Delay(int milliseconds) {
  // Waiting lets the canvas's events through first, as the workbench's wait does: what the
  // turtle panel left for a later repaint is shown (and recorded in an animation) before
  // the pause.
  if (beforeWait_) beforeWait_();
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void ConsoleHost::Beep() {
  // The terminal's bell; where standard error is a file or a pipe it would only be a
  // stray byte in someone's log, so the beep is then silent.
  if (isatty(STDERR_FILENO)) {
    std::fputc('\a', stderr);
    std::fflush(stderr);
  }
}

void ConsoleHost::Finish() {
  if (pendingCarriageReturn_) std::fputc('\r', stdout);
  pendingCarriageReturn_ = false;
  std::fflush(stdout);
  std::fflush(stderr);
}

}  // namespace tavrel
