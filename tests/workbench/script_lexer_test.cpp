// The editor's colours: what each character of a line is coloured as, and that an edit
// restyles only what it touched.
#include <QTest>

#include "builtins/groups.h"
#include "engine/encoding.h"
#include "tests/workbench/test_support.h"
#include "turtle/turtle_builtins.h"
#include "workbench/code_editor.h"
#include "workbench/script_lexer.h"

namespace tavrel::test {

namespace {

// One letter per style, in the order of ScriptStyle.
constexpr char kStyleLetters[] = "dKBGNTCO";

// The styles of a text's characters as letters, one per character; "!" where the bytes of
// one character differ in style.
QString StyleLetters(const QString& line) {
  RegisterCoreBuiltins();
  RegisterTurtleBuiltins();
  const ScriptNames names = ScriptNames::FromRegistry();
  const QByteArray utf8 = line.toUtf8();
  std::vector<char> styles;
  StyleScriptText(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), names, styles);
  QString letters;
  for (qsizetype i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    const qsizetype length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    bool same = true;
    for (qsizetype k = 1; k < length; ++k) same = same && styles[static_cast<size_t>(i + k)] == styles[static_cast<size_t>(i)];
    letters += same ? QChar(kStyleLetters[static_cast<int>(styles[static_cast<size_t>(i)])]) : QChar('!');
    i += length;
  }
  return letters;
}

}  // namespace

class ScriptLexerTest : public QObject {
  Q_OBJECT

 private slots:
  void charactersTakeTheirStyle_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("styles");
    QTest::newRow("flow keyword, name, operators, number") << QStringLiteral("如果(x>=1)") << QStringLiteral("KKOdOONO");
    QTest::newRow("built-in call") << QStringLiteral("前进(100)") << QStringLiteral("BBONNNO");
    QTest::newRow("full-width forms as the engine folds them")
        << QStringLiteral("如果（x＞１）") << QStringLiteral("KKOdONO");
    QTest::newRow("quoted text keeps its spaces") << QStringLiteral("写文字(\"甲 乙\")") << QStringLiteral("BBBOTTTTTO");
    QTest::newRow("curly quotes") << QStringLiteral("控台输出(“前进”)") << QStringLiteral("BBBBOTTTTO");
    QTest::newRow("unclosed text runs to the line end") << QStringLiteral("写文字(\"ab") << QStringLiteral("BBBOTTT");
    QTest::newRow("comment line after spaces") << QStringLiteral("  // 前进(1)") << QStringLiteral("CCCCCCCCCC");
    QTest::newRow("comment with a full-width slash") << QStringLiteral("／注释") << QStringLiteral("CCC");
    QTest::newRow("slashes after a statement are operators") << QStringLiteral("x=1//a") << QStringLiteral("dONOOd");
    QTest::newRow("number absorbs letters and dots") << QStringLiteral("a=3.5e+1.2.3") << QStringLiteral("dONNNNONNNNN");
    QTest::newRow("global names") << QStringLiteral("#总分=#总分+1") << QStringLiteral("GGGOGGGON");
    QTest::newRow("built-in in capitals") << QStringLiteral("播放MP3()") << QStringLiteral("BBBBBOO");
    QTest::newRow("a longer name is not the built-in") << QStringLiteral("前进1(5)") << QStringLiteral("dddONO");
    QTest::newRow("call and return keywords") << QStringLiteral("r=调用(\"a.txt\")") << QStringLiteral("dOKKOTTTTTTTO");
    QTest::newRow("characters beyond the code page") << QStringLiteral("x=\"😀\"") << QStringLiteral("dOTTT");
  }

  void charactersTakeTheirStyle() {
    QFETCH(QString, line);
    QFETCH(QString, styles);
    QCOMPARE(StyleLetters(line), styles);
  }

  void linesAreStyledOnTheirOwn() {
    // An unclosed quote or a comment never reaches the next line.
    QCOMPARE(StyleLetters(QStringLiteral("x=\"ab\r\n前进(1)\n//c\ny")), QStringLiteral("dOTTTddBBONOdCCCCd"));
  }

  void editorColoursItsText() {
    RegisterCoreBuiltins();
    RegisterTurtleBuiltins();
    CodeEditor editor;
    editor.resize(400, 300);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.SetText(Utf8ToGbk("如果(1)\r\n前进(5)"));
    editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
    QCOMPARE(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 0UL), long(kStyleKeyword));
    const long secondLine = editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 1UL);
    QCOMPARE(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(secondLine)),
             long(kStyleBuiltin));
    // The colours are readable on white; the caret line keeps its specified grey.
    QCOMPARE(editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, static_cast<unsigned long>(kStyleBuiltin)),
             0xFFFFFFL);
    QCOMPARE(editor.SendScintilla(QsciScintillaBase::SCI_GETCARETLINEBACK), 0xECECECL);
  }

  void anEditRestylesOnlyFromItsLine() {
    RegisterCoreBuiltins();
    RegisterTurtleBuiltins();
    CodeEditor editor;
    editor.resize(400, 300);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QString text;
    for (int i = 0; i < 5000; ++i) text += QStringLiteral("前进(%1)\r\n").arg(i);
    editor.SetText(Utf8ToGbk(text.toStdString()));
    QCoreApplication::processEvents();
    // Only the lines on the screen are styled at first; the styled end moves with the view.
    const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    QVERIFY(editor.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED) < length / 10);
    editor.SendScintilla(QsciScintillaBase::SCI_GOTOLINE, 2500UL);
    QCoreApplication::processEvents();
    const long line2500 = editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 2500UL);
    QCOMPARE(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(line2500)),
             long(kStyleBuiltin));
    // Typing on that line styles it again, and not the thousands of lines after it.
    editor.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(line2500), "x=");
    QCoreApplication::processEvents();
    QCOMPARE(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(line2500)),
             long(kStyleDefault));
    QVERIFY(editor.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED) < length * 6 / 10);
  }
};

TAVREL_WORKBENCH_TEST(ScriptLexerTest);

}  // namespace tavrel::test

#include "script_lexer_test.moc"
