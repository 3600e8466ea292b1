// A recorded run that never ends, ended by the stop window's 终止, on a real X display:
// what the screen shows of the canvas afterwards is the canvas with one sprite, where it
// stands, and nothing of the places the sprite passed. Run under xvfb-run.
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "tests/workbench/test_support.h"
#include "turtle/turtle_panel.h"
#include "turtle/turtle_view.h"
#include "workbench/canvas_area.h"
#include "workbench/code_window.h"

namespace tavrel::test {

class RecordedStopTest : public QObject {
  Q_OBJECT

 private slots:
  void stoppedRecordingLeavesOneSprite() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    WorkbenchFixture workbench;
    MainWindow& window = workbench.window();
    QTemporaryDir folder;
    // Four tries: the fault was seen once in four.
    for (int attempt = 0; attempt < 4; ++attempt) {
      window.Code()->SetAnimationFile(folder.filePath(QStringLiteral("run%1.gif").arg(attempt)));
      // The stop window's 终止 removes the signal file while the script loops.
      QTimer::singleShot(400 + 150 * attempt, &window, [&window] { QFile::remove(window.StopSignalFile()); });
      workbench.Run(QStringLiteral("循环(1==1)\r\n前进(7)\r\n右转(13)\r\n循环尾()"));
      QTest::qWait(300);
      QWidget* canvas = window.Canvas()->View();
      const QPoint origin = canvas->mapToGlobal(QPoint(0, 0)) - window.screen()->geometry().topLeft();
      const QImage shown = window.screen()
                               ->grabWindow(0, origin.x(), origin.y(), window.Panel().Width(), window.Panel().Height())
                               .toImage()
                               .convertToFormat(QImage::Format_RGB32);
      const QImage expected = window.Panel().RenderWithSprite();
      QCOMPARE(shown.size(), expected.size());
      // The tool windows stand over the bottom of the canvas; the top is free.
      int differing = 0;
      for (int y = 0; y < expected.height() * 2 / 5; ++y)
        for (int x = 0; x < expected.width(); ++x) differing += shown.pixel(x, y) != expected.pixel(x, y);
      QVERIFY2(differing == 0, qPrintable(QStringLiteral("try %1: %2 pixels differ").arg(attempt).arg(differing)));
      QVERIFY(QFile::exists(folder.filePath(QStringLiteral("run%1.gif").arg(attempt))));
    }
  }
};

TAVREL_WORKBENCH_TEST(RecordedStopTest);

}  // namespace tavrel::test

#include "recorded_stop_test.moc"
