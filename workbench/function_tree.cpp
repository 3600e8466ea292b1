#include "workbench/function_tree.h"

#include <QByteArray>
#include <QDir>
#include <QHeaderView>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTreeWidgetItemIterator>

#include "engine/encoding.h"
#include "reference/function_help.h"
#include "reference/reference_loader.h"

namespace tavrel {

namespace {

const char kReferenceFolder[] = "函数库";

// What each item keeps beside its text: its value, its text as code page 936 (the form
// the editor's words take), its text exactly as the database holds it (UTF-8, the form the
// help is looked up by) and the file of its database. The file is kept rather than rebuilt
// from the display name, which drops everything after the first ".mdb" and the case of
// the extension.
constexpr int kValueRole = Qt::UserRole;
constexpr int kGbkTextRole = Qt::UserRole + 1;
constexpr int kUtf8TextRole = Qt::UserRole + 2;
constexpr int kDatabaseFileRole = Qt::UserRole + 3;

constexpr int kIconSize = 16;

QPixmap BlankIcon() {
  QPixmap pixmap(kIconSize, kIconSize);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

// A database: a stack of three discs.
QIcon DatabaseIcon() {
  QPixmap pixmap = BlankIcon();
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor body(70, 110, 170), rim(35, 60, 105), top(150, 185, 230);
  painter.setPen(QPen(rim, 1));
  painter.setBrush(body);
  QPainterPath cylinder;
  cylinder.moveTo(2.5, 3.5);
  cylinder.lineTo(2.5, 12.5);
  cylinder.arcTo(QRectF(2.5, 10.5, 11, 4), 180, 180);
  cylinder.lineTo(13.5, 3.5);
  cylinder.closeSubpath();
  painter.drawPath(cylinder);
  painter.setBrush(Qt::NoBrush);
  painter.drawArc(QRectF(2.5, 4.5, 11, 4), 180 * 16, 180 * 16);
  painter.drawArc(QRectF(2.5, 7.5, 11, 4), 180 * 16, 180 * 16);
  painter.setBrush(top);
  painter.drawEllipse(QRectF(2.5, 1.5, 11, 4));
  return QIcon(pixmap);
}

// A group: a folder.
QIcon GroupIcon() {
  QPixmap pixmap = BlankIcon();
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor rim(150, 110, 20);
  painter.setPen(QPen(rim, 1));
  painter.setBrush(QColor(235, 190, 70));
  QPainterPath back;
  back.moveTo(1.5, 13.5);
  back.lineTo(1.5, 3.5);
  back.lineTo(6.5, 3.5);
  back.lineTo(8, 5.5);
  back.lineTo(14.5, 5.5);
  back.lineTo(14.5, 13.5);
  back.closeSubpath();
  painter.drawPath(back);
  painter.setBrush(QColor(250, 215, 110));
  QPainterPath front;
  front.moveTo(1.5, 13.5);
  front.lineTo(3.5, 7.5);
  front.lineTo(15.5, 7.5);
  front.lineTo(14.5, 13.5);
  front.closeSubpath();
  painter.drawPath(front);
  return QIcon(pixmap);
}

// A function: a green tile with a pair of brackets.
QIcon FunctionIcon() {
  QPixmap pixmap = BlankIcon();
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(30, 110, 50), 1));
  painter.setBrush(QColor(80, 175, 95));
  painter.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
  painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
  painter.setBrush(Qt::NoBrush);
  painter.drawArc(QRectF(4, 4, 5, 8), 100 * 16, 160 * 16);
  painter.drawArc(QRectF(7, 4, 5, 8), -80 * 16, 160 * 16);
  return QIcon(pixmap);
}

QByteArray Bytes(const std::string& text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

std::string Utf8TextOf(const QTreeWidgetItem* item) { return item->data(0, kUtf8TextRole).toByteArray().toStdString(); }

}  // namespace

FunctionTree::FunctionTree(QString runDirectory, QWidget* parent)
    : QTreeWidget(parent), runDirectory_(std::move(runDirectory)) {
  setHeaderHidden(true);
  setColumnCount(1);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setIconSize(QSize(kIconSize, kIconSize));
  // Names are never cut short: the column is as wide as the widest name, and a tree too
  // narrow for it scrolls sideways.
  setTextElideMode(Qt::ElideNone);
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  connect(this, &QTreeWidget::itemSelectionChanged, this, &FunctionTree::SelectionChanged);
}

void FunctionTree::LoadFunctionReference() {
  clear();
  completions_.clear();
  const QIcon databaseIcon = DatabaseIcon();
  const QIcon groupIcon = GroupIcon();
  const QIcon functionIcon = FunctionIcon();
  const QString folder = QDir(runDirectory_).filePath(QString::fromUtf8(kReferenceFolder));

  auto addItem = [](QTreeWidgetItem* item, const std::string& utf8, int value, const QIcon& icon, const QByteArray& file) {
    item->setText(0, QString::fromStdString(utf8));
    item->setIcon(0, icon);
    item->setData(0, kValueRole, value);
    item->setData(0, kGbkTextRole, Bytes(Utf8ToGbk(utf8)));
    item->setData(0, kUtf8TextRole, Bytes(utf8));
    item->setData(0, kDatabaseFileRole, file);
    return item;
  };

  for (const ReferenceDatabase& database : LoadReferenceDatabases(folder.toStdString())) {
    // File names are bytes; they are kept as such, whatever their encoding.
    const QByteArray file = Bytes(database.file.string());
    QTreeWidgetItem* databaseItem = addItem(new QTreeWidgetItem(this), database.display_name, kDatabaseItem, databaseIcon, file);
    for (const ReferenceGroup& group : database.groups) {
      QTreeWidgetItem* groupItem = addItem(new QTreeWidgetItem(databaseItem), group.name, kGroupItem, groupIcon, file);
      for (const ReferenceFunction& function : group.functions) {
        completions_.push_back({Utf8ToGbk(function.name), Utf8ToGbk(function.initials)});
        addItem(new QTreeWidgetItem(groupItem), function.name, kFunctionItem, functionIcon, file);
      }
    }
    databaseItem->setExpanded(true);
  }
}

int FunctionTree::ValueOf(const QTreeWidgetItem* item) { return item->data(0, kValueRole).toInt(); }

std::string FunctionTree::TextOf(const QTreeWidgetItem* item) {
  return item->data(0, kGbkTextRole).toByteArray().toStdString();
}

void FunctionTree::SelectionChanged() {
  const QList<QTreeWidgetItem*> selected = selectedItems();
  if (selected.size() == 1) ShowFunctionHelp(selected.front());
}

void FunctionTree::ShowFunctionHelp(QTreeWidgetItem* item) {
  if (!item || ValueOf(item) != kFunctionItem || !item->parent()) return;
  const std::string name = Utf8TextOf(item);
  const std::string group = Utf8TextOf(item->parent());
  const std::filesystem::path file = item->data(0, kDatabaseFileRole).toByteArray().toStdString();
  const auto help = LookUpFunctionHelp(file, group, name);
  if (!help) return;
  emit helpReady(QString::fromStdString(BuildFunctionHelp(name, group, *help)));
}

bool FunctionTree::LookUp(const std::string& text) {
  if (text.empty()) return false;
  // The iterator walks the tree depth first, which is the order the loading added the
  // items in; collapsed groups are walked too.
  for (QTreeWidgetItemIterator it(this); *it; ++it) {
    QTreeWidgetItem* item = *it;
    if (TextOf(item) != text) continue;
    const bool alreadySelected = selectedItems() == QList<QTreeWidgetItem*>{item};
    // Selecting shows the help through the selection change; an item that is selected
    // already shows it all the same.
    setCurrentItem(item);
    if (alreadySelected) ShowFunctionHelp(item);
    return true;
  }
  return false;
}

}  // namespace tavrel
