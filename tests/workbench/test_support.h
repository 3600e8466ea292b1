// Helpers shared by the workbench tests: a registry of test classes run by one program,
// answering modal dialogs from a timer, and a main window set up in a scratch run
// directory.
#pragma once

#include <QApplication>
#include <QObject>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "workbench/main_window.h"

namespace tavrel::test {

// Test classes register themselves with TAVREL_WORKBENCH_TEST(Class); the program runs
// the class named by its first argument, or all of them.
using TestFactory = std::function<std::unique_ptr<QObject>()>;
std::vector<std::pair<const char*, TestFactory>>& TestClasses();

struct TestRegistrar {
  TestRegistrar(const char* name, TestFactory factory) { TestClasses().emplace_back(name, std::move(factory)); }
};

#define TAVREL_WORKBENCH_TEST(Class) \
  static ::tavrel::test::TestRegistrar registrar_##Class(#Class, [] { return std::make_unique<Class>(); })

// The test program's argument that makes it a stand-in for another workbench: it holds
// F1 to F10, prints "ready", then "slot N" for each key it acts on, until it is killed.
inline constexpr char kHoldFunctionKeys[] = "--hold-function-keys";
int HoldFunctionKeys();

// With TAVREL_SCREENSHOTS set to a folder, keeps what `window` shows there as NAME.png, for
// a person to look at; does nothing otherwise.
void KeepScreenshot(QWidget* window, const char* name);

// Runs `action` on the next modal widget that appears (a message box, an input dialog),
// from the event loop that shows it. The returned timer is owned by the application and
// stops itself after one answer.
QTimer* AnswerNextModal(std::function<void(QWidget*)> action);

// Clicks the button of a message box whose text is `text`.
void ClickButton(QWidget* dialog, const QString& text);

// Writes a file (its bytes as given) into the engine's working directory, where 调用 finds
// the scripts it calls.
void WriteWorkingDirectoryFile(const char* name, const QByteArray& bytes);

// The program's settings in a folder of their own for the life of the object.
class ScratchSettings {
 public:
  ScratchSettings();
  ~ScratchSettings();

 private:
  QTemporaryDir folder_;
};

// A main window whose run directory is a temporary folder; no stop process is started.
// The tool windows are open. Every fixture of the test program shares the one run
// directory, as the runs of the program share its stop-signal file: the watch thread of a
// run ends only once that file is gone, a little after its run, and must find the file
// of the next run rather than a missing file of its own.
class WorkbenchFixture {
 public:
  // With `rememberLayout`, the tool windows open where the program's settings keep them,
  // and are kept there when the window closes.
  explicit WorkbenchFixture(bool rememberLayout = false);
  ~WorkbenchFixture();

  MainWindow& window() { return *window_; }
  QString runDirectory() const;
  // Puts a script (UTF-8) into the editor and runs the run action. Message boxes that the
  // run shows are answered with their default button, and their texts are collected.
  QString Run(const QString& script);
  // The console output text, with line ends as "\n".
  QString ConsoleText() const;
  const QStringList& MessageBoxes() const { return messageBoxes_; }
  // The explanation under each message box's text, "" for a box without one.
  const QStringList& Explanations() const { return explanations_; }

 private:
  std::unique_ptr<MainWindow> window_;
  QStringList messageBoxes_;
  QStringList explanations_;
};

}  // namespace tavrel::test
