// The message box of 信息框 (buttons, answers, default button, icon, title) and the
// input dialog with its filters.
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "tests/workbench/test_support.h"
#include "workbench/dialogs.h"

namespace tavrel::test {

// Drives ShowMessageBox and InputDialog through answers set up with AnswerNextModal, then checks
// what each dialog showed and what it returned.
class DialogsTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row pairs a style code with the buttons it must show, the one to press and the answer
  // expected. Codes 0 to 5 give six button sets, and 9, outside them, falls back to a lone 确定.
  // Answers number the buttons across all sets, so 重试 gives 3 under both style 2 and style 5.
  void messageBoxButtons_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("answer");
    QTest::newRow("OK") << 0 << QStringList{"确定"} << "确定" << 0;
    QTest::newRow("OK, Cancel") << 1 << QStringList{"确定", "取消"} << "取消" << 1;
    QTest::newRow("Abort, Retry, Ignore") << 2 << QStringList{"中止", "重试", "忽略"} << "中止" << 2;
    QTest::newRow("Retry of three") << 2 << QStringList{"中止", "重试", "忽略"} << "重试" << 3;
    QTest::newRow("Ignore") << 2 << QStringList{"中止", "重试", "忽略"} << "忽略" << 4;
    QTest::newRow("Yes, No, Cancel") << 3 << QStringList{"是(&Y)", "否(&N)", "取消"} << "是(&Y)" << 5;
    QTest::newRow("Yes, No") << 4 << QStringList{"是(&Y)", "否(&N)"} << "否(&N)" << 6;
    QTest::newRow("Retry, Cancel") << 5 << QStringList{"重试", "取消"} << "重试" << 3;
    QTest::newRow("unknown button code") << 9 << QStringList{"确定"} << "确定" << 0;
  }

  void messageBoxButtons() {
    QFETCH(int, style);
    QFETCH(QStringList, buttons);
    QFETCH(QString, press);
    QFETCH(int, answer);
    QStringList shown;
    // The answer is set up before the call, because ShowMessageBox returns only once the box is
    // closed. The lambda collects the button texts and then presses the button named in the row.
    AnswerNextModal([&](QWidget* box) {
      for (QAbstractButton* button : static_cast<QMessageBox*>(box)->buttons()) shown << button->text();
      ClickButton(box, press);
    });
    QCOMPARE(ShowMessageBox(nullptr, QStringLiteral("text"), style, QStringLiteral("title")), answer);
    // Both lists are sorted so that only the set of buttons is compared, not their order in the
    // box.
    shown.sort();
    buttons.sort();
    QCOMPARE(shown, buttons);
  }

  // Style codes add up. The low value picks the buttons; 16, 32, 48 and 64 pick the icon; 256 and
  // 512 make the second or third button the default; 4096 is accepted too. In the last row 512
  // asks for a third button that style 1 lacks, so 确定 stays the default.
  void messageBoxStyleDetails_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("defaultButton");
    QTest::newRow("stop icon") << 16 << int(QMessageBox::Critical) << "确定";
    QTest::newRow("question, second default") << 32 + 4 + 256 << int(QMessageBox::Question) << "否(&N)";
    QTest::newRow("exclamation, third default") << 48 + 3 + 512 << int(QMessageBox::Warning) << "取消";
    QTest::newRow("information, system modal") << 64 + 4096 << int(QMessageBox::Information) << "确定";
    QTest::newRow("default beyond the buttons") << 1 + 512 << int(QMessageBox::NoIcon) << "确定";
  }

  void messageBoxStyleDetails() {
    QFETCH(int, style);
    QFETCH(int, icon);
    QFETCH(QString, defaultButton);
    QString title, text, pressed;
    int shownIcon = -1;
    AnswerNextModal([&](QWidget* widget) {
      auto* box = static_cast<QMessageBox*>(widget);
      title = box->windowTitle();
      text = box->text();
      shownIcon = box->icon();
      pressed = box->defaultButton()->text();
      // Return presses the default button, so the box closes without the test naming a button.
      QTest::keyClick(box, Qt::Key_Return);
    });
    // An empty title must stay empty, and CR LF in the text must arrive as LF with the markup
    // untouched.
    ShowMessageBox(nullptr, QStringLiteral("第一行\r\n<b>第二行</b>"), style, QString());
    QCOMPARE(title, QString());
    QCOMPARE(text, QStringLiteral("第一行\n<b>第二行</b>"));
    QCOMPARE(shownIcon, icon);
    QCOMPARE(pressed, defaultButton);
  }

  // A text taller than the screen would push the buttons out of reach: it is cut to fit.
  void messageBoxFitsItsScreen() {
    // 8000 copies of a two-character text, 16000 characters in all.
    const QString text = QStringLiteral("很长").repeated(8000);
    QString shown;
    int height = 0;
    int room = 0;
    AnswerNextModal([&](QWidget* widget) {
      auto* box = static_cast<QMessageBox*>(widget);
      shown = box->text();
      height = box->height();
      room = box->screen()->availableGeometry().height();
      ClickButton(box, QStringLiteral("取消"));
    });
    QCOMPARE(ShowMessageBox(nullptr, text, 1, QStringLiteral("title")), 1);
    QVERIFY(height > 0);
    QVERIFY2(height <= room, qPrintable(QStringLiteral("%1 > %2").arg(height).arg(room)));
    // The cut text ends in a two-character ellipsis. Dropping those two must leave the start of
    // the original, and more than 100 characters of it.
    QVERIFY(shown.endsWith(QStringLiteral("……")));
    QVERIFY(shown.size() > 100);
    QVERIFY(text.startsWith(shown.chopped(2)));
  }

  // Mode 2 keeps only a minus sign and digits, so "a-1.2e" then "七8" leaves "-128". Mode 3 also
  // keeps the point, so "a-1.2e" then "。9" leaves "-1.29", with the wide full stop dropped. Modes
  // 4 and above mask the entry, and modes below 1 act as mode 1.
  void inputDialogFilters_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("committed");
    QTest::addColumn<QString>("text");
    QTest::newRow("any text") << 1 << "a-1.b" << "七" << "a-1.b七";
    QTest::newRow("whole numbers") << 2 << "a-1.2e" << "七8" << "-128";
    QTest::newRow("decimals") << 3 << "a-1.2e" << "。9" << "-1.29";
    QTest::newRow("masked") << 4 << "pw" << "字" << "pw字";
    QTest::newRow("mode above 4 masks") << 7 << "x" << "" << "x";
    QTest::newRow("mode below 1 is any text") << 0 << "x" << "七" << "x七";
  }

  void inputDialogFilters() {
    QFETCH(int, mode);
    QFETCH(QString, typed);
    QFETCH(QString, committed);
    QFETCH(QString, text);
    InputDialog dialog(nullptr, QStringLiteral("标题"), QStringLiteral("提示"), QString(), mode);
    dialog.show();
    auto* entry = dialog.findChild<QLineEdit*>(QStringLiteral("编辑框输入"));
    QTest::keyClicks(entry, typed);
    // An input method commit passes through the same filter as typed keys, as each row's committed
    // text shows.
    QInputMethodEvent input;
    input.setCommitString(committed);
    QApplication::sendEvent(entry, &input);
    QCOMPARE(dialog.Text(), text);
    QCOMPARE(entry->echoMode(), mode >= 4 ? QLineEdit::Password : QLineEdit::Normal);
    // Control keys are never filtered.
    QTest::keyClick(entry, Qt::Key_Backspace);
    QCOMPARE(dialog.Text(), text.chopped(1));
  }

  void inputDialogLayoutAndAnswers() {
    QString text = QStringLiteral("初始");
    // The prompt is empty here, so its label stays hidden. The starting text comes selected, so
    // the typed x replaces it.
    AnswerNextModal([](QWidget* dialog) {
      QCOMPARE(dialog->windowTitle(), QStringLiteral("标题"));
      QVERIFY(!dialog->findChild<QLabel*>(QStringLiteral("标签提示"))->isVisible());
      auto* entry = dialog->findChild<QLineEdit*>(QStringLiteral("编辑框输入"));
      QCOMPARE(entry->selectedText(), QStringLiteral("初始"));
      QTest::keyClicks(entry, QStringLiteral("x"));
      ClickButton(dialog, QStringLiteral("确认输入(&O)"));
    });
    QVERIFY(InputDialog::Ask(nullptr, QStringLiteral("标题"), QString(), text));
    QCOMPARE(text, QStringLiteral("x"));

    AnswerNextModal([](QWidget* dialog) {
      QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("标签提示"))->isVisible());
      ClickButton(dialog, QStringLiteral("取消(&C)"));
    });
    // Cancel returns false and leaves text as it was, still "x".
    QVERIFY(!InputDialog::Ask(nullptr, QStringLiteral("标题"), QStringLiteral("提示"), text));
    QCOMPARE(text, QStringLiteral("x"));
  }
};

TAVREL_WORKBENCH_TEST(DialogsTest);

}  // namespace tavrel::test

#include "dialogs_test.moc"
