/*
 * Builds the code window: four buttons along the top, a separator, the code editor below them, and
 * a hidden menu panel of further buttons that lies over the editor. A click either acts here
 * (tidying, find, go to line, choosing an animation file), passes to the ScriptFiles object set
 * from outside, or is emitted again as a signal for a run, a step, a slow run or a code check. The
 * frame's title is rebuilt from the window title, the editor's modified flag and the armed
 * animation file whenever any of these changes. The run button's text colour carries the busy mark
 * set through SetRunButtonColor.
 */
#include "workbench/code_window.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QInputDialog>
#include <QMdiSubWindow>
#include <QPushButton>

#include "engine/context.h"
#include "engine/encoding.h"
#include "engine/paths.h"
#include "engine/run.h"
#include "turtle/design_scale.h"
#include "workbench/code_editor.h"
#include "workbench/find_dialog.h"
#include "workbench/script_files.h"
#include "workbench/tool_window.h"

namespace tavrel {

namespace {

// The design height of the top strip: the buttons reach 3 + 20 and the separator sits at 26, so
// the editor starts at 28; resizeEvent scales it again at each resize.
constexpr int kEditorTop = 28;
// The menu panel's design height, and what each button added below its three takes.
constexpr int kMenuPanelHeight = 89;
constexpr int kMenuButtonStep = 23;
const char kUnnamedTitle[] = "未命名";
// After the title while the next run is to be kept as an animation.
const char kRecordingArmed[] = "  ● 下次运行将录制动画";

}  // namespace

CodeWindow::CodeWindow(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CodeWindow"));
  setWindowTitle(QStringLiteral("代码编辑框"));
  // The widgets must exist before createActions connects them, and before SetRunButtonColor reads
  // the run button's palette.
  createWidgets();
  createActions();
  SetRunButtonColor(kRunIdleColor);
}

void CodeWindow::createWidgets() {
  menuButton_ = PlacedButton(this, "按钮菜单", "※菜单※", QRect(8, 3, 55, 20));
  saveButton_ = PlacedButton(this, "按钮保存", "F2.保存", QRect(72, 3, 55, 20));
  tidyButton_ = PlacedButton(this, "按钮整理代码", "F3.整理代码", QRect(136, 3, 85, 20));
  runButton_ = PlacedButton(this, "按钮运行代码", "F5.运行代码", QRect(232, 3, 85, 20));

  separator_ = new QFrame(this);
  separator_->setObjectName(QStringLiteral("外形框横条"));
  separator_->setFrameShape(QFrame::HLine);
  separator_->setFrameShadow(QFrame::Sunken);
  // The width of 143 only holds until the first resize, which gives the separator the editor's
  // width.
  separator_->setGeometry(Scaled(QRect(0, 26, 143, 1)));

  editor_ = new CodeEditor(this);
  editor_->setObjectName(QStringLiteral("代码编辑框1"));
  editor_->setGeometry(Scaled(QRect(0, kEditorTop, 248, 144)));

  menuPanel_ = new QFrame(this);
  menuPanel_->setObjectName(QStringLiteral("外形框菜单"));
  menuPanel_->setFrameShape(QFrame::StyledPanel);
  menuPanel_->setFrameShadow(QFrame::Raised);
  menuPanel_->setAutoFillBackground(true);
  // 89 + 4 × 23 = 181 design units: the room of the first three buttons plus the four added below
  // them.
  menuPanel_->setGeometry(Scaled(QRect(12, 22, 95, kMenuPanelHeight + 4 * kMenuButtonStep)));
  newButton_ = PlacedButton(menuPanel_, "按钮新建", "新建脚本", QRect(3, 8, 89, 20));
  saveAsButton_ = PlacedButton(menuPanel_, "按钮另存", "另存脚本", QRect(3, 30, 89, 20));
  compileButton_ = PlacedButton(menuPanel_, "按钮脚本编译", "脚本编译", QRect(3, 53, 89, 20));
  recordButton_ = PlacedButton(menuPanel_, "按钮录制动画", "录制动画", QRect(3, 53 + kMenuButtonStep, 89, 20));
  recordButton_->setCheckable(true);
  recordButton_->setToolTip(QStringLiteral("把下一次运行的画面保存成 GIF 动画"));
  stepButton_ = PlacedButton(menuPanel_, "按钮单步运行", "F11.单步运行", QRect(3, 53 + 2 * kMenuButtonStep, 89, 20));
  stepButton_->setToolTip(QStringLiteral("一行一行地运行，看每一步后变量的值"));
  slowButton_ = PlacedButton(menuPanel_, "按钮慢速运行", "F12.慢速运行", QRect(3, 53 + 3 * kMenuButtonStep, 89, 20));
  slowButton_->setToolTip(QStringLiteral("按选定的速度一行一行地运行"));
  checkButton_ = PlacedButton(menuPanel_, "按钮代码体检", "代码体检", QRect(3, 53 + 4 * kMenuButtonStep, 89, 20));
  checkButton_->setToolTip(QStringLiteral("不运行，找出能运行却多半写错了的地方"));
  // The panel hides when "※菜单※" loses the focus; its own buttons take no focus, so
  // that a click on them reaches them before the panel goes.
  for (QPushButton* b : {newButton_, saveAsButton_, compileButton_, recordButton_, stepButton_, slowButton_, checkButton_})
    b->setFocusPolicy(Qt::NoFocus);
  // Hidden until ToggleMenuPanel shows it, and raised so that it stays drawn above the editor it
  // overlaps.
  menuPanel_->hide();
  menuPanel_->raise();
}

void CodeWindow::createActions() {
  connect(menuButton_, &QPushButton::clicked, this, &CodeWindow::ToggleMenuPanel);
  // The filter watches this button's focus-out to hide the menu panel.
  menuButton_->installEventFilter(this);
  connect(saveButton_, &QPushButton::clicked, this, &CodeWindow::SaveScript);
  connect(tidyButton_, &QPushButton::clicked, this, &CodeWindow::TidyCode);
  connect(runButton_, &QPushButton::clicked, this, &CodeWindow::runRequested);
  connect(newButton_, &QPushButton::clicked, this, &CodeWindow::NewScriptInEditor);
  connect(saveAsButton_, &QPushButton::clicked, this, &CodeWindow::SaveScriptAs);
  connect(compileButton_, &QPushButton::clicked, this, &CodeWindow::CompileScript);
  connect(recordButton_, &QPushButton::clicked, this, &CodeWindow::ChooseAnimationFile);
  // These buttons take no focus, so the menu button keeps it and no focus-out hides the panel;
  // each menu action therefore hides it itself before emitting.
  connect(stepButton_, &QPushButton::clicked, this, [this] {
    menuPanel_->hide();
    emit stepRequested();
  });
  connect(slowButton_, &QPushButton::clicked, this, [this] {
    menuPanel_->hide();
    emit slowRunRequested();
  });
  connect(checkButton_, &QPushButton::clicked, this, [this] {
    menuPanel_->hide();
    emit checkRequested();
  });
  // The "*" in the frame title follows the editor's modified flag.
  connect(editor_, &QsciScintilla::modificationChanged, this, &CodeWindow::ShowTitle);
  connect(editor_, &CodeEditor::findRequested, this, &CodeWindow::OpenFind);
  connect(editor_, &CodeEditor::goToLineRequested, this, &CodeWindow::AskLineAndGo);
}

void CodeWindow::ShowTitle() {
  // The frame shows the title; a "*" after it marks a text that differs from what was last
  // opened or saved, and a script that has no file yet is called "未命名". The window's own
  // title stays the script's name.
  auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
  // Before the window is placed in an MDI frame there is nothing to title; the ParentChange in
  // changeEvent calls this again once it is.
  if (!frame) return;
  const QString name = windowTitle().isEmpty() ? QString::fromUtf8(kUnnamedTitle) : windowTitle();
  const QString mark = editor_->isModified() ? QStringLiteral("*") : QString();
  const QString recording = animationFile_.isEmpty() ? QString() : QString::fromUtf8(kRecordingArmed);
  frame->setWindowTitle(name + mark + recording);
}

void CodeWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A change of the window title or of the parent rebuilds the frame's title.
  if (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::ParentChange) ShowTitle();
}

void CodeWindow::SetRunButtonColor(int32_t colour) {
  runButtonColor_ = colour;
  QPalette colours = runButton_->palette();
  // The colour is 0x00BBGGRR, red in the low byte: kRunBusyColor 255 gives (255, 0, 0),
  // kRunIdleColor 32768 = 0x8000 gives (0, 128, 0).
  colours.setColor(QPalette::ButtonText, QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
  runButton_->setPalette(colours);
  // The mark changes while the script keeps the thread busy: show it at once.
  if (runButton_->isVisible()) runButton_->repaint();
}

void CodeWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int top = Scaled(kEditorTop);
  // The editor takes the full width and all the height below the scaled top strip; std::max keeps
  // the height at 0 when the window is shorter than the strip.
  editor_->setGeometry(0, top, width(), std::max(0, height() - top));
  separator_->resize(editor_->width(), separator_->height());
}

bool CodeWindow::eventFilter(QObject* watched, QEvent* event) {
  // Returning false lets the focus-out still reach the button.
  if (watched == menuButton_ && event->type() == QEvent::FocusOut) menuPanel_->hide();
  return false;
}

void CodeWindow::ToggleMenuPanel() {
  menuPanel_->setVisible(!menuPanel_->isVisible());
  if (menuPanel_->isVisible()) menuPanel_->raise();
}

// Saving, new scripts and compiling belong to the script files of the working directory.
void CodeWindow::SaveScript() {
  // Each of these does nothing while no ScriptFiles object is set.
  if (scriptFiles_) scriptFiles_->SaveScript();
}

void CodeWindow::SaveScriptAs() {
  if (scriptFiles_) scriptFiles_->SaveScriptAs();
}

void CodeWindow::NewScriptInEditor() {
  if (scriptFiles_) scriptFiles_->NewScriptInEditor();
}

void CodeWindow::CompileScript() {
  if (scriptFiles_) scriptFiles_->CompileScript();
}

void CodeWindow::SetAnimationFile(const QString& path) {
  animationFile_ = path;
  // The check state follows whether a file is armed, undoing the toggle a click on the checkable
  // button has already made.
  recordButton_->setChecked(!path.isEmpty());
  ShowTitle();
}

QString CodeWindow::TakeAnimationFile() {
  QString path = animationFile_;
  SetAnimationFile(QString());
  return path;
}

void CodeWindow::ChooseAnimationFile() {
  menuPanel_->hide();
  // A second click while a file is armed disarms it instead of asking again.
  if (!animationFile_.isEmpty()) {
    SetAnimationFile(QString());
    return;
  }
  // Beside the scripts, named after the script in the editor.
  QString name = QString::fromStdString(GbkToUtf8(currentScriptFile_));
  name = name.isEmpty() ? QStringLiteral("动画") : QFileInfo(name).completeBaseName();
  const QString folder = QString::fromStdString(FileSystemPath(WorkingDirectory()));
  const QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("录制动画"), QDir(folder).filePath(name + QStringLiteral(".gif")),
                                                      QStringLiteral("GIF 动画 (*.gif)"));
  // A cancelled dialog leaves nothing armed and unchecks the button the click had checked.
  if (chosen.isEmpty()) {
    SetAnimationFile(QString());
    return;
  }
  // ".gif" is added only when missing, compared without case: "x.GIF" stays, "x" becomes "x.gif".
  SetAnimationFile(chosen.endsWith(QStringLiteral(".gif"), Qt::CaseInsensitive) ? chosen : chosen + QStringLiteral(".gif"));
}

void CodeWindow::TidyCode() {
  // A read-only text belongs to a paced run, whose marks stand on its lines as they are.
  if (editor_->isReadOnly()) return;
  // The caret's 0-based line is read first, because SetText replaces the whole text and with it
  // the caret's position.
  const long line = editor_->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                           static_cast<unsigned long>(editor_->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)));
  editor_->SetText(NormaliseText(editor_->Text(), true));
  // SCI_GOTOLINE puts the caret at the start of that line of the tidied text.
  editor_->SendScintilla(QsciScintillaBase::SCI_GOTOLINE, static_cast<unsigned long>(line));
}

void CodeWindow::OpenFind(bool replacing) {
  // Made once on first use and kept as a child of this window for later calls.
  if (!finder_) finder_ = new FindDialog(*editor_, this);
  finder_->Open(replacing);
}

void CodeWindow::AskLineAndGo() {
  const int lines = static_cast<int>(editor_->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT));
  bool chosen = false;
  // The current caret line is the default; the range is 1 to the line count and the step is 1.
  const int line = QInputDialog::getInt(this, QStringLiteral("转到行"), QStringLiteral("行号（1 - %1）：").arg(lines),
                                        editor_->CaretLine(), 1, lines, 1, &chosen);
  // A cancelled dialog leaves the caret where it was.
  if (!chosen) return;
  editor_->GoToLine(line);
  // The focus goes back to the editor, which the dialog had taken it from.
  editor_->setFocus();
}

}  // namespace tavrel
