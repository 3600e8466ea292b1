// The function reference in the workbench: the tree and the completion list loaded from
// the databases of the run directory, the help shown in the console's hint box when a
// function is selected, and the look-up of the editor's word by F1 and double click.
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "engine/encoding.h"
#include "tests/reference/reference_test_support.h"
#include "tests/workbench/test_support.h"
#include "turtle/console_window.h"
#include "workbench/code_editor.h"
#include "workbench/code_window.h"
#include "workbench/completion.h"
#include "workbench/function_tree.h"
#include "workbench/resource_window.h"

namespace tavrel::test {

namespace {

using testing::ConfigurationTable;
using testing::FunctionRow;
using testing::GroupTable;

// The help texts of the fixture's functions as the hint box shows them (line ends "\n").
const QString kForwardHelp = QStringLiteral(
    "  前进    首拼：QJ    所属函数组：移动\n\n"
    "【调用格式】\n\n"
    "  <无返回值> 前进 (步数)\n\n"
    "\n『参数说明』   参数个数：1\n\n"
    "  步数：走多远。"
    "\n\n『备注』\n\n"
    "  ");
// 后退's row has an empty result and no parameters. So the call reads <无返回值> with empty brackets and
// 参数个数 0, and its remark 往回走 closes the text.
const QString kBackHelp = QStringLiteral(
    "  后退    首拼：HT    所属函数组：移动\n\n"
    "【调用格式】\n\n"
    "  <无返回值> 后退 ()\n\n"
    "\n『参数说明』   参数个数：0\n\n"
    "\n\n『备注』\n\n"
    "  往回走");
// A non-empty result adds the 〖返回值〗 section. The parameter text 颜色,,透明 counts as three parameters,
// including the empty one between the commas. The stored description is shown as it is, without
// indent.
const QString kPenColorHelp = QStringLiteral(
    "  画笔颜色    首拼：HBYS    所属函数组：画笔\n\n"
    "【调用格式】\n\n"
    "  <有返回值> 画笔颜色 (颜色,,透明)\n\n"
    "〖返回值〗\n\n"
    "  原来的颜色\n\n"
    "\n『参数说明』   参数个数：3\n\n"
    "颜色：新的颜色。"
    "\n\n『备注』\n\n"
    "  见画笔尺寸");
// The second 前进 lies in 画笔, which the header names as its group, and it has a result where the 移动
// one has none.
const QString kSecondForwardHelp = QStringLiteral(
    "  前进    首拼：QJ    所属函数组：画笔\n\n"
    "【调用格式】\n\n"
    "  <有返回值> 前进 (步数)\n\n"
    "〖返回值〗\n\n"
    "  画下的长度\n\n"
    "\n『参数说明』   参数个数：1\n\n"
    "\n\n『备注』\n\n"
    "  ");
// Put into the hint box before each case; finding it still there shows that no help was written.
const QString kMarker = QStringLiteral("(no help)");

// A run directory whose "函数库" holds two databases, a file of noise and an empty file.
// 基本 sorts before 海龟; 基本's group 数学 has no table; 前进 is in two groups of 海龟,
// whose rows are stored out of their 排列 order.
void WriteReferenceFolder(const QString& runDirectory) {
  const std::filesystem::path folder = std::filesystem::path(runDirectory.toStdString()) / "函数库";
  std::filesystem::create_directories(folder);
  // 基本.MDB has an upper-case extension and still loads. Its configuration names 数学, which gets no
  // table, so that group shows empty in the tree.
  mdb::WriteDatabase(folder / "基本.MDB",
                     {ConfigurationTable("文本,数学"),
                      GroupTable("文本", {{"取文本长度", "QWBCD", 1, "文本的长度", "文本", "", ""}})});
  // Each row gives name, initials, order, result, parameters, parameter description and remark. 后退
  // is stored before 前进 but has order 2, so the tree lists 前进 first.
  mdb::WriteDatabase(folder / "海龟.mdb",
                     {ConfigurationTable("移动,画笔"),
                      GroupTable("移动", {{"后退", "HT", 2, "", "", "", "往回走"},
                                          {"前进", "QJ", 1, " ", "步数", "  步数：走多远。", ""}}),
                      GroupTable("画笔", {{"画笔颜色", "HBYS", 2, "原来的颜色", "颜色,,透明", "颜色：新的颜色。", "见画笔尺寸"},
                                          {"前进", "QJ", 1, "画下的长度", "步数", "", ""}})});
  // Five thousand bytes of a fixed pattern that form no database, followed by an empty file.
  // Neither shows in the tree, so loading passes over both.
  std::string noise(5000, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919 + 13) % 251);
  testing::WriteFileBytes(folder / "坏.mdb", noise);
  testing::WriteFileBytes(folder / "空.mdb", "");
}

// The texts of the tree, one line per item, indented by level, with the value and "+"
// for an expanded item.
QStringList TreeOutline(const QTreeWidget* tree) {
  QStringList lines;
  // Depth-first, parents before children, two spaces of indent per level, then the item's value
  // and "+" when it is expanded.
  std::function<void(const QTreeWidgetItem*, int)> walk = [&](const QTreeWidgetItem* item, int depth) {
    lines << QString(depth * 2, QLatin1Char(' ')) + item->text(0) + QStringLiteral(" %1%2").arg(FunctionTree::ValueOf(item)).arg(item->isExpanded() ? QStringLiteral("+") : QString());
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), depth + 1);
  };
  for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i), 0);
  return lines;
}

// Climbs from the item to its root and joins the texts with '/'. A null item gives an empty path,
// which the look-up cases compare with QString().
QString PathOf(const QTreeWidgetItem* item) {
  QStringList parts;
  for (; item; item = item->parent()) parts.prepend(item->text(0));
  return parts.join(QLatin1Char('/'));
}

std::string Gbk(const QString& text) { return Utf8ToGbk(text.toStdString()); }

}  // namespace

class FunctionReferenceTest : public QObject {
  Q_OBJECT

 private slots:
  // One main window, built over the temporary run directory, serves every case. It is shown and
  // its tool windows are opened before the tree, editor, hint box and console tabs are looked up.
  void initTestCase() {
    QVERIFY(runDirectory_.isValid());
    WriteReferenceFolder(runDirectory_.path());
    MainWindow::Options options;
    options.folders = ProgramFolders::InRunDirectory(runDirectory_.path());
    window_ = std::make_unique<MainWindow>(options);
    window_->ShowMaximised();
    window_->OpenToolWindows();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    tree_ = window_->Resources()->FunctionTree();
    editor_ = window_->Code()->Editor();
    hintBox_ = window_->Console()->findChild<QPlainTextEdit*>(QStringLiteral("编辑框提示栏"));
    consoleTabs_ = window_->Console()->findChild<QTabWidget*>(QStringLiteral("选择夹1"));
    QVERIFY(hintBox_ && consoleTabs_);
  }

  void cleanupTestCase() { window_.reset(); }

  // Before each case: no selection in the tree, a marker in the hint box and the console
  // on its first tab, so that a case sees whether help was shown.
  void init() {
    // When nothing is found, cases compare the current item's path with an empty one. That holds
    // only if no item is left current from an earlier case.
    tree_->clearSelection();
    tree_->setCurrentItem(nullptr);
    window_->Console()->ShowHint(kMarker);
    // Help switches the console to tab 2, so starting on tab 0 shows whether it did.
    consoleTabs_->setCurrentIndex(0);
  }

  void loadsTheTreeAndTheCompletionList() {
    // Databases come in name order and are expanded, groups follow their configuration's order and
    // stay collapsed, and functions follow their order field. Values 0, 1 and 2 mark the three
    // levels.
    QCOMPARE(TreeOutline(tree_), (QStringList{
                                     QStringLiteral("基本 0+"),
                                     QStringLiteral("  文本 1"),
                                     QStringLiteral("    取文本长度 2"),
                                     QStringLiteral("  数学 1"),
                                     QStringLiteral("海龟 0+"),
                                     QStringLiteral("  移动 1"),
                                     QStringLiteral("    前进 2"),
                                     QStringLiteral("    后退 2"),
                                     QStringLiteral("  画笔 1"),
                                     QStringLiteral("    前进 2"),
                                     QStringLiteral("    画笔颜色 2"),
                                 }));
    // The three levels carry three different icons.
    const QTreeWidgetItem* database = tree_->topLevelItem(1);
    const QTreeWidgetItem* group = database->child(0);
    const QTreeWidgetItem* function = group->child(0);
    for (const QTreeWidgetItem* item : {database, group, function}) QVERIFY(!item->icon(0).isNull());
    // QIcon offers no comparison, so each icon is drawn at 16 by 16 and the images are compared.
    const auto image = [](const QTreeWidgetItem* item) { return item->icon(0).pixmap(16, 16).toImage(); };
    QVERIFY(image(database) != image(group));
    QVERIFY(image(group) != image(function));

    std::vector<std::pair<std::string, std::string>> completions;
    for (const CompletionEntry& entry : tree_->Completions()) completions.emplace_back(entry.name, entry.initials);
    // The completion list follows the tree's order and keeps 前进 once per group, so it appears
    // twice with the same initials.
    QCOMPARE(completions, (std::vector<std::pair<std::string, std::string>>{
                              {Gbk(QStringLiteral("取文本长度")), "QWBCD"},
                              {Gbk(QStringLiteral("前进")), "QJ"},
                              {Gbk(QStringLiteral("后退")), "HT"},
                              {Gbk(QStringLiteral("前进")), "QJ"},
                              {Gbk(QStringLiteral("画笔颜色")), "HBYS"},
                          }));
  }

  void noFolderLeavesTheTreeEmpty() {
    QTemporaryDir empty;
    // The fresh temporary folder has no 函数库 inside, so nothing loads.
    FunctionTree tree(empty.path());
    tree.LoadFunctionReference();
    QCOMPARE(tree.topLevelItemCount(), 0);
    QVERIFY(tree.Completions().empty());
  }

  void selectingAFunctionShowsItsHelp_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("help");
    QTest::newRow("blank result, one parameter") << QStringLiteral("海龟/移动/前进") << kForwardHelp;
    QTest::newRow("no result, no parameters") << QStringLiteral("海龟/移动/后退") << kBackHelp;
    QTest::newRow("result, empty parameter between commas") << QStringLiteral("海龟/画笔/画笔颜色") << kPenColorHelp;
    QTest::newRow("the same name in another group") << QStringLiteral("海龟/画笔/前进") << kSecondForwardHelp;
    QTest::newRow("a group shows nothing") << QStringLiteral("海龟/画笔") << kMarker;
    QTest::newRow("a database shows nothing") << QStringLiteral("基本") << kMarker;
    QTest::newRow("a group without a table") << QStringLiteral("基本/数学") << kMarker;
  }

  void selectingAFunctionShowsItsHelp() {
    QFETCH(QString, path);
    QFETCH(QString, help);
    QTreeWidgetItem* item = ItemAt(path);
    QVERIFY(item);
    // Making an item current is enough to show its help. Only functions show help, and they also
    // bring the console to tab 2.
    tree_->setCurrentItem(item);
    QCOMPARE(hintBox_->toPlainText(), help);
    QCOMPARE(consoleTabs_->currentIndex(), help == kMarker ? 0 : 2);
  }

  void keyboardAndMouseSelectionShowHelp() {
    window_->Resources()->Tabs()->setCurrentIndex(2);
    tree_->setFocus();
    QTreeWidgetItem* back = ItemAt(QStringLiteral("海龟/移动/后退"));
    // Groups are collapsed after loading, so 移动 is expanded to give 后退 a place to be clicked.
    back->parent()->setExpanded(true);
    QTest::mouseClick(tree_->viewport(), Qt::LeftButton, {}, tree_->visualItemRect(back).center());
    QCOMPARE(hintBox_->toPlainText(), kBackHelp);
    // Up moves to 前进, the row above 后退, and the help follows the keyboard just as it follows the
    // mouse.
    QTest::keyClick(tree_, Qt::Key_Up);
    QCOMPARE(PathOf(tree_->currentItem()), QStringLiteral("海龟/移动/前进"));
    QCOMPARE(hintBox_->toPlainText(), kForwardHelp);
  }

  void lookUpSelection_data() {
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("help");
    QTest::newRow("the group met first") << QStringLiteral("前进") << QStringLiteral("海龟/移动/前进") << kForwardHelp;
    QTest::newRow("a function") << QStringLiteral("画笔颜色") << QStringLiteral("海龟/画笔/画笔颜色") << kPenColorHelp;
    QTest::newRow("a group is selected, no help") << QStringLiteral("移动") << QStringLiteral("海龟/移动") << kMarker;
    QTest::newRow("a database is selected, no help") << QStringLiteral("海龟") << QStringLiteral("海龟") << kMarker;
    QTest::newRow("brackets count") << QStringLiteral("前进(") << QString() << kMarker;
    QTest::newRow("blanks count") << QStringLiteral("前进 ") << QString() << kMarker;
    QTest::newRow("no such name") << QStringLiteral("左转") << QString() << kMarker;
    QTest::newRow("nothing selected") << QString() << QString() << kMarker;
  }

  void lookUpSelection() {
    QFETCH(QString, selection);
    QFETCH(QString, selected);
    QFETCH(QString, help);
    // The selection starts at byte 3, after "x" and CR LF, and runs for its UTF-8 length. 前进 takes
    // 6 bytes, so it covers 3 to 9.
    editor_->setText(QStringLiteral("x\r\n") + selection + QStringLiteral("\r\n"));
    const long start = 3;
    editor_->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(start),
                           start + static_cast<long>(selection.toUtf8().size()));
    // Only an exact name is found, and the first item in tree order wins, so 前进 lands in 移动 before
    // 画笔. A trailing bracket or blank fails the match. A group or database name selects that item
    // but shows no help.
    window_->LookUpSelection();
    QCOMPARE(PathOf(tree_->currentItem()), selected);
    QCOMPARE(hintBox_->toPlainText(), help);
    QCOMPARE(consoleTabs_->currentIndex(), help == kMarker ? 0 : 2);
  }

  void lookUpShowsHelpAgainForTheSelectedItem() {
    editor_->setText(QStringLiteral("画笔颜色"));
    editor_->selectAll();
    window_->LookUpSelection();
    QCOMPARE(hintBox_->toPlainText(), kPenColorHelp);
    window_->Console()->ShowHint(kMarker);
    consoleTabs_->setCurrentIndex(0);
    // The pen colour item is already current, so the current item does not change. The look-up
    // must still write the help and switch the tab.
    window_->LookUpSelection();
    QCOMPARE(hintBox_->toPlainText(), kPenColorHelp);
    QCOMPARE(consoleTabs_->currentIndex(), 2);
  }

  void f1LooksUpTheSelection() {
    editor_->setText(QStringLiteral("后退(5)"));
    editor_->SendScintilla(QsciScintillaBase::SCI_SETSEL, 0UL, 6L);
    // F1 works as an application shortcut here, which needs an active window.
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    editor_->setFocus();
    QTest::keyClick(editor_, Qt::Key_F1);
    // The function keys' actions are queued.
    QTRY_COMPARE(hintBox_->toPlainText(), kBackHelp);
  }

  void doubleClickLooksUpTheWordWithoutTheBracket() {
    editor_->setText(QStringLiteral("如果尾()\r\n前进(10)\r\n"));
    editor_->setFocus();
    // The middle of 前进 on the second line.
    const long position = editor_->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 1UL) + 3;
    // Half a line height below the line's top puts the point in the middle of the text row.
    const QPoint point(editor_->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, position),
                       editor_->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, position) +
                           editor_->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 1UL) / 2);
    // What a double click delivers: a press and a release, then the double click and a
    // release.
    QTest::mouseClick(editor_->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(editor_->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseRelease(editor_->viewport(), Qt::LeftButton, {}, point);
    // The double click selects the word without its bracket and looks that word up.
    QCOMPARE(editor_->SelectionText(), Gbk(QStringLiteral("前进")));
    QCOMPARE(PathOf(tree_->currentItem()), QStringLiteral("海龟/移动/前进"));
    QCOMPARE(hintBox_->toPlainText(), kForwardHelp);
    QCOMPARE(consoleTabs_->currentIndex(), 2);
  }

  void typingInitialsOffersTheLoadedNames() {
    editor_->setText(QString());
    editor_->setFocus();
    // Typing the initials opens the completion list, and Space takes the entry in place of the
    // typed qj, with brackets added.
    QTest::keyClicks(editor_, QStringLiteral("qj"));
    QVERIFY(editor_->SendScintilla(QsciScintillaBase::SCI_AUTOCACTIVE));
    QTest::keyClick(editor_, Qt::Key_Space);
    QCOMPARE(editor_->text(), QStringLiteral("前进()"));
  }

 private:
  // Walks every item depth-first and returns the first whose path matches, or null if none does.
  QTreeWidgetItem* ItemAt(const QString& path) const {
    for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
      if (PathOf(*it) == path) return *it;
    }
    return nullptr;
  }

  // Holds the run directory for the whole test object. The pointers below point into widgets that
  // window_ owns and are valid while it lives.
  QTemporaryDir runDirectory_;
  std::unique_ptr<MainWindow> window_;
  FunctionTree* tree_ = nullptr;
  CodeEditor* editor_ = nullptr;
  QPlainTextEdit* hintBox_ = nullptr;
  QTabWidget* consoleTabs_ = nullptr;
};

TAVREL_WORKBENCH_TEST(FunctionReferenceTest);

}  // namespace tavrel::test

#include "function_reference_test.moc"
