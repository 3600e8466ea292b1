// The directory chooser of the button "置工作目录": a small modal window with a tree of the
// file system's folders and the buttons "确定" and "取消". Linux has one tree from "/" and
// no drives, so the tree stands where a drive box and a directory box would.
#pragma once

#include <QDialog>
#include <QString>

class QFileSystemModel;
class QModelIndex;
class QPushButton;
class QTreeView;

namespace tavrel {

class DirectoryChooser : public QDialog {
  Q_OBJECT

 public:
  // The client size of the design; the window may be made larger.
  static constexpr QSize kDesignClientSize{171, 295};

  // Opens on `path` when it names a folder, otherwise on the current directory.
  explicit DirectoryChooser(const QString& path, QWidget* parent = nullptr);

  // The folder selected in the tree (an absolute path; "/" for the root).
  QString Directory() const;
  // Selects a folder in the tree and opens it and the folders above it; false when the
  // tree does not show it.
  bool SelectDirectory(const QString& path);

  QTreeView* Tree() const { return tree_; }

  // Shows the chooser modally on `path`; "确定" replaces `path` by the selected folder and
  // answers true, "取消" and closing the window leave it as it was.
  static bool Choose(QWidget* parent, QString& path);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Where the folder's name ends in its row, in the tree's content (unscrolled).
  int NameRight(const QModelIndex& index) const;
  // Scrolls sideways so that the folder's name is in view.
  void ShowNameOf(const QModelIndex& index);
  void WidenForStartingFolder();

  QFileSystemModel* model_ = nullptr;
  QTreeView* tree_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QString initialDirectory_;
  // Whether the starting folder is still kept in view while the tree fills.
  bool followStart_ = true;
};

}  // namespace tavrel
