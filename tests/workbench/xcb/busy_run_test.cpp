// A run that keeps the program busy, on a real X display: the keys and clicks given
// meanwhile are neither handled during the run nor replayed after it. Run under xvfb-run;
// the keys are typed by xdotool, as a user would.
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "engine/run.h"
#include "tests/workbench/test_support.h"
#include "turtle/turtle_panel.h"
#include "workbench/code_editor.h"
#include "workbench/code_window.h"

namespace tavrel::test {

namespace {

// A script that keeps the program busy for the given time, with no wait, then writes the
// time it started, which tells one run from the next.
QString BusyScript(int milliseconds) {
  return QStringLiteral("t=取启动时间()\r\n循环(取启动时间()<t+%1)\r\n循环尾()\r\n控台输出(t)").arg(milliseconds);
}

}  // namespace

class BusyRunTest : public QObject {
  Q_OBJECT

 private slots:
  // F5 and a click on "F5.运行代码" during a busy run started a fresh run once the run
  // ended; typed keys landed in the editor. They are dropped.
  void inputDuringABusyRunIsDropped() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    WorkbenchFixture workbench;
    MainWindow& main = workbench.window();
    const QString script = BusyScript(2500);
    main.Code()->Editor()->setText(script);
    main.Code()->Editor()->setFocus();
    main.Code()->Editor()->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(main.winId())});
    auto* runButton = main.Code()->findChild<QPushButton*>(QStringLiteral("按钮运行代码"));
    const QPoint button = runButton->mapToGlobal(runButton->rect().center());
    // The user presses F5 three times, types and clicks the run button while the script
    // runs.
    QVERIFY(QProcess::startDetached(
        QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("sleep 1; xdotool key F5 F5 F5 type abc; xdotool mousemove %1 %2 click 1")
                                   .arg(button.x())
                                   .arg(button.y())}));
    main.RunAction();
    const QString firstRun = workbench.ConsoleText();
    QVERIFY2(firstRun.endsWith(QStringLiteral("\n 运行完毕\n")), qPrintable(firstRun));
    QTest::qWait(1500);
    QVERIFY(!RunInProgress());
    QCOMPARE(workbench.ConsoleText(), firstRun);
    QCOMPARE(main.Code()->Editor()->text(), script);

    // Input after the run is handled as ever.
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("z")});
    QTRY_COMPARE_WITH_TIMEOUT(main.Code()->Editor()->text(), script + QStringLiteral("z"), 5000);
    main.Panel().Forward(40);
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("F4")});
    QTRY_COMPARE_WITH_TIMEOUT(main.Panel().GetY(), 0.0, 5000);
  }
};

TAVREL_WORKBENCH_TEST(BusyRunTest);

}  // namespace tavrel::test

#include "busy_run_test.moc"
