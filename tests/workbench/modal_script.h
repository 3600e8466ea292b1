// Answers the modal dialogs of one user action in order, the way a user would, and
// records what each of them showed, so that a test compares a whole question flow with
// the expected one.
#pragma once

#include <QStringList>
#include <QTimer>

namespace tavrel::test {

class ModalScript {
 public:
  // One answer per dialog, in order:
  // - a button's text ("是(&Y)", "否(&N)", "取消", "确定", "取消(&C)") clicks that button;
  // - "=text" puts the text into an input dialog and clicks "确认输入(&O)";
  // - "@path" selects the folder in the directory chooser and clicks "确定";
  // - "#path" names the file in a file dialog and accepts it.
  // A dialog beyond the answers is recorded with "unexpected: " in front and closed.
  explicit ModalScript(QStringList answers);
  ~ModalScript();

  // "title|text" of a message box, "title|prompt|initial text" of an input dialog,
  // "title|initial folder" of the directory chooser, "title|file name" of a file dialog.
  const QStringList& Shown() const { return shown_; }
  // Answers not used (yet).
  const QStringList& Left() const { return answers_; }
  // The texts of each dialog's buttons, sorted, in the order the dialogs came.
  const QList<QStringList>& Buttons() const { return buttons_; }

 private:
  void AnswerModal();

  QTimer timer_;
  QStringList answers_;
  QStringList shown_;
  QList<QStringList> buttons_;
};

}  // namespace tavrel::test
