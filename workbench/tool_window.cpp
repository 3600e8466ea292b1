#include "workbench/tool_window.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>

#include "turtle/design_scale.h"

namespace tavrel {

ToolWindow::ToolWindow(QWidget* content, QSize outerSize, QWidget* parent) : QMdiSubWindow(parent) {
  setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  setWidget(content);
  setWindowTitle(content->windowTitle());
  // The windows keep their design sizes, which are smaller than what the frame's layout
  // would ask for its title and buttons.
  content->setMinimumSize(0, 0);
  if (layout()) layout()->setSizeConstraint(QLayout::SetNoConstraint);
  setMinimumSize(0, 0);
  designSize_ = Scaled(outerSize);
  resize(designSize_);
}

namespace {

// The room a control's parent gives it. A page of a tab widget is as large as the stack
// that shows the pages, also while it was never shown and has no size of its own yet.
QSize RoomOf(const QWidget* parent) {
  if (auto* stack = qobject_cast<const QStackedWidget*>(parent->parentWidget())) return stack->contentsRect().size();
  return parent->size();
}

// A push button's text without the "&" marks of its shortcut, as it is shown.
QString ShownText(const QAbstractButton* button) {
  QString text = button->text();
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
  return text;
}

// The width a control needs to show its whole text; its own width when it has none.
int WidthForText(QWidget* control) {
  if (auto* button = qobject_cast<QPushButton*>(control)) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = ShownText(button);
    const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const int frame = button->width() - contents.width();
    return frame + button->fontMetrics().horizontalAdvance(option.text) + 2;
  }
  if (qobject_cast<QLabel*>(control) || qobject_cast<QAbstractButton*>(control)) return control->sizeHint().width();
  return control->width();
}

// The widest row of a tree, all branches open, with its indentation and icon.
int WidestTreeRow(const QTreeWidget* tree) {
  int widest = 0;
  for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it) {
    int depth = tree->rootIsDecorated() ? 1 : 0;
    for (const QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent()) ++depth;
    const int icon = (*it)->icon(0).isNull() ? 0 : tree->iconSize().width() + 4;
    widest = std::max(widest, depth * tree->indentation() + icon + tree->fontMetrics().horizontalAdvance((*it)->text(0)) + 8);
  }
  return widest;
}

// How much wider a list or tree must be to show its widest row whole, next to a vertical
// scroll bar.
int ViewShortfall(QAbstractItemView* view) {
  int widest = 0;
  if (auto* tree = qobject_cast<QTreeWidget*>(view)) {
    widest = WidestTreeRow(tree);
  } else if (auto* list = qobject_cast<QListWidget*>(view)) {
    widest = list->sizeHintForColumn(0);
  } else {
    return 0;
  }
  const int needed = widest + 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width();
  return std::max(0, needed - view->width());
}

}  // namespace

void ToolWindow::FitContents(QSize limit) {
  // Growing the window lays its controls out again, which can move them; a few rounds
  // settle it.
  for (int round = 0; round < 3; ++round) {
    int wider = 0;
    int taller = 0;
    int viewsWider = 0;
    for (QWidget* control : widget()->findChildren<QWidget*>()) {
      const bool fixed = qobject_cast<QAbstractButton*>(control) || qobject_cast<QLabel*>(control);
      auto* view = qobject_cast<QAbstractItemView*>(control);
      if (!fixed && !view) continue;
      // Controls of the design carry names; unnamed ones (the parts of a list) and hidden
      // ones (the scroll buttons of a tab bar) have their own layout.
      if (control->isHidden() || control->objectName().isEmpty()) continue;
      if (fixed) {
        const int needed = WidthForText(control);
        if (needed > control->width()) control->resize(needed, control->height());
        const QSize room = RoomOf(control->parentWidget());
        wider = std::max(wider, control->geometry().right() + 1 - room.width());
        taller = std::max(taller, control->geometry().bottom() + 1 - room.height());
      }
      if (view) viewsWider = std::max(viewsWider, ViewShortfall(view));
    }
    const QSize grown(std::min(limit.width(), width() + std::max(wider, viewsWider)),
                      std::min(limit.height(), height() + taller));
    if (grown.width() <= width() && grown.height() <= height()) return;
    resize(std::max(grown.width(), width()), std::max(grown.height(), height()));
  }
}

void ToolWindow::NoteNormalGeometry() {
  if (!isMinimized() && !isMaximized() && !isShaded()) normalGeometry_ = geometry();
}

void ToolWindow::moveEvent(QMoveEvent* event) {
  QMdiSubWindow::moveEvent(event);
  NoteNormalGeometry();
}

void ToolWindow::resizeEvent(QResizeEvent* event) {
  QMdiSubWindow::resizeEvent(event);
  NoteNormalGeometry();
}

void ToolWindow::closeEvent(QCloseEvent* event) {
  if (closable_) {
    QMdiSubWindow::closeEvent(event);
    return;
  }
  event->ignore();
  showMinimized();
}

QPushButton* PlacedButton(QWidget* parent, const char* name, const char* text, QRect place) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setObjectName(QString::fromUtf8(name));
  button->setGeometry(Scaled(place));
  return button;
}

}  // namespace tavrel
