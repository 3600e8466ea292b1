/*
 * Implements the helpers for the workbench tests. Test classes are kept in a registry held by a
 * function-local static. Modal dialogs are answered by polling timers from the event loop.
 * Settings are redirected for as long as an object lives. A fixture builds a maximised main window
 * in one temporary run directory that all fixtures share. Run starts a 20 ms watcher before
 * RunAction, so message boxes shown during the run are recorded and answered; ConsoleText then
 * finds the console's output edit by its object name. HoldFunctionKeys stays in its own event loop
 * until the process ends.
 */
#include "tests/workbench/test_support.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstdio>
#include <QSettings>
#include <QTest>

#include "engine/paths.h"
#include "engine/run.h"
#include "turtle/console_window.h"
#include "workbench/code_editor.h"
#include "workbench/code_window.h"
#include "workbench/hotkeys.h"

namespace tavrel::test {

// A function-local static, so registrars running in other files' static initialisers can add to it
// whatever order those files are initialised in.
std::vector<std::pair<const char*, TestFactory>>& TestClasses() {
  static std::vector<std::pair<const char*, TestFactory>> classes;
  return classes;
}

QTimer* AnswerNextModal(std::function<void(QWidget*)> action) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(20);
  // Ticks are ignored until a visible modal widget exists. The timer stops and schedules its own
  // deletion before `action` runs, so an action that opens another modal is not answered by this
  // timer again.
  QObject::connect(timer, &QTimer::timeout, timer, [timer, action = std::move(action)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    action(modal);
  });
  timer->start();
  return timer;
}

void ClickButton(QWidget* dialog, const QString& text) {
  // Only the first button whose text matches exactly is clicked; a text with an "&" mnemonic must
  // be given with it.
  for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
    if (button->text() == text) {
      button->click();
      return;
    }
  }
  // QFAIL returns from this helper only; the calling test keeps running after the failure is
  // recorded.
  QFAIL(qPrintable(QStringLiteral("no button %1").arg(text)));
}

void WriteWorkingDirectoryFile(const char* name, const QByteArray& bytes) {
  // The file is created, or truncated if it exists, then written. A failed open returns through
  // QVERIFY before anything is written.
  QFile file(QDir(QString::fromStdString(FileSystemPath(WorkingDirectory()))).filePath(QString::fromUtf8(name)));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Points user-scope INI settings at the temporary folder, so settings written while the object
// lives land there.
ScratchSettings::ScratchSettings() { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder_.path()); }

ScratchSettings::~ScratchSettings() {
  // Sets the path to XDG_CONFIG_HOME, or to ~/.config when that is unset, rather than to whatever
  // path was in force before the constructor ran.
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                     qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config")));
}

namespace {

const QTemporaryDir& SharedRunDirectory() {
  // Created on first use and removed when the program exits, so every fixture in one run sees the
  // same path.
  static QTemporaryDir directory;
  return directory;
}

}  // namespace

QString WorkbenchFixture::runDirectory() const { return SharedRunDirectory().path(); }

WorkbenchFixture::WorkbenchFixture(bool rememberLayout) {
  MainWindow::Options options;
  options.folders = ProgramFolders::InRunDirectory(runDirectory());
  options.rememberLayout = rememberLayout;
  window_ = std::make_unique<MainWindow>(options);
  window_->ShowMaximised();
  window_->OpenToolWindows();
  // A window that was not exposed only logs a warning; the fixture is still built and the test
  // goes on.
  if (!QTest::qWaitForWindowExposed(window_.get())) qWarning("the main window was not exposed");
}

// Destroys the main window first. Left to member order, window_ is declared first and would be
// destroyed last, after the message lists.
WorkbenchFixture::~WorkbenchFixture() { window_.reset(); }

QString WorkbenchFixture::Run(const QString& script) {
  window_->Code()->Editor()->setText(script);
  messageBoxes_.clear();
  explanations_.clear();
  // Every message box of the run is answered; the watcher stays until the run is over.
  QTimer watcher;
  watcher.setInterval(20);
  QObject::connect(&watcher, &QTimer::timeout, [this] {
    // qobject_cast drops modals that are not message boxes, such as input dialogs, so they are
    // left open.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      if (!box->isVisible()) return;
      messageBoxes_.append(box->windowTitle() + QLatin1Char('|') + box->text());
      explanations_.append(box->informativeText());
      // Each box gives one entry "title|text". It is answered with its default button, or rejected
      // when it has none.
      box->defaultButton() ? box->defaultButton()->click() : box->reject();
    }
  });
  watcher.start();
  window_->RunAction();
  return ConsoleText();
}

QString WorkbenchFixture::ConsoleText() const {
  auto* output = window_->Console()->findChild<QPlainTextEdit*>(QStringLiteral("编辑框控台输出"));
  // An empty string when no output edit carries that name.
  return output ? output->toPlainText() : QString();
}

int HoldFunctionKeys() {
  QWidget owner;
  owner.setWindowTitle(QStringLiteral("first-workbench"));
  owner.show();
  HotkeyTable table;
  GlobalHotkeys keys(&owner, table, [&table](int identifier) {
    // Prints the slot for each hotkey identifier. The flush lets a process reading this one's
    // output see each line at once.
    std::printf("slot %d\n", table.SlotOf(identifier));
    std::fflush(stdout);
  });
  keys.RegisterAll();
  std::printf("ready\n");
  std::fflush(stdout);
  // Returns the event loop's exit code as the program's result.
  return QApplication::exec();
}

void KeepScreenshot(QWidget* window, const char* name) {
  const QString folder = qEnvironmentVariable("TAVREL_SCREENSHOTS");
  if (folder.isEmpty()) return;
  // Lets pending events be handled before grab renders the widget. A failed save is not reported.
  QApplication::processEvents();
  window->grab().save(QDir(folder).filePath(QString::fromUtf8(name) + QStringLiteral(".png")));
}

}  // namespace tavrel::test
