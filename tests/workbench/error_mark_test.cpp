// After a failed run: the failing line marked in the editor until that line is edited or
// the next run starts, and the error explained beside its unchanged text in the message
// box and the hint box.
#include <QPlainTextEdit>
#include <QTest>

#include "tests/workbench/test_support.h"
#include "turtle/console_window.h"
#include "workbench/code_editor.h"
#include "workbench/code_window.h"

namespace tavrel::test {

namespace {

QString HintText(MainWindow& window) {
  auto* hint = window.Console()->findChild<QPlainTextEdit*>(QStringLiteral("编辑框提示栏"));
  return hint ? hint->toPlainText() : QString();
}

}  // namespace

class ErrorMarkTest : public QObject {
  Q_OBJECT

 private slots:
  void failingLineIsMarkedAndExplained() {
    WorkbenchFixture workbench;
    MainWindow& window = workbench.window();
    CodeEditor* editor = window.Code()->Editor();
    workbench.Run(QStringLiteral("x=1\r\n控台输出(x)\r\n前近(100)\r\n控台输出(2)"));
    // The engine's text is unchanged; the explanation and the suggestion stand under it.
    QCOMPARE(workbench.MessageBoxes(), QStringList{QStringLiteral("脚本错误信息：|;3,行;#7,调用未知函数;前近")});
    const QString explanation = workbench.Explanations().value(0);
    QVERIFY2(explanation.contains(QStringLiteral("程序不认识“前近”")), qPrintable(explanation));
    QVERIFY2(explanation.contains(QStringLiteral("你是不是想写 前进？")), qPrintable(explanation));
    QCOMPARE(HintText(window), QStringLiteral(";3,行;#7,调用未知函数;前近\n\n") + explanation);

    QCOMPARE(editor->MarkedLine(LineMark::Error), 3);
    QCOMPARE(editor->CaretLine(), 3);
    // The symbol margin shows while the mark is there; the caret line's grey would hide
    // the mark's colour.
    QVERIFY(editor->SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 1UL) > 0);
    QCOMPARE(editor->SendScintilla(QsciScintillaBase::SCI_GETCARETLINEVISIBLE), 0L);

    // A run without an error takes the mark away.
    workbench.Run(QStringLiteral("x=1"));
    QCOMPARE(editor->MarkedLine(LineMark::Error), 0);
    QCOMPARE(editor->SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 1UL), 0L);
    QVERIFY(workbench.Explanations().isEmpty());
  }

  void markFollowsItsLineUntilThatLineIsEdited() {
    WorkbenchFixture workbench;
    CodeEditor* editor = workbench.window().Code()->Editor();
    workbench.Run(QStringLiteral("x=1\r\ny=2\r\nz=3+\r\nw=4"));
    QCOMPARE(editor->MarkedLine(LineMark::Error), 3);
    // Lines added above and edits of other lines move or keep it.
    editor->insertAt(QStringLiteral("a=0\r\n"), 0, 0);
    QCOMPARE(editor->MarkedLine(LineMark::Error), 4);
    editor->insertAt(QStringLiteral("5"), 4, 3);
    editor->insertAt(QStringLiteral("\r\nb=1"), 1, 3);
    QCOMPARE(editor->MarkedLine(LineMark::Error), 5);
    // An edit of the marked line itself clears it.
    editor->insertAt(QStringLiteral("1"), 4, 4);
    QCOMPARE(editor->MarkedLine(LineMark::Error), 0);

    // Deleting the marked line clears it too.
    workbench.Run(QStringLiteral("x=1\r\ny=2+\r\nz=3"));
    QCOMPARE(editor->MarkedLine(LineMark::Error), 2);
    editor->setSelection(0, 3, 1, 4);
    editor->removeSelectedText();
    QCOMPARE(editor->MarkedLine(LineMark::Error), 0);
  }

  void errorInCalledScriptMarksTheCallAndNamesTheFile() {
    WorkbenchFixture workbench;
    CodeEditor* editor = workbench.window().Code()->Editor();
    WriteWorkingDirectoryFile("sub.txt", "y=1\r\ny=2+\r\n");
    workbench.Run(QStringLiteral("x=1\r\n\r\n调用(\"sub.txt\")"));
    QCOMPARE(workbench.MessageBoxes(), QStringList{QStringLiteral("脚本错误信息：|sub.txt;2,行;#0,表达式错误")});
    QCOMPARE(editor->MarkedLine(LineMark::Error), 3);
    const QString explanation = workbench.Explanations().value(0);
    QVERIFY2(explanation.startsWith(QStringLiteral("出错的是用 调用 运行的脚本 sub.txt 的第 2 行。")), qPrintable(explanation));
    QVERIFY2(explanation.contains(QStringLiteral("这一行以“+”结尾")), qPrintable(explanation));
  }
};

TAVREL_WORKBENCH_TEST(ErrorMarkTest);

}  // namespace tavrel::test
#include "error_mark_test.moc"
