/*
 * ModalScript answers the application's active modal dialogs from a list of scripted answers. A 10
 * ms timer polls for the modal widget and marks each one it handles. It records each dialog's
 * sorted button texts and a "title|…" summary that depends on the dialog's type. It then consumes
 * the next answer, acting on its prefix and the dialog type. When no answers are left, it logs
 * "unexpected" and dismisses the dialog.
 */
#include "tests/workbench/modal_script.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include "workbench/directory_chooser.h"

namespace tavrel::test {

namespace {

// Dynamic property set on a dialog once handled, so later ticks skip it while it is still on
// screen.
const char kAnswered[] = "answeredByModalScript";

// Matches the whole button text, mnemonic included, so "否(&N)" is needed rather than "否"; returns
// false when no button matches.
bool Click(QWidget* dialog, const QString& text) {
  for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
    if (button->text() == text) {
      button->click();
      return true;
    }
  }
  return false;
}

}  // namespace

ModalScript::ModalScript(QStringList answers) : answers_(std::move(answers)) {
  // A modal's exec() runs its own event loop, which still delivers these timeouts, so answers
  // arrive while the dialog blocks its caller.
  timer_.setInterval(10);
  QObject::connect(&timer_, &QTimer::timeout, [this] { AnswerModal(); });
  timer_.start();
}

ModalScript::~ModalScript() { timer_.stop(); }

void ModalScript::AnswerModal() {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || !modal->isVisible() || modal->property(kAnswered).toBool()) return;
  modal->setProperty(kAnswered, true);

  QStringList buttons;
  for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) buttons << button->text();
  // Sorting keeps Buttons() independent of the order in which the dialog created its children.
  buttons.sort();
  buttons_ << buttons;

  QString seen = modal->windowTitle();
  auto* chooser = qobject_cast<DirectoryChooser*>(modal);
  auto* fileDialog = qobject_cast<QFileDialog*>(modal);
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    seen += QLatin1Char('|') + box->text();
  } else if (chooser) {
    seen += QLatin1Char('|') + chooser->Directory();
  } else if (fileDialog) {
    seen += QLatin1Char('|') + QFileInfo(fileDialog->selectedFiles().value(0)).fileName();
  } else {
    auto* prompt = modal->findChild<QLabel*>(QStringLiteral("标签提示"));
    auto* entry = modal->findChild<QLineEdit*>(QStringLiteral("编辑框输入"));
    seen += QLatin1Char('|') + (prompt ? prompt->text() : QString()) + QLatin1Char('|') +
            (entry ? entry->text() : QString());
  }

  // No answer left: the dialog is closed through its escape button or rejected, so the test is not
  // left blocked.
  if (answers_.isEmpty()) {
    shown_ << QStringLiteral("unexpected: ") + seen;
    if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->escapeButton()) {
      box->escapeButton()->click();
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    }
    return;
  }
  shown_ << seen;
  const QString answer = answers_.takeFirst();
  // Prefixes apply only to the matching dialog kind; otherwise "@/tmp" on a message box is tried
  // as a button text, logged as "no button @/tmp", and the dialog is rejected.
  if (answer.startsWith(QLatin1Char('=')) && !chooser) {
    if (auto* entry = modal->findChild<QLineEdit*>(QStringLiteral("编辑框输入"))) entry->setText(answer.mid(1));
    Click(modal, QStringLiteral("确认输入(&O)"));
  } else if (answer.startsWith(QLatin1Char('@')) && chooser) {
    if (!chooser->SelectDirectory(answer.mid(1))) shown_ << QStringLiteral("no folder ") + answer.mid(1);
    Click(modal, QStringLiteral("确定"));
  } else if (answer.startsWith(QLatin1Char('#')) && fileDialog) {
    fileDialog->selectFile(answer.mid(1));
    static_cast<QDialog*>(fileDialog)->accept();  // protected in QFileDialog, public in QDialog
  } else if (!Click(modal, answer)) {
    shown_ << QStringLiteral("no button ") + answer;
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
  }
}

}  // namespace tavrel::test
