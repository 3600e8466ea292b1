// The frame of a tool window inside the main window's client area. Tool windows live as
// long as the main window: a close request minimises them instead.
#pragma once

#include <QMdiSubWindow>
#include <QRect>

class QPushButton;

namespace tavrel {

class ToolWindow : public QMdiSubWindow {
  Q_OBJECT

 public:
  // `content` becomes the window's client; `outerSize` is the design size with the frame,
  // grown for the screen's font (DesignScale).
  ToolWindow(QWidget* content, QSize outerSize, QWidget* parent = nullptr);

  // Grows the window, up to `limit`, until every button and label of its content lies
  // inside the page or window that holds it and shows its whole text, and every list and
  // tree shows its widest row whole. The frame and the tab pages of this style take more
  // room than the design allowed for, and longer texts need more than the design's width.
  void FitContents(QSize limit);

  // Whether a close request closes the window (true) or minimises it (false, the default).
  void SetClosable(bool closable) { closable_ = closable; }

  // The design size with the frame, grown for the screen's font.
  QSize DesignSize() const { return designSize_; }

  // The place and size the window had when it was last neither minimised nor maximised.
  QRect LastNormalGeometry() const { return normalGeometry_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void NoteNormalGeometry();

  bool closable_ = false;
  QSize designSize_;
  QRect normalGeometry_;
};

// A push button of a tool window's content at its design place, grown for the screen's
// font; `name` (the control's name, which tests look it up by) and `text` are UTF-8.
QPushButton* PlacedButton(QWidget* parent, const char* name, const char* text, QRect place);

}  // namespace tavrel
