// Start-up and windows: the engine set up, the title, the tool windows with their
// controls, their placement and resizing, minimising instead of closing, the quit
// question, the hotkey table, the menu panel and the introduction window.
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTreeWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QMenu>
#include <QScopeGuard>
#include <QSettings>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QHeaderView>
#include <QLabel>

#include "engine/encoding.h"
#include "engine/run.h"
#include "tests/workbench/test_support.h"
#include "turtle/console_window.h"
#include "turtle/design_scale.h"
#include "turtle/turtle_panel.h"
#include "workbench/canvas_area.h"
#include "workbench/code_editor.h"
#include "workbench/code_window.h"
#include "workbench/introduction_window.h"
#include "workbench/resource_window.h"
#include "workbench/tool_window.h"

namespace tavrel::test {

namespace {

// The named buttons, labels and check boxes under `root` that cut their text short or
// reach past the page or window that holds them, as "name: why".
QStringList ClippedControls(QWidget* root) {
  QStringList clipped;
  for (QWidget* control : root->findChildren<QWidget*>()) {
    if (control->objectName().isEmpty() || control->isHidden()) continue;
    int needed = -1;
    int available = control->width();
    if (auto* button = qobject_cast<QPushButton*>(control)) {
      QStyleOptionButton option;
      option.initFrom(button);
      option.text = button->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
      available = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
      needed = button->fontMetrics().horizontalAdvance(option.text);
    } else if (qobject_cast<QLabel*>(control) || qobject_cast<QCheckBox*>(control)) {
      needed = control->sizeHint().width();
    } else {
      continue;
    }
    if (needed > available) clipped << QStringLiteral("%1: text %2 in %3").arg(control->objectName()).arg(needed).arg(available);
    // Every page of a tab widget is as large as the stack that shows them.
    const QWidget* parent = control->parentWidget();
    const auto* stack = qobject_cast<const QStackedWidget*>(parent->parentWidget());
    const QSize room = stack ? stack->contentsRect().size() : parent->size();
    if (!QRect(QPoint(0, 0), room).contains(control->geometry())) {
      clipped << QStringLiteral("%1: at %2,%3 %4x%5 in %6x%7")
                     .arg(control->objectName())
                     .arg(control->x())
                     .arg(control->y())
                     .arg(control->width())
                     .arg(control->height())
                     .arg(room.width())
                     .arg(room.height());
    }
  }
  return clipped;
}

// The code window's default height for a client area `h` pixels high.
int DefaultCodeHeight(int h) {
  return std::max(MainWindow::kCodeWindowSize.height(), h * MainWindow::kCodeWindowHeightShare / 100);
}

}  // namespace

class WindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void titleAndEngine() {
    WorkbenchFixture workbench;
    QCOMPARE(workbench.window().windowTitle(), QStringLiteral("Tavrel 2.0   { Quenmark www.example.org 荣誉出品 }"));
    QVERIFY(StopFlagIsSet());
    // The resource window made the scripts folder of the run directory the working directory.
    const QString scripts = QDir(workbench.runDirectory()).filePath(QStringLiteral("脚本目录1"));
    QVERIFY(QDir(scripts).exists());
    QCOMPARE(QString::fromStdString(GbkToUtf8(WorkingDirectory())), scripts);
    QCOMPARE(QDir::currentPath(), scripts);
    QCOMPARE(workbench.window().Resources()->WorkingDirectoryText(), scripts);
  }

  // The canvas is on the screen before the tool windows are built: an activation that
  // comes before the first frame opens them only after it.
  void toolWindowsOpenAfterTheFirstFrame() {
    QTemporaryDir runDirectory;
    MainWindow::Options options;
    options.folders = ProgramFolders::InRunDirectory(runDirectory.path());
    options.takeHotkeys = false;
    MainWindow main(options);
    QEvent activation(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&main, &activation);
    QVERIFY(!main.ToolWindowsOpen());
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QTRY_VERIFY(main.ToolWindowsOpen());
  }

  void scriptListShowsTheTextFilesOfTheWorkingDirectory() {
    WorkbenchFixture workbench;
    ResourceWindow* resources = workbench.window().Resources();
    QDir folder(resources->WorkingDirectoryText());
    for (const QString& name : folder.entryList(QDir::Files)) QVERIFY(folder.remove(name));
    for (const char* name : {"乙.txt", "a.TXT", "c.ejb"}) {
      QFile file(QDir(resources->WorkingDirectoryText()).filePath(QString::fromUtf8(name)));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    resources->findChild<QPushButton*>(QStringLiteral("按钮文件刷新"))->click();
    QStringList names;
    for (int i = 0; i < resources->ScriptFileList()->count(); ++i) names << resources->ScriptFileList()->item(i)->text();
    QCOMPARE(names, (QStringList{QStringLiteral("a.TXT"), QStringLiteral("乙.txt")}));
  }

  void controlsCarryTheirNames_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("main") << "main" << QStringList{"Logo对象1", "标签热键"};
    QTest::newRow("code") << "code"
                          << QStringList{"按钮菜单", "按钮保存", "按钮整理代码", "按钮运行代码", "外形框横条", "代码编辑框1",
                                         "外形框菜单", "按钮新建", "按钮另存", "按钮脚本编译"};
    QTest::newRow("resources") << "resources"
                               << QStringList{"选择夹1", "按钮关于软件", "列表框教程", "按钮置工作目录", "按钮浏览目录",
                                              "编辑框当前工作目录", "按钮新建", "按钮改名", "按钮删除", "按钮文件刷新",
                                              "文件框1", "树型框函数"};
    QTest::newRow("console") << "console"
                             << QStringList{"选择夹1", "超级按钮前进", "超级按钮左转", "编辑框行动数值", "超级按钮右转",
                                            "超级按钮后退", "标签背景颜色", "颜色选择器背景颜色", "标签画笔颜色",
                                            "颜色选择器画笔颜色", "标签画笔尺寸", "编辑框画笔尺寸", "组合框绘图模式",
                                            "选择框落笔", "选择框橡皮", "超级按钮画布清除", "编辑框控台输出", "编辑框提示栏"};
  }

  void controlsCarryTheirNames() {
    QFETCH(QString, window);
    QFETCH(QStringList, names);
    WorkbenchFixture workbench;
    MainWindow& main = workbench.window();
    QWidget* root = window == "main"        ? static_cast<QWidget*>(&main)
                    : window == "code"      ? static_cast<QWidget*>(main.Code())
                    : window == "resources" ? static_cast<QWidget*>(main.Resources())
                                            : static_cast<QWidget*>(main.Console());
    for (const QString& name : names) QVERIFY2(root->findChild<QWidget*>(name), qPrintable(name));
  }

  void toolWindowsArePlacedAndSized() {
    WorkbenchFixture workbench;
    MainWindow& main = workbench.window();
    const int w = main.Canvas()->viewport()->width();
    const int h = main.Canvas()->viewport()->height();
    // The code window is as high as a part of the client area gives it, at least as designed.
    QCOMPARE(main.CodeFrame()->size(), QSize(MainWindow::kCodeWindowSize.width(), DefaultCodeHeight(h)));
    QCOMPARE(main.ConsoleFrame()->size(), MainWindow::kConsoleWindowSize);
    // The resource window is as high as designed, and as wide as its buttons need in this
    // style's frame.
    const QSize resources = main.ResourceFrame()->size();
    QCOMPARE(resources.height(), MainWindow::kResourceWindowSize.height());
    QVERIFY(resources.width() >= MainWindow::kResourceWindowSize.width());
    QVERIFY(resources.width() < MainWindow::kResourceWindowSize.width() + 20);
    QCOMPARE(main.CodeFrame()->pos(), QPoint(w - 339 - 10, h - DefaultCodeHeight(h)));
    QCOMPARE(main.ConsoleFrame()->pos(), QPoint(10, h - 163));
    QCOMPARE(main.ResourceFrame()->pos(), QPoint(10, h - 318 - 163 - 10));
    QCOMPARE(main.Code()->windowTitle(), QStringLiteral("代码编辑框"));
    QCOMPARE(main.ConsoleFrame()->windowTitle(), QStringLiteral("控制台"));
    QCOMPARE(main.ResourceFrame()->windowTitle(), QStringLiteral("资源窗口"));
    // The resource window's tab control fills its client area.
    QCOMPARE(main.Resources()->Tabs()->size(), main.Resources()->size());
  }

  void panelCoversTheClientAreaAfterResizing() {
    WorkbenchFixture workbench;
    MainWindow& main = workbench.window();
    main.showNormal();
    main.resize(700, 500);
    QTRY_COMPARE(main.Panel().Width(), main.width());
    QCOMPARE(main.Panel().Height(), main.height());
    QCOMPARE(main.Canvas()->geometry(), main.rect());
    // Tool windows that still stand where they were placed keep to the bottom edge; one
    // the user moved stays where it is.
    QCOMPARE(main.CodeFrame()->pos(), QPoint(700 - 339 - 10, 500 - DefaultCodeHeight(500)));
    main.ConsoleFrame()->move(50, 60);
    main.resize(800, 600);
    QTRY_COMPARE(main.Panel().Width(), 800);
    QCOMPARE(main.CodeFrame()->pos(), QPoint(800 - 339 - 10, 600 - DefaultCodeHeight(600)));
    QCOMPARE(main.ConsoleFrame()->pos(), QPoint(50, 60));
    // A size the user gave a window stays when the client area changes.
    main.CodeFrame()->resize(420, 250);
    main.resize(900, 700);
    QTRY_COMPARE(main.Panel().Width(), 900);
    QCOMPARE(main.CodeFrame()->size(), QSize(420, 250));
  }

  // On a screen of 1080 lines the code window shows at least 25 lines of the script by
  // default, and 还原窗口布局 brings that back after the user made it small.
  void codeWindowHasRoomToWriteOnALargeScreen() {
    WorkbenchFixture workbench;
    MainWindow& main = workbench.window();
    main.showNormal();
    main.resize(1920, 1080);
    QTRY_COMPARE(main.Panel().Height(), 1080);
    CodeEditor* editor = main.Code()->Editor();
    auto linesShown = [editor] {
      return editor->viewport()->height() / editor->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL);
    };
    QVERIFY2(linesShown() >= 25, qPrintable(QString::number(linesShown())));
    KeepScreenshot(&main, "layout-1920x1080");
    main.CodeFrame()->resize(300, 200);
    main.RestoreDesignedLayout();
    QVERIFY2(linesShown() >= 25, qPrintable(QString::number(linesShown())));
    QCOMPARE(main.CodeFrame()->geometry().bottom(), main.Canvas()->viewport()->height() - 1);
  }

  void toolWindowResizeRules() {
    WorkbenchFixture workbench;
    MainWindow& main = workbench.window();
    main.CodeFrame()->resize(500, 400);
    CodeWindow* code = main.Code();
    auto* editor = code->findChild<QWidget*>(QStringLiteral("代码编辑框1"));
    QCOMPARE(editor->geometry(), QRect(0, 28, code->width(), code->height() - 28));
    QCOMPARE(code->findChild<QWidget*>(QStringLiteral("外形框横条"))->width(), code->width());

    main.ResourceFrame()->resize(300, 500);
    ResourceWindow* resources = main.Resources();
    QCOMPARE(resources->Tabs()->size(), resources->size());
    QCOMPARE(resources->FunctionTree()->width(), resources->Tabs()->width() - 2);
    QCOMPARE(resources->ScriptFileList()->width(), resources->FunctionTree()->width());
    QCOMPARE(resources->TutorialList()->width(), resources->ScriptFileList()->width());

    main.ConsoleFrame()->resize(500, 300);
    ConsoleWindow* console = main.Console();
    auto* tabs = console->findChild<QTabWidget*>(QStringLiteral("选择夹1"));
    QCOMPARE(tabs->size(), QSize(console->width(), console->height() - 1));
    console->ShowOutputTab();
    auto* output = console->findChild<QPlainTextEdit*>(QStringLiteral("编辑框控台输出"));
    QTRY_COMPARE(output->width(), tabs->width() - 5);
  }

  // On today's screens the texts were cut: "刷" and "浏览" by the resource window's edge,
  // long lesson titles and function names by their lists. At the design font and at a
  // larger one (a screen of higher dpi) every text fits, and the windows keep their
  // proportions and places.
  void textsFitTheirControls_data() {
    QTest::addColumn<int>("pointSize");
    QTest::newRow("9 points") << 9;
    QTest::newRow("15 points") << 15;
  }

  void textsFitTheirControls() {
    QFETCH(int, pointSize);
    const QFont designFont = QApplication::font();
    QFont font = designFont;
    font.setPointSize(pointSize);
    QApplication::setFont(font);
    const auto restoreFont = qScopeGuard([&] { QApplication::setFont(designFont); });
    WorkbenchFixture workbench;
    MainWindow& main = workbench.window();
    main.Resources()->TutorialList()->addItem(QStringLiteral("第14课：夜晚的小镇——我的大作品"));
    auto* database = new QTreeWidgetItem(main.Resources()->FunctionTree(), {QStringLiteral("基本函数.mdb")});
    auto* group = new QTreeWidgetItem(database, {QStringLiteral("系统与多媒体")});
    new QTreeWidgetItem(group, {QStringLiteral("取当前鼠标位置坐标")});
    main.RestoreDesignedLayout();

    for (ToolWindow* frame : {main.CodeFrame(), main.ConsoleFrame(), main.ResourceFrame()}) {
      QVERIFY2(frame->width() >= frame->DesignSize().width() && frame->height() >= frame->DesignSize().height(),
               qPrintable(frame->objectName()));
      // Every page is laid out once shown.
      if (auto* tabs = frame->widget()->findChild<QTabWidget*>()) {
        for (int page = 0; page < tabs->count(); ++page) tabs->setCurrentIndex(page);
      }
      const QStringList clipped = ClippedControls(frame->widget());
      QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
    }
    const int h = main.Canvas()->viewport()->height();
    QCOMPARE(main.CodeFrame()->size(),
             QSize(Scaled(MainWindow::kCodeWindowSize).width(),
                   std::max(Scaled(MainWindow::kCodeWindowSize).height(), h * MainWindow::kCodeWindowHeightShare / 100)));
    QCOMPARE(main.ConsoleFrame()->size(), Scaled(MainWindow::kConsoleWindowSize));
    QCOMPARE(main.ConsoleFrame()->pos(), QPoint(Scaled(10), h - main.ConsoleFrame()->height()));

    QListWidget* lessons = main.Resources()->TutorialList();
    QVERIFY(lessons->sizeHintForColumn(0) <= lessons->viewport()->width());
    QTreeWidget* tree = main.Resources()->FunctionTree();
    tree->expandAll();
    QTRY_VERIFY(tree->header()->sectionSize(0) > 0);
    QVERIFY2(tree->header()->sectionSize(0) <= tree->viewport()->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(tree->header()->sectionSize(0)).arg(tree->viewport()->width())));
  }

  void closingAToolWindowMinimisesIt() {
    WorkbenchFixture workbench;
    MainWindow& main = workbench.window();
    main.Code()->Editor()->setText(QStringLiteral("前进(1)"));
    for (ToolWindow* frame : {main.CodeFrame(), main.ConsoleFrame(), main.ResourceFrame()}) {
      QVERIFY(!frame->close());
      QVERIFY(frame->isMinimized());
      frame->showNormal();
      QVERIFY(!frame->isMinimized());
      QVERIFY(frame->isVisible());
    }
    QCOMPARE(main.Code()->Editor()->text(), QStringLiteral("前进(1)"));
  }

  // Minimised windows parked in the bottom left corner, over the console's bottom and
  // under the console when it became active. Their title bars now line up along the top
  // edge, clear of the open windows and of each other.
  void minimisedWindowsAreParkedAlongTheTop() {
    WorkbenchFixture workbench;
    MainWindow& main = workbench.window();
    QVERIFY(!main.CodeFrame()->close());
    QVERIFY(!main.ResourceFrame()->close());
    auto parked = [&] {
      const QRect client = main.Canvas()->viewport()->rect();
      const QRect code = main.CodeFrame()->geometry();
      const QRect resources = main.ResourceFrame()->geometry();
      return code.top() == 0 && resources.top() == 0 && client.contains(code) && client.contains(resources) &&
             !code.intersects(resources) && !code.intersects(main.ConsoleFrame()->geometry()) &&
             !resources.intersects(main.ConsoleFrame()->geometry());
    };
    QTRY_VERIFY(parked());
    // The main window's size changes: they stay parked.
    const QSize before = main.Canvas()->viewport()->size();
    main.showNormal();
    main.resize(700, 500);
    QTRY_VERIFY(before != main.Canvas()->viewport()->size());
    QTRY_VERIFY(parked());
    main.CodeFrame()->showNormal();
    QVERIFY(!main.CodeFrame()->isMinimized());
  }

  // The tool windows open where the user left them in the last session; the drawing's
  // right mouse button offers to go back to the designed layout, which forgets them.
  void layoutIsKeptBetweenSessions() {
    ScratchSettings settings;
    QPoint consolePlace;
    QSize codeSize;
    QRect resourcePlace;
    {
      WorkbenchFixture workbench(true);
      MainWindow& main = workbench.window();
      main.ConsoleFrame()->move(50, 60);
      main.CodeFrame()->resize(400, 300);
      main.ResourceFrame()->move(main.ResourceFrame()->pos() + QPoint(30, -40));
      resourcePlace = main.ResourceFrame()->geometry();
      // Minimised at the end: the place it had before counts.
      QVERIFY(!main.ResourceFrame()->close());
      consolePlace = main.ConsoleFrame()->pos();
      codeSize = main.CodeFrame()->size();
      AnswerNextModal([](QWidget* box) { ClickButton(box, QStringLiteral("确定")); });
      QVERIFY(main.close());
    }
    WorkbenchFixture workbench(true);
    MainWindow& main = workbench.window();
    QCOMPARE(main.ConsoleFrame()->pos(), consolePlace);
    QCOMPARE(main.CodeFrame()->size(), codeSize);
    QCOMPARE(main.ResourceFrame()->geometry(), resourcePlace);
    QVERIFY(!main.ResourceFrame()->isMinimized());

    QTimer::singleShot(100, [] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      QVERIFY(menu);
      QCOMPARE(menu->actions().size(), 1);
      QCOMPARE(menu->actions().front()->text(), QStringLiteral("还原窗口布局"));
      menu->actions().front()->trigger();
      menu->close();
    });
    QWidget* drawing = main.Canvas()->viewport();
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), drawing->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(drawing, &click);
    const int w = main.Canvas()->viewport()->width();
    const int h = main.Canvas()->viewport()->height();
    QCOMPARE(main.CodeFrame()->size(), QSize(MainWindow::kCodeWindowSize.width(), DefaultCodeHeight(h)));
    QCOMPARE(main.CodeFrame()->pos(), QPoint(w - 339 - 10, h - DefaultCodeHeight(h)));
    QCOMPARE(main.ConsoleFrame()->pos(), QPoint(10, h - 163));
    QCOMPARE(QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("tavrel"), QStringLiteral("tavrel"))
                 .childGroups(),
             QStringList());
  }

  // The console, once back and active, must not cover the minimised windows' bars.
  void minimisedWindowsStayAboveTheActiveOne() {
    WorkbenchFixture workbench;
    MainWindow& main = workbench.window();
    auto* canvas = main.findChild<CanvasArea*>();
    QVERIFY(canvas);
    QVERIFY(!main.ResourceFrame()->close());
    QVERIFY(!main.ConsoleFrame()->close());
    main.ConsoleFrame()->showNormal();
    canvas->setActiveSubWindow(main.ConsoleFrame());
    QCOMPARE(canvas->activeSubWindow(), main.ConsoleFrame());
    QVERIFY(main.ResourceFrame()->isMinimized());
    auto stackedAbove = [&] {
      const QObjectList stacking = main.ConsoleFrame()->parentWidget()->children();
      return stacking.indexOf(main.ResourceFrame()) > stacking.indexOf(main.ConsoleFrame());
    };
    QTRY_VERIFY(stackedAbove());
  }

  void quitQuestion() {
    WorkbenchFixture workbench;
    MainWindow& main = workbench.window();
    QString question;
    AnswerNextModal([&](QWidget* box) {
      question = box->windowTitle() + QLatin1Char('|') + static_cast<QMessageBox*>(box)->text();
      ClickButton(box, QStringLiteral("取消"));
    });
    QVERIFY(!main.close());
    QCOMPARE(question, QStringLiteral("信息：|是否要退出游戏呀？"));
    QVERIFY(main.isVisible());
    QVERIFY(main.Hotkeys().Slot(5) != 0);

    AnswerNextModal([](QWidget* box) { ClickButton(box, QStringLiteral("确定")); });
    QVERIFY(main.close());
    for (int slot = 1; slot <= HotkeyTable::kSlotCount; ++slot) QCOMPARE(main.Hotkeys().Slot(slot), 0);
  }

  void hotkeyTableAndDispatch() {
    WorkbenchFixture workbench;
    MainWindow& main = workbench.window();
    const HotkeyTable& table = main.Hotkeys();
    QSet<int> identifiers;
    for (int slot = 1; slot <= 10; ++slot) {
      QVERIFY(table.Slot(slot) != 0);
      identifiers.insert(table.Slot(slot));
    }
    QCOMPARE(identifiers.size(), 10);
    QCOMPARE(table.Slot(11), 0);
    QCOMPARE(table.Slot(12), 0);

    main.Code()->Editor()->setText(QStringLiteral("控台输出(\"F5\")"));
    for (int slot = 6; slot <= 10; ++slot) main.DispatchHotkey(table.Slot(slot));
    QCOMPARE(workbench.ConsoleText(), QString());
    main.Panel().Forward(30);
    main.DispatchHotkey(table.Slot(4));
    QCOMPARE(main.Panel().GetY(), 0.0);
    main.DispatchHotkey(table.Slot(3));
    QCOMPARE(main.Code()->Editor()->text(), QStringLiteral("控台输出 (\"F5\")"));
    main.DispatchHotkey(table.Slot(5));
    QCOMPARE(workbench.ConsoleText(), QStringLiteral(" 开始运行\nF5\n 运行完毕\n"));
  }

  // F2 pressed twice used to stack two name prompts, and F5 ran the script while the prompt
  // was open. The keys come while the prompt waits, as the hotkeys deliver them.
  void hotkeysWaitWhileAPromptIsOpen() {
    WorkbenchFixture workbench;
    MainWindow& main = workbench.window();
    const HotkeyTable& table = main.Hotkeys();
    const QString text = QStringLiteral("控台输出(\"F5\")");
    main.Code()->Editor()->setText(text);
    main.Panel().Forward(30);
    QStringList prompts;
    QTimer closer;
    closer.setInterval(300);
    connect(&closer, &QTimer::timeout, [&] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        prompts << modal->windowTitle();
        modal->close();
      }
    });
    closer.start();
    QTimer::singleShot(50, [&] {
      for (int slot = 1; slot <= 5; ++slot) main.DispatchHotkey(table.Slot(slot));
    });
    main.DispatchHotkey(table.Slot(2));
    QCOMPARE(prompts, QStringList{QStringLiteral("保存脚本：")});
    QCOMPARE(workbench.ConsoleText(), QString());
    QCOMPARE(main.Panel().GetY(), 30.0);
    QCOMPARE(main.Code()->Editor()->text(), text);
  }

  void functionKeysWorkAsShortcutsWithoutGlobalGrabs() {
    WorkbenchFixture workbench;
    MainWindow& main = workbench.window();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    main.Code()->Editor()->setText(QStringLiteral("控台输出(\"键\")"));
    QTest::keyClick(main.Code()->Editor(), Qt::Key_F5);
    QTRY_COMPARE(workbench.ConsoleText(), QStringLiteral(" 开始运行\n键\n 运行完毕\n"));
  }

  void menuPanel() {
    WorkbenchFixture workbench;
    CodeWindow* code = workbench.window().Code();
    auto* menu = code->findChild<QPushButton*>(QStringLiteral("按钮菜单"));
    auto* panel = code->findChild<QWidget*>(QStringLiteral("外形框菜单"));
    QVERIFY(!panel->isVisible());
    menu->click();
    QVERIFY(panel->isVisible());
    menu->click();
    QVERIFY(!panel->isVisible());
    menu->click();
    menu->setFocus();
    code->Editor()->setFocus();
    QVERIFY(!panel->isVisible());
  }

  void introductionWindow() {
    WorkbenchFixture workbench;
    MainWindow& main = workbench.window();
    main.Resources()->findChild<QPushButton*>(QStringLiteral("按钮关于软件"))->click();
    auto* introduction = main.findChild<IntroductionWindow*>();
    QVERIFY(introduction);
    QCOMPARE(introduction->parentWidget()->size(), IntroductionWindow::kOuterSize);
    const std::string essay = Utf8ToGbk(introduction->findChild<QPlainTextEdit*>(QStringLiteral("编辑框1"))->toPlainText().toStdString());
    QVERIFY2(essay.size() > 1300 && essay.size() < 1700, qPrintable(QString::number(essay.size())));
    QPointer<QWidget> frame = introduction->parentWidget();
    introduction->findChild<QPushButton*>(QStringLiteral("按钮开始"))->click();
    QTRY_VERIFY(frame.isNull());
    for (ToolWindow* tool : {main.CodeFrame(), main.ConsoleFrame(), main.ResourceFrame()}) {
      QVERIFY(tool->isVisible());
      QVERIFY(!tool->isMinimized());
    }
    // It can be opened again.
    main.ShowIntroduction();
    QVERIFY(main.findChild<IntroductionWindow*>());
  }
};

TAVREL_WORKBENCH_TEST(WindowsTest);

}  // namespace tavrel::test


#include "windows_test.moc"
