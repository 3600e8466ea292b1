// The main window's client area: the turtle panel's view fills it, and the tool windows
// float above the drawing as child windows.
#pragma once

#include <QMdiArea>

namespace tavrel {

class TurtlePanel;
class TurtleView;

class CanvasArea : public QMdiArea {
  Q_OBJECT

 public:
  // The panel is not owned and must outlive the area.
  explicit CanvasArea(TurtlePanel& panel, QWidget* parent = nullptr);

  TurtleView* View() const { return view_; }

  // Puts the title bars of the minimised windows above the open windows.
  void RaiseMinimisedWindows();
  // Lines the title bars of the minimised windows up along the top edge, from the left.
  void ParkMinimisedWindows();

 signals:
  // The right mouse button was pressed on the drawing, outside the windows.
  void menuRequested(const QPoint& globalPosition);

 protected:
  bool viewportEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  TurtleView* view_;
};

}  // namespace tavrel
