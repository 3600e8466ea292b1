#include "workbench/tool_window.h"

#include <QCloseEvent>
#include <QLayout>
#include <QPushButton>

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
  resize(outerSize);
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
  button->setGeometry(place);
  return button;
}

}  // namespace tavrel
