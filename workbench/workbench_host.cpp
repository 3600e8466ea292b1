#include "workbench/workbench_host.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

#include "turtle/console_window.h"
#include "turtle/qt_text.h"
#include "workbench/dialogs.h"

namespace tavrel {

WorkbenchHost::WorkbenchHost(QWidget* dialogParent, std::function<void()> beforeExit)
    : dialogParent_(dialogParent), beforeExit_(std::move(beforeExit)) {}

void WorkbenchHost::AppendConsoleText(std::string_view text) {
  if (console_) console_->AppendOutput(FromGbk(text));
}

void WorkbenchHost::ShowConsoleOutput() {
  if (console_) console_->ShowOutputTab();
}

int WorkbenchHost::MessageBox(std::string_view text, int style, std::string_view caption) {
  return ShowMessageBox(dialogParent_, FromGbk(text), style, FromGbk(caption));
}

bool WorkbenchHost::InputBox(std::string_view prompt, std::string_view caption, std::string_view initial, int mode,
                             std::string& entered) {
  const QString title = caption.empty() ? QStringLiteral("请输入：") : FromGbk(caption);
  QString text = FromGbk(initial);
  if (!InputDialog::Ask(dialogParent_, title, FromGbk(prompt), text, mode)) return false;
  entered = ToGbk(text);
  return true;
}

void WorkbenchHost::Delay(int milliseconds) {
  if (milliseconds <= 0) {
    ProcessEvents();
    return;
  }
  QEventLoop loop;
  QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

void WorkbenchHost::ProcessEvents() { QCoreApplication::processEvents(); }

void WorkbenchHost::KeepResponsive() {
  // Exposed and resized windows repaint and the window manager's pings are answered, so
  // that it does not offer to kill the program. Keys and clicks wait, and are dropped when
  // the run ends; a close request waits too (the toolkit counts it as input) and is
  // answered after the run.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WorkbenchHost::Beep() { QApplication::beep(); }

void WorkbenchHost::ExitProgram(int code) {
  if (beforeExit_) beforeExit_();
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(code);
}

}  // namespace tavrel
