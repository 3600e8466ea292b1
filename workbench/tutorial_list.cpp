/*
 * Reads the lesson index into list rows and opens a lesson's page when a row becomes selected or
 * an already selected row is clicked again. ParseTutorialIndex turns the file's bytes into trimmed
 * rows, LoadTutorialIndex converts them from GBK into items, and PageOf builds each page's file
 * URL from the row text. The mouse handlers share pressedSelectedRow_: a press records it, a
 * release opens the page when it still matches, and a double click clears it.
 */
#include "workbench/tutorial_list.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMouseEvent>

#include "engine/gbk_text.h"
#include "turtle/qt_text.h"

namespace tavrel {

namespace {

const char kTutorialFolder[] = "教程";
const char kIndexFile[] = "目录.txt";
const char kPageExtension[] = ".htm";
constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

std::vector<std::string> ParseTutorialIndex(std::string_view bytes) {
  // find gives npos when there is no zero byte, and substr then keeps every byte.
  bytes = bytes.substr(0, bytes.find('\0'));
  std::vector<std::string> rows;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find(kLineEnd, start);
    if (end == std::string_view::npos) end = bytes.size();
    rows.push_back(TrimTrailingSpaces(TrimLeadingSpaces(bytes.substr(start, end - start))));
    // Steps past the CR LF. At the last row, end equals the size, so start passes it and the loop
    // ends. For "a\r\n\r\nb\r\n" the rows are "a", "" and "b".
    start = end + kLineEnd.size();
  }
  return rows;
}

TutorialList::TutorialList(QString runDirectory, QWidget* parent)
    : QListWidget(parent),
      runDirectory_(std::move(runDirectory)),
      // A file URL goes to the desktop's handler for its type; no shell sees the name.
      opener_([](const QUrl& page) { QDesktopServices::openUrl(page); }) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Only a change of the selection opens a page: the keyboard focus alone makes a row
  // current without selecting it, and opens nothing.
  connect(this, &QListWidget::itemSelectionChanged, this, &TutorialList::SelectionChanged);
}

void TutorialList::LoadTutorialIndex() {
  // Cleared first, so a missing or unreadable file leaves the list empty rather than holding old
  // rows.
  clear();
  QFile index(QDir(runDirectory_).filePath(QString::fromUtf8(kTutorialFolder) + QLatin1Char('/') + QString::fromUtf8(kIndexFile)));
  if (!index.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = index.readAll();
  for (const std::string& row : ParseTutorialIndex(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())))) {
    addItem(FromGbk(row));
  }
}

QUrl TutorialList::PageOf(const QString& lesson) const {
  return QUrl::fromLocalFile(runDirectory_ + QLatin1Char('/') + QString::fromUtf8(kTutorialFolder) + QLatin1Char('/') + lesson +
                             QString::fromUtf8(kPageExtension));
}

void TutorialList::OpenTutorialPage(int row) {
  const QListWidgetItem* lesson = item(row);
  // A row out of range gives no item, and an empty opener gives nothing to call; either way
  // nothing opens.
  if (!lesson || !opener_) return;
  opener_(PageOf(lesson->text()));
}

int TutorialList::RowSelectedUnder(const QPoint& position) const {
  const QListWidgetItem* lesson = itemAt(position);
  return lesson && lesson->isSelected() ? row(lesson) : -1;
}

void TutorialList::mousePressEvent(QMouseEvent* event) {
  // Read before the base handler changes the selection. A press on an unselected row gives -1,
  // because selecting that row already opens its page through SelectionChanged.
  pressedSelectedRow_ = event->button() == Qt::LeftButton ? RowSelectedUnder(event->position().toPoint()) : -1;
  QListWidget::mousePressEvent(event);
}

void TutorialList::mouseReleaseEvent(QMouseEvent* event) {
  QListWidget::mouseReleaseEvent(event);
  const int pressed = pressedSelectedRow_;
  pressedSelectedRow_ = -1;
  // Opens only if the button comes up over the same row and that row is still selected.
  if (event->button() == Qt::LeftButton && pressed >= 0 && RowSelectedUnder(event->position().toPoint()) == pressed) {
    OpenTutorialPage(pressed);
  }
}

void TutorialList::mouseDoubleClickEvent(QMouseEvent* event) {
  // The first click of the two already did what a click does.
  QListWidget::mouseDoubleClickEvent(event);
  // Cleared so the release that ends the double click opens nothing more.
  pressedSelectedRow_ = -1;
}

void TutorialList::SelectionChanged() {
  const QList<QListWidgetItem*> selected = selectedItems();
  // When the selection is cleared, no item is selected, so nothing opens.
  if (selected.size() == 1) OpenTutorialPage(row(selected.front()));
}

}  // namespace tavrel
