// The word completion: which names a prefix offers and in what order, and what typing,
// the list keys, the reset keys and the mouse do in the editor.
#include <QInputMethodEvent>
#include <QTest>

#include "engine/encoding.h"
#include "tests/workbench/test_support.h"
#include "workbench/code_editor.h"
#include "workbench/completion.h"

namespace tavrel::test {

namespace {

// Converts a UTF-8 QString to code page 936 bytes, the form in which CompletionList and
// CompletionCandidates hold names.
std::string Gbk(const QString& text) { return Utf8ToGbk(text.toStdString()); }

// Names and initials as the reference databases give them, in loading order. 取MP3A and
// 起笔色 are equally long in code page 936 (6 bytes), not in UTF-8.
CompletionList TestList() {
  // 前进 is listed twice, so the list holds a duplicate name; the candidates tests expect both
  // copies to be offered.
  const std::pair<const char*, const char*> rows[] = {
      {"前进", "QJ"}, {"取文本长度", "QWBCD"}, {"清屏", "QP"},   {"画圆", "HY"},
      {"前进", "QJ"}, {"播放MP3", "BFMP3"},     {"取MP3A", "QMSA"}, {"起笔色", "QBS"},
  };
  CompletionList list;
  // Only the names are converted to code page 936; the initials are ASCII already and go in as
  // they are.
  for (const auto& [name, initials] : rows) list.push_back({Utf8ToGbk(name), initials});
  return list;
}

// Plays the steps of a case on the editor. A step in angle brackets is a key ("<Return>")
// "<Click>" (a left click at the caret) or "<Undo>" (Ctrl+Z); any other step is typed character by
// character, through an input method for what the keyboard cannot type.
void Play(CodeEditor& editor, const QStringList& steps) {
  static const QHash<QString, Qt::Key> keys{
      {QStringLiteral("<Backspace>"), Qt::Key_Backspace}, {QStringLiteral("<Escape>"), Qt::Key_Escape},
      {QStringLiteral("<Left>"), Qt::Key_Left},           {QStringLiteral("<Right>"), Qt::Key_Right},
      {QStringLiteral("<Delete>"), Qt::Key_Delete},       {QStringLiteral("<Up>"), Qt::Key_Up},
      {QStringLiteral("<Down>"), Qt::Key_Down},           {QStringLiteral("<Home>"), Qt::Key_Home},
      {QStringLiteral("<Return>"), Qt::Key_Return},
  };
  for (const QString& step : steps) {
    if (step == QStringLiteral("<Click>")) {
      // The click point is 1 pixel right of and 2 pixels below the caret's screen position, so the
      // click lands inside the character cell at the caret rather than on its corner.
      const long caret = editor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
      const QPoint point(editor.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, caret) + 1,
                         editor.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, caret) + 2);
      QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, point);
    } else if (step == QStringLiteral("<Undo>")) {
      QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
    } else if (keys.contains(step)) {
      QTest::keyClick(&editor, keys.value(step));
    } else {
      for (QChar character : step) {
        // ASCII characters go in as key clicks. Anything else, for example 前, the ideographic
        // space or the full-width bracket, arrives as a committed input method string.
        if (character.unicode() < 0x7F) {
          QTest::keyClick(&editor, character.toLatin1());
        } else {
          QInputMethodEvent commit;
          commit.setCommitString(character);
          QApplication::sendEvent(&editor, &commit);
        }
      }
    }
  }
}

// The item the shown list has selected, "" when no list is shown.
QString CurrentListItem(CodeEditor& editor) {
  // SCI_AUTOCACTIVE returns zero when no list is open; that case gives a null QString, which
  // matches the QString() used in the test rows.
  if (!editor.SendScintilla(QsciScintillaBase::SCI_AUTOCACTIVE)) return QString();
  // The first call, with a null buffer, returns only the length. The buffer gets one more byte for
  // the terminating zero, and the second call fills it; the bytes are read as UTF-8.
  const long length = editor.SendScintilla(QsciScintillaBase::SCI_AUTOCGETCURRENTTEXT, 0UL, static_cast<void*>(nullptr));
  QByteArray text(length + 1, '\0');
  editor.SendScintilla(QsciScintillaBase::SCI_AUTOCGETCURRENTTEXT, 0UL, static_cast<void*>(text.data()));
  return QString::fromUtf8(text.constData());
}

}  // namespace

class CompletionTest : public QObject {
  Q_OBJECT

 private slots:
  void candidates_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("list");
    // Q matches the initials QJ, QP, QJ, QBS, QMSA and QWBCD. Candidates are sorted by name length
    // in code page 936 bytes: 前进 and 清屏 have 4 bytes, 起笔色 and 取MP3A have 6, and 取文本长度 has 10.
    // Within equal lengths, the later-loaded name comes first, so 起笔色 (row 7) comes before 取MP3A
    // (row 6). Each item ends in "()", and the items are separated by single blanks.
    QTest::newRow("shortest first, later first among equals")
        << QStringLiteral("Q") << QStringLiteral("前进() 清屏() 前进() 起笔色() 取MP3A() 取文本长度()");
    QTest::newRow("a name in two groups twice") << QStringLiteral("QJ") << QStringLiteral("前进() 前进()");
    QTest::newRow("initials with digits") << QStringLiteral("BFMP3") << QStringLiteral("播放MP3()");
    QTest::newRow("the beginning of a name") << QStringLiteral("前") << QStringLiteral("前进() 前进()");
    QTest::newRow("letters of a name") << QStringLiteral("取M") << QStringLiteral("取MP3A()");
    // Matching against the initials is case-sensitive here. In the editor, typed small letters do
    // offer names, as the typing rows show.
    QTest::newRow("case counts") << QStringLiteral("qj") << QString();
    QTest::newRow("no match") << QStringLiteral("QJX") << QString();
  }

  void candidates() {
    QFETCH(QString, prefix);
    QFETCH(QString, list);
    // Both the prefix and the expected list are compared as code page 936 bytes.
    QCOMPARE(CompletionCandidates(TestList(), Gbk(prefix)), Gbk(list));
  }

  void textAndComments_data() {
    QTest::addColumn<QString>("lineBefore");
    QTest::addColumn<bool>("excluded");
    QTest::newRow("code") << QStringLiteral("x = ") << false;
    // An unclosed straight quote before the caret means the caret is inside a text.
    QTest::newRow("after an opening quote") << QStringLiteral("信息框(\"1 ") << true;
    QTest::newRow("after a closed text") << QStringLiteral("信息框(\"1\", ") << false;
    QTest::newRow("curly quotes") << QStringLiteral("a=“x") << true;
    QTest::newRow("curly quotes closed") << QStringLiteral("a=“x”") << false;
    QTest::newRow("comment line") << QStringLiteral("//注释 ") << true;
    // A line counts as a comment when its first character after blanks, tabs and ideographic
    // spaces is a slash; a single slash is enough.
    QTest::newRow("comment after blanks and a tab") << QStringLiteral(" \t　/x") << true;
    QTest::newRow("full-width slash") << QStringLiteral("／x") << true;
    QTest::newRow("slash within a line") << QStringLiteral("a=b/") << false;
  }

  void textAndComments() {
    QFETCH(QString, lineBefore);
    QFETCH(bool, excluded);
    // toStdString yields UTF-8, so this function takes the line in UTF-8, unlike the code page 936
    // used by CompletionCandidates.
    QCOMPARE(IsInTextOrComment(lineBefore.toStdString()), excluded);
  }

  void delimiters() {
    // Capital letters and line ends are delimiters just like punctuation; the last entry in the
    // second list is a two-byte non-ASCII character, which is no delimiter.
    for (const char* delimiter : {"{", "[", "(", "\"", ",", ")", "]", "}", "-", "*", "/", "\\", "%", "+", "$", ">", ".",
                                  "<", "=", "!", "?", "|", "&", "\r", "\n", "A", "Z"}) {
      QVERIFY2(IsCompletionDelimiter(delimiter), delimiter);
    }
    for (const char* other : {"a", "z", "0", "9", "_", "#", "~", "'", ":", ";", " ", "\t", "@", "^", "\xc7\xb0"}) {
      QVERIFY2(!IsCompletionDelimiter(other), other);
    }
  }

  void typing_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("current");  // the list's selected item, "" for no list
    // The caret is a byte position in the editor's UTF-8 text: 前进() is 3+3+1+1 = 8 bytes, and "x =
    // 前进()" is 4+8 = 12.
    QTest::addColumn<int>("caret");        // -1: not checked

    QTest::newRow("small initials offer") << QStringList{"qj"} << QStringLiteral("qj") << QStringLiteral("前进()") << 2;
    QTest::newRow("the beginning of a name offers") << QStringList{"前"} << QStringLiteral("前") << QStringLiteral("前进()") << 3;
    QTest::newRow("capitals offer nothing") << QStringList{"QJ"} << QStringLiteral("QJ") << QString() << 2;
    // The accepting blank is not inserted: the text ends at "()", and the caret is at byte 8.
    QTest::newRow("a blank accepts") << QStringList{"qj "} << QStringLiteral("前进()") << QString() << 8;
    QTest::newRow("Enter accepts") << QStringList{"qj", "<Return>"} << QStringLiteral("前进()") << QString() << 8;
    QTest::newRow("a blank accepts after a Chinese prefix") << QStringList{"前 "} << QStringLiteral("前进()") << QString() << 8;
    QTest::newRow("only the prefix is replaced") << QStringList{"x = qj "} << QStringLiteral("x = 前进()") << QString() << 12;
    QTest::newRow("Down moves in the list") << QStringList{"q", "<Down>", " "} << QStringLiteral("清屏()") << QString() << 8;
    QTest::newRow("Up keeps the list") << QStringList{"q", "<Down>", "<Up>"} << QStringLiteral("q") << QStringLiteral("前进()") << 1;
    // After the accept, the next typed q follows the inserted name, so the caret is at 8+1 = 9.
    QTest::newRow("accepting keeps the prefix") << QStringList{"qj q"} << QStringLiteral("前进()q") << QString() << 9;
    // The kept prefix QWBC is longer than what follows 取文本长度 and would cut 度 in two.
    QTest::newRow("a kept prefix never cuts a character")
        << QStringList{"qwb c "} << QStringLiteral("取文本长度取文本长度()") << QString() << 32;
    // zz matches nothing; the blank then starts a new prefix, so qj alone offers 前进.
    QTest::newRow("a blank without a list resets") << QStringList{"zz qj"} << QStringLiteral("zz qj") << QStringLiteral("前进()") << -1;
    // Nothing resets the prefix, so it grows to zzqj, which matches no initials.
    QTest::newRow("no match keeps collecting") << QStringList{"zzqj"} << QStringLiteral("zzqj") << QString() << -1;
    QTest::newRow("an ideographic space extends the prefix") << QStringList{"zz　qj"} << QStringLiteral("zz　qj") << QString() << -1;
    QTest::newRow("a full-width bracket resets") << QStringList{"zz（qj"} << QStringLiteral("zz（qj") << QStringLiteral("前进()") << -1;
    QTest::newRow("a full-width capital resets") << QStringList{"zzＱqj"} << QStringLiteral("zzＱqj") << QStringLiteral("前进()") << -1;
    QTest::newRow("a capital resets") << QStringList{"zzXqj"} << QStringLiteral("zzXqj") << QStringLiteral("前进()") << -1;
    QTest::newRow("a delimiter resets") << QStringList{"zz=qj"} << QStringLiteral("zz=qj") << QStringLiteral("前进()") << -1;
    QTest::newRow("a new line resets") << QStringList{"zz", "<Return>", "qj"} << QStringLiteral("zz\r\nqj") << QStringLiteral("前进()") << -1;
    // The bracket both closes the list and stays in the text, which leaves the caret at byte 3.
    QTest::newRow("a delimiter closes the list") << QStringList{"qj("} << QStringLiteral("qj(") << QString() << 3;

    QTest::newRow("nothing offered in a quoted text") << QStringList{"x=\"qj "} << QStringLiteral("x=\"qj ") << QString() << 6;
    QTest::newRow("nothing offered in curly quotes") << QStringList{"“前 "} << QStringLiteral("“前 ") << QString() << -1;
    // A null text skips the text check in typing(); only the list is compared.
    QTest::newRow("offered again after the text") << QStringList{"\"a\"qj"} << QString() << QStringLiteral("前进()") << -1;
    QTest::newRow("nothing offered in a comment line") << QStringList{"// 1 前 100"} << QStringLiteral("// 1 前 100") << QString() << -1;
    QTest::newRow("a comment after blanks") << QStringList{" 　/qj "} << QStringLiteral(" 　/qj ") << QString() << -1;
    QTest::newRow("a slash within a line is no comment") << QStringList{"x/qj"} << QString() << QStringLiteral("前进()") << -1;

    // Each of these keys both starts a new prefix and closes an open list; Click goes through
    // Play's mouse step.
    for (const char* key : {"Backspace", "Escape", "Left", "Right", "Delete", "Click"}) {
      const QString step = QStringLiteral("<%1>").arg(QLatin1String(key));
      QTest::addRow("%s resets", key) << QStringList{"zz", step, "qj"} << QString() << QStringLiteral("前进()") << -1;
      QTest::addRow("%s closes the list", key) << QStringList{"qj", step} << QString() << QString() << -1;
    }
    // These keys keep the prefix, so zz and qj form zzqj and nothing is offered.
    for (const char* key : {"Up", "Down", "Home"}) {
      QTest::addRow("%s does not reset", key) << QStringList{"zz", QStringLiteral("<%1>").arg(QLatin1String(key)), "qj"} << QString()
                                              << QString() << -1;
    }

    // One undo takes back the whole replacement, blank included: 7 bytes of "x = qj ", with the
    // caret after them.
    QTest::newRow("one undo gives back what was typed") << QStringList{"x = qj ", "<Undo>"} << QStringLiteral("x = qj ") << QString() << 7;
    QTest::newRow("one undo after Enter") << QStringList{"qj", "<Return>", "<Undo>"} << QStringLiteral("qj") << QString() << 2;
    // After the undo, the next q starts a fresh prefix that offers 前进 first.
    QTest::newRow("an undo resets") << QStringList{"qj ", "<Undo>", "q"} << QStringLiteral("qj q") << QStringLiteral("前进()") << -1;
  }

  void typing() {
    QFETCH(QStringList, steps);
    QFETCH(QString, text);
    QFETCH(QString, current);
    QFETCH(int, caret);
    CodeEditor editor;
    WordCompletion completion(TestList());
    editor.SetCompletionHandler(&completion);
    editor.resize(400, 200);
    editor.show();
    editor.setFocus();
    // Waits until the window is active, so key and input method events reach the focused editor.
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    Play(editor, steps);
    // text.isNull() holds only for QString(): an empty literal would still be compared.
    if (!text.isNull()) QCOMPARE(editor.text(), text);
    QCOMPARE(CurrentListItem(editor), current);
    if (caret >= 0) QCOMPARE(editor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), long(caret));
  }

  void anEmptyListNeverShows() {
    CodeEditor editor;
    // A WordCompletion built without a list; typing initials and a blank must leave the text
    // exactly as typed.
    WordCompletion completion;
    editor.SetCompletionHandler(&completion);
    editor.show();
    editor.setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    QTest::keyClicks(&editor, QStringLiteral("qj "));
    QVERIFY(!editor.SendScintilla(QsciScintillaBase::SCI_AUTOCACTIVE));
    QCOMPARE(editor.text(), QStringLiteral("qj "));
  }
};

TAVREL_WORKBENCH_TEST(CompletionTest);

}  // namespace tavrel::test

#include "completion_test.moc"
