#include "workbench/introduction_window.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>

// The resources live in the workbench library; a static library needs them named once.
static void InitWorkbenchResources() { Q_INIT_RESOURCE(workbench); }

namespace tavrel {

IntroductionWindow::IntroductionWindow(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("IntroductionWindow"));
  setWindowTitle(QStringLiteral("这是一款免费的 绿色的 专门为编程初学者设计的 中文编程游戏环境，采用了中文脚本语言技术。"));
  textBox_ = new QPlainTextEdit(IntroductionText(), this);
  textBox_->setObjectName(QStringLiteral("编辑框1"));
  textBox_->setReadOnly(true);
  textBox_->setGeometry(13, 20, 718, 504);
  startButton_ = new QPushButton(QStringLiteral("开始"), this);
  startButton_->setObjectName(QStringLiteral("按钮开始"));
  startButton_->setGeometry(574, 461, 110, 45);
  startButton_->raise();
  // The window is shown inside a frame of the main window; the button closes that frame.
  connect(startButton_, &QPushButton::clicked, this, [this] { window() == this ? close() : parentWidget()->close(); });
}

QString IntroductionWindow::IntroductionText() {
  InitWorkbenchResources();
  QFile file(QStringLiteral(":/workbench/introduction.txt"));
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

}  // namespace tavrel
