#include "workbench/directory_chooser.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTreeView>
#include <algorithm>

#include "turtle/design_scale.h"

namespace tavrel {

namespace {

// Design places: the tree takes the room of the drive box (3,4) and of the directory box
// below it (down to 260); the buttons stand 267 from the top, 28 above the bottom edge.
constexpr int kTreeLeft = 3;
constexpr int kTreeTop = 4;
constexpr int kButtonsFromBottom = 28;
constexpr int kTreeToButtons = 7;
constexpr QSize kButtonSize{50, 26};
constexpr int kOkLeft = 26;
constexpr int kCancelLeft = 96;
// At most this part of the screen's width is taken to show a deep folder's name whole.
constexpr double kMostOfTheScreen = 0.8;

}  // namespace

DirectoryChooser::DirectoryChooser(const QString& path, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DirectoryChooser"));
  setWindowTitle(QStringLiteral("目录选择"));
  setModal(true);

  model_ = new QFileSystemModel(this);
  // Folders only; hidden folders would crowd a beginner's home folder.
  model_->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
  model_->setReadOnly(true);
  model_->setRootPath(QStringLiteral("/"));

  tree_ = new QTreeView(this);
  tree_->setObjectName(QStringLiteral("目录框1"));
  tree_->setModel(model_);
  tree_->setHeaderHidden(true);
  for (int column = 1; column < model_->columnCount(); ++column) tree_->hideColumn(column);
  tree_->setAnimated(false);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  tree_->setSortingEnabled(true);
  tree_->sortByColumn(0, Qt::AscendingOrder);
  tree_->header()->setStretchLastSection(false);
  tree_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

  ok_ = new QPushButton(QStringLiteral("确定"), this);
  ok_->setObjectName(QStringLiteral("按钮确定"));
  ok_->setDefault(true);
  cancel_ = new QPushButton(QStringLiteral("取消"), this);
  cancel_->setObjectName(QStringLiteral("按钮取消"));
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  // A double click opens or closes a folder, as in a directory box; only "确定" chooses.

  resize(Scaled(kDesignClientSize));

  const QFileInfo given(path);
  initialDirectory_ = !path.isEmpty() && given.isDir() ? given.absoluteFilePath() : QDir::currentPath();
  initialDirectory_ = QDir::cleanPath(initialDirectory_);
  // A folder that the tree does not show (a hidden one) stays the answer until another
  // folder is selected.
  SelectDirectory(initialDirectory_);
  WidenForStartingFolder();
  // The model reads the folders in the background, so the rows above the starting folder
  // arrive, and are sorted, after it was selected; it is brought into view again as they
  // come, until the user selects another folder or moves the tree.
  auto keepInView = [this] {
    if (followStart_ && Directory() == initialDirectory_) {
      tree_->scrollTo(tree_->currentIndex(), QAbstractItemView::PositionAtCenter);
      ShowNameOf(tree_->currentIndex());
    }
  };
  connect(model_, &QFileSystemModel::directoryLoaded, this, keepInView);
  connect(model_, &QFileSystemModel::rowsInserted, this, keepInView);
  connect(model_, &QFileSystemModel::layoutChanged, this, keepInView);
  // Once the user opens, closes or scrolls the tree, the view is theirs.
  auto stopFollowing = [this] { followStart_ = false; };
  connect(tree_, &QTreeView::expanded, this, stopFollowing);
  connect(tree_, &QTreeView::collapsed, this, stopFollowing);
  connect(tree_->verticalScrollBar(), &QAbstractSlider::actionTriggered, this, stopFollowing);
  connect(tree_->horizontalScrollBar(), &QAbstractSlider::actionTriggered, this, stopFollowing);
  tree_->setFocus();
}

bool DirectoryChooser::SelectDirectory(const QString& path) {
  const QModelIndex index = model_->index(QDir::cleanPath(path));
  if (!index.isValid()) return false;
  // The folder opens too, showing the folders inside it as a directory box does.
  for (QModelIndex above = index; above.isValid(); above = above.parent()) tree_->expand(above);
  tree_->setCurrentIndex(index);
  tree_->scrollTo(index, QAbstractItemView::PositionAtCenter);
  ShowNameOf(index);
  return true;
}

int DirectoryChooser::NameRight(const QModelIndex& index) const {
  int depth = 0;
  for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) ++depth;
  const int icon = tree_->iconSize().isValid() ? tree_->iconSize().width() : style()->pixelMetric(QStyle::PM_SmallIconSize);
  return (depth + 1) * tree_->indentation() + icon + 8 + tree_->fontMetrics().horizontalAdvance(index.data().toString());
}

void DirectoryChooser::ShowNameOf(const QModelIndex& index) {
  if (!index.isValid()) return;
  // Scrolled to the right no further than the row's start, so that the folder's name ends
  // in view when the tree is wide enough for it, and starts in view when it is not.
  QScrollBar* sideways = tree_->horizontalScrollBar();
  const int rowStart = tree_->visualRect(index).x() + sideways->value();
  const int overflow = NameRight(index) - tree_->viewport()->width();
  sideways->setValue(std::clamp(overflow, 0, std::max(0, rowStart)));
}

void DirectoryChooser::WidenForStartingFolder() {
  const QModelIndex start = tree_->currentIndex();
  if (!start.isValid()) return;
  // The dialog opens wide enough for the starting folder's row, as far as the screen
  // allows: a deep folder would otherwise show only its indentation.
  const int around = Scaled(kTreeLeft) + 1 + 2 * tree_->frameWidth() + tree_->verticalScrollBar()->sizeHint().width();
  int widest = NameRight(start) + around;
  if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
    widest = std::min(widest, static_cast<int>(screen->availableGeometry().width() * kMostOfTheScreen));
  }
  if (widest > width()) resize(widest, height());
}

void DirectoryChooser::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only now has the tree its size: the starting folder comes into view, its name too.
  if (followStart_ && tree_->currentIndex().isValid()) {
    tree_->scrollTo(tree_->currentIndex(), QAbstractItemView::PositionAtCenter);
    ShowNameOf(tree_->currentIndex());
  }
}

QString DirectoryChooser::Directory() const {
  const QModelIndex current = tree_->currentIndex();
  if (!current.isValid()) return initialDirectory_;
  return model_->filePath(current);
}

bool DirectoryChooser::Choose(QWidget* parent, QString& path) {
  DirectoryChooser chooser(path, parent);
  if (chooser.exec() != QDialog::Accepted) return false;
  path = chooser.Directory();
  return true;
}

void DirectoryChooser::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const int buttonsTop = height() - Scaled(kButtonsFromBottom);
  const int treeLeft = Scaled(kTreeLeft);
  const int treeTop = Scaled(kTreeTop);
  tree_->setGeometry(treeLeft, treeTop, std::max(0, width() - treeLeft - 1),
                     std::max(0, buttonsTop - Scaled(kTreeToButtons) - treeTop));
  ok_->setGeometry(QRect(QPoint(Scaled(kOkLeft), buttonsTop), Scaled(kButtonSize)));
  cancel_->setGeometry(QRect(QPoint(Scaled(kCancelLeft), buttonsTop), Scaled(kButtonSize)));
}

}  // namespace tavrel
