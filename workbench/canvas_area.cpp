#include "workbench/canvas_area.h"

#include <QEvent>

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
