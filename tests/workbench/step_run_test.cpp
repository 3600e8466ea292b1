// Runs one line at a time and slow runs: where each line waits, what the editor, the step
// window and its variables show there, the change of pace, the stop window's signal
// ending a waiting run, and a run at full speed that nothing observes.
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>
#include <array>
#include <functional>

#include "engine/compiled.h"
#include "engine/run.h"
#include "turtle/console_window.h"
#include "turtle/turtle_panel.h"
#include "tests/workbench/test_support.h"
#include "workbench/code_editor.h"
#include "workbench/code_window.h"
#include "workbench/step_controller.h"
#include "workbench/step_window.h"

namespace tavrel::test {

namespace {

struct Stop {
  int depth;
  int line;
  int editorMark;      // the executing line the editor marks
  int calledViewMark;  // the line marked in the called script's view, 0 when hidden
};

// Starts a paced run and answers each line with `answer`, recording where it stopped.
std::vector<Stop> PacedRun(MainWindow& window, StepController::Pace pace, const std::function<void(int)>& answer) {
  std::vector<Stop> stops;
  QObject context;
  QObject::connect(&window.Stepping(), &StepController::lineReached, &context, [&](int depth, int line) {
    StepWindow* steps = window.Steps();
    stops.push_back({depth, line, window.Code()->Editor()->MarkedLine(LineMark::Executing),
                     steps->CalledScriptView()->isVisible() ? steps->CalledScriptView()->MarkedLine(LineMark::Executing) : 0});
    const int count = static_cast<int>(stops.size());
    QTimer::singleShot(0, &context, [&answer, count] { answer(count); });
  });
  window.PacedRun(pace);
  return stops;
}

// The value column of the variable `name` under the group whose title starts with `group`.
QString ValueOf(QTreeWidget* tree, const QString& group, const QString& name, QTreeWidgetItem** found = nullptr) {
  for (int g = 0; g < tree->topLevelItemCount(); ++g) {
    QTreeWidgetItem* top = tree->topLevelItem(g);
    if (!top->text(0).startsWith(group)) continue;
    for (int i = 0; i < top->childCount(); ++i) {
      if (top->child(i)->text(0) != name) continue;
      if (found) *found = top->child(i);
      return top->child(i)->text(1);
    }
  }
  return QStringLiteral("<none>");
}

}  // namespace

class StepRunTest : public QObject {
  Q_OBJECT

 private slots:
  void stepsWaitAtEachLineAndShowTheState() {
    WorkbenchFixture workbench;
    MainWindow& window = workbench.window();
    WriteWorkingDirectoryFile("sub.txt", "y=5\r\n#g=y*2\r\n");
    window.Code()->Editor()->setText(
        QStringLiteral("x=1\r\n定义数组(a,3)\r\na.2=\"乙\"\r\n// 注释\r\n调用(\"sub.txt\")\r\n控台输出(#g)"));
    QString xAtFourthLine, arrayAtFourthLine, memberAtFourthLine, globalAtLast, whereInCall;
    const std::vector<Stop> stops = PacedRun(window, StepController::Pace::Step, [&](int count) {
      QTreeWidget* tree = window.Steps()->Variables();
      if (count == 4) {
        xAtFourthLine = ValueOf(tree, QStringLiteral("局部变量（主脚本）"), QStringLiteral("x"));
        QTreeWidgetItem* array = nullptr;
        arrayAtFourthLine = ValueOf(tree, QStringLiteral("局部变量（主脚本）"), QStringLiteral("a"), &array);
        if (array && array->childCount() == 3) memberAtFourthLine = array->child(1)->text(0) + "=" + array->child(1)->text(1);
      }
      if (count == 5) whereInCall = window.Steps()->WhereText();
      if (count == 7) globalAtLast = ValueOf(tree, QStringLiteral("全局变量"), QStringLiteral("#g"));
      window.PacedRun(StepController::Pace::Step);  // F11: the next line
    });
    // The comment line is not a step; the called script's lines are, with its view.
    const std::vector<std::array<int, 4>> expected = {{1, 1, 1, 0}, {1, 2, 2, 0}, {1, 3, 3, 0}, {1, 5, 5, 0},
                                                      {2, 1, 5, 1}, {2, 2, 5, 2}, {1, 6, 6, 0}};
    QCOMPARE(stops.size(), expected.size());
    for (size_t i = 0; i < stops.size(); ++i) {
      const std::array<int, 4> got{stops[i].depth, stops[i].line, stops[i].editorMark, stops[i].calledViewMark};
      QCOMPARE(got, expected[i]);
    }
    QCOMPARE(xAtFourthLine, QStringLiteral("1"));
    QCOMPARE(arrayAtFourthLine, QStringLiteral("数组，3 个成员"));
    QCOMPARE(memberAtFourthLine, QStringLiteral("a.2=乙"));
    QCOMPARE(whereInCall, QStringLiteral("下一行：主脚本 第 5 行 → 调用 sub.txt 第 1 行"));
    QCOMPARE(globalAtLast, QStringLiteral("10"));
    QCOMPARE(workbench.ConsoleText(), QStringLiteral(" 开始运行\n10\n 运行完毕\n"));
    QCOMPARE(window.Code()->Editor()->MarkedLine(LineMark::Executing), 0);
    QVERIFY(!window.Stepping().Active());
  }

  void slowRunGoesOnAloneAndStepKeyHoldsIt() {
    WorkbenchFixture workbench;
    MainWindow& window = workbench.window();
    window.Stepping().SetSlowDelay(10);
    window.Code()->Editor()->setText(QStringLiteral("x=1\r\nx=2\r\nx=3\r\nx=4"));
    std::vector<Stop> stops = PacedRun(window, StepController::Pace::Slow, [](int) {});
    QCOMPARE(stops.size(), size_t(4));

    // F11 during a slow run holds it where it is, a second F11 runs one line, F12 lets
    // it go on.
    StepController::Pace paceAtThird = StepController::Pace::Slow;
    stops = PacedRun(window, StepController::Pace::Slow, [&](int count) {
      if (count == 2) {
        window.PacedRun(StepController::Pace::Step);
        window.PacedRun(StepController::Pace::Step);
      }
      if (count == 3) {
        paceAtThird = window.Stepping().CurrentPace();
        window.PacedRun(StepController::Pace::Slow);
      }
    });
    QCOMPARE(stops.size(), size_t(4));
    QCOMPARE(paceAtThird, StepController::Pace::Step);
  }

  void stopSignalEndsAWaitingLine() {
    WorkbenchFixture workbench;
    MainWindow& window = workbench.window();
    window.Code()->Editor()->setText(QStringLiteral("控台输出(1)\r\n控台输出(2)"));
    // The stop window's 终止 removes the signal file; the run ends without a next step.
    const std::vector<Stop> stops =
        PacedRun(window, StepController::Pace::Step, [&](int) { QFile::remove(window.StopSignalFile()); });
    QCOMPARE(stops.size(), size_t(1));
    QCOMPARE(workbench.ConsoleText(), QStringLiteral(" 开始运行\n 运行完毕\n"));
    QVERIFY(workbench.MessageBoxes().isEmpty());
  }

  // F5 while a line waits lets the run go on at full speed from that line: nothing is
  // cleared, no line waits again, and the editor's mark goes.
  void runKeyDuringAStepRunGoesOnAtFullSpeed() {
    WorkbenchFixture workbench;
    MainWindow& window = workbench.window();
    window.Code()->Editor()->setText(QStringLiteral("#g=1\r\n前进(50)\r\n控台输出(#g)\r\n控台输出(2)"));
    int markAfterRunKey = -1;
    const std::vector<Stop> stops = PacedRun(window, StepController::Pace::Step, [&](int count) {
      if (count == 2) {
        window.RunAction();
        markAfterRunKey = window.Code()->Editor()->MarkedLine(LineMark::Executing);
        return;
      }
      window.PacedRun(StepController::Pace::Step);
    });
    QCOMPARE(stops.size(), size_t(2));
    QCOMPARE(markAfterRunKey, 0);
    QCOMPARE(workbench.ConsoleText(), QStringLiteral(" 开始运行\n1\n2\n 运行完毕\n"));
    QCOMPARE(window.Panel().Y(), 50.0);
    QVERIFY(!window.Stepping().Active());
  }

  // During a paced run the text cannot change under the marks: the editor is read-only,
  // F3 leaves the text alone, and the hint box says how the run ends.
  void editorHoldsStillDuringAPacedRun() {
    WorkbenchFixture workbench;
    MainWindow& window = workbench.window();
    CodeEditor* editor = window.Code()->Editor();
    const QString script = QStringLiteral("x  =  1\r\n如果(x==1)\r\nx=2\r\n如果尾()");
    editor->setText(script);
    bool readOnly = false;
    QString textAfterTidy, hint;
    PacedRun(window, StepController::Pace::Step, [&](int count) {
      if (count == 1) {
        readOnly = editor->isReadOnly();
        window.DispatchSlot(3);
        window.Code()->TidyCode();
        textAfterTidy = editor->text();
        hint = window.Console()->findChild<QPlainTextEdit*>(QStringLiteral("编辑框提示栏"))->toPlainText();
      }
      window.PacedRun(StepController::Pace::Step);
    });
    QVERIFY(readOnly);
    QCOMPARE(textAfterTidy, script);
    QVERIFY2(hint.contains(QStringLiteral("F5")) && hint.contains(QStringLiteral("终止")), qPrintable(hint));
    QVERIFY(!editor->isReadOnly());
    window.Code()->TidyCode();
    QVERIFY(editor->text() != script);
  }

  // Closed with ×, the window comes back whole at the next F11 of the same run.
  void stepWindowClosedComesBackWhole() {
    WorkbenchFixture workbench;
    MainWindow& window = workbench.window();
    window.Code()->Editor()->setText(QStringLiteral("x=1\r\nx=2\r\nx=3"));
    bool shownAfterClose = true, shownAgain = false;
    QString variableAgain;
    PacedRun(window, StepController::Pace::Step, [&](int count) {
      StepWindow* steps = window.Steps();
      if (count == 1) {
        steps->parentWidget()->close();
        shownAfterClose = steps->isVisible();
      }
      if (count == 2) {
        KeepScreenshot(&window, "step-window-reopened");
        shownAgain = steps->isVisible() && steps->parentWidget()->isVisible();
        variableAgain = ValueOf(steps->Variables(), QStringLiteral("局部变量（主脚本）"), QStringLiteral("x"));
      }
      window.PacedRun(StepController::Pace::Step);
    });
    QVERIFY(!shownAfterClose);
    QVERIFY(shownAgain);
    QCOMPARE(variableAgain, QStringLiteral("1"));
  }

  // A called script is shown as 调用 reads it: a UTF-8 file in its own characters, line
  // for line, and a compiled one not at all, its line number only.
  void calledScriptsAreShownAsTheyRun() {
    WorkbenchFixture workbench;
    MainWindow& window = workbench.window();
    const QString callee = QStringLiteral("// 子脚本\r\ny=1\r\n\r\n// 第四行\r\ny=2");
    WriteWorkingDirectoryFile("子.txt", callee.toUtf8());
    WriteWorkingDirectoryFile("密.ejb", QByteArray::fromStdString(EncodeCompiledScript("z=1\r\nz=2")));
    window.Code()->Editor()->setText(QStringLiteral("调用(\"子.txt\")\r\n调用(\"密.ejb\")"));
    QString shownCallee, whereCompiled;
    bool compiledViewShown = true;
    const std::vector<Stop> stops = PacedRun(window, StepController::Pace::Step, [&](int count) {
      StepWindow* steps = window.Steps();
      if (count == 4) KeepScreenshot(&window, "step-window-utf8-callee");
      if (count == 2) shownCallee = steps->CalledScriptView()->text();
      if (count == 6) {
        compiledViewShown = steps->CalledScriptView()->isVisible();
        whereCompiled = steps->WhereText();
      }
      window.PacedRun(StepController::Pace::Step);
    });
    QCOMPARE(shownCallee, callee);
    const std::vector<std::array<int, 4>> expected = {{1, 1, 1, 0}, {2, 2, 1, 2}, {2, 3, 1, 3}, {2, 5, 1, 5},
                                                      {1, 2, 2, 0}, {2, 1, 2, 0}, {2, 2, 2, 0}};
    QCOMPARE(stops.size(), expected.size());
    for (size_t i = 0; i < stops.size(); ++i) {
      const std::array<int, 4> got{stops[i].depth, stops[i].line, stops[i].editorMark, stops[i].calledViewMark};
      QCOMPARE(got, expected[i]);
    }
    QVERIFY(!compiledViewShown);
    QCOMPARE(whereCompiled, QStringLiteral("下一行：主脚本 第 2 行 → 调用 密.ejb（编译过的脚本） 第 1 行"));
  }

  // A new paced run shows nothing of the run before, also when it never reaches a line.
  void newRunStartsWithAnEmptyView() {
    WorkbenchFixture workbench;
    MainWindow& window = workbench.window();
    window.Code()->Editor()->setText(QStringLiteral("x=1\r\nx=2"));
    PacedRun(window, StepController::Pace::Step, [&](int) { window.PacedRun(StepController::Pace::Step); });
    QVERIFY(window.Steps()->Variables()->topLevelItemCount() > 0);
    window.Code()->Editor()->setText(QStringLiteral("// 只有注释"));
    PacedRun(window, StepController::Pace::Step, [&](int) { window.PacedRun(StepController::Pace::Step); });
    QCOMPARE(window.Steps()->Variables()->topLevelItemCount(), 0);
  }

  void runAtFullSpeedIsNotObserved() {
    WorkbenchFixture workbench;
    int reached = 0;
    QObject::connect(&workbench.window().Stepping(), &StepController::lineReached, [&reached] { ++reached; });
    QCOMPARE(workbench.Run(QStringLiteral("x=1\r\n控台输出(x)")), QStringLiteral(" 开始运行\n1\n 运行完毕\n"));
    QCOMPARE(reached, 0);
  }
};

TAVREL_WORKBENCH_TEST(StepRunTest);

}  // namespace tavrel::test

#include "step_run_test.moc"
