// The function reference on the "函数" tab of the resource window: a tree of the
// databases in the run directory's "函数库" folder, their groups and their functions, the
// completion list filled from the same rows, and the help of a function for the console's
// hint box.
#pragma once

#include <QString>
#include <QTreeWidget>
#include <filesystem>
#include <string>

#include "workbench/completion.h"

namespace tavrel {

class FunctionTree : public QTreeWidget {
  Q_OBJECT

 public:
  // The value of each item: the level it stands on.
  enum ItemValue : int { kDatabaseItem = 0, kGroupItem = 1, kFunctionItem = 2 };

  // `runDirectory` is the folder of the program file (a file-system path).
  explicit FunctionTree(QString runDirectory, QWidget* parent = nullptr);

  // Reads every database of the "函数库" folder into the tree and the completion list,
  // replacing what they held. The database items end up expanded, the groups collapsed.
  // A file that cannot be read as a database is left out; nothing is reported.
  void LoadFunctionReference();

  // The (name, initials) pairs of every function row, in the order of loading.
  const CompletionList& Completions() const { return completions_; }

  // The level of an item (kDatabaseItem, kGroupItem or kFunctionItem).
  static int ValueOf(const QTreeWidgetItem* item);
  // The item's text as code page 936, as the editor's words are compared with it.
  static std::string TextOf(const QTreeWidgetItem* item);

  // For a function item: reads its help from the database it was loaded from and hands
  // the help text to helpReady. Other items, and help that cannot be read, do nothing.
  // It runs at every change of the tree's selection.
  void ShowFunctionHelp(QTreeWidgetItem* item);

  // Takes the first item, in the order the items were added (databases and groups
  // included), whose text equals `text` (code page 936) byte for byte, makes it the
  // selection and shows its help, also when it was selected already. The empty text
  // finds nothing. Returns whether an item was found.
  bool LookUp(const std::string& text);

 signals:
  // The help text of a function, for the console's hint box.
  void helpReady(const QString& text);

 private:
  void SelectionChanged();

  QString runDirectory_;
  CompletionList completions_;
};

}  // namespace tavrel
