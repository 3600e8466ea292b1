// The console window: its initial controls, the manual turtle controls and where they
// leave the focus, the keys of the step box, the typing filters, the output box and the
// updates the turtle built-ins send.
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTest>

#include "tests/workbench/test_support.h"
#include "turtle/console_window.h"
#include "turtle_core/turtle_panel.h"

namespace tavrel::test {

class ConsoleTest : public QObject {
  Q_OBJECT

  struct Fixture {
    // The console keeps a pointer to the panel; the panel is declared first, so it is created
    // before the console and destroyed after it.
    TurtlePanel panel{400, 300};
    ConsoleWindow console{&panel};
    Fixture() {
      console.resize(360, 135);
      console.show();
      console.activateWindow();
      // A failed activation only warns, and the test goes on; the focus checks below rely on the
      // window being active.
      if (!QTest::qWaitForWindowActive(&console)) qWarning("the console was not activated");
    }
    template <typename T>
    T* find(const char* name) {
      T* control = console.findChild<T*>(QString::fromUtf8(name));
      // qFatal ends the whole test run, so find never returns null.
      if (!control) qFatal("no control %s", name);
      return control;
    }
    QLineEdit* stepBox() { return find<QLineEdit>("编辑框行动数值"); }
  };

 private slots:
  void initialControlsMatchThePanel() {
    Fixture f;
    QCOMPARE(f.stepBox()->text(), QStringLiteral("10"));
    QCOMPARE(f.find<QLineEdit>("编辑框画笔尺寸")->text(), QStringLiteral("1"));
    QCOMPARE(f.find<QComboBox>("组合框绘图模式")->currentIndex(), 1);
    QCOMPARE(f.find<QComboBox>("组合框绘图模式")->currentText(), QStringLiteral("围绕"));
    QVERIFY(f.find<QCheckBox>("选择框落笔")->isChecked());
    QVERIFY(!f.find<QCheckBox>("选择框橡皮")->isChecked());
    QCOMPARE(f.find<ColorPickerButton>("颜色选择器背景颜色")->Value(), 0xC06000);
    QCOMPARE(f.find<ColorPickerButton>("颜色选择器画笔颜色")->Value(), 0);
    // Each && in a button text shows as one &, so this text displays "&&".
    QCOMPARE(f.find<QPushButton>("超级按钮画布清除")->text(), QStringLiteral("F4.画布清除 &&&& 瓢虫回家"));
    const QStringList tabs{QStringLiteral("操作面板"), QStringLiteral("控台输出"), QStringLiteral("提示栏")};
    auto* tabWidget = f.find<QTabWidget>("选择夹1");
    for (int i = 0; i < tabs.size(); ++i) QCOMPARE(tabWidget->tabText(i), tabs[i]);
  }

  void buttonsAndKeysMoveTheTurtle() {
    Fixture f;
    f.find<QPushButton>("超级按钮前进")->click();
    // With heading 0, forward 10 from the origin changes only Y. Up and Down in the step box move
    // forward and back by the box value, and Right and Left turn by it.
    QCOMPARE(f.panel.GetX(), 0.0);
    QCOMPARE(f.panel.GetY(), 10.0);
    QVERIFY(f.stepBox()->hasFocus());
    QTest::keyClick(f.stepBox(), Qt::Key_Up);
    QCOMPARE(f.panel.GetY(), 20.0);
    QTest::keyClick(f.stepBox(), Qt::Key_Down);
    QCOMPARE(f.panel.GetY(), 10.0);
    QTest::keyClick(f.stepBox(), Qt::Key_Right);
    QCOMPARE(f.panel.GetHeading(), 10.0);
    QTest::keyClick(f.stepBox(), Qt::Key_Left);
    QCOMPARE(f.panel.GetHeading(), 0.0);
    f.find<QPushButton>("超级按钮右转")->click();
    f.find<QPushButton>("超级按钮后退")->click();
    // Right turn 10 from heading 0 gives heading 10, and moving back leaves it unchanged. The
    // buttons hand the focus back to the step box.
    QCOMPARE(f.panel.GetHeading(), 10.0);
    QVERIFY(f.stepBox()->hasFocus());
    // Clearing also sends the turtle home: position 0,0 and heading 0.
    f.find<QPushButton>("超级按钮画布清除")->click();
    QCOMPARE(f.panel.GetX(), 0.0);
    QCOMPARE(f.panel.GetY(), 0.0);
    QCOMPARE(f.panel.GetHeading(), 0.0);
    QVERIFY(f.stepBox()->hasFocus());
  }

  void spaceTogglesThePen() {
    Fixture f;
    f.stepBox()->setFocus();
    // Space lifts or lowers the pen and is not typed into the box, so its text stays "10".
    QTest::keyClick(f.stepBox(), Qt::Key_Space);
    QVERIFY(!f.find<QCheckBox>("选择框落笔")->isChecked());
    QVERIFY(f.panel.Pen() != PenState::Down);
    QCOMPARE(f.stepBox()->text(), QStringLiteral("10"));
    QTest::keyClick(f.stepBox(), Qt::Key_Space);
    QVERIFY(f.find<QCheckBox>("选择框落笔")->isChecked());
    QCOMPARE(f.panel.Pen(), PenState::Down);
  }

  void checkBoxesAndModeSelector() {
    Fixture f;
    QTest::mouseClick(f.find<QCheckBox>("选择框橡皮"), Qt::LeftButton);
    QVERIFY(f.panel.Eraser());
    QVERIFY(f.stepBox()->hasFocus());
    QTest::mouseClick(f.find<QCheckBox>("选择框落笔"), Qt::LeftButton);
    QCOMPARE(f.panel.Pen(), PenState::Up);
    auto* modes = f.find<QComboBox>("组合框绘图模式");
    // The order ends on 1, the initial mode. activated is emitted by hand because setCurrentIndex
    // alone does not emit it.
    for (int mode : {0, 2, 1}) {
      modes->setCurrentIndex(mode);
      emit modes->activated(mode);
      QCOMPARE(f.panel.DrawingMode(), mode);
      QVERIFY(f.stepBox()->hasFocus());
    }
  }

  void stepBoxTakesOnlyNumbers() {
    Fixture f;
    f.stepBox()->setFocus();
    f.stepBox()->selectAll();
    QTest::keyClicks(f.stepBox(), QStringLiteral("a1x.5-9"));
    // a, x and - are refused; 1, . and 5 fill the three places, so 9 finds no room.
    QCOMPARE(f.stepBox()->text(), QStringLiteral("1.5"));  // three characters at most
    QInputMethodEvent chinese;
    chinese.setCommitString(QStringLiteral("五"));
    f.stepBox()->selectAll();
    QApplication::sendEvent(f.stepBox(), &chinese);
    QCOMPARE(f.stepBox()->text(), QStringLiteral("1.5"));
    // Pasted text counts against the limit: only its beginning goes in.
    QGuiApplication::clipboard()->setText(QStringLiteral("98765"));
    f.stepBox()->selectAll();
    QTest::keySequence(f.stepBox(), QKeySequence::Paste);
    // Only the first three characters of "98765" go in.
    QCOMPARE(f.stepBox()->text(), QStringLiteral("987"));
    f.stepBox()->setCursorPosition(1);
    // The box is full, so a paste at position 1 adds nothing.
    QTest::keySequence(f.stepBox(), QKeySequence::Paste);
    QCOMPARE(f.stepBox()->text(), QStringLiteral("987"));
    // Leaving the box writes its number.
    f.stepBox()->setText(QStringLiteral("07."));
    QVERIFY(f.stepBox()->hasFocus());
    f.find<QPushButton>("超级按钮前进")->setFocus();
    QCOMPARE(f.stepBox()->text(), QStringLiteral("7"));
    f.stepBox()->setText(QStringLiteral("-"));
    f.stepBox()->setFocus();
    f.find<QPushButton>("超级按钮前进")->setFocus();
    QCOMPARE(f.stepBox()->text(), QStringLiteral("0"));
  }

  void penSizeBoxActsOnEveryChange() {
    Fixture f;
    QLineEdit* size = f.find<QLineEdit>("编辑框画笔尺寸");
    size->setFocus();
    size->selectAll();
    // The letter is refused, so the box keeps "1".
    QTest::keyClicks(size, QStringLiteral("x"));
    QCOMPARE(size->text(), QStringLiteral("1"));
    QTest::keyClick(size, Qt::Key_End);
    QTest::keyClicks(size, QStringLiteral("2"));
    // Appending 2 gives "12", which the panel gets at once; afterwards, the focus goes back to the
    // step box.
    QCOMPARE(f.panel.PenSize(), 12);
    QVERIFY(f.stepBox()->hasFocus());
    // Emptying the box gives the panel 0, which it replaces by 1.
    size->setFocus();
    size->selectAll();
    QTest::keyClick(size, Qt::Key_Backspace);
    QCOMPARE(f.panel.PenSize(), 1);
    QCOMPARE(size->text(), QStringLiteral("0"));
    // Pasting from the context menu fills the box to its five characters.
    QGuiApplication::clipboard()->setText(QStringLiteral("2345678"));
    size->setText(QStringLiteral("1"));
    size->setFocus();
    // QApplication::sendEvent opens the context menu, and the menu runs its own loop until it is
    // closed, so this timer acts from inside that loop. The Paste entry is found by its translated
    // text, matched with startsWith.
    QTimer::singleShot(20, [] {
      QWidget* menu = QApplication::activePopupWidget();
      const QString pasteText = QCoreApplication::translate("QLineEdit", "&Paste");
      for (QAction* action : menu ? menu->actions() : QList<QAction*>()) {
        if (action->text().startsWith(pasteText)) action->trigger();
      }
      if (menu) menu->close();
    });
    // The cursor is at the end of "1", so pasting "2345678" there would give "12345678"; the
    // five-character limit cuts it to "12345".
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(2, 2), size->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(size, &request);
    QTRY_COMPARE(size->text(), QStringLiteral("12345"));
    QCOMPARE(f.panel.PenSize(), 12345);
  }

  void outputAndHintBoxes() {
    Fixture f;
    f.console.AppendOutput(QStringLiteral("甲\r\n"));
    f.console.AppendOutput(QStringLiteral("乙\r\n"));
    auto* output = f.find<QPlainTextEdit>("编辑框控台输出");
    // Each "\r\n" becomes one line break in the box.
    QCOMPARE(output->toPlainText(), QStringLiteral("甲\n乙\n"));
    QVERIFY(output->isReadOnly());
    QCOMPARE(output->palette().color(QPalette::Base), QColor(0xEC, 0xEC, 0xEC));
    f.console.ShowHint(QStringLiteral("提示"));
    // A hint switches to the third tab (index 2); ShowOutputTab switches to the second (index 1).
    QCOMPARE(f.find<QTabWidget>("选择夹1")->currentIndex(), 2);
    QCOMPARE(f.find<QPlainTextEdit>("编辑框提示栏")->toPlainText(), QStringLiteral("提示"));
    f.console.ShowOutputTab();
    QCOMPARE(f.find<QTabWidget>("选择夹1")->currentIndex(), 1);
    f.console.ClearOutput();
    QCOMPARE(output->toPlainText(), QString());
  }

  // A script that writes in an endless loop must not fill the memory: the box keeps the
  // last lines only.
  void outputBoxKeepsTheLastLines() {
    Fixture f;
    auto* output = f.find<QPlainTextEdit>("编辑框控台输出");
    for (int i = 1; i <= 25000; ++i) f.console.AppendOutput(QString::number(i) + QStringLiteral("\r\n"));
    QCOMPARE(output->document()->blockCount(), 20000);
    QVERIFY(output->toPlainText().endsWith(QStringLiteral("\n24999\n25000\n")));
    QVERIFY(output->toPlainText().startsWith(QStringLiteral("5002\n")));
    f.console.ClearOutput();
    // After clearing, the box starts over, and earlier lines do not come back.
    f.console.AppendOutput(QStringLiteral("甲\r\n"));
    QCOMPARE(output->toPlainText(), QStringLiteral("甲\n"));
  }

  void linkUpdatesRunNoActions() {
    Fixture f;
    f.find<QPushButton>("超级按钮左转")->setFocus();
    // These updates are made through the ConsoleLink base of the console window.
    ConsoleLink& link = f.console;
    link.SetPenColorPicker(255);
    link.SetBackgroundColorPicker(0x00FF00);
    link.SetPenSizeText("7");
    link.SetPenDownTick(false);
    link.SetEraserTick(true);
    link.SelectDrawingMode(0);
    // 9 is none of the three modes; the check below shows the box keeps index 0.
    link.SelectDrawingMode(9);
    QCOMPARE(f.find<ColorPickerButton>("颜色选择器画笔颜色")->Value(), 255);
    QCOMPARE(f.find<ColorPickerButton>("颜色选择器背景颜色")->Value(), 0x00FF00);
    QCOMPARE(f.find<QLineEdit>("编辑框画笔尺寸")->text(), QStringLiteral("7"));
    QVERIFY(!f.find<QCheckBox>("选择框落笔")->isChecked());
    QVERIFY(f.find<QCheckBox>("选择框橡皮")->isChecked());
    QCOMPARE(f.find<QComboBox>("组合框绘图模式")->currentIndex(), 0);
    // The panel is the built-ins' business; the console only shows what they set.
    QCOMPARE(f.panel.PenSize(), 1);
    QCOMPARE(f.panel.PenColor(), 0);
    // No update moves the focus, so it stays on the left-turn button.
    QVERIFY(f.find<QPushButton>("超级按钮左转")->hasFocus());
  }
};

TAVREL_WORKBENCH_TEST(ConsoleTest);

}  // namespace tavrel::test

#include "console_test.moc"
