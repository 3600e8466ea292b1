// The run action: console messages, the error message box, the busy mark of the run
// button, the stop-signal file, stopping a running script and F5 during a run.
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QFile>
#include <QTest>
#include <atomic>
#include <thread>

#include "engine/context.h"
#include "engine/run.h"
#include "tests/workbench/test_support.h"
#include "turtle/console_window.h"
#include "turtle_core/turtle_panel.h"
#include "workbench/code_editor.h"
#include "workbench/code_window.h"

namespace tavrel::test {

// Each slot builds its own WorkbenchFixture and drives the main window through Run, whose return
// value is the console text of that run; message boxes are read back afterwards through
// MessageBoxes.
class RunTest : public QObject {
  Q_OBJECT

 private slots:
  // Without a current script file the name before 开始运行 and 运行完毕 is empty, which is why every
  // expected console text here begins with a space.
  void consoleMessages_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("console");
    QTest::addColumn<QStringList>("messageBoxes");
    QTest::newRow("empty editor") << QString() << QStringLiteral(" 开始运行\n 运行完毕\n") << QStringList();
    QTest::newRow("output lines") << QStringLiteral("控台输出(\"甲乙\")\r\n控台输出(1+2)")
                                  << QStringLiteral(" 开始运行\n甲乙\n3\n 运行完毕\n") << QStringList();
    QTest::newRow("error in line 2")
        << QStringLiteral("控台输出(\"before\")\r\nx = 1 +\r\n控台输出(\"after\")")
        << QStringLiteral(" 开始运行\nbefore\n错误信息：;2,行;#0,表达式错误\n 异常终止\n")
        << QStringList{QStringLiteral("脚本错误信息：|;2,行;#0,表达式错误")};
    // 结束脚本 ends the run before "b" is printed, yet it counts as a normal end: 运行完毕 and no message
    // box.
    QTest::newRow("end script is no error") << QStringLiteral("控台输出(\"a\")\r\n结束脚本()\r\n控台输出(\"b\")")
                                            << QStringLiteral(" 开始运行\na\n 运行完毕\n") << QStringList();
    // Characters that code page 936 cannot hold reach the script as "?".
    QTest::newRow("characters beyond the code page") << QStringLiteral("控台输出(\"ก中😀\")")
                                                     << QStringLiteral(" 开始运行\n?中?\n 运行完毕\n") << QStringList();
  }

  void consoleMessages() {
    QFETCH(QString, script);
    QFETCH(QString, console);
    QFETCH(QStringList, messageBoxes);
    WorkbenchFixture workbench;
    QCOMPARE(workbench.Run(script), console);
    QCOMPARE(workbench.MessageBoxes(), messageBoxes);
    // Whatever the row, after the run the button is back to its idle colour, the stop-signal file
    // is gone and the stop flag is set again.
    QCOMPARE(workbench.window().Code()->RunButtonColor(), kRunIdleColor);
    QVERIFY(!QFile::exists(workbench.window().StopSignalFile()));
    QVERIFY(StopFlagIsSet());
  }

  void startLineNamesTheCurrentScript() {
    WorkbenchFixture workbench;
    workbench.window().Code()->SetCurrentScriptFile("\xbb\xad.txt");  // 画.txt in code page 936
    QCOMPARE(workbench.Run(QString()), QStringLiteral("画.txt 开始运行\n画.txt 运行完毕\n"));
    // The end line names the script current at the end: here it changes while the script
    // waits, as a save under a new name would change it.
    QTimer::singleShot(50, [&workbench] { workbench.window().Code()->SetCurrentScriptFile("b.txt"); });
    // The 50 ms timer fires during the 300 ms wait, so the start line keeps 画.txt while the end
    // line already shows b.txt.
    QCOMPARE(workbench.Run(QStringLiteral("延迟(300)")), QStringLiteral("画.txt 开始运行\nb.txt 运行完毕\n"));
  }

  void busyMarkAndStopSignalFileDuringTheRun() {
    WorkbenchFixture workbench;
    MainWindow& window = workbench.window();
    // Start values that the timer must overwrite; if it never fired during the run, both checks
    // below fail.
    int colourDuringRun = -1;
    bool fileDuringRun = false;
    // 延迟 lets events through, so a timer can look at the window while the script waits.
    QTimer::singleShot(100, [&] {
      colourDuringRun = window.Code()->RunButtonColor();
      fileDuringRun = QFile::exists(window.StopSignalFile());
    });
    // The 400 ms wait is long enough for the 100 ms timer to fire while the run is still busy.
    workbench.Run(QStringLiteral("延迟(400)"));
    QCOMPARE(colourDuringRun, kRunBusyColor);
    QVERIFY(fileDuringRun);
    QCOMPARE(window.Code()->RunButtonColor(), kRunIdleColor);
    QVERIFY(!QFile::exists(window.StopSignalFile()));
  }

  void deletingTheSignalFileStopsAnEndlessLoop() {
    WorkbenchFixture workbench;
    const QString signalFile = workbench.window().StopSignalFile();
    // The stop window works from another process; here a thread plays its part.
    std::atomic<bool> deleted{false};
    // The thread polls for up to 100 × 10 ms for the signal file to appear, then waits 300 ms so
    // that the loop is surely running before the file is deleted.
    std::thread stopper([&] {
      for (int i = 0; i < 100 && !QFile::exists(signalFile); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      QFile::remove(signalFile);
      deleted = true;
    });
    QElapsedTimer clock;
    clock.start();
    // 循环(1) … 循环尾() loops forever; only deleting the signal file ends it.
    const QString console = workbench.Run(QStringLiteral("a = 0\r\n循环(1)\r\na = a + 1\r\n循环尾()"));
    // The time is taken before join, so the thread's own wait is not counted.
    const qint64 elapsed = clock.elapsed();
    stopper.join();
    QVERIFY(deleted);
    // A stop by deleting the file ends like a normal run, with 运行完毕 and no message box.
    QCOMPARE(console, QStringLiteral(" 开始运行\n 运行完毕\n"));
    QVERIFY(workbench.MessageBoxes().isEmpty());
    // 300 ms before the deletion, at most 300 ms until the watch notices, and some slack.
    QVERIFY2(elapsed < 1500, qPrintable(QString::number(elapsed)));
  }

  void runActionEmptiesGlobalsAndSendsTheTurtleHome() {
    WorkbenchFixture workbench;
    workbench.Run(QStringLiteral("#x = 5\r\n前进(50)"));
    // This proves the first run really moved the turtle, so the zero checks after the next run
    // mean something.
    QVERIFY(workbench.window().Panel().GetY() != 0);
    // #x prints as nothing between the brackets, so starting the second run emptied the global set
    // by the first.
    QCOMPARE(workbench.Run(QStringLiteral("控台输出(\"[\" $ #x $ \"]\")")), QStringLiteral(" 开始运行\n[]\n 运行完毕\n"));
    QCOMPARE(workbench.window().Panel().GetX(), 0.0);
    QCOMPARE(workbench.window().Panel().GetY(), 0.0);
  }

  void runActionDuringARunClearsGlobalsButStartsNoSecondRun() {
    WorkbenchFixture workbench;
    // RunAction fires 100 ms into the 300 ms wait; the expected console holds one start/end pair
    // with an empty #a, so the call cleared the globals without starting a nested run.
    QTimer::singleShot(100, [&] { workbench.window().RunAction(); });
    const QString console = workbench.Run(QStringLiteral("#a = 1\r\n延迟(300)\r\n控台输出(\"[\" $ #a $ \"]\")"));
    QCOMPARE(console, QStringLiteral(" 开始运行\n[]\n 运行完毕\n"));
  }

  void turtleBuiltinsKeepTheConsoleInStep() {
    WorkbenchFixture workbench;
    workbench.Run(QStringLiteral("画笔颜色(255)\r\n画笔尺寸(0)\r\n抬笔()\r\n橡皮(1)\r\n绘图模式(2)\r\n背景颜色(65280)"));
    ConsoleWindow* console = workbench.window().Console();
    QCOMPARE(console->findChild<ColorPickerButton*>(QStringLiteral("颜色选择器画笔颜色"))->Value(), 255);
    QCOMPARE(console->findChild<ColorPickerButton*>(QStringLiteral("颜色选择器背景颜色"))->Value(), 65280);
    // The script asks for pen size 0, but the console's size box is expected to show 1.
    QCOMPARE(console->findChild<QLineEdit*>(QStringLiteral("编辑框画笔尺寸"))->text(), QStringLiteral("1"));
    QVERIFY(!console->findChild<QCheckBox*>(QStringLiteral("选择框落笔"))->isChecked());
    QVERIFY(console->findChild<QCheckBox*>(QStringLiteral("选择框橡皮"))->isChecked());
    QCOMPARE(console->findChild<QComboBox*>(QStringLiteral("组合框绘图模式"))->currentIndex(), 2);
  }

  void messageAndInputBoxesOfScripts() {
    WorkbenchFixture workbench;
    // The handler answers the input dialog that 输入框 opens: the initial text must be selected, is
    // replaced, and is confirmed.
    AnswerNextModal([](QWidget* dialog) {
      QCOMPARE(dialog->windowTitle(), QStringLiteral("请输入："));
      auto* entry = dialog->findChild<QLineEdit*>(QStringLiteral("编辑框输入"));
      QCOMPARE(entry->selectedText(), QStringLiteral("初始"));
      entry->setText(QStringLiteral("输入的字"));
      ClickButton(dialog, QStringLiteral("确认输入(&O)"));
    });
    // The expected line shows 输入框 giving 1, followed by the typed text read back through 变量名.
    QCOMPARE(workbench.Run(QStringLiteral("控台输出(输入框(\"\", \"\", \"初始\", 变量名) $ 变量名)")),
             QStringLiteral(" 开始运行\n1输入的字\n 运行完毕\n"));
  }
};

TAVREL_WORKBENCH_TEST(RunTest);

}  // namespace tavrel::test

#include "run_test.moc"
