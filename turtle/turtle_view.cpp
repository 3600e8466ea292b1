/*
 * A widget that attaches itself to a turtle panel as its display and gives the panel its Qt
 * animation clock. The destructor stops the animation and detaches both again. Painting fills
 * whatever lies outside the panel's images with white and lets the panel paint the rest. Each
 * resize of the window to a new size resizes the panel, and showing the window starts the sprite's
 * animation.
 */
#include "turtle/turtle_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include "turtle/canvas_image.h"

namespace tavrel {

TurtleView::TurtleView(TurtlePanel& panel, QWidget* parent) : QWidget(parent), panel_(panel), clock_(panel) {
  setObjectName(QString::fromUtf16(u"Logo对象1"));
  // The widget may skip clearing its background because paintEvent covers the whole area, either
  // white or from the panel.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);
  setCursor(Qt::ArrowCursor);
  panel_.SetDisplay(this);
  panel_.SetAnimationClock(&clock_);
}

TurtleView::~TurtleView() {
  // The animation is stopped while the clock is still attached, and only then are the clock and
  // display detached.
  panel_.SetAnimationRunning(false);
  panel_.SetAnimationClock(nullptr);
  panel_.SetDisplay(nullptr);
}

// PaintNow repaints the area at once; ScheduleRepaint queues one update of the whole widget.
void TurtleView::PaintNow(const PixelRect& area) { repaint(ToQRect(area)); }

void TurtleView::ScheduleRepaint() { update(); }

void TurtleView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect area = event->rect();
  // Beyond the panel's images (only while a new size is on its way) the window is white.
  const QRect canvas(0, 0, panel_.Width(), panel_.Height());
  for (const QRect& part : QRegion(area).subtracted(canvas)) painter.fillRect(part, Qt::white);
  PaintPanel(painter, panel_, area);
}

void TurtleView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The panel is resized only when the new size differs from its own.
  if (event->size().width() != panel_.Width() || event->size().height() != panel_.Height())
    panel_.Resize(event->size().width(), event->size().height());
}

void TurtleView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  panel_.SetAnimationRunning(true);
}

}  // namespace tavrel
