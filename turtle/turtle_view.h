// The widget that shows a turtle panel: it paints the panel's canvas and sprite, gives
// the panel its client size, repaints at once when the panel asks while a script runs,
// and runs the sprite's animation while it exists.
#pragma once

#include <QWidget>

#include "turtle/desktop_services.h"
#include "turtle_core/turtle_panel.h"

namespace tavrel {

class TurtleView : public QWidget, public TurtleDisplay {
 public:
  explicit TurtleView(TurtlePanel& panel, QWidget* parent = nullptr);
  ~TurtleView() override;

  // TurtleDisplay.
  void PaintNow(const PixelRect& area) override;
  void ScheduleRepaint() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  TurtlePanel& panel_;
  // Ticks the sprite's animation while the view is shown.
  QtAnimationClock clock_;
};

}  // namespace tavrel
