// Times a script that draws 100,000 lines, run by the workbench's run action in a shown
// main window, against the same script in tavrel-run (no window): the window's share should
// be the throttled repaints, not a flush per line.
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "engine/encoding.h"
#include "workbench/code_editor.h"
#include "workbench/code_window.h"
#include "workbench/main_window.h"

namespace {

const char kScript[] =
    "i=0\n"
    "循环(i<100000)\n"
    "前进(i%400)\n"
    "右转(89)\n"
    "i=i+1\n"
    "循环尾()\n";

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QTemporaryDir runDirectory;

  tavrel::MainWindow::Options options;
  options.folders = tavrel::ProgramFolders::InRunDirectory(runDirectory.path());
  options.takeHotkeys = false;
  tavrel::MainWindow window(options);
  window.resize(1024, 768);
  window.show();
  window.OpenToolWindows();
  if (!QTest::qWaitForWindowExposed(&window)) std::fprintf(stderr, "the window was not exposed\n");
  window.Code()->Editor()->setText(QString::fromUtf8(kScript));

  QElapsedTimer timer;
  timer.start();
  window.RunAction();
  const double windowSeconds = timer.elapsed() / 1000.0;

  // The same script through the runner, with a canvas of the same size.
  QFile script(runDirectory.path() + QStringLiteral("/draw.txt"));
  script.open(QIODevice::WriteOnly);
  script.write(QByteArray::fromStdString(tavrel::Utf8ToGbk(kScript)));
  script.close();
  const QSize canvas = window.size();
  QProcess runner;
  timer.restart();
  runner.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/tavrel-run"),
               {QStringLiteral("--canvas"), QStringLiteral("%1x%2").arg(canvas.width()).arg(canvas.height()),
                script.fileName()});
  runner.waitForFinished(-1);
  const double runnerSeconds = timer.elapsed() / 1000.0;

  std::printf("workbench run (shown window, %s): %.3f s\n", qPrintable(QGuiApplication::platformName()), windowSeconds);
  std::printf("tavrel-run, same canvas:            %.3f s\n", runnerSeconds);
  std::printf("ratio:                              %.2f\n", windowSeconds / runnerSeconds);
  return 0;
}
