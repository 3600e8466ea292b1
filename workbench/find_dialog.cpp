/*
 * A non-modal find-and-replace dialog that works on a CodeEditor through Scintilla messages.
 * Search is the single place where the text is looked for: it searches a target range with the
 * dialog's text and case setting. Find, the replace buttons and the status line all build on it.
 * Find wraps the search round the document, ReplaceOne replaces only a selection that is a match,
 * and ReplaceAll rewrites every match as one undo step.
 */
#include "workbench/find_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "workbench/code_editor.h"

namespace tavrel {

FindDialog::FindDialog(CodeEditor& editor, QWidget* parent) : QDialog(parent), editor_(editor) {
  setObjectName(QStringLiteral("FindDialog"));
  setWindowTitle(QStringLiteral("查找和替换"));
  // Not modal, so the user can edit the code while the dialog stays open.
  setModal(false);

  findText_ = new QLineEdit(this);
  findText_->setObjectName(QStringLiteral("查找内容"));
  replaceText_ = new QLineEdit(this);
  replaceText_->setObjectName(QStringLiteral("替换为"));
  matchCase_ = new QCheckBox(QStringLiteral("区分大小写"), this);
  auto* nextButton = new QPushButton(QStringLiteral("查找下一个"), this);
  auto* previousButton = new QPushButton(QStringLiteral("查找上一个"), this);
  auto* replaceButton = new QPushButton(QStringLiteral("替换"), this);
  auto* replaceAllButton = new QPushButton(QStringLiteral("全部替换"), this);
  auto* closeButton = new QPushButton(QStringLiteral("关闭"), this);
  // Enter in the fields always finds the next match: a button that had the focus (关闭,
  // clicked once) would otherwise become the default and take Enter for itself.
  for (QPushButton* button : {nextButton, previousButton, replaceButton, replaceAllButton, closeButton})
    button->setAutoDefault(false);
  nextButton->setDefault(true);
  status_ = new QLabel(this);

  connect(nextButton, &QPushButton::clicked, this, [this] { FindNext(); });
  connect(previousButton, &QPushButton::clicked, this, [this] { FindPrevious(); });
  connect(replaceButton, &QPushButton::clicked, this, &FindDialog::ReplaceOne);
  connect(replaceAllButton, &QPushButton::clicked, this, [this] { ReplaceAll(); });
  connect(closeButton, &QPushButton::clicked, this, &QDialog::close);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("查找："), this), 0, 0);
  grid->addWidget(findText_, 0, 1);
  grid->addWidget(nextButton, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("替换为："), this), 1, 0);
  grid->addWidget(replaceText_, 1, 1);
  grid->addWidget(previousButton, 1, 2);
  grid->addWidget(matchCase_, 2, 1);
  grid->addWidget(replaceButton, 2, 2);
  grid->addWidget(status_, 3, 0, 1, 2);
  grid->addWidget(replaceAllButton, 3, 2);
  grid->addWidget(closeButton, 4, 2);
}

QString FindDialog::Status() const { return status_->text(); }

void FindDialog::Open(bool replacing) {
  const QString selected = editor_.selectedText();
  // Only a selection on a single line is taken as the search text, since the entry is a
  // single-line field.
  if (!selected.isEmpty() && !selected.contains(QLatin1Char('\n')) && !selected.contains(QLatin1Char('\r')))
    findText_->setText(selected);
  status_->clear();
  show();
  raise();
  activateWindow();
  // When replacing and the search text is already known, the caret goes to the replacement field
  // instead.
  QLineEdit* entry = replacing && !findText_->text().isEmpty() ? replaceText_ : findText_;
  entry->setFocus();
  entry->selectAll();
}

// Scintilla searches backwards when `from` is greater than `to`, so Find uses this one method for
// both directions. Positions and the text length are in bytes of the UTF-8 text given to
// Scintilla.
FindDialog::Match FindDialog::Search(long from, long to) const {
  const QByteArray text = findText_->text().toUtf8();
  if (text.isEmpty()) return Match{};
  // The flags are set again on every search, so a change of the case box counts from the next
  // search on.
  editor_.SendScintilla(QsciScintillaBase::SCI_SETSEARCHFLAGS,
                        matchCase_->isChecked() ? static_cast<unsigned long>(QsciScintillaBase::SCFIND_MATCHCASE) : 0UL);
  editor_.SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART, static_cast<unsigned long>(from));
  editor_.SendScintilla(QsciScintillaBase::SCI_SETTARGETEND, static_cast<unsigned long>(to));
  const long start = editor_.SendScintilla(QsciScintillaBase::SCI_SEARCHINTARGET, static_cast<unsigned long>(text.size()),
                                           text.constData());
  // SCI_SEARCHINTARGET answers -1 when there is no match. On a match it has moved the target onto
  // the match, which is why the target end read next is the match's end.
  if (start < 0) return Match{};
  return Match{start, editor_.SendScintilla(QsciScintillaBase::SCI_GETTARGETEND)};
}

bool FindDialog::Find(bool forward) {
  const long length = editor_.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  const long selectionStart = editor_.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
  const long selectionEnd = editor_.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
  // Past the selection, so that a selected match is passed over; then round from the
  // other end up to where the search began.
  Match match = forward ? Search(selectionEnd, length) : Search(selectionStart, 0);
  // A worked case: with the selection at 5..7 in a text of 20, forward searches 7..20 and then
  // 0..7. Backward searches 5..0 and then 20..5. A match in the selection itself is found last.
  if (!match.Found()) match = forward ? Search(0, selectionEnd) : Search(length, selectionStart);
  if (!match.Found()) {
    SayNotFound();
    return false;
  }
  editor_.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(match.start), match.end);
  status_->clear();
  return true;
}

bool FindDialog::FindNext() { return Find(true); }

bool FindDialog::FindPrevious() { return Find(false); }

void FindDialog::SayNotFound() {
  status_->setText(findText_->text().isEmpty() ? QString() : QStringLiteral("找不到“%1”").arg(findText_->text()));
}

void FindDialog::ReplaceOne() {
  const long start = editor_.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
  const long end = editor_.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
  const Match match = Search(start, end);
  // A replacement happens only when the selection is exactly a match. Otherwise the button just
  // finds the next one.
  if (match.Found() && match.start == start && match.end == end) {
    const QByteArray replacement = replaceText_->text().toUtf8();
    editor_.SendScintilla(QsciScintillaBase::SCI_TARGETFROMSELECTION);
    const long written = editor_.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET,
                                               static_cast<unsigned long>(replacement.size()), replacement.constData());
    // The next match is looked for after the replacement.
    editor_.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(start + written), start + written);
  }
  FindNext();
}

int FindDialog::ReplaceAll() {
  if (findText_->text().isEmpty()) return 0;
  const QByteArray replacement = replaceText_->text().toUtf8();
  int count = 0;
  // All the replacements form one undo action, so a single undo reverts them together.
  editor_.beginUndoAction();
  for (long from = 0;;) {
    const Match match = Search(from, editor_.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    if (!match.Found()) break;
    editor_.SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART, static_cast<unsigned long>(match.start));
    editor_.SendScintilla(QsciScintillaBase::SCI_SETTARGETEND, static_cast<unsigned long>(match.end));
    // REPLACETARGET answers the length written, so the next search starts just after the
    // replacement and never matches inside it. For example, replacing "ab" with "xyz" in "abab":
    // the first match is 0..2, `from` becomes 3, the next match is 3..5, `from` becomes 6, and the
    // count is 2.
    from = match.start + editor_.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET,
                                               static_cast<unsigned long>(replacement.size()), replacement.constData());
    ++count;
  }
  editor_.endUndoAction();
  // The status shows the number of places replaced, or says the text was not found.
  status_->setText(count ? QStringLiteral("替换了 %1 处").arg(count) : QStringLiteral("找不到“%1”").arg(findText_->text()));
  return count;
}

}  // namespace tavrel
