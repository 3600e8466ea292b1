// The workbench's two standard dialogs: the message box of 信息框 and of the workbench's
// own questions, and the modal input dialog of 输入框 and of the name prompts.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tavrel {

// The button numbers a message box answers with.
enum MessageBoxAnswer : int {
  kAnswerOk = 0,
  kAnswerCancel = 1,
  kAnswerAbort = 2,
  kAnswerRetry = 3,
  kAnswerIgnore = 4,
  kAnswerYes = 5,
  kAnswerNo = 6,
};

// Style codes, summed: buttons, icon, default button, modality.
enum MessageBoxStyle : int {
  kButtonsOk = 0,
  kButtonsOkCancel = 1,
  kButtonsAbortRetryIgnore = 2,
  kButtonsYesNoCancel = 3,
  kButtonsYesNo = 4,
  kButtonsRetryCancel = 5,
  kIconStop = 16,
  kIconQuestion = 32,
  kIconExclamation = 48,
  kIconInformation = 64,
  kDefaultSecond = 256,
  kDefaultThird = 512,
  kSystemModal = 4096,
};

// The title of the workbench's own messages and questions.
inline const char kMessageTitle[] = "信息：";

// Shows a modal message box and returns the number of the button pressed. The text is
// shown as plain text; an explanation, when given, stands under it in smaller type.
int ShowMessageBox(QWidget* parent, const QString& text, int style, const QString& caption,
                   const QString& explanation = QString());

// A modal dialog with an optional prompt above one entry line and the buttons
// "确认输入(&O)" and "取消(&C)". Modes: 1 any text, 2 whole numbers (only "-" and digits
// can be typed), 3 decimals ("-", "." and digits), 4 masked; others are clamped.
class InputDialog : public QDialog {
  Q_OBJECT

 public:
  InputDialog(QWidget* parent, const QString& title, const QString& prompt, const QString& initial, int mode = 1);

  QString Text() const;

  // Shows the dialog; true when confirmed, with the edited text in `text`.
  static bool Ask(QWidget* parent, const QString& title, const QString& prompt, QString& text, int mode = 1);

 private:
  QLabel* prompt_ = nullptr;
  QLineEdit* entry_ = nullptr;
  QPushButton* confirm_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace tavrel
