// The introduction window: a fixed essay on learning to program in Chinese, and the
// button "开始" that closes it.
#pragma once

#include <QSize>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace tavrel {

class IntroductionWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr QSize kOuterSize{750, 570};

  explicit IntroductionWindow(QWidget* parent = nullptr);

  // The essay.
  static QString IntroductionText();

 private:
  QPlainTextEdit* textBox_ = nullptr;
  QPushButton* startButton_ = nullptr;
};

}  // namespace tavrel
