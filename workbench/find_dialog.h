// Find and replace in the code editor (Ctrl+F, Ctrl+H): a small window beside the editor
// that stays open while the learner goes on typing. The search runs on the editor's UTF-8
// document a whole character at a time, so a match never starts or ends inside a Chinese
// character.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace tavrel {

class CodeEditor;

class FindDialog : public QDialog {
  Q_OBJECT

 public:
  explicit FindDialog(CodeEditor& editor, QWidget* parent = nullptr);

  // Shows the window with the editor's selection (one line of it) as the text to find;
  // `replacing` puts the caret into the replacement once there is a text to find.
  void Open(bool replacing);

  // Selects the next match after the selection (or the one before it), going round at the
  // end of the text; false when the text occurs nowhere.
  bool FindNext();
  bool FindPrevious();
  // Replaces the selection when it is a match, then finds the next one.
  void ReplaceOne();
  // Replaces every match from the start of the text, as one undo step; says how many.
  // A replacement that holds the text itself is not searched again.
  int ReplaceAll();

  QLineEdit* FindText() const { return findText_; }
  QLineEdit* ReplacementText() const { return replaceText_; }
  QCheckBox* MatchCase() const { return matchCase_; }
  QString Status() const;

 private:
  struct Match {
    long start = -1;
    long end = -1;
    bool Found() const { return start >= 0; }
  };
  // The first match between two positions, searched backward when `to` is before `from`.
  Match Search(long from, long to) const;
  bool Find(bool forward);
  void SayNotFound();

  CodeEditor& editor_;
  QLineEdit* findText_ = nullptr;
  QLineEdit* replaceText_ = nullptr;
  QCheckBox* matchCase_ = nullptr;
  QLabel* status_ = nullptr;
};

}  // namespace tavrel
