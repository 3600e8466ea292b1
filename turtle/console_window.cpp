#include "turtle/console_window.h"

#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextCursor>
#include <chrono>

#include "engine/conventions.h"
#include "turtle/design_scale.h"
#include "turtle/qt_text.h"
#include "turtle_core/turtle_panel.h"

namespace tavrel {

namespace {

// This file is compiled with code page 936 narrow literals, so every Chinese text of the
// window is written as a UTF-16 literal.
QString U(const char16_t* text) { return QString::fromUtf16(text); }

QColor ColorOfValue(int32_t value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }
int32_t ValueOfColor(const QColor& colour) { return colour.red() | (colour.green() << 8) | (colour.blue() << 16); }

// The design places of the controls, in pixels relative to the tab control.
struct DesignPlace {
  const char16_t* name;
  int x, y, width, height;
};

constexpr int kStepBoxLimit = 3;
constexpr int kPenSizeBoxLimit = 5;
// The output boxes are repainted at most this often while a script keeps the thread busy.
constexpr int kOutputPaintIntervalMs = 50;
// The output box keeps this many of the last lines. A script that writes in an endless
// loop would otherwise fill the memory within minutes (each line costs the box more than
// half a kilobyte); the oldest lines make way.
constexpr int kOutputLineLimit = 20000;

qint64 NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// --- TypedCharacterFilter ----------------------------------------------------------------

TypedCharacterFilter::TypedCharacterFilter(QString allowed, int limit, QObject* parent)
    : QObject(parent), allowed_(std::move(allowed)), limit_(limit) {}

QString TypedCharacterFilter::Filtered(const QString& typed, int room) const {
  QString kept;
  for (QChar c : typed) {
    if (limit_ > 0 && kept.size() >= room) break;
    if (allowed_.isEmpty() || allowed_.contains(c)) kept.append(c);
  }
  return kept;
}

namespace {

// Pastes as an edit box with a length limit does: the text goes in, whatever its
// characters, but only as much of its beginning as there is room for.
void PasteWithinLimit(QLineEdit* edit, QClipboard::Mode mode, int limit) {
  if (edit->isReadOnly()) return;
  const int room = limit - static_cast<int>(edit->text().size() - edit->selectedText().size());
  edit->insert(QGuiApplication::clipboard()->text(mode).left(std::max(0, room)));
}

}  // namespace

bool TypedCharacterFilter::eventFilter(QObject* watched, QEvent* event) {
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (!edit) return false;
  const int room = limit_ - static_cast<int>(edit->text().size() - edit->selectedText().size());
  if (limit_ > 0) {
    // Pasted text counts against the limit as typed text does; the box takes no drops.
    switch (event->type()) {
      case QEvent::KeyPress:
        if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) break;
        PasteWithinLimit(edit, QClipboard::Clipboard, limit_);
        return true;
      case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::MiddleButton ||
            !QGuiApplication::clipboard()->supportsSelection()) {
          break;
        }
        edit->deselect();
        PasteWithinLimit(edit, QClipboard::Selection, limit_);
        return true;
      case QEvent::ContextMenu: {
        // The standard menu, with its paste entry (known by its translated text, which the
        // shortcut may follow) pasting within the limit.
        QMenu* menu = edit->createStandardContextMenu();
        const QString pasteText = QCoreApplication::translate("QLineEdit", "&Paste");
        for (QAction* action : menu->actions()) {
          if (action->text() != pasteText && !action->text().startsWith(pasteText + QLatin1Char('\t'))) continue;
          QObject::disconnect(action, &QAction::triggered, edit, nullptr);
          connect(action, &QAction::triggered, edit, [edit, limit = limit_] {
            PasteWithinLimit(edit, QClipboard::Clipboard, limit);
          });
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
      }
      case QEvent::DragEnter:
      case QEvent::Drop:
        event->ignore();
        return true;
      default:
        break;
    }
  }
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString typed = key->text();
    if (typed.isEmpty() || !typed.front().isPrint()) return false;  // a control key
    return Filtered(typed, room) != typed;
  }
  if (event->type() == QEvent::InputMethod) {
    auto* input = static_cast<QInputMethodEvent*>(event);
    const QString committed = input->commitString();
    if (committed.isEmpty()) return false;
    const QString kept = Filtered(committed, room);
    if (kept != committed) input->setCommitString(kept, input->replacementStart(), input->replacementLength());
  }
  return false;
}

// --- ColorPickerButton --------------------------------------------------------------------

ColorPickerButton::ColorPickerButton(QWidget* parent) : QPushButton(parent) {
  connect(this, &QPushButton::clicked, this, &ColorPickerButton::Pick);
}

void ColorPickerButton::SetValue(int32_t value) {
  value_ = value;
  update();
}

void ColorPickerButton::paintEvent(QPaintEvent* event) {
  QPushButton::paintEvent(event);
  QPainter painter(this);
  QRect swatch = rect().adjusted(4, 4, -5, -5);
  painter.fillRect(swatch, ColorOfValue(value_));
  painter.setPen(palette().color(QPalette::Shadow));
  painter.drawRect(swatch);
}

void ColorPickerButton::Pick() {
  QColor chosen = QColorDialog::getColor(ColorOfValue(value_), this);
  if (!chosen.isValid()) return;
  SetValue(ValueOfColor(chosen));
  if (changed_) changed_(value_);
}

// --- ConsoleWindow ---------------------------------------------------------------------------

ConsoleWindow::ConsoleWindow(TurtlePanel* panel, QWidget* parent) : QWidget(parent), panel_(panel) {
  setObjectName(QStringLiteral("ConsoleWindow"));
  createWidgets();
  createActions();
}

void ConsoleWindow::createWidgets() {
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(U(u"选择夹1"));
  tabs_->setGeometry(Scaled(QRect(0, 2, 362, 136)));

  controlPage_ = new QWidget;
  outputPage_ = new QWidget;
  hintPage_ = new QWidget;
  tabs_->addTab(controlPage_, U(u"操作面板"));
  tabs_->addTab(outputPage_, U(u"控台输出"));
  tabs_->addTab(hintPage_, U(u"提示栏"));

  auto button = [this](const char16_t* name, const char16_t* text) {
    auto* b = new QPushButton(U(text), controlPage_);
    b->setObjectName(U(name));
    return b;
  };
  auto label = [this](const char16_t* name, const char16_t* text) {
    auto* l = new QLabel(U(text), controlPage_);
    l->setObjectName(U(name));
    return l;
  };
  forwardButton_ = button(u"超级按钮前进", u"前进");
  leftButton_ = button(u"超级按钮左转", u"左转");
  rightButton_ = button(u"超级按钮右转", u"右转");
  backButton_ = button(u"超级按钮后退", u"后退");

  stepBox_ = new QLineEdit(QStringLiteral("10"), controlPage_);
  stepBox_->setObjectName(U(u"编辑框行动数值"));
  stepBox_->setAlignment(Qt::AlignCenter);
  stepBox_->installEventFilter(new TypedCharacterFilter(QStringLiteral("0123456789-."), kStepBoxLimit, stepBox_));
  stepBox_->installEventFilter(this);

  backgroundLabel_ = label(u"标签背景颜色", u"背景颜色：");
  backgroundPicker_ = new ColorPickerButton(controlPage_);
  backgroundPicker_->setObjectName(U(u"颜色选择器背景颜色"));
  backgroundPicker_->SetValue(0xC06000);
  penColorLabel_ = label(u"标签画笔颜色", u"画笔颜色：");
  penColorPicker_ = new ColorPickerButton(controlPage_);
  penColorPicker_->setObjectName(U(u"颜色选择器画笔颜色"));
  penColorPicker_->SetValue(0x000000);
  penSizeLabel_ = label(u"标签画笔尺寸", u"画笔尺寸：");
  penSizeBox_ = new QLineEdit(QStringLiteral("1"), controlPage_);
  penSizeBox_->setObjectName(U(u"编辑框画笔尺寸"));
  penSizeBox_->setAlignment(Qt::AlignCenter);
  penSizeBox_->installEventFilter(new TypedCharacterFilter(QStringLiteral("0123456789-"), kPenSizeBoxLimit, penSizeBox_));
  penSizeBox_->installEventFilter(this);

  modeLabel_ = label(u"标签绘图模式", u"绘图模式：");
  modeBox_ = new QComboBox(controlPage_);
  modeBox_->setObjectName(U(u"组合框绘图模式"));
  modeBox_->addItems({U(u"环绕"), U(u"围绕"), U(u"窗口")});
  modeBox_->setCurrentIndex(1);

  penDownTick_ = new QCheckBox(U(u"落笔"), controlPage_);
  penDownTick_->setObjectName(U(u"选择框落笔"));
  penDownTick_->setChecked(true);
  eraserTick_ = new QCheckBox(U(u"橡皮"), controlPage_);
  eraserTick_->setObjectName(U(u"选择框橡皮"));
  clearButton_ = button(u"超级按钮画布清除", u"F4.画布清除 &&&& 瓢虫回家");

  auto textBox = [](QWidget* page, const char16_t* name) {
    auto* box = new QPlainTextEdit(page);
    box->setObjectName(U(name));
    box->setReadOnly(true);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QPalette colours = box->palette();
    colours.setColor(QPalette::Base, QColor(0xEC, 0xEC, 0xEC));
    box->setPalette(colours);
    return box;
  };
  outputBox_ = textBox(outputPage_, u"编辑框控台输出");
  outputBox_->setMaximumBlockCount(kOutputLineLimit);
  // Every line changes the range of the scroll bar, and the box answers each change with a
  // queued call that shows or hides its scroll bars. While a script keeps the thread busy
  // those calls pile up by the hundred thousand. The vertical bar is always shown, so the
  // box has nothing to do on its range changes.
  QObject::disconnect(outputBox_->verticalScrollBar(), SIGNAL(rangeChanged(int, int)), outputBox_,
                      SLOT(_q_showOrHideScrollBars()));
  hintBox_ = textBox(hintPage_, u"编辑框提示栏");

  for (QWidget* page : {controlPage_, outputPage_, hintPage_}) page->installEventFilter(this);
  setMinimumSize(0, 0);
}

void ConsoleWindow::createActions() {
  connect(forwardButton_, &QPushButton::clicked, this, &ConsoleWindow::StepForward);
  connect(backButton_, &QPushButton::clicked, this, &ConsoleWindow::StepBack);
  connect(leftButton_, &QPushButton::clicked, this, &ConsoleWindow::StepLeft);
  connect(rightButton_, &QPushButton::clicked, this, &ConsoleWindow::StepRight);
  connect(clearButton_, &QPushButton::clicked, this, [this] {
    ClearAndHome();
    FocusStepBox();
  });
  connect(penDownTick_, &QCheckBox::clicked, this, &ConsoleWindow::PenTickClicked);
  connect(eraserTick_, &QCheckBox::clicked, this, &ConsoleWindow::EraserTickClicked);
  connect(penSizeBox_, &QLineEdit::textEdited, this, &ConsoleWindow::PenSizeEdited);
  connect(modeBox_, &QComboBox::activated, this, [this](int index) {
    if (panel_) panel_->SetDrawingMode(index);
    FocusStepBox();
  });
  backgroundPicker_->SetChangeHandler([this](int32_t colour) {
    if (panel_) panel_->SetBackgroundColor(colour);
    FocusStepBox();
  });
  penColorPicker_->SetChangeHandler([this](int32_t colour) {
    if (panel_) panel_->SetPenColor(colour);
    FocusStepBox();
  });
}

void ConsoleWindow::PlacePageControls(QWidget* page) {
  // The design places are relative to the tab control, whose pages start below its tab
  // bar; the offset depends on the style, so it is measured.
  const QPoint offset = page->mapTo(tabs_, QPoint(0, 0));
  auto place = [&](QWidget* w, int x, int y, int width, int height) {
    w->setGeometry(Scaled(QRect(x, y, width, height)).translated(-offset));
  };
  if (page == controlPage_) {
    place(forwardButton_, 42, 29, 30, 29);
    place(leftButton_, 8, 60, 30, 29);
    place(stepBox_, 45, 64, 26, 22);
    place(rightButton_, 76, 60, 30, 29);
    place(backButton_, 42, 92, 30, 29);
    // Labels and check boxes take the width of their text, at least the design width.
    auto placeLabel = [&](QWidget* l, int x, int y, int width, int height) {
      place(l, x, y, width, height);
      l->resize(std::max(l->width(), l->sizeHint().width()), l->height());
    };
    placeLabel(backgroundLabel_, 120, 29, 54, 24);
    place(backgroundPicker_, 177, 30, 50, 20);
    placeLabel(penColorLabel_, 120, 55, 54, 24);
    place(penColorPicker_, 177, 56, 50, 20);
    placeLabel(penSizeLabel_, 120, 81, 54, 24);
    place(penSizeBox_, 177, 83, 32, 18);
    placeLabel(modeLabel_, 240, 29, 54, 24);
    place(modeBox_, 301, 31, 51, 20);
    placeLabel(penDownTick_, 243, 58, 45, 17);
    placeLabel(eraserTick_, 303, 58, 45, 17);
    place(clearButton_, 145, 107, 162, 22);
    return;
  }
  // The text boxes: the tab control's width - 5 and height - 23, kept inside the page.
  QPlainTextEdit* box = page == outputPage_ ? outputBox_ : page == hintPage_ ? hintBox_ : nullptr;
  if (!box) return;
  const int x = std::max(0, Scaled(3) - offset.x());
  const int y = std::max(0, Scaled(21) - offset.y());
  const int width = std::min(tabs_->width() - Scaled(5), page->width() - x);
  const int height = std::min(tabs_->height() - Scaled(23), page->height() - y);
  box->setGeometry(x, y, std::max(0, width), std::max(0, height));
}

void ConsoleWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  tabs_->resize(width(), height() - 1);
}

bool ConsoleWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
    if (watched == controlPage_ || watched == outputPage_ || watched == hintPage_) {
      PlacePageControls(static_cast<QWidget*>(watched));
    }
    return false;
  }
  if (watched == stepBox_ && event->type() == QEvent::KeyPress) {
    return StepBoxKey(static_cast<QKeyEvent*>(event));
  }
  if (event->type() == QEvent::FocusOut) {
    // Both boxes show their value in its written form once the user leaves them.
    if (watched == stepBox_) {
      stepBox_->setText(FromGbk(NumberToText(StepValue())));
    } else if (watched == penSizeBox_) {
      penSizeBox_->setText(FromGbk(WholeToText(TextToWhole(ToGbk(penSizeBox_->text())))));
    }
  }
  return false;
}

bool ConsoleWindow::StepBoxKey(QKeyEvent* key) {
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  switch (key->key()) {
    case Qt::Key_Up:
      StepForward();
      return true;
    case Qt::Key_Down:
      StepBack();
      return true;
    case Qt::Key_Left:
      StepLeft();
      return true;
    case Qt::Key_Right:
      StepRight();
      return true;
    case Qt::Key_Space:
      penDownTick_->setChecked(!penDownTick_->isChecked());
      PenTickClicked(penDownTick_->isChecked());
      return true;
    default:
      return false;
  }
}

double ConsoleWindow::StepValue() const { return TextToNumber(ToGbk(stepBox_->text())); }

void ConsoleWindow::FocusStepBox() { stepBox_->setFocus(Qt::OtherFocusReason); }

void ConsoleWindow::StepForward() {
  if (panel_) panel_->Forward(StepValue());
  FocusStepBox();
}

void ConsoleWindow::StepBack() {
  if (panel_) panel_->Back(StepValue());
  FocusStepBox();
}

void ConsoleWindow::StepLeft() {
  if (panel_) panel_->TurnLeft(StepValue());
  FocusStepBox();
}

void ConsoleWindow::StepRight() {
  if (panel_) panel_->TurnRight(StepValue());
  FocusStepBox();
}

void ConsoleWindow::PenTickClicked(bool ticked) {
  if (panel_) {
    if (ticked) {
      panel_->PenDown();
    } else {
      panel_->PenUp();
    }
  }
  FocusStepBox();
}

void ConsoleWindow::EraserTickClicked(bool ticked) {
  if (panel_) panel_->SetEraser(ticked);
  FocusStepBox();
}

void ConsoleWindow::PenSizeEdited(const QString& text) {
  if (panel_) panel_->SetPenSize(TextToWhole(ToGbk(text)));
  FocusStepBox();
}

void ConsoleWindow::ClearAndHome() {
  if (!panel_) return;
  panel_->ClearScreen();
  panel_->Home();
}

void ConsoleWindow::ClearOutput() {
  outputBox_->clear();
  lastOutputPaint_ = 0;
}

void ConsoleWindow::AppendOutput(const QString& text) {
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QTextCursor end(outputBox_->document());
  end.movePosition(QTextCursor::End);
  end.insertText(lines);
  outputBox_->verticalScrollBar()->setValue(outputBox_->verticalScrollBar()->maximum());
  // A running script keeps the thread from painting; show the output now and then anyway.
  const qint64 now = NowMs();
  if (now - lastOutputPaint_ >= kOutputPaintIntervalMs && outputBox_->isVisible()) {
    lastOutputPaint_ = now;
    outputBox_->viewport()->repaint();
    outputBox_->verticalScrollBar()->repaint();
  }
}

void ConsoleWindow::ShowOutputTab() { ShowTab(1); }

void ConsoleWindow::ShowHint(const QString& text) {
  hintBox_->setPlainText(text);
  ShowTab(2);
}

void ConsoleWindow::SetHintText(const QString& text) { hintBox_->setPlainText(text); }

void ConsoleWindow::ShowTab(int index) {
  if (tabs_->currentIndex() == index) return;
  tabs_->setCurrentIndex(index);
  // A running script keeps the thread from painting; the switch shows at once.
  if (tabs_->isVisible()) tabs_->repaint();
}

void ConsoleWindow::SetPenDownTick(bool ticked) { penDownTick_->setChecked(ticked); }

void ConsoleWindow::SetEraserTick(bool ticked) { eraserTick_->setChecked(ticked); }

void ConsoleWindow::SetPenColorPicker(int32_t colour) { penColorPicker_->SetValue(colour); }

void ConsoleWindow::SetBackgroundColorPicker(int32_t colour) { backgroundPicker_->SetValue(colour); }

void ConsoleWindow::SetPenSizeText(const std::string& text) { penSizeBox_->setText(FromGbk(text)); }

void ConsoleWindow::SelectDrawingMode(int32_t index) {
  if (index >= 0 && index < modeBox_->count()) modeBox_->setCurrentIndex(index);
}

}  // namespace tavrel
