#include "workbench/stop_window.h"

#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace tavrel {

namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 25;
constexpr int kPollIntervalMs = 300;

}  // namespace

StopWindow::StopWindow(QString signalFile, QWidget* parent) : QDialog(parent), signalFile_(std::move(signalFile)) {
  setObjectName(QStringLiteral("StopWindow"));
  // So small a window has no room for a caption; it stays above the workbench, whose
  // script may be drawing all over the screen, and does not take the keyboard away from it.
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFixedSize(kWidth, kHeight);

  stopButton_ = new QPushButton(QStringLiteral("终止"), this);
  stopButton_->setObjectName(QStringLiteral("按钮终止"));
  stopButton_->setToolTip(QStringLiteral("强行终止程序运行！"));
  stopButton_->setGeometry(0, 0, kWidth, kHeight);
  connect(stopButton_, &QPushButton::clicked, this, &StopWindow::Stop);

  clock_ = new QTimer(this);
  clock_->setObjectName(QStringLiteral("时钟1"));
  clock_->setInterval(kPollIntervalMs);
  connect(clock_, &QTimer::timeout, this, &StopWindow::CheckSignalFile);
  clock_->start();
}

void StopWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centred at the top of the screen.
  if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.x() + area.width() / 2 - width() / 2, area.y());
  }
}

void StopWindow::Stop() {
  QFile::remove(signalFile_);
  close();
}

void StopWindow::CheckSignalFile() {
  if (!QFile::exists(signalFile_)) close();
}

}  // namespace tavrel
