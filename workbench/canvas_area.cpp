#include "workbench/canvas_area.h"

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

bool CanvasArea::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::Paint:
      // The view paints the panel itself.
      return false;
    case QEvent::Resize:
      // The area rearranges its windows, and the view gives the panel its new size.
      QMdiArea::viewportEvent(event);
      return false;
    default:
      return QMdiArea::viewportEvent(event);
  }
}

}  // namespace tavrel
