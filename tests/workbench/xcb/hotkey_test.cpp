// The function keys on a real X display: taken from the root window, so they reach the
// workbench while another application has the keyboard, and that application never sees
// them. Run under xvfb-run; the keys are typed by xdotool, as a user would.
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>

#include "tests/workbench/test_support.h"
#include "turtle/console_window.h"
#include "turtle/turtle_panel.h"
#include "workbench/code_editor.h"
#include "workbench/code_window.h"
#include "workbench/hotkeys.h"

namespace tavrel::test {

class HotkeyTest : public QObject {
  Q_OBJECT

  static void Xdotool(const QStringList& arguments) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    QVERIFY(xdotool.waitForFinished(5000));
    QCOMPARE(xdotool.exitCode(), 0);
  }

  // Starts xev, which prints every key it receives, and gives it the keyboard focus.
  static void FocusOtherApplication(QProcess& other) {
    other.start(QStringLiteral("xev"), {QStringLiteral("-event"), QStringLiteral("keyboard"), QStringLiteral("-name"),
                                        QStringLiteral("other-application")});
    QVERIFY(other.waitForStarted());
    QProcess search;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
          search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("other-application")});
          search.waitForFinished();
          return search.exitCode() == 0;
        }(),
        5000);
    const QString otherWindow = QString::fromLatin1(search.readAllStandardOutput()).split(QLatin1Char('\n')).first();
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), otherWindow});
  }

 private slots:
  void functionKeysReachTheWorkbench() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    WorkbenchFixture workbench;
    MainWindow& main = workbench.window();
    for (int slot = 1; slot <= 10; ++slot) QVERIFY2(main.Hotkeys().Slot(slot) != 0, qPrintable(QString::number(slot)));

    // Another application with the keyboard focus: xev prints every key it receives.
    QProcess other;
    FocusOtherApplication(other);

    main.Code()->Editor()->setText(QStringLiteral("控台输出(\"热键\")"));
    Xdotool({QStringLiteral("key"), QStringLiteral("F5")});
    QTRY_COMPARE_WITH_TIMEOUT(workbench.ConsoleText(), QStringLiteral(" 开始运行\n热键\n 运行完毕\n"), 5000);

    // Num Lock on: the key still works.
    Xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")});
    main.Panel().Forward(40);
    Xdotool({QStringLiteral("key"), QStringLiteral("F4")});
    QTRY_COMPARE_WITH_TIMEOUT(main.Panel().GetY(), 0.0, 5000);
    Xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")});

    // A key that is no hotkey reaches the other application; the function keys did not.
    QByteArray seen;
    Xdotool({QStringLiteral("key"), QStringLiteral("F6"), QStringLiteral("q")});
    QTRY_VERIFY_WITH_TIMEOUT((seen += other.readAllStandardOutput()).contains("(keysym 0x71, q)"), 5000);
    other.kill();
    other.waitForFinished();
    seen += other.readAllStandardOutput();
    QVERIFY2(!seen.contains("F5") && !seen.contains("F4") && !seen.contains("F6"), seen.constData());

    // After the quit question is answered with OK the keys are free again. The script typed
    // above is not saved.
    AnswerNextModal([](QWidget* question) {
      AnswerNextModal([](QWidget* box) { ClickButton(box, QStringLiteral("确定")); });
      ClickButton(question, QStringLiteral("否(&N)"));
    });
    QVERIFY(main.close());
    for (int slot = 1; slot <= HotkeyTable::kSlotCount; ++slot) QCOMPARE(main.Hotkeys().Slot(slot), 0);
  }

  // A second workbench on the same desktop finds the keys taken by the first: it says so,
  // and while it has the keyboard its keys are its own (the first passes them on); while
  // another application has it, they stay the first one's.
  void secondWorkbenchKeepsItsOwnKeys() {
    QProcess first;
    first.start(QCoreApplication::applicationFilePath(), {QString::fromUtf8(kHoldFunctionKeys)});
    QVERIFY(first.waitForReadyRead(10000));
    QByteArray firstSaw = first.readAllStandardOutput();
    QVERIFY2(firstSaw.contains("ready"), firstSaw.constData());

    WorkbenchFixture workbench;
    MainWindow& main = workbench.window();
    QCOMPARE(main.Hotkeys().Slot(5), 0);
    const QString hint = main.Console()->findChild<QPlainTextEdit*>(QStringLiteral("编辑框提示栏"))->toPlainText();
    QVERIFY2(hint.contains(QStringLiteral("占用")), qPrintable(hint));

    main.Code()->Editor()->setText(QStringLiteral("控台输出(\"第二个\")"));
    main.activateWindow();
    main.Code()->Editor()->setFocus();
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(main.winId())});
    Xdotool({QStringLiteral("key"), QStringLiteral("F5")});
    QTRY_COMPARE_WITH_TIMEOUT(workbench.ConsoleText(), QStringLiteral(" 开始运行\n第二个\n 运行完毕\n"), 5000);

    QProcess other;
    FocusOtherApplication(other);
    Xdotool({QStringLiteral("key"), QStringLiteral("F4")});
    QTRY_VERIFY_WITH_TIMEOUT((firstSaw += first.readAllStandardOutput()).contains("slot 4"), 5000);
    QVERIFY2(!firstSaw.contains("slot 5"), firstSaw.constData());
    other.kill();
    other.waitForFinished();
    first.kill();
    first.waitForFinished();
  }
};

TAVREL_WORKBENCH_TEST(HotkeyTest);

}  // namespace tavrel::test

#include "hotkey_test.moc"
