// The resource window: the tabs "教程" (lessons and the introduction), "脚本" (the script
// files of the working directory) and "函数" (the function reference tree).
#pragma once

#include <QString>
#include <QWidget>

#include "workbench/function_tree.h"
#include "workbench/program_folders.h"
#include "workbench/tutorial_list.h"

class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace tavrel {

class ResourceWindow : public QWidget {
  Q_OBJECT

 public:
  // The lessons and the reference come from the data folder; the scripts folder is the
  // working directory.
  explicit ResourceWindow(ProgramFolders folders, QWidget* parent = nullptr);

  // The creation steps: the scripts folder ("脚本目录1" of the run directory, or the
  // learner's folder of an installed program) is created when missing and becomes the
  // working directory, shown in the directory box, and the script list shows its scripts.
  void EnterScriptsFolder();
  // Re-reads the script list from its directory; the selected name stays selected while
  // the file is there.
  void RefreshScriptList();
  // The folder that the script list shows (a file-system path). It follows the directory
  // box only at start-up and through "置工作目录"; typing into the box does not move it.
  QString ScriptListDirectory() const { return scriptListDirectory_; }
  void SetScriptListDirectory(const QString& path);

  // The directory box's text.
  QString WorkingDirectoryText() const;
  void SetWorkingDirectoryText(const QString& path);

  QTabWidget* Tabs() const { return tabs_; }
  tavrel::TutorialList* TutorialList() const { return tutorialList_; }
  QListWidget* ScriptFileList() const { return scriptFileList_; }
  tavrel::FunctionTree* FunctionTree() const { return functionTree_; }
  QPushButton* BrowseButton() const { return browseButton_; }

 signals:
  // "关于软件" was clicked.
  void introductionRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createWidgets();
  void ApplyResizeRule();

  ProgramFolders folders_;
  QString scriptListDirectory_;
  QTabWidget* tabs_ = nullptr;
  QWidget* tutorialPage_ = nullptr;
  QWidget* scriptPage_ = nullptr;
  QWidget* functionPage_ = nullptr;
  QPushButton* aboutButton_ = nullptr;
  tavrel::TutorialList* tutorialList_ = nullptr;
  QPushButton* chooseDirectoryButton_ = nullptr;
  QPushButton* browseButton_ = nullptr;
  QPlainTextEdit* directoryBox_ = nullptr;
  QPushButton* newButton_ = nullptr;
  QPushButton* renameButton_ = nullptr;
  QPushButton* deleteButton_ = nullptr;
  QPushButton* refreshButton_ = nullptr;
  QListWidget* scriptFileList_ = nullptr;
  tavrel::FunctionTree* functionTree_ = nullptr;
};

}  // namespace tavrel
