// A run that keeps the program busy, on a real X display: the window manager's question
// whether the program is alive is answered during the run, and the keys and clicks given
// meanwhile are neither handled during the run nor replayed after it. Run under xvfb-run;
// the keys are typed by xdotool, as a user would.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <xcb/xcb.h>

#include "engine/run.h"
#include "tests/workbench/test_support.h"
#include "turtle_core/turtle_panel.h"
#include "workbench/code_editor.h"
#include "workbench/code_window.h"

namespace tavrel::test {

namespace {

// A script that keeps the program busy for the given time, with no wait, then writes the
// time it started, which tells one run from the next.
QString BusyScript(int milliseconds) {
  return QStringLiteral("t=取启动时间()\r\n循环(取启动时间()<t+%1)\r\n循环尾()\r\n控台输出(t)").arg(milliseconds);
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

// Does what a window manager does when the user clicks a window's close box: after a
// pause, it sends WM_DELETE_WINDOW to the window, then _NET_WM_PING to find out whether
// the program still answers, and waits for the answer on the root window. Gives the
// milliseconds the answer took, -1 when none came within the time allowed.
int CloseAndPingAfter(uint32_t window, std::chrono::milliseconds pause, std::chrono::milliseconds allowed) {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) return -1;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  // The answer goes to the root window for the window manager, with the structure or the
  // substructure mask as the toolkit's version chooses.
  const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
  const xcb_atom_t protocols = Atom(connection, "WM_PROTOCOLS");
  const xcb_atom_t ping = Atom(connection, "_NET_WM_PING");
  const xcb_atom_t close = Atom(connection, "WM_DELETE_WINDOW");
  std::this_thread::sleep_for(pause);

  constexpr uint32_t kPingTime = 4242;
  for (xcb_atom_t protocol : {close, ping}) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = protocols;
    message.data.data32[0] = protocol;
    message.data.data32[1] = kPingTime;
    message.data.data32[2] = window;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
  }
  xcb_flush(connection);
  const auto sent = std::chrono::steady_clock::now();
  int answered = -1;
  while (answered < 0 && std::chrono::steady_clock::now() - sent < allowed) {
    xcb_generic_event_t* event = xcb_poll_for_event(connection);
    if (!event) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
      const auto* reply = reinterpret_cast<const xcb_client_message_event_t*>(event);
      if (reply->data.data32[0] == ping && reply->data.data32[1] == kPingTime) {
        answered = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - sent)
                                        .count());
      }
    }
    std::free(event);
  }
  xcb_disconnect(connection);
  return answered;
}

}  // namespace

class BusyRunTest : public QObject {
  Q_OBJECT

 private slots:
  // A window manager marks a window that does not answer its ping after a click on the
  // close box "Not Responding" and offers to kill the program, losing the editor's text.
  // The ping is answered during the run; the close request, like the user's other input,
  // waits for the end of the run, and then the quit question comes.
  void theWindowManagerIsAnsweredDuringABusyRun() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    WorkbenchFixture workbench;
    MainWindow& main = workbench.window();
    main.Code()->Editor()->setText(BusyScript(3000));
    main.Code()->Editor()->setModified(false);
    QElapsedTimer clock;
    clock.start();
    qint64 askedAt = -1;
    QString question;
    AnswerNextModal([&](QWidget* box) {
      askedAt = clock.elapsed();
      question = box->windowTitle() + QLatin1Char('|') + static_cast<QMessageBox*>(box)->text();
      ClickButton(box, QStringLiteral("取消"));
    });
    const auto window = static_cast<uint32_t>(main.winId());
    std::atomic<int> answered{-1};
    std::thread windowManager(
        [&] { answered = CloseAndPingAfter(window, std::chrono::milliseconds(1000), std::chrono::milliseconds(1500)); });
    main.RunAction();
    const qint64 runEnded = clock.elapsed();
    windowManager.join();
    QVERIFY2(runEnded >= 2900, qPrintable(QString::number(runEnded)));
    QVERIFY2(answered >= 0 && answered < 500, qPrintable(QString::number(answered)));
    QTRY_VERIFY(askedAt >= 0);
    QVERIFY2(askedAt >= runEnded, qPrintable(QStringLiteral("%1 < %2").arg(askedAt).arg(runEnded)));
    QCOMPARE(question, QStringLiteral("信息：|是否要退出游戏呀？"));
    QVERIFY(main.isVisible());
  }

  // F5 and a click on "F5.运行代码" during a busy run started a fresh run once the run
  // ended; typed keys landed in the editor. They are dropped.
  void inputDuringABusyRunIsDropped() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    WorkbenchFixture workbench;
    MainWindow& main = workbench.window();
    const QString script = BusyScript(2500);
    main.Code()->Editor()->setText(script);
    main.Code()->Editor()->setFocus();
    main.Code()->Editor()->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(main.winId())});
    auto* runButton = main.Code()->findChild<QPushButton*>(QStringLiteral("按钮运行代码"));
    const QPoint button = runButton->mapToGlobal(runButton->rect().center());
    // The user presses F5 three times, types and clicks the run button while the script
    // runs.
    QVERIFY(QProcess::startDetached(
        QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("sleep 1; xdotool key F5 F5 F5 type abc; xdotool mousemove %1 %2 click 1")
                                   .arg(button.x())
                                   .arg(button.y())}));
    main.RunAction();
    const QString firstRun = workbench.ConsoleText();
    QVERIFY2(firstRun.endsWith(QStringLiteral("\n 运行完毕\n")), qPrintable(firstRun));
    QTest::qWait(1500);
    QVERIFY(!RunInProgress());
    QCOMPARE(workbench.ConsoleText(), firstRun);
    QCOMPARE(main.Code()->Editor()->text(), script);

    // Input after the run is handled as ever.
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("z")});
    QTRY_COMPARE_WITH_TIMEOUT(main.Code()->Editor()->text(), script + QStringLiteral("z"), 5000);
    main.Panel().Forward(40);
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("F4")});
    QTRY_COMPARE_WITH_TIMEOUT(main.Panel().GetY(), 0.0, 5000);
  }
};

TAVREL_WORKBENCH_TEST(BusyRunTest);

}  // namespace tavrel::test

#include "busy_run_test.moc"
