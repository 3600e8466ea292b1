// The code editor: its settings, the margin rule, the text conversions, tidying, and the
// places where the completion plugs in.
#include <QInputMethodEvent>
#include <QTest>

#include "tests/workbench/test_support.h"
#include "workbench/code_editor.h"
#include "workbench/code_window.h"

namespace tavrel::test {

namespace {

// Records what the editor hands to the completion.
class RecordingCompletion : public CompletionHandler {
 public:
  // Keeps each character in the code-page form the editor hands over, so a committed 前 is recorded
  // as two code-page bytes rather than as UTF-8.
  void CharacterAdded(CodeEditor&, const std::string& character) override { characters.push_back(character); }
  // Keeps the chosen item; the list type is not recorded.
  void UserListChosen(CodeEditor&, int listType, const std::string& item) override { chosen.push_back(item); }
  // Counted so the test can tell which keys and clicks end a completion.
  void ResetCompletion() override { ++resets; }

  std::vector<std::string> characters;
  std::vector<std::string> chosen;
  int resets = 0;
};

}  // namespace

class EditorTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row sends one Scintilla query with its argument and expects the value a fresh editor
  // reports. For the two margin queries the argument is the margin number.
  void settings_data() {
    QTest::addColumn<uint>("message");
    QTest::addColumn<ulong>("argument");
    QTest::addColumn<long>("value");
    QTest::newRow("UTF-8 code page") << uint(QsciScintillaBase::SCI_GETCODEPAGE) << 0UL << 65001L;
    QTest::newRow("not read-only") << uint(QsciScintillaBase::SCI_GETREADONLY) << 0UL << 0L;
    QTest::newRow("horizontal scroll bar") << uint(QsciScintillaBase::SCI_GETHSCROLLBAR) << 0UL << 1L;
    QTest::newRow("vertical scroll bar") << uint(QsciScintillaBase::SCI_GETVSCROLLBAR) << 0UL << 1L;
    QTest::newRow("white space hidden") << uint(QsciScintillaBase::SCI_GETVIEWWS) << 0UL << 0L;
    QTest::newRow("CR LF line ends") << uint(QsciScintillaBase::SCI_GETEOLMODE) << 0UL << long(QsciScintillaBase::SC_EOL_CRLF);
    QTest::newRow("caret width") << uint(QsciScintillaBase::SCI_GETCARETWIDTH) << 0UL << 1L;
    QTest::newRow("caret period") << uint(QsciScintillaBase::SCI_GETCARETPERIOD) << 0UL << 500L;
    QTest::newRow("caret line shown") << uint(QsciScintillaBase::SCI_GETCARETLINEVISIBLE) << 0UL << 1L;
    QTest::newRow("caret line colour") << uint(QsciScintillaBase::SCI_GETCARETLINEBACK) << 0UL << 0xECECECL;
    QTest::newRow("no indentation guides") << uint(QsciScintillaBase::SCI_GETINDENTATIONGUIDES) << 0UL << 0L;
    QTest::newRow("no wrapping") << uint(QsciScintillaBase::SCI_GETWRAPMODE) << 0UL << 0L;
    QTest::newRow("line numbers in margin 0") << uint(QsciScintillaBase::SCI_GETMARGINTYPEN) << 0UL
                                              << long(QsciScintillaBase::SC_MARGIN_NUMBER);
    QTest::newRow("no symbol margin") << uint(QsciScintillaBase::SCI_GETMARGINWIDTHN) << 1UL << 0L;
  }

  void settings() {
    QFETCH(uint, message);
    QFETCH(ulong, argument);
    QFETCH(long, value);
    CodeEditor editor;
    QCOMPARE(editor.SendScintilla(message, argument), value);
  }

  // The line-number margin grows by 7 pixels for each digit of the line count: 9 lines need 10, 10
  // to 99 lines need 17, and 100 lines need 24.
  void marginRule_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<long>("width");
    QTest::newRow("9 lines") << 9 << 10L;
    QTest::newRow("10 lines") << 10 << 17L;
    QTest::newRow("99 lines") << 99 << 17L;
    QTest::newRow("100 lines") << 100 << 24L;
  }

  void marginRule() {
    QFETCH(int, lines);
    QFETCH(long, width);
    CodeEditor editor;
    editor.resize(300, 200);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // lines - 1 copies of "x\r\n" followed by a last "x" give exactly `lines` lines, with no empty
    // line after them.
    editor.setText(QString(QStringLiteral("x\r\n")).repeated(lines - 1) + QStringLiteral("x"));
    // QTRY_COMPARE polls, because the width may settle only after the event loop has run.
    QTRY_COMPARE(editor.SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 0UL), width);
  }

  // From 1000 lines on, and with a larger font, the margin still shows every digit of the
  // largest line number (drawn 3 pixels from the margin's right edge).
  void marginFitsTheLargestNumber_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("zoom");
    QTest::newRow("1000 lines") << 1000 << 0;
    QTest::newRow("5500 lines") << 5500 << 0;
    QTest::newRow("10000 lines") << 10000 << 0;
    QTest::newRow("99 lines, zoomed") << 99 << 6;
  }

  void marginFitsTheLargestNumber() {
    QFETCH(int, lines);
    QFETCH(int, zoom);
    CodeEditor editor;
    editor.resize(300, 200);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // The zoom is set before the text, so the margin must be sized for the larger font.
    editor.SendScintilla(QsciScintillaBase::SCI_SETZOOM, static_cast<unsigned long>(zoom));
    editor.setText(QString(QStringLiteral("x\r\n")).repeated(lines - 1) + QStringLiteral("x"));
    const QByteArray largest = QByteArray::number(lines);
    // The room needed is the pixel width of the largest number in the line-number style, plus the
    // 3-pixel gap. For 10000 lines that is the width of "10000" plus 3.
    const long needed = editor.SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH, ulong(QsciScintillaBase::STYLE_LINENUMBER),
                                             largest.constData()) + 3;
    QTRY_VERIFY2(editor.SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 0UL) >= needed,
                 qPrintable(QStringLiteral("%1 < %2").arg(editor.SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 0UL)).arg(needed)));
  }

  void textThroughTheCodePage() {
    CodeEditor editor;
    // SetText and Text work in code-page bytes, while text() gives the Unicode that the editor
    // holds as UTF-8.
    editor.SetText("\xc7\xb0\xbd\xf8(1)\r\nx");  // 前进(1)
    QCOMPARE(editor.text(), QStringLiteral("前进(1)\r\nx"));
    QCOMPARE(editor.Text(), std::string("\xc7\xb0\xbd\xf8(1)\r\nx"));
    editor.setText(QStringLiteral("ก中😀"));
    // Characters the code page lacks come back as '?'. The emoji, which takes two UTF-16 units,
    // becomes a single '?'.
    QCOMPARE(editor.Text(), std::string("?\xd6\xd0?"));
    QCOMPARE(FromEditorText("\xe4\xb8\xad"), std::string("\xd6\xd0"));
    QCOMPARE(ToEditorText("\xd6\xd0"), std::string("\xe4\xb8\xad"));
    // Positions count UTF-8 bytes. ก and 中 take 3 each, so 0 to 6 selects both, and SelectionText
    // gives '?' followed by the second character's bytes.
    editor.SendScintilla(QsciScintillaBase::SCI_SETSEL, 0UL, 6L);
    QCOMPARE(editor.SelectionText(), std::string("?\xd6\xd0"));
    editor.ClearAll();
    QCOMPARE(editor.Text(), std::string());
  }

  void tidyKeepsTheCaretLine() {
    CodeWindow window;
    CodeEditor* editor = window.Editor();
    editor->setText(QStringLiteral("如果(a>b)\r\n前进(1)\r\n如果尾()\r\n"));
    editor->setCursorPosition(1, 3);
    window.TidyCode();
    // Tidying adds blanks around operators and before brackets, indents the line between 如果 and
    // 如果尾 by four spaces, and drops the last line end.
    QCOMPARE(editor->text(), QStringLiteral("如果 (a > b)\r\n    前进 (1)\r\n如果尾 ()"));
    int line = -1, index = -1;
    editor->getCursorPosition(&line, &index);
    QCOMPARE(line, 1);
    QCOMPARE(index, 0);
  }

  void completionHooks() {
    CodeEditor editor;
    RecordingCompletion completion;
    editor.SetCompletionHandler(&completion);
    editor.show();
    editor.setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    QTest::keyClicks(&editor, QStringLiteral("q"));
    QInputMethodEvent chinese;
    chinese.setCommitString(QStringLiteral("前"));
    QApplication::sendEvent(&editor, &chinese);
    // Typed keys and input method commits both reach CharacterAdded, each in code-page form.
    QCOMPARE(completion.characters, (std::vector<std::string>{"q", "\xc7\xb0"}));
    for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Escape, Qt::Key_Left, Qt::Key_Right, Qt::Key_Delete}) {
      QTest::keyClick(&editor, key);
    }
    // Each of the five editing and moving keys resets the completion once.
    QCOMPARE(completion.resets, 5);
    QTest::keyClick(&editor, Qt::Key_Up);
    QTest::keyClick(&editor, Qt::Key_Return);
    // Up and Return do not reset, so the count stays at 5.
    QCOMPARE(completion.resets, 5);
    QTest::mouseClick(editor.viewport(), Qt::LeftButton);
    QCOMPARE(completion.resets, 6);

    // A user list of type 1 is shown with one item, passed to Scintilla in UTF-8. Completing it
    // hands the item back to UserListChosen in code-page form.
    editor.SendScintilla(QsciScintillaBase::SCI_USERLISTSHOW, 1UL, ToEditorText("\xc7\xb0\xbd\xf8()").c_str());
    QVERIFY(editor.SendScintilla(QsciScintillaBase::SCI_AUTOCACTIVE));
    editor.SendScintilla(QsciScintillaBase::SCI_AUTOCCOMPLETE);
    QCOMPARE(completion.chosen, (std::vector<std::string>{"\xc7\xb0\xbd\xf8()"}));
  }

  void ctrlKeysTypeNothing() {
    CodeEditor editor;
    editor.show();
    editor.setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    for (Qt::Key key : {Qt::Key_1, Qt::Key_Plus, Qt::Key_Equal, Qt::Key_Minus, Qt::Key_Space}) {
      // None of these Ctrl combinations may insert a character, not even Ctrl with a digit or
      // Space.
      QTest::keyClick(&editor, key, Qt::ControlModifier);
    }
    QTest::keyClick(&editor, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(editor.text(), QString());
    // The editor's commands keep their keys: select all, then type over the selection.
    QTest::keyClicks(&editor, QStringLiteral("ab"));
    QTest::keyClick(&editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&editor, QStringLiteral("1+"));
    QCOMPARE(editor.text(), QStringLiteral("1+"));
  }
};

TAVREL_WORKBENCH_TEST(EditorTest);

}  // namespace tavrel::test

#include "editor_test.moc"
