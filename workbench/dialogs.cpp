#include "workbench/dialogs.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "turtle/console_window.h"

namespace tavrel {

namespace {

struct ButtonRow {
  QMessageBox::StandardButton button;
  int answer;
};

// The buttons of each button code, in the order they stand in the box.
std::vector<ButtonRow> ButtonsOfStyle(int style) {
  switch (style & 0xF) {
    case kButtonsOkCancel:
      return {{QMessageBox::Ok, kAnswerOk}, {QMessageBox::Cancel, kAnswerCancel}};
    case kButtonsAbortRetryIgnore:
      return {{QMessageBox::Abort, kAnswerAbort}, {QMessageBox::Retry, kAnswerRetry}, {QMessageBox::Ignore, kAnswerIgnore}};
    case kButtonsYesNoCancel:
      return {{QMessageBox::Yes, kAnswerYes}, {QMessageBox::No, kAnswerNo}, {QMessageBox::Cancel, kAnswerCancel}};
    case kButtonsYesNo:
      return {{QMessageBox::Yes, kAnswerYes}, {QMessageBox::No, kAnswerNo}};
    case kButtonsRetryCancel:
      return {{QMessageBox::Retry, kAnswerRetry}, {QMessageBox::Cancel, kAnswerCancel}};
    default:
      return {{QMessageBox::Ok, kAnswerOk}};
  }
}

QMessageBox::Icon IconOfStyle(int style) {
  switch (style & 0xF0) {
    case kIconStop:
      return QMessageBox::Critical;
    case kIconQuestion:
      return QMessageBox::Question;
    case kIconExclamation:
      return QMessageBox::Warning;
    case kIconInformation:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// Room kept free for the window frame around a box.
constexpr int kFrameAllowance = 40;

// A text too long for the screen would push the buttons of a box below its bottom edge,
// out of reach of the mouse. When the box is shown, its text is cut to what fits, as a
// system message box does, and ends in an ellipsis.
class FitTextOnScreen : public QObject {
 public:
  FitTextOnScreen(QMessageBox& box, QString text) : QObject(&box), text_(std::move(text)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    auto* box = static_cast<QMessageBox*>(watched);
    QScreen* screen = box->screen();
    if (!screen) return false;
    const int room = screen->availableGeometry().height() - kFrameAllowance;
    // A shown box takes the size its text needs at every change of the text.
    auto fits = [&](qsizetype length) {
      box->setText(length == text_.size() ? text_ : text_.left(length) + QString::fromUtf16(u"……"));
      return box->height() <= room;
    };
    if (fits(text_.size())) return false;
    qsizetype shortEnough = 0;
    qsizetype tooLong = text_.size();
    while (tooLong - shortEnough > 1) {
      const qsizetype middle = shortEnough + (tooLong - shortEnough) / 2;
      (fits(middle) ? shortEnough : tooLong) = middle;
    }
    fits(shortEnough);
    return false;
  }

 private:
  QString text_;
};

}  // namespace

int ShowMessageBox(QWidget* parent, const QString& text, int style, const QString& caption, const QString& explanation) {
  QMessageBox box(parent);
  box.setObjectName(QStringLiteral("MessageBox"));
  box.setWindowTitle(caption);
  box.setTextFormat(Qt::PlainText);
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  box.setText(shown);
  if (!explanation.isEmpty()) box.setInformativeText(explanation);
  box.setIcon(IconOfStyle(style));
  box.setWindowModality(Qt::ApplicationModal);
  if (style & kSystemModal) box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);

  const std::vector<ButtonRow> rows = ButtonsOfStyle(style);
  std::vector<QAbstractButton*> buttons;
  for (const ButtonRow& row : rows) buttons.push_back(box.addButton(row.button));
  size_t defaultIndex = static_cast<size_t>((style >> 8) & 0xF);
  if (defaultIndex >= rows.size()) defaultIndex = 0;
  box.setDefaultButton(static_cast<QPushButton*>(buttons[defaultIndex]));
  // Escape answers Cancel where there is one, and OK in a box with OK alone.
  int escapeAnswer = -1;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].answer == kAnswerCancel || rows.size() == 1) {
      box.setEscapeButton(buttons[i]);
      escapeAnswer = rows[i].answer;
    }
  }

  // As wide as its caption needs, which the window frame would otherwise cut short (a box
  // with a short text is narrower than "脚本错误信息：" and the frame's buttons).
  const int captionWidth = QFontMetrics(box.font()).horizontalAdvance(caption) + 140;
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(captionWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
  }

  box.installEventFilter(new FitTextOnScreen(box, shown));
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (buttons[i] == clicked) return rows[i].answer;
  }
  // Closed without a button (by the window manager's close box).
  return escapeAnswer >= 0 ? escapeAnswer : rows[defaultIndex].answer;
}

InputDialog::InputDialog(QWidget* parent, const QString& title, const QString& prompt, const QString& initial,
                         int mode)
    : QDialog(parent) {
  mode = std::clamp(mode, 1, 4);
  setObjectName(QStringLiteral("InputDialog"));
  setWindowTitle(title);
  setModal(true);

  prompt_ = new QLabel(prompt, this);
  prompt_->setObjectName(QStringLiteral("标签提示"));
  prompt_->setTextFormat(Qt::PlainText);
  prompt_->setWordWrap(true);
  prompt_->setVisible(!prompt.isEmpty());

  entry_ = new QLineEdit(initial, this);
  entry_->setObjectName(QStringLiteral("编辑框输入"));
  entry_->selectAll();
  if (mode == 2) entry_->installEventFilter(new TypedCharacterFilter(QStringLiteral("-0123456789"), 0, entry_));
  if (mode == 3) entry_->installEventFilter(new TypedCharacterFilter(QStringLiteral("-.0123456789"), 0, entry_));
  if (mode == 4) entry_->setEchoMode(QLineEdit::Password);

  confirm_ = new QPushButton(QStringLiteral("确认输入(&O)"), this);
  confirm_->setObjectName(QStringLiteral("按钮确认输入"));
  confirm_->setDefault(true);
  cancel_ = new QPushButton(QStringLiteral("取消(&C)"), this);
  cancel_->setObjectName(QStringLiteral("按钮取消"));
  connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(confirm_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(prompt_);
  layout->addWidget(entry_);
  layout->addLayout(buttons);
  setMinimumWidth(360);
  entry_->setFocus();
}

QString InputDialog::Text() const { return entry_->text(); }

bool InputDialog::Ask(QWidget* parent, const QString& title, const QString& prompt, QString& text, int mode) {
  InputDialog dialog(parent, title, prompt, text, mode);
  if (dialog.exec() != QDialog::Accepted) return false;
  text = dialog.Text();
  return true;
}

}  // namespace tavrel
