// The widget that shows a turtle panel: it paints the panel's canvas and sprite, gives
// the panel its client size, repaints at once when the panel asks while a script runs,
// and runs the sprite's animation while it exists.
#pragma once

#include <QWidget>

#include "turtle/turtle_panel.h"

namespace tavrel {

class TurtleView : public QWidget, public TurtleDisplay {
 public:
  explicit TurtleView(TurtlePanel& panel, QWidget* parent = nullptr);
  ~TurtleView() override;

  // TurtleDisplay.
  void PaintNow(const QRect& area) override;
  void ScheduleRepaint() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  TurtlePanel& panel_;
};

}  // namespace tavrel
