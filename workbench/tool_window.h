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
  // `content` becomes the window's client; `outerSize` is the size with the frame.
  ToolWindow(QWidget* content, QSize outerSize, QWidget* parent = nullptr);

  // Whether a close request closes the window (true) or minimises it (false, the default).
  void SetClosable(bool closable) { closable_ = closable; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  bool closable_ = false;
};

// A push button of a tool window's content at its design place; `name` (the control's
// name, which tests look it up by) and `text` are UTF-8.
QPushButton* PlacedButton(QWidget* parent, const char* name, const char* text, QRect place);

}  // namespace tavrel
