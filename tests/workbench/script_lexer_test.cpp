// The editor's colours: what each character of a line is coloured as, and that an edit
// restyles only what it touched.
#include <QTest>

#include "builtins/groups.h"
#include "engine/context.h"
#include "engine/encoding.h"
#include "tests/workbench/test_support.h"
#include "turtle_core/turtle_builtins.h"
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

// A line as the engine reads it: normalised and lexed, one "kind text" item a token, the
// bracket the lexer drops after a called name put back, operators one character each,
// and the empty values it inserts between commas left out.
QString EngineReading(const QString& line) {
  const std::string normalised = NormaliseLine(Utf8ToGbk(line.toStdString()), false);
  if (!normalised.empty() && normalised.front() == '/') return QStringLiteral("注释");
  QStringList items;
  for (const Token& token : Lex(normalised)) {
    const QString text = QString::fromStdString(GbkToUtf8(token.text));
    switch (token.kind) {
      case TokenKind::Function:
        items << QStringLiteral("名 ") + text << QStringLiteral("符 (");
        break;
      case TokenKind::Name:
        items << QStringLiteral("名 ") + text;
        break;
      case TokenKind::Value:
        if (!text.isEmpty()) items << (text.front().isDigit() ? QStringLiteral("数 ") : QStringLiteral("文 ")) + text;
        break;
      case TokenKind::Operator:
        for (QChar c : text) items << QStringLiteral("符 ") + c;
        break;
    }
  }
  return items.join(QStringLiteral(" | "));
}

// The same line as the editor's colours cut it: a run of one colour is one token (each
// operator character one of its own), spaces end a token, and a token's characters are
// read as the engine normalises them.
QString EditorReading(const QString& line) {
  RegisterCoreBuiltins();
  RegisterTurtleBuiltins();
  const ScriptNames names = ScriptNames::FromRegistry();
  const QByteArray utf8 = line.toUtf8();
  std::vector<char> styles;
  StyleScriptText(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), names, styles);
  const auto engineForm = [](const QString& piece) {
    return QString::fromStdString(GbkToUtf8(NormaliseLine(Utf8ToGbk(piece.toStdString()), false)));
  };
  QStringList items;
  QString run;
  char runStyle = kStyleDefault;
  const auto finish = [&] {
    if (run.isEmpty()) return;
    if (runStyle == kStyleText) {
      // Without its opening quote, and without its closing one when it has one.
      QString inside = run.mid(1);
      if (inside.endsWith(QLatin1Char('"')) || inside.endsWith(QChar(0x201C)) || inside.endsWith(QChar(0x201D)))
        inside.chop(1);
      if (!inside.isEmpty()) items << QStringLiteral("文 ") + inside;
    } else {
      const QString folded = engineForm(run);
      if (!folded.isEmpty()) items << (runStyle == kStyleNumber ? QStringLiteral("数 ") : QStringLiteral("名 ")) + folded;
    }
    run.clear();
  };
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QString c = line.mid(i, 1);
    const char style = styles[static_cast<size_t>(line.left(i).toUtf8().size())];
    if (style == kStyleComment) return QStringLiteral("注释");
    // Spaces and TABs outside texts end a token and are dropped.
    if (style != kStyleText && engineForm(c).isEmpty()) {
      finish();
      continue;
    }
    if (style == kStyleOperator) {
      finish();
      QString op = engineForm(c);
      if (op == QStringLiteral("[") || op == QStringLiteral("{")) op = QStringLiteral("(");
      if (op == QStringLiteral("]") || op == QStringLiteral("}")) op = QStringLiteral(")");
      items << QStringLiteral("符 ") + op;
      continue;
    }
    const bool word = style == kStyleDefault || style == kStyleKeyword || style == kStyleBuiltin || style == kStyleGlobal;
    const char category = word ? char(kStyleDefault) : style;
    if (!run.isEmpty() && category != runStyle) finish();
    runStyle = category;
    run += c;
  }
  finish();
  return items.join(QStringLiteral(" | "));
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

  // The colours follow the engine's own delimiters and normalisation: the editor cuts a
  // line into the tokens the engine will lex, and takes a name, a number, a text or an
  // operator for what the engine takes it for.
  void readsLinesAsTheEngineDoes_data() {
    QTest::addColumn<QString>("line");
    QTest::newRow("full-width brackets and signs") << QStringLiteral("如果（x＞＝1）");
    QTest::newRow("spaces, tabs and ideographic spaces") << QStringLiteral("\tx　=　1 +\t2");
    QTest::newRow("operators pair up") << QStringLiteral("x=a!=b&&c||d>=e");
    QTest::newRow("square and curly brackets") << QStringLiteral("a[1]=b{2}");
    QTest::newRow("number absorbs letters and dots") << QStringLiteral("x=3.5e+1.2.3");
    QTest::newRow("full stop in a number") << QStringLiteral("x=1。5");
    QTest::newRow("yen sign is the join operator") << QStringLiteral("x=a￥b");
    QTest::newRow("full-width dollar is part of a name") << QStringLiteral("x=a＄b");
    QTest::newRow("stars multiply") << QStringLiteral("x=a★b☆c");
    QTest::newRow("curly quotes") << QStringLiteral("x=“a b”$c");
    QTest::newRow("full-width quote opens a text") << QStringLiteral("控台输出(＂你好)");
    QTest::newRow("full-width quote inside a text") << QStringLiteral("写文字(\"你＂好\",1)");
    QTest::newRow("unclosed text") << QStringLiteral("写文字(\"a,b");
    QTest::newRow("global names and calls") << QStringLiteral("#总分=取文本长度(#总分)+1");
    QTest::newRow("slashes after a statement") << QStringLiteral("x=前进(1)//注");
    QTest::newRow("comment after spaces") << QStringLiteral("  // 注释 \"");
    QTest::newRow("comment with a full-width slash") << QStringLiteral("／注释");
  }

  void readsLinesAsTheEngineDoes() {
    QFETCH(QString, line);
    QCOMPARE(EditorReading(line), EngineReading(line));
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
