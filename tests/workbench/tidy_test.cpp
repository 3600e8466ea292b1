// Code tidy through the button "F3.整理代码": blanks and full-width signs, one blank
// around operators and after commas, four blanks per block level, comments at the left
// edge, and the caret at the start of the line number it was on.
#include <QPushButton>
#include <QTest>

#include "tests/workbench/test_support.h"
#include "workbench/code_editor.h"
#include "workbench/code_window.h"

namespace tavrel::test {

class TidyTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row gives the text, the zero-based line the caret starts on, the expected tidied text and
  // the caret line afterwards. All rows use "\r\n" line ends.
  void tidy_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caretLine");
    QTest::addColumn<QString>("tidied");
    QTest::addColumn<int>("caretLineAfter");
    QTest::newRow("a block of 如果") << "如果(a>b)\r\n前进(1)\r\n如果尾()" << 1 << "如果 (a > b)\r\n    前进 (1)\r\n如果尾 ()" << 1;
    QTest::newRow("又如 and 否则 one level to the left")
        << "循环(i<3)\r\n如果(i==1)\r\n甲()\r\n又如(i==2)\r\n乙()\r\n否则()\r\n丙()\r\n如果尾()\r\n循环尾()" << 8
        << "循环 (i < 3)\r\n    如果 (i == 1)\r\n        甲 ()\r\n    又如 (i == 2)\r\n        乙 ()\r\n    否则 ()\r\n"
           "        丙 ()\r\n    如果尾 ()\r\n循环尾 ()"
        << 8;
    // A minus at the start of an operand stays unary ("=-1" gives "= -1", "*-2" gives "* -2").
    // After a closing parenthesis it gets no blanks, so "(a)-1" stays as it is.
    QTest::newRow("signs and minus") << "a=-1\r\nb=a-1\r\nc=(a)-1\r\nd=-(1)*-2" << 0
                                     << "a = -1\r\nb = a - 1\r\nc = (a)-1\r\nd = -(1) * -2" << 0;
    // Square brackets become parentheses, and an empty argument becomes "": "f(,x)" gives "f
    // (\"\", x)".
    QTest::newRow("calls, square brackets, empty arguments")
        << "f(x,y)\r\na[1]\r\nf(,x)\r\ng(x,)\r\nh()" << 2 << "f (x, y)\r\na (1)\r\nf (\"\", x)\r\ng (x, \"\")\r\nh ()" << 2;
    // Full-width quotes become ASCII ones, and the blanks inside a string are kept. A quoted
    // number loses its quotes ("12" gives 12), while "1." is not taken as a number and gains
    // quotes; "x.2" stays as it is.
    QTest::newRow("strings and numbers") << "输出(“a  b”)\r\n输出(\"12\")\r\n输出(1.)\r\n输出(3.5,\"1.5\",x.2)" << 0
                                         << "输出 (\"a  b\")\r\n输出 (12)\r\n输出 (\"1.\")\r\n输出 (3.5, 1.5, x.2)" << 0;
    // "!" gets a blank on each side, so two blanks follow "||".
    QTest::newRow("operators and their pairs") << "x=a>=b&&c!=d||!e$\"s\"\\2%3+4/5?=6" << 0
                                               << "x = a >= b && c != d ||  ! e $ \"s\" \\ 2 % 3 + 4 / 5 ?= 6" << 0;
    // Full-width brackets, signs and digits become ASCII, and leading and trailing blanks and tabs
    // go. "。" becomes ".".
    QTest::newRow("full-width signs and blanks") << "  如果（x＞＝１）\t\r\n　　写（“你 好”）。长度" << 1
                                                 << "如果 (x >= 1)\r\n    写 (\"你 好\").长度" << 1;
    QTest::newRow("comments") << "    //  注 释\r\na=1 // note" << 1 << "//  注 释\r\na = 1 /  / note" << 1;
    QTest::newRow("a comment inside a block stays at the left edge")
        << "如果(1)\r\n  //注\r\n  /注\r\n如果尾()" << 2 << "如果 (1)\r\n//注\r\n     / 注\r\n如果尾 ()" << 2;
    QTest::newRow("blank lines in a block hold the indentation only") << "循环(1)\r\n\r\n   \r\n循环尾()" << 3
                                                                        << "循环 (1)\r\n    \r\n    \r\n循环尾 ()" << 3;
    // A 如果尾 with no 如果 before it does not push later lines left of column 0. The two unclosed 如果
    // indent only the line after the second one.
    QTest::newRow("one 如果尾 too many") << "如果尾()\r\n甲()\r\n如果(1)\r\n乙()\r\n如果(1)\r\n丙()" << 5
                                          << "如果尾 ()\r\n甲 ()\r\n如果 (1)\r\n乙 ()\r\n如果 (1)\r\n    丙 ()" << 5;
    QTest::newRow("final line break removed") << "甲()\n乙()\n" << 1 << "甲 ()\r\n乙 ()" << 1;
    QTest::newRow("caret beyond the last line goes to the last") << "甲()\r\n\r\n" << 2 << "甲 ()\r\n" << 1;
    QTest::newRow("empty text") << "" << 0 << "" << 0;
  }

  void tidy() {
    QFETCH(QString, text);
    QFETCH(int, caretLine);
    QFETCH(QString, tidied);
    QFETCH(int, caretLineAfter);
    CodeWindow window;
    CodeEditor* editor = window.Editor();
    editor->setText(text);
    editor->setCursorPosition(caretLine, 0);
    // The caret starts at the end of its line, so the later check of column 0 shows that tidying
    // moved it.
    editor->SendScintilla(QsciScintillaBase::SCI_LINEEND);
    window.findChild<QPushButton*>(QStringLiteral("按钮整理代码"))->click();
    QCOMPARE(editor->text(), tidied);
    int line = -1, index = -1;
    editor->getCursorPosition(&line, &index);
    QCOMPARE(line, caretLineAfter);
    QCOMPARE(index, 0);
    // Tidying a tidy text changes nothing, but for a final line break, which goes.
    window.TidyCode();
    // For example "甲 ()\r\n" becomes "甲 ()" on the second pass; texts without a final break must
    // come out unchanged.
    QCOMPARE(editor->text(), tidied.endsWith(QStringLiteral("\r\n")) ? tidied.chopped(2) : tidied);
  }
};

TAVREL_WORKBENCH_TEST(TidyTest);

}  // namespace tavrel::test

#include "tidy_test.moc"
