// The stop window: placement, its button, and closing itself once the signal file is gone.
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "tests/workbench/test_support.h"
#include "workbench/program_folders.h"
#include "workbench/stop_window.h"

namespace tavrel::test {

class StopWindowTest : public QObject {
  Q_OBJECT

  static void CreateFile(const QString& path) {
    // The file is created empty; QVERIFY inside this helper returns only from the helper, not from
    // the calling test.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
  }

 private slots:
  void buttonDeletesTheSignalFile() {
    QTemporaryDir directory;
    const QString signalFile = ProgramFolders::InRunDirectory(directory.path()).StopSignalFile();
    // The signal file is "temp" directly inside the run directory.
    QCOMPARE(signalFile, directory.path() + QStringLiteral("/temp"));
    CreateFile(signalFile);
    StopWindow window(signalFile);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.size(), QSize(40, 25));
    const QRect screen = window.screen()->geometry();
    // The window is centred at the top edge: on a screen 1920 wide, x = 960 - 20 = 940, half of
    // its 40-pixel width left of centre.
    QCOMPARE(window.pos(), QPoint(screen.width() / 2 - 20, 0));
    auto* button = window.findChild<QPushButton*>(QStringLiteral("按钮终止"));
    QCOMPARE(button->text(), QStringLiteral("终止"));
    QCOMPARE(button->toolTip(), QStringLiteral("强行终止程序运行！"));
    // While the file exists the window stays open, even several hundred milliseconds after it was
    // shown.
    QTest::qWait(400);
    QVERIFY(window.isVisible());
    button->click();
    // Both checks come right after the click with no waiting, so the file is deleted and the
    // window hidden within the click itself.
    QVERIFY(!QFile::exists(signalFile));
    QVERIFY(!window.isVisible());
  }

  void closesItselfWhenTheFileIsGone() {
    QTemporaryDir directory;
    const QString signalFile = ProgramFolders::InRunDirectory(directory.path()).StopSignalFile();
    CreateFile(signalFile);
    StopWindow window(signalFile);
    window.show();
    QTest::qWait(350);
    QVERIFY(window.isVisible());
    QFile::remove(signalFile);
    // The window notices the removal only after some delay, so it is polled for up to one second.
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 1000);
  }
};

TAVREL_WORKBENCH_TEST(StopWindowTest);

}  // namespace tavrel::test

#include "stop_window_test.moc"
