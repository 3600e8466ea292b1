// The code check in the workbench: before every run and from the menu, yellow marks on
// the lines with a mistake that runs without an error, and what each means in the hint
// box. A run goes on exactly as without the check.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "engine/encoding.h"
#include "tests/workbench/test_support.h"
#include "turtle/console_window.h"
#include "workbench/code_editor.h"
#include "workbench/code_window.h"

namespace tavrel::test {

namespace {

// One of each mistake the check knows, on lines 2, 3, 4, 5 and 7.
const QString kFiveMistakes = QStringLiteral(
    "x = 1\r\n"
    "控台输出(你好)\r\n"
    "前进 100\r\n"
    "如果(x = 1)\r\n"
    "  控台输出(\"对了)\r\n"
    "如果尾()\r\n"
    "循环(x < 3)\r\n"
    "  x = x + 1\r\n");

QPlainTextEdit* HintBox(MainWindow& window) {
  return window.Console()->findChild<QPlainTextEdit*>(QStringLiteral("编辑框提示栏"));
}

bool HintTabInFront(MainWindow& window) {
  const auto* tabs = window.Console()->findChild<QTabWidget*>();
  return tabs && tabs->currentWidget() && tabs->currentWidget()->isAncestorOf(HintBox(window));
}

}  // namespace

class CodeCheckTest : public QObject {
  Q_OBJECT

 private slots:
  void runMarksTheMistakesAndRunsAsBefore() {
    WorkbenchFixture workbench;
    MainWindow& window = workbench.window();
    CodeEditor* editor = window.Code()->Editor();
    workbench.Run(kFiveMistakes);
    QCOMPARE(editor->WarningLines(), (std::vector<int>{2, 3, 4, 5, 7}));
    QVERIFY(editor->SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 1UL) > 0);
    const QString hint = HintBox(window)->toPlainText();
    for (const QString& part : {QStringLiteral("第 2 行：你好 没有加引号，是想写 \"你好\" 吗？"),
                                QStringLiteral("第 3 行：前进 后面要加括号：前进(100)"),
                                QStringLiteral("第 4 行：括号里的 = 不会比较两边，比较请写 =="),
                                QStringLiteral("第 5 行：引号"), QStringLiteral("第 7 行：这个 循环")})
      QVERIFY2(hint.contains(part), qPrintable(hint));
    // The run itself is untouched: it ran to its end, and the console stays in front.
    QVERIFY(workbench.MessageBoxes().isEmpty());
    QVERIFY2(workbench.ConsoleText().contains(QStringLiteral("\n对了)\n")), qPrintable(workbench.ConsoleText()));
    QVERIFY2(workbench.ConsoleText().contains(QStringLiteral("运行完毕")), qPrintable(workbench.ConsoleText()));
    QVERIFY(!HintTabInFront(window));

    // An edit of a marked line takes its mark away; the next run checks again.
    const long lineEnd = editor->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, 4UL);
    editor->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(lineEnd), "\"");
    QCOMPARE(editor->WarningLines(), (std::vector<int>{2, 3, 4, 7}));
    workbench.Run(QStringLiteral("x = 1\r\n控台输出(x)"));
    QVERIFY(editor->WarningLines().empty());
  }

  void menuEntryChecksWithoutRunning() {
    WorkbenchFixture workbench;
    MainWindow& window = workbench.window();
    CodeEditor* editor = window.Code()->Editor();
    workbench.Run(QStringLiteral("控台输出(\"一\")"));
    const QString console = workbench.ConsoleText();
    editor->SetText(Utf8ToGbk(kFiveMistakes.toStdString()));
    auto* check = window.Code()->findChild<QPushButton*>(QStringLiteral("按钮代码体检"));
    QVERIFY(check);
    QCOMPARE(check->text(), QStringLiteral("代码体检"));
    check->click();
    QCOMPARE(editor->WarningLines(), (std::vector<int>{2, 3, 4, 5, 7}));
    QVERIFY(HintTabInFront(window));
    QVERIFY(HintBox(window)->toPlainText().startsWith(QStringLiteral("代码体检：有 5 处")));
    QCOMPARE(workbench.ConsoleText(), console);

    editor->SetText(Utf8ToGbk("x = 1\r\n控台输出(x)"));
    check->click();
    QVERIFY(editor->WarningLines().empty());
    QCOMPARE(HintBox(window)->toPlainText(), QStringLiteral("代码体检：没有发现问题。"));
    QCOMPARE(editor->SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 1UL), 0L);
  }
};

TAVREL_WORKBENCH_TEST(CodeCheckTest);

}  // namespace tavrel::test

#include "code_check_test.moc"
