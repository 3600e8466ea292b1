#include "workbench/canvas_area.h"

#include <QChildEvent>
#include <QContextMenuEvent>
#include <QEvent>
#include <QMdiSubWindow>
#include <QTimer>

#include "turtle/turtle_view.h"

namespace tavrel {

CanvasArea::CanvasArea(TurtlePanel& panel, QWidget* parent) : QMdiArea(parent), view_(new TurtleView(panel)) {
  setObjectName(QStringLiteral("CanvasArea"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
  // The turtle view is the area's viewport, so the tool windows are its children.
  setViewport(view_);
  // A minimised window shrinks to a title bar in the bottom left corner, where the console
  // stands; the window that becomes active would cover it, and the user could no longer
  // find the window to bring it back. Minimised windows therefore stay on top, raised once
  // the activation, which raises the active window as its last step, is over.
  connect(this, &QMdiArea::subWindowActivated, this,
          [this] { QTimer::singleShot(0, this, &CanvasArea::RaiseMinimisedWindows); });
}

void CanvasArea::RaiseMinimisedWindows() {
  for (QMdiSubWindow* window : subWindowList()) {
    if (window->isMinimized()) window->raise();
  }
}

void CanvasArea::ParkMinimisedWindows() {
  // The area would line them up along the bottom edge, from the left: under the console,
  // whose bottom they hid, and where the console coming back could hide them. Along the
  // top edge nothing stands in the design.
  QPoint place(0, 0);
  int rowHeight = 0;
  for (QMdiSubWindow* window : subWindowList(QMdiArea::CreationOrder)) {
    if (!window->isMinimized()) continue;
    if (place.x() > 0 && place.x() + window->width() > viewport()->width()) place = QPoint(0, place.y() + rowHeight);
    window->move(place);
    window->raise();
    place.rx() += window->width();
    rowHeight = std::max(rowHeight, window->height());
  }
}

void CanvasArea::contextMenuEvent(QContextMenuEvent* event) { emit menuRequested(event->globalPos()); }

bool CanvasArea::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::Paint:
      // The view paints the panel itself.
      return false;
    case QEvent::Resize:
      // The area rearranges its windows, and the view gives the panel its new size.
      QMdiArea::viewportEvent(event);
      ParkMinimisedWindows();
      return false;
    case QEvent::ChildAdded:
      if (auto* window = qobject_cast<QMdiSubWindow*>(static_cast<QChildEvent*>(event)->child())) {
        // Minimising lines the window up where the area puts minimised windows, after the
        // state changed.
        connect(window, &QMdiSubWindow::windowStateChanged, this,
                [this] { QTimer::singleShot(0, this, &CanvasArea::ParkMinimisedWindows); });
      }
      return QMdiArea::viewportEvent(event);
    default:
      return QMdiArea::viewportEvent(event);
  }
}

}  // namespace tavrel
