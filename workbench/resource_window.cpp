/*
 * Builds the resource window's three tabs and keeps their controls sized to the window, and keeps
 * the script tab's file list in step with a folder. Widgets are placed once in design units
 * through Scaled. After that, resizeEvent and the page event filter both call ApplyResizeRule,
 * which derives every control's size from the tab widget. The list's folder is held in
 * scriptListDirectory_, apart from the directory box's text. RefreshScriptList reads that folder's
 * "*.txt" files and rebuilds the rows only when the names differ from those already shown.
 */
#include "workbench/resource_window.h"

#include <QDir>
#include <QEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "engine/paths.h"
#include "engine/run.h"
#include "turtle/design_scale.h"
#include "workbench/function_tree.h"
#include "workbench/tool_window.h"
#include "workbench/tutorial_list.h"

namespace tavrel {

ResourceWindow::ResourceWindow(ProgramFolders folders, QWidget* parent)
    : QWidget(parent), folders_(std::move(folders)) {
  setObjectName(QStringLiteral("ResourceWindow"));
  setWindowTitle(QStringLiteral("资源窗口"));
  createWidgets();
  connect(aboutButton_, &QPushButton::clicked, this, &ResourceWindow::introductionRequested);
  connect(refreshButton_, &QPushButton::clicked, this, &ResourceWindow::RefreshScriptList);
}

void ResourceWindow::createWidgets() {
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("选择夹1"));
  tabs_->setGeometry(Scaled(QRect(0, 0, 150, 263)));
  tutorialPage_ = new QWidget;
  scriptPage_ = new QWidget;
  functionPage_ = new QWidget;
  tabs_->addTab(tutorialPage_, QStringLiteral("教程"));
  tabs_->addTab(scriptPage_, QStringLiteral("脚本"));
  tabs_->addTab(functionPage_, QStringLiteral("函数"));

  aboutButton_ = PlacedButton(tutorialPage_, "按钮关于软件", "关于软件", QRect(5, 5, 66, 23));
  tutorialList_ = new tavrel::TutorialList(folders_.dataDirectory, tutorialPage_);
  tutorialList_->setObjectName(QStringLiteral("列表框教程"));
  tutorialList_->setGeometry(Scaled(QRect(1, 30, 95, 104)));

  chooseDirectoryButton_ = PlacedButton(scriptPage_, "按钮置工作目录", "置工作目录", QRect(3, 4, 82, 21));
  browseButton_ = PlacedButton(scriptPage_, "按钮浏览目录", "浏览", QRect(92, 4, 54, 21));
  directoryBox_ = new QPlainTextEdit(scriptPage_);
  directoryBox_->setObjectName(QStringLiteral("编辑框当前工作目录"));
  directoryBox_->setGeometry(Scaled(QRect(1, 27, 110, 42)));
  directoryBox_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  directoryBox_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  directoryBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  directoryBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  newButton_ = PlacedButton(scriptPage_, "按钮新建", "新建", QRect(3, 71, 36, 21));
  renameButton_ = PlacedButton(scriptPage_, "按钮改名", "改名", QRect(42, 71, 36, 21));
  deleteButton_ = PlacedButton(scriptPage_, "按钮删除", "删除", QRect(81, 71, 36, 21));
  refreshButton_ = PlacedButton(scriptPage_, "按钮文件刷新", "刷", QRect(122, 71, 24, 21));
  scriptFileList_ = new QListWidget(scriptPage_);
  scriptFileList_->setObjectName(QStringLiteral("文件框1"));
  scriptFileList_->setGeometry(Scaled(QRect(1, 94, 96, 104)));

  functionTree_ = new tavrel::FunctionTree(folders_.dataDirectory, functionPage_);
  functionTree_->setObjectName(QStringLiteral("树型框函数"));
  functionTree_->setGeometry(Scaled(QRect(1, 1, 127, 183)));

  // Pages get their final size only after the tab widget lays them out, so each page's own resize
  // runs the rule again with the real page heights.
  for (QWidget* page : {tutorialPage_, scriptPage_, functionPage_}) page->installEventFilter(this);
  setMinimumSize(0, 0);
}

void ResourceWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The tab widget always fills the window; ApplyResizeRule reads its size, so it must be set
  // first.
  tabs_->setGeometry(0, 0, width(), height());
  ApplyResizeRule();
}

bool ResourceWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && (watched == tutorialPage_ || watched == scriptPage_ || watched == functionPage_)) {
    ApplyResizeRule();
  }
  return false;
}

void ResourceWindow::ApplyResizeRule() {
  // For example, if Scaled leaves numbers unchanged, tabs of 300×400 give a tree of 298×377, a
  // script list of 298×285 and a tutorial list of 298×347. A window too small for the margins
  // gives 0, never a negative size.
  const int treeWidth = std::max(0, tabs_->width() - Scaled(2));
  const int treeHeight = std::max(0, tabs_->height() - Scaled(23));
  // The pages of this style may be a few pixels smaller than the rule assumes; a control
  // never reaches past the bottom of its page.
  auto fit = [](QWidget* w, int width, int height) {
    const QWidget* page = w->parentWidget();
    // A page of height 0 is not laid out yet, so the requested height is used. Otherwise the room
    // is the page height minus the control's top: a list at y 94 on a page 370 high gets min(285,
    // 276) = 276.
    const int room = page->height() > 0 ? page->height() - w->y() : height;
    w->resize(std::max(0, width), std::max(0, std::min(height, room)));
  };
  fit(functionTree_, treeWidth, treeHeight);
  // The directory box keeps the height it was created with; only its width follows the window.
  directoryBox_->resize(treeWidth, directoryBox_->height());
  fit(scriptFileList_, treeWidth, treeHeight - Scaled(92));
  fit(tutorialList_, treeWidth, treeHeight - Scaled(30));
}

void ResourceWindow::EnterScriptsFolder() {
  // A folder that cannot be made is not reported: the list then shows a missing folder.
  folders_.PrepareScriptsFolder();
  const QString folder = folders_.scriptsFolder;
  // The list folder is taken from the box's text after it is set, so at start-up the list shows
  // exactly the folder the box names.
  SetWorkingDirectory(ScriptPathText(folder.toStdString()));
  SetWorkingDirectoryText(folder);
  SetScriptListDirectory(WorkingDirectoryText());
}

QString ResourceWindow::WorkingDirectoryText() const { return directoryBox_->toPlainText(); }

void ResourceWindow::SetWorkingDirectoryText(const QString& path) { directoryBox_->setPlainText(path); }

void ResourceWindow::SetScriptListDirectory(const QString& path) {
  scriptListDirectory_ = path;
  RefreshScriptList();
}

void ResourceWindow::RefreshScriptList() {
  QStringList names;
  // An empty path would mean the current directory to QDir; the list of no folder is empty.
  if (!scriptListDirectory_.isEmpty()) {
    QDir folder(scriptListDirectory_);
    folder.setNameFilters({QStringLiteral("*.txt")});
    folder.setFilter(QDir::Files | QDir::Hidden);
    folder.setSorting(QDir::Name | QDir::IgnoreCase);
    names = folder.entryList();
  }
  // The list is read again when its window is activated, which a click on a row does;
  // rows that stay as they were keep the click and the double click that follows.
  QStringList shown;
  for (int i = 0; i < scriptFileList_->count(); ++i) shown << scriptFileList_->item(i)->text();
  // Rebuilding only when the names differ avoids clearing rows under a click in progress.
  if (shown == names) return;
  const QList<QListWidgetItem*> selected = scriptFileList_->selectedItems();
  // Only the first selected row's text is remembered; the rebuilt list is matched against it
  // exactly.
  const QString selectedName = selected.isEmpty() ? QString() : selected.front()->text();
  scriptFileList_->clear();
  scriptFileList_->addItems(names);
  if (selectedName.isEmpty()) return;
  const QList<QListWidgetItem*> same = scriptFileList_->findItems(selectedName, Qt::MatchExactly);
  // When the file is gone, findItems finds nothing and the list is left with no current row.
  if (!same.isEmpty()) scriptFileList_->setCurrentItem(same.front());
}

}  // namespace tavrel
