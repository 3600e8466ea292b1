// Times scripts run by the workbench's run action in a shown main window against the same
// scripts in tavrel-run (no window). For a script that draws 100,000 lines the window's
// share should be the throttled repaints, not a flush per line; for a loop of a million
// passes that draws nothing it should be nothing at all: a run at full speed goes through
// no line observer, so the step-by-step machinery costs it nothing.
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/encoding.h"
#include "workbench/code_editor.h"
#include "workbench/code_window.h"
#include "workbench/main_window.h"

namespace {

const char kDrawScript[] =
    "i=0\n"
    "循环(i<100000)\n"
    "前进(i%400)\n"
    "右转(89)\n"
    "i=i+1\n"
    "循环尾()\n";

const char kCountScript[] =
    "i=1\n"
    "循环(i<1000000)\n"
    "i=i+1\n"
    "循环尾()\n"
    "控台输出(i)\n";

double WorkbenchSeconds(tavrel::MainWindow& window, const char* script) {
  window.Code()->Editor()->setText(QString::fromUtf8(script));
  QElapsedTimer timer;
  timer.start();
  window.RunAction();
  return timer.elapsed() / 1000.0;
}

// The same script through the runner, with a canvas of the window's size.
double RunnerSeconds(const QString& folder, const QSize& canvas, const char* script) {
  QFile file(folder + QStringLiteral("/bench.txt"));
  file.open(QIODevice::WriteOnly);
  file.write(QByteArray::fromStdString(tavrel::Utf8ToGbk(script)));
  file.close();
  QProcess runner;
  QElapsedTimer timer;
  timer.start();
  runner.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/tavrel-run"),
               {QStringLiteral("--canvas"), QStringLiteral("%1x%2").arg(canvas.width()).arg(canvas.height()),
                file.fileName()});
  runner.waitForFinished(-1);
  return timer.elapsed() / 1000.0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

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

  std::printf("workbench run (shown window, %s) against tavrel-run with the same canvas\n",
              qPrintable(QGuiApplication::platformName()));
  const struct {
    const char* label;
    const char* script;
  } cases[] = {{"100,000 lines drawn", kDrawScript}, {"1,000,000 passes, nothing drawn", kCountScript}};
  // Wall-clock seconds, so the runner's figure includes its process start; the median of
  // alternating runs keeps a busy machine's moments out of the ratio.
  constexpr int kRuns = 5;
  for (const auto& c : cases) {
    std::vector<double> windowSeconds, runnerSeconds;
    for (int run = 0; run < kRuns; ++run) {
      windowSeconds.push_back(WorkbenchSeconds(window, c.script));
      runnerSeconds.push_back(RunnerSeconds(runDirectory.path(), window.size(), c.script));
    }
    const double windowMedian = Median(windowSeconds);
    const double runnerMedian = Median(runnerSeconds);
    std::printf("%-32s workbench %.3f s, tavrel-run %.3f s, ratio %.2f (medians of %d)\n", c.label, windowMedian,
                runnerMedian, windowMedian / runnerMedian, kRuns);
  }
  return 0;
}
