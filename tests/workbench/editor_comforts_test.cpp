// The editor's comforts: find and replace on Chinese text, go to line, and the zoom that
// the program's settings keep between sessions.
#include <QCheckBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include "engine/encoding.h"
#include "tests/workbench/test_support.h"
#include "workbench/code_editor.h"
#include "workbench/code_window.h"
#include "workbench/find_dialog.h"

namespace tavrel::test {

namespace {

// A document position as a character index of the text.
int CharacterIndex(const CodeEditor& editor, long position) {
  return static_cast<int>(QString::fromStdString(editor.Utf8Text().substr(0, static_cast<size_t>(position))).size());
}

void PressCtrl(QWidget* widget, Qt::Key key) { QTest::keyClick(widget, key, Qt::ControlModifier); }

}  // namespace

class EditorComfortsTest : public QObject {
  Q_OBJECT

 private slots:
  // Each press of find next (n) or find previous (p), from the start of the text, selects
  // the match starting at the listed character; "-" where nothing is found.
  void find_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QString>("presses");
    QTest::addColumn<QString>("starts");
    QTest::newRow("next goes round the end") << "ab ab ab" << "ab" << false << "nnnn" << "0 3 6 0";
    QTest::newRow("previous goes round the start") << "ab ab ab" << "ab" << false << "pppn" << "6 3 0 3";
    QTest::newRow("Chinese, the look-alike passed over")
        << "前进(10)\r\n前近(20)\r\n前进(30)" << "前进" << false << "nnp" << "0 16 0";
    QTest::newRow("one character of a word") << "前进前进" << "进" << false << "nn" << "1 3";
    QTest::newRow("any case") << "Abc abc ABC" << "abc" << false << "nnn" << "0 4 8";
    QTest::newRow("match case") << "Abc abc ABC" << "abc" << true << "nn" << "4 4";
    QTest::newRow("not found") << "前进(10)" << "前近" << false << "n" << "-";
  }

  void find() {
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(bool, matchCase);
    QFETCH(QString, presses);
    QFETCH(QString, starts);
    CodeWindow window;
    window.Editor()->setText(text);
    window.OpenFind(false);
    FindDialog* finder = window.Finder();
    finder->FindText()->setText(find);
    finder->MatchCase()->setChecked(matchCase);
    QStringList got;
    for (const QChar press : presses) {
      const bool found = press == QLatin1Char('n') ? finder->FindNext() : finder->FindPrevious();
      const long start = window.Editor()->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
      const long end = window.Editor()->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
      QVERIFY(!found || CharacterIndex(*window.Editor(), end) - CharacterIndex(*window.Editor(), start) == find.size());
      got << (found ? QString::number(CharacterIndex(*window.Editor(), start)) : QStringLiteral("-"));
    }
    QCOMPARE(got.join(QLatin1Char(' ')), starts);
    QCOMPARE(finder->Status(), starts == QLatin1String("-") ? QStringLiteral("找不到“%1”").arg(find) : QString());
  }

  void replaceAll_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("count");
    QTest::newRow("Chinese names") << "前近(10)\r\n前近(20)\r\n前进(30)" << "前近" << "前进" << false
                                   << "前进(10)\r\n前进(20)\r\n前进(30)" << 2;
    QTest::newRow("longer replacement up to the end") << "前近前近" << "前近" << "前进了" << false << "前进了前进了" << 2;
    QTest::newRow("replacement holds the text") << "a,a" << "a" << "aa" << false << "aa,aa" << 2;
    QTest::newRow("to nothing") << "1+2+3" << "+" << "" << false << "123" << 2;
    QTest::newRow("any case") << "Abc abc" << "abc" << "x" << false << "x x" << 2;
    QTest::newRow("match case") << "Abc abc" << "abc" << "x" << true << "Abc x" << 1;
    QTest::newRow("none") << "前进(10)" << "前近" << "x" << false << "前进(10)" << 0;
  }

  void replaceAll() {
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(QString, replacement);
    QFETCH(bool, matchCase);
    QFETCH(QString, result);
    QFETCH(int, count);
    CodeWindow window;
    window.Editor()->setText(text);
    window.OpenFind(true);
    FindDialog* finder = window.Finder();
    finder->FindText()->setText(find);
    finder->ReplacementText()->setText(replacement);
    finder->MatchCase()->setChecked(matchCase);
    QCOMPARE(finder->ReplaceAll(), count);
    QCOMPARE(window.Editor()->text(), result);
    QCOMPARE(finder->Status(), count ? QStringLiteral("替换了 %1 处").arg(count) : QStringLiteral("找不到“%1”").arg(find));
    // One undo takes the whole replacement back.
    window.Editor()->undo();
    QCOMPARE(window.Editor()->text(), text);
  }

  // Replace changes the selected match only, and goes on to the next one; a selection
  // that is no match is not replaced.
  void replaceOne() {
    CodeWindow window;
    window.Editor()->setText(QStringLiteral("前近=1\r\n前近=2"));
    window.OpenFind(true);
    FindDialog* finder = window.Finder();
    finder->FindText()->setText(QStringLiteral("前近"));
    finder->ReplacementText()->setText(QStringLiteral("前进"));
    window.Editor()->SendScintilla(QsciScintillaBase::SCI_SETSEL, 6UL, 8L);  // =1
    finder->ReplaceOne();
    QCOMPARE(window.Editor()->text(), QStringLiteral("前近=1\r\n前近=2"));
    QCOMPARE(window.Editor()->CaretLine(), 2);
    QCOMPARE(window.Editor()->selectedText(), QStringLiteral("前近"));
    finder->ReplaceOne();
    QCOMPARE(window.Editor()->text(), QStringLiteral("前近=1\r\n前进=2"));
    QCOMPARE(window.Editor()->CaretLine(), 1);
    QCOMPARE(window.Editor()->selectedText(), QStringLiteral("前近"));
  }

  // Ctrl+F and Ctrl+H open the find window with the selection to find; Ctrl+G asks for a
  // line among those of the text and goes there. None of them types into the script.
  void keys() {
    WorkbenchFixture workbench;
    CodeWindow* window = workbench.window().Code();
    CodeEditor* editor = window->Editor();
    editor->setText(QStringLiteral("x=1\r\n前近(10)\r\nx=3\r\nx=4\r\nx=5"));
    editor->SendScintilla(QsciScintillaBase::SCI_SETSEL, 5UL, 11L);  // 前近
    PressCtrl(editor, Qt::Key_H);
    QVERIFY(window->Finder() && window->Finder()->isVisible());
    QCOMPARE(window->Finder()->FindText()->text(), QStringLiteral("前近"));
    QCOMPARE(window->Finder()->focusWidget(), window->Finder()->ReplacementText());
    window->Finder()->close();

    int offeredMaximum = 0;
    int offeredValue = 0;
    AnswerNextModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<QInputDialog*>(modal);
      QVERIFY(dialog);
      offeredMaximum = dialog->intMaximum();
      offeredValue = dialog->intValue();
      dialog->setIntValue(4);
      dialog->accept();
    });
    PressCtrl(editor, Qt::Key_G);
    QCOMPARE(offeredMaximum, 5);
    QCOMPARE(offeredValue, 2);
    QCOMPARE(editor->CaretLine(), 4);
    QCOMPARE(editor->text(), QStringLiteral("x=1\r\n前近(10)\r\nx=3\r\nx=4\r\nx=5"));
  }

  // Ctrl+=, Ctrl+- and Ctrl with the wheel zoom the editor; the zoom is there again at the
  // next start, and Ctrl+0 takes it back.
  void zoomIsKeptBetweenSessions() {
    ScratchSettings settings;
    {
      WorkbenchFixture workbench(true);
      CodeEditor* editor = workbench.window().Code()->Editor();
      QCOMPARE(editor->Zoom(), 0);
      PressCtrl(editor, Qt::Key_Equal);
      PressCtrl(editor, Qt::Key_Equal);
      PressCtrl(editor, Qt::Key_Minus);
      QCOMPARE(editor->Zoom(), 1);
      const QPointF inside(20, 20);
      QWheelEvent wheel(inside, editor->viewport()->mapToGlobal(inside), QPoint(), QPoint(0, 120), Qt::NoButton,
                        Qt::ControlModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(editor->viewport(), &wheel);
      QCOMPARE(editor->Zoom(), 2);
      QCOMPARE(editor->text(), QString());
    }
    {
      WorkbenchFixture workbench(true);
      CodeEditor* editor = workbench.window().Code()->Editor();
      QCOMPARE(editor->Zoom(), 2);
      PressCtrl(editor, Qt::Key_0);
      QCOMPARE(editor->Zoom(), 0);
    }
    WorkbenchFixture workbench(true);
    QCOMPARE(workbench.window().Code()->Editor()->Zoom(), 0);
  }

  // However far it is zoomed out (keys or the wheel), the text stays readable, also at
  // the next start.
  void zoomStopsAtAReadableSize() {
    ScratchSettings settings;
    {
      WorkbenchFixture workbench(true);
      CodeEditor* editor = workbench.window().Code()->Editor();
      for (int i = 0; i < 20; ++i) PressCtrl(editor, Qt::Key_Minus);
      const QPointF inside(20, 20);
      QWheelEvent wheel(inside, editor->viewport()->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
                        Qt::ControlModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(editor->viewport(), &wheel);
      QCOMPARE(editor->Zoom(), editor->MinZoom());
      QVERIFY(editor->font().pointSize() + editor->Zoom() >= CodeEditor::kSmallestPointSize);
      for (int i = 0; i < 40; ++i) PressCtrl(editor, Qt::Key_Equal);
      QCOMPARE(editor->Zoom(), CodeEditor::kMaxZoom);
      for (int i = 0; i < 40; ++i) PressCtrl(editor, Qt::Key_Minus);
    }
    WorkbenchFixture workbench(true);
    CodeEditor* editor = workbench.window().Code()->Editor();
    QCOMPARE(editor->Zoom(), editor->MinZoom());
  }

  // Enter in the find field finds the next match, also after 关闭 was clicked once.
  void enterFindsAfterTheWindowWasClosed() {
    WorkbenchFixture workbench;
    CodeWindow* window = workbench.window().Code();
    CodeEditor* editor = window->Editor();
    editor->setText(QStringLiteral("甲乙甲乙甲"));
    window->OpenFind(false);
    FindDialog* finder = window->Finder();
    finder->FindText()->setText(QStringLiteral("甲"));
    QPushButton* close = nullptr;
    for (QPushButton* button : finder->findChildren<QPushButton*>())
      if (button->text() == QStringLiteral("关闭")) close = button;
    QVERIFY(close);
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!finder->isVisible());
    window->OpenFind(false);
    QTest::keyClick(finder->FindText(), Qt::Key_Return);
    QVERIFY(finder->isVisible());
    QTest::keyClick(finder->FindText(), Qt::Key_Return);
    QVERIFY(finder->isVisible());
    QCOMPARE(CharacterIndex(*editor, editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART)), 2);
  }

  // F1 looks up the selection, or with none the word the caret stands in.
  void helpKeyLooksUpTheWordAtTheCaret_data() {
    QTest::addColumn<int>("caret");  // a byte position of the document; -1 selects 右转
    QTest::addColumn<QString>("looked");
    QTest::newRow("inside a word") << 3 << QStringLiteral("前进");
    QTest::newRow("at its end") << 6 << QStringLiteral("前进");
    QTest::newRow("selection wins") << -1 << QStringLiteral("右转");
    QTest::newRow("inside a number") << 8 << QStringLiteral("10");
  }
  void helpKeyLooksUpTheWordAtTheCaret() {
    QFETCH(int, caret);
    QFETCH(QString, looked);
    WorkbenchFixture workbench;
    CodeEditor* editor = workbench.window().Code()->Editor();
    editor->setText(QStringLiteral("前进(10)\r\n右转(90)"));
    if (caret < 0) {
      editor->SendScintilla(QsciScintillaBase::SCI_SETSEL, 12UL, 18L);
    } else {
      editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(caret));
    }
    QCOMPARE(QString::fromStdString(GbkToUtf8(editor->LookUpText())), looked);
  }
};

TAVREL_WORKBENCH_TEST(EditorComfortsTest);

}  // namespace tavrel::test

#include "editor_comforts_test.moc"
