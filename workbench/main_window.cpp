#include "workbench/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <algorithm>
#include <array>
#include <optional>

#include "diagnostics/code_check.h"
#include "diagnostics/explanations.h"
#include "engine/classroom.h"
#include "engine/paths.h"
#include "engine/run.h"
#include "turtle/canvas_image.h"
#include "turtle/console_window.h"
#include "turtle/desktop_services.h"
#include "turtle/design_scale.h"
#include "turtle/gif_recorder.h"
#include "turtle/qt_text.h"
#include "turtle_core/turtle_builtins.h"
#include "turtle_core/turtle_panel.h"
#include "turtle/turtle_view.h"
#include "workbench/canvas_area.h"
#include "workbench/code_editor.h"
#include "workbench/code_window.h"
#include "workbench/completion.h"
#include "workbench/dialogs.h"
#include "workbench/function_tree.h"
#include "workbench/input_fence.h"
#include "workbench/introduction_window.h"
#include "workbench/resource_window.h"
#include "workbench/script_files.h"
#include "workbench/step_controller.h"
#include "workbench/step_window.h"
#include "workbench/stop_window.h"
#include "workbench/tool_window.h"
#include "workbench/tutorial_list.h"
#include "workbench/window_layout.h"

namespace tavrel {

namespace {

const char kTitle[] = "Tavrel 2.0   { Quenmark www.example.org 荣誉出品 }";
const char kQuitQuestion[] = "是否要退出游戏呀？";
const char kScriptErrorTitle[] = "脚本错误信息：";
// Added to the title while the classroom profile is on.
const char kClassroomTitleMark[] = "   【课堂模式】";
// The panel's design size, before it first fills the client area.
constexpr QSize kPanelDesignSize{224, 168};
// How long the stop process gets to appear before the script takes the thread.
constexpr int kStopWindowStartMs = 10;
// Where no window manager activates the window, the tool windows open this long after it
// was shown.
constexpr int kActivationFallbackMs = 500;
// Where a tool window was placed, so that it is known whether the user moved it since.
const char kPlacedAt[] = "placedAt";
// The place a tool window was left in an earlier session, seen from the corner it keeps
// to (ToolWindowPlace::offset); absent for the designed place.
const char kKeptOffset[] = "keptOffset";
// The gap between the tool windows and the edges of the client area.
constexpr int kEdgeGap = 10;
// A tool window brought back from an earlier session keeps at least this much of its
// title bar inside the client area, to be taken by the mouse.
constexpr int kReachableWidth = 40;
constexpr int kReachableHeight = 24;
// A window grows for its texts up to this part of the screen.
constexpr int kGrowthWidthDivisor = 2;
constexpr int kGrowthHeightDivisor = 2;
const char kRestoreLayoutText[] = "还原窗口布局";

// The hotkey slots and their actions.
enum HotkeySlot : int { kSlotLookUp = 1, kSlotSave = 2, kSlotTidy = 3, kSlotClear = 4, kSlotRun = 5 };

}  // namespace

PixelImage WindowSnapshot::TakeSnapshot() {
  // The drawing that the panel has not shown yet belongs on the screen before it is copied.
  panel_->FlushDisplay();
  // On an X display the screen area of the window is copied, with the frame a window
  // manager put around it and whatever covers the window at that moment.
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    if (QScreen* screen = window_->screen()) {
      const QRect frame = window_->frameGeometry().translated(-screen->geometry().topLeft());
      QPixmap shot = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
      if (!shot.isNull()) return ToPixelImage(shot.toImage());
    }
  }
  return ToPixelImage(window_->grab().toImage());
}

MainWindow::Options MainWindow::Options::ForThisProgram() {
  Options options;
  options.folders = ProgramFolders::ForThisProgram();
  options.folders.PrepareRunFilesDirectory();
  options.stopProgram = QCoreApplication::applicationFilePath();
  options.rememberLayout = true;
  return options;
}

MainWindow::MainWindow(Options options, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      panel_(std::make_unique<TurtlePanel>(kPanelDesignSize.width(), kPanelDesignSize.height(), DesktopPanelServices())),
      host_(this, [this] { CleanUpBeforeExit(); }),
      snapshot_(this, panel_.get()) {
  setObjectName(QStringLiteral("MainWindow"));
  resize(Scaled(kDesignSize));
  createWidgets();
  SetUpEngine();
  // The classroom profile is switched on before the window is made, and stays for the
  // whole program: the title says so from the start.
  setWindowTitle(QString::fromUtf8(kTitle) + (ClassroomProfileIsOn() ? QString::fromUtf8(kClassroomTitleMark) : QString()));
  hotkeys_ = new GlobalHotkeys(this, hotkeyTable_, [this](int identifier) { DispatchHotkey(identifier); });
  if (options_.takeHotkeys) hotkeys_->RegisterAll();
  // After the hotkeys, so that a function key pressed during a run reaches the fence first.
  inputFence_ = new InputFence(this);
  // The paced runs' keys work inside the program only; F1 to F10 keep their own actions.
  step_ = new StepController(this);
  connect(step_, &StepController::lineReached, this, &MainWindow::ShowStep);
  connect(new QShortcut(QKeySequence(Qt::Key_F11), this), &QShortcut::activated, this,
          [this] { PacedRun(StepController::Pace::Step); });
  connect(new QShortcut(QKeySequence(Qt::Key_F12), this), &QShortcut::activated, this,
          [this] { PacedRun(StepController::Pace::Slow); });
}

MainWindow::~MainWindow() {
  if (hotkeys_) hotkeys_->ReleaseAll();
  // The canvas refers to the panel; it goes first.
  delete canvas_;
  canvas_ = nullptr;
}

void MainWindow::createWidgets() {
  canvas_ = new CanvasArea(*panel_, this);
  canvas_->setGeometry(0, 0, kPanelDesignSize.width(), kPanelDesignSize.height());
  canvas_->viewport()->installEventFilter(this);
  connect(canvas_, &CanvasArea::menuRequested, this, &MainWindow::ShowCanvasMenu);
  // The label that receives the hotkey notifications is part of the window's design; it
  // is never shown.
  hotkeyLabel_ = new QLabel(QStringLiteral("标签热键"), this);
  hotkeyLabel_->setObjectName(QStringLiteral("标签热键"));
  hotkeyLabel_->setGeometry(24, 256, 64, 24);
  hotkeyLabel_->hide();
}

void MainWindow::SetUpEngine() {
  StartEngine(ScriptPathText(options_.folders.startDirectory.toStdString()));
  bindings_.host = &host_;
  bindings_.panel = panel_.get();
  bindings_.snapshot = &snapshot_;
}

void MainWindow::ShowMaximised() {
  if (QScreen* screen = this->screen()) setGeometry(screen->availableGeometry());
  showMaximized();
  activateWindow();
}

bool MainWindow::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate && !ToolWindowsOpen()) OpenToolWindowsAfterFirstFrame();
  return QWidget::event(event);
}

// Building the tool windows takes longer than everything before it (the editor, the
// reference databases, the tutorial index); the canvas shows first, so that the program
// is seen to start at once, and the windows follow it.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (!firstFrameShown_ && event->type() == QEvent::Paint && watched == canvas_->viewport()) {
    firstFrameShown_ = true;
    // The frame reaches the screen when this paint is over.
    if (toolWindowsWanted_) QTimer::singleShot(0, this, &MainWindow::OpenToolWindows);
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::OpenToolWindowsAfterFirstFrame() {
  if (firstFrameShown_) {
    OpenToolWindows();
  } else {
    toolWindowsWanted_ = true;
  }
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  QTimer::singleShot(kActivationFallbackMs, this, [this] {
    if (!ToolWindowsOpen()) OpenToolWindows();
  });
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  canvas_->setGeometry(rect());
  FollowClientSize();
}

void MainWindow::OpenToolWindows() {
  if (ToolWindowsOpen()) return;

  resources_ = new ResourceWindow(options_.folders);
  resourceFrame_ = new ToolWindow(resources_, kResourceWindowSize);
  resourceFrame_->setObjectName(QStringLiteral("ResourceFrame"));
  canvas_->addSubWindow(resourceFrame_);
  connect(resources_, &ResourceWindow::introductionRequested, this, &MainWindow::ShowIntroduction);
  resources_->EnterScriptsFolder();
  resources_->TutorialList()->LoadTutorialIndex();
  resources_->FunctionTree()->LoadFunctionReference();
  resourceFrame_->show();

  console_ = new ConsoleWindow(panel_.get());
  console_->setWindowTitle(QStringLiteral("控制台"));
  consoleFrame_ = new ToolWindow(console_, kConsoleWindowSize);
  consoleFrame_->setObjectName(QStringLiteral("ConsoleFrame"));
  canvas_->addSubWindow(consoleFrame_);
  consoleFrame_->show();
  host_.SetConsole(console_);
  bindings_.console = console_;
  connect(resources_->FunctionTree(), &FunctionTree::helpReady, console_, &ConsoleWindow::ShowHint);

  code_ = new CodeWindow;
  codeFrame_ = new ToolWindow(code_, kCodeWindowSize);
  codeFrame_->setObjectName(QStringLiteral("CodeFrame"));
  canvas_->addSubWindow(codeFrame_);
  connect(code_, &CodeWindow::runRequested, this, &MainWindow::RunAction);
  connect(code_, &CodeWindow::stepRequested, this, [this] { PacedRun(StepController::Pace::Step); });
  connect(code_, &CodeWindow::slowRunRequested, this, [this] { PacedRun(StepController::Pace::Slow); });
  connect(code_, &CodeWindow::checkRequested, this, [this] { CheckCode(code_->Editor()->Text(), true); });
  connect(code_->Editor(), &CodeEditor::wordDoubleClicked, this, &MainWindow::LookUpSelection);
  // Saving, opening and the buttons of the "脚本" tab join the two windows.
  scriptFiles_ = new ScriptFiles(*code_, *resources_, this);
  connect(scriptFiles_, &ScriptFiles::saved, console_, &ConsoleWindow::ShowHint);
  // The completion state belongs to the code window; the list was filled with the tree.
  code_->Editor()->SetCompletionHandler(new WordCompletion(resources_->FunctionTree()->Completions(), code_));
  if (options_.rememberLayout) {
    CodeEditor* editor = code_->Editor();
    editor->zoomTo(StoredEditorZoom(CodeEditor::kMinZoom, CodeEditor::kMaxZoom));
    // Kept at each change, so that a program ended in the middle of a run keeps it too.
    connect(editor, &QsciScintillaBase::SCN_ZOOM, this, [editor] { StoreEditorZoom(editor->Zoom()); });
  }
  codeFrame_->show();

  PlaceToolWindows();
  canvas_->setGeometry(rect());
  canvas_->setActiveSubWindow(codeFrame_);
  code_->Editor()->setFocus();
}

QPoint MainWindow::PlacementOf(const ToolWindow* frame) const {
  const int clientWidth = canvas_->viewport()->width();
  const int clientHeight = canvas_->viewport()->height();
  // The code window keeps to the bottom right corner, the others to the bottom left.
  const QPoint corner(frame == codeFrame_ ? clientWidth : 0, clientHeight);
  const QVariant kept = frame->property(kKeptOffset);
  if (kept.isValid()) {
    const QPoint place = corner + kept.toPoint();
    return QPoint(std::clamp(place.x(), kReachableWidth - frame->width(), std::max(0, clientWidth - kReachableWidth)),
                  std::clamp(place.y(), 0, std::max(0, clientHeight - kReachableHeight)));
  }
  const int gap = Scaled(kEdgeGap);
  if (frame == codeFrame_) return QPoint(clientWidth - codeFrame_->width() - gap, clientHeight - codeFrame_->height());
  if (frame == consoleFrame_) return QPoint(gap, clientHeight - consoleFrame_->height());
  return QPoint(gap, clientHeight - resourceFrame_->height() - consoleFrame_->height() - gap);
}

QSize MainWindow::GrowthLimit() const {
  QSize room = canvas_->viewport()->size();
  if (const QScreen* screen = this->screen()) room = room.expandedTo(screen->availableGeometry().size());
  return QSize(room.width() / kGrowthWidthDivisor, room.height() / kGrowthHeightDivisor);
}

void MainWindow::PlaceToolWindows() {
  const std::array<ToolWindow*, 3> frames{codeFrame_, consoleFrame_, resourceFrame_};
  // Sizes first: the resource window's place depends on the console's height.
  for (ToolWindow* frame : frames) {
    const std::optional<ToolWindowPlace> kept =
        options_.rememberLayout ? StoredToolWindowPlace(frame->objectName()) : std::nullopt;
    if (kept) {
      frame->resize(kept->size);
      frame->setProperty(kKeptOffset, kept->offset);
    } else {
      frame->setProperty(kKeptOffset, QVariant());
      frame->FitContents(GrowthLimit().expandedTo(frame->size()));
    }
  }
  for (ToolWindow* frame : frames) {
    frame->move(PlacementOf(frame));
    frame->setProperty(kPlacedAt, frame->pos());
  }
  code_->setWindowTitle(QStringLiteral("代码编辑框"));
  resources_->BrowseButton()->setFocus();
}

void MainWindow::RestoreDesignedLayout() {
  if (!ToolWindowsOpen()) return;
  if (options_.rememberLayout) ForgetToolWindowPlaces();
  for (ToolWindow* frame : {codeFrame_, consoleFrame_, resourceFrame_}) {
    frame->showNormal();
    frame->resize(frame->DesignSize());
    frame->setProperty(kKeptOffset, QVariant());
    frame->FitContents(GrowthLimit().expandedTo(frame->size()));
  }
  for (ToolWindow* frame : {codeFrame_, consoleFrame_, resourceFrame_}) {
    frame->move(PlacementOf(frame));
    frame->setProperty(kPlacedAt, frame->pos());
  }
}

void MainWindow::KeepToolWindowPlaces() const {
  if (!options_.rememberLayout || !ToolWindowsOpen()) return;
  const QSize client = canvas_->viewport()->size();
  for (const ToolWindow* frame : {codeFrame_, consoleFrame_, resourceFrame_}) {
    const QRect place = frame->LastNormalGeometry();
    if (!place.isValid()) continue;
    const QPoint corner(frame == codeFrame_ ? client.width() : 0, client.height());
    StoreToolWindowPlace(frame->objectName(), ToolWindowPlace{place.size(), place.topLeft() - corner});
  }
}

void MainWindow::ShowCanvasMenu(const QPoint& globalPosition) {
  if (!ToolWindowsOpen()) return;
  QMenu menu(this);
  menu.addAction(QString::fromUtf8(kRestoreLayoutText), this, &MainWindow::RestoreDesignedLayout);
  menu.exec(globalPosition);
}

void MainWindow::FollowClientSize() {
  if (!ToolWindowsOpen()) return;
  // A window manager may deliver the maximised size after the first activation; tool
  // windows that still stand where they were placed keep to the bottom edge.
  for (ToolWindow* frame : {codeFrame_, consoleFrame_, resourceFrame_}) {
    if (frame->isMinimized() || frame->pos() != frame->property(kPlacedAt).toPoint()) continue;
    frame->move(PlacementOf(frame));
    frame->setProperty(kPlacedAt, frame->pos());
  }
}

void MainWindow::ShowIntroduction() {
  auto* introduction = new IntroductionWindow;
  auto* frame = new ToolWindow(introduction, IntroductionWindow::kOuterSize);
  frame->setObjectName(QStringLiteral("IntroductionFrame"));
  frame->SetClosable(true);
  frame->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  frame->setAttribute(Qt::WA_DeleteOnClose);
  frame->setFixedSize(IntroductionWindow::kOuterSize);
  canvas_->addSubWindow(frame);
  const QSize room = canvas_->viewport()->size();
  frame->move(std::max(0, (room.width() - frame->width()) / 2), std::max(0, (room.height() - frame->height()) / 2));
  frame->show();
  canvas_->setActiveSubWindow(frame);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Unsaved work is offered to be saved before the quit question, which stays as it is.
  if (scriptFiles_ && !scriptFiles_->OfferToSaveBeforeQuitting()) {
    event->ignore();
    return;
  }
  const int answer = ShowMessageBox(this, QString::fromUtf8(kQuitQuestion), kButtonsOkCancel, QString::fromUtf8(kMessageTitle));
  if (answer != kAnswerOk) {
    event->ignore();
    return;
  }
  KeepToolWindowPlaces();
  hotkeys_->ReleaseAll();
  // A script that waits (a delay, a dialog) is still on the stack below this question; the
  // program ends here rather than let it run on without its window.
  if (RunInProgress()) host_.ExitProgram(0);
  event->accept();
}

void MainWindow::CleanUpBeforeExit() {
  if (hotkeys_) hotkeys_->ReleaseAll();
  // 结束程序 during a recorded run keeps what was drawn until then.
  FinishRecording();
  // The stop window closes itself once the file is gone.
  QFile::remove(StopSignalFile());
}

QString MainWindow::StopSignalFile() const { return options_.folders.StopSignalFile(); }

void MainWindow::StartRecording() {
  recordingFile_ = code_->TakeAnimationFile();
  if (recordingFile_.isEmpty()) return;
  // Checked again as the run starts: a link made in the folder since the choice may lead out.
  if (ClassroomRefusesAnimationFile(recordingFile_)) {
    console_->SetHintText(ClassroomAnimationRefusal());
    recordingFile_.clear();
    return;
  }
  recorder_ = std::make_unique<GifRecorder>(*panel_, canvas_->View());
  panel_->SetDisplay(recorder_.get());
  if (!recorder_->Start(recordingFile_.toStdString())) {
    panel_->SetDisplay(canvas_->View());
    recorder_.reset();
    console_->SetHintText(QStringLiteral("无法写入动画文件：") + recordingFile_);
  }
}

void MainWindow::FinishRecording() {
  if (!recorder_) return;
  const bool written = recorder_->Finish();
  panel_->SetDisplay(canvas_->View());
  const int frames = recorder_->FrameCount();
  recorder_.reset();
  console_->SetHintText(written ? QStringLiteral("动画已保存（%1 帧）：").arg(frames) + recordingFile_
                                : QStringLiteral("无法写入动画文件：") + recordingFile_);
}

void MainWindow::DispatchHotkey(int identifier) {
  // A prompt or message box waits for its answer: an action behind it would stack a second
  // prompt, or run or tidy the script that the prompt is about.
  if (QApplication::activeModalWidget()) return;
  switch (hotkeyTable_.SlotOf(identifier)) {
    case kSlotLookUp:
      LookUpSelection();
      break;
    case kSlotSave:
      if (code_) code_->SaveScript();
      break;
    case kSlotTidy:
      if (code_) code_->TidyCode();
      break;
    case kSlotClear:
      ClearAndHome();
      break;
    case kSlotRun:
      RunAction();
      break;
    default:
      break;
  }
}

// Shows the help of the function named by the editor's selection (after a double click,
// the word under the mouse).
void MainWindow::LookUpSelection() {
  if (code_ && resources_) resources_->FunctionTree()->LookUp(code_->Editor()->SelectionText());
}

void MainWindow::ClearAndHome() {
  if (console_) {
    console_->ClearAndHome();
  } else {
    panel_->ClearScreen();
    panel_->Home();
  }
}

void MainWindow::RunAction() {
  // A paced run is running the editor text already. Its lines wait with the events going
  // on, so F5 can come now: it is refused before it empties the "#" variables or the
  // canvas under the run the learner is following.
  if (step_->Active()) return;
  ClearAndHome();
  RunEditorText();
}

void MainWindow::RunEditorText(LineObserver* observer) {
  if (!code_ || !console_) return;
  const QString signalFile = StopSignalFile();
  const std::string text = code_->Editor()->Text();
  RunRequest request;
  request.text = text;
  // The end line names the script that the editor belongs to then: a script that waits
  // lets the user save or open another one in the meantime.
  request.scriptName = [this] { return code_->CurrentScriptFile(); };
  request.observer = observer;
  request.prepare = [&] {
    code_->SetRunButtonColor(kRunBusyColor);
    // The stop-signal file exists before the stop window looks for it and before the first
    // line runs, so that even a run that ends at once finds it and removes it.
    StartStopSignalWatch(signalFile.toStdString());
    if (!options_.stopProgram.isEmpty()) {
      QProcess::startDetached(options_.stopProgram, {QStringLiteral("stop")}, options_.folders.startDirectory);
    }
    host_.Delay(kStopWindowStartMs);
    console_->ShowOutputTab();
    console_->ClearOutput();
    code_->Editor()->ClearMark(LineMark::Error);
    CheckCode(text, false);
    StartRecording();
  };
  request.conclude = [&](const RunOutcome& outcome) {
    if (outcome.end == RunEnd::ProgramEnded) host_.ExitProgram(outcome.exitCode);
    panel_->FlushDisplay();
    FinishRecording();
    if (outcome.end == RunEnd::ScriptError) ShowScriptError(outcome, text);
    code_->SetRunButtonColor(kRunIdleColor);
    QFile::remove(signalFile);
  };
  // Keys and clicks given while the script kept the program busy are dropped, never
  // handled as if given now: an F5 among them would start the next run.
  if (RunScript(request).end != RunEnd::NotStarted) inputFence_->DropInputUntilNow();
}

void MainWindow::ShowScriptError(const RunOutcome& outcome, const std::string& editorText) {
  const Diagnosis diagnosis = Diagnose(outcome.error, SurroundingsAfterRun(outcome.error, editorText));
  QStringList explanation;
  for (const std::string& line : diagnosis.Lines()) explanation.append(FromGbk(line));
  code_->Editor()->MarkLine(LineMark::Error, outcome.error.startedScriptLine);
  // The hint box keeps the explanation after the message box is gone, under the error
  // as the console shows it.
  console_->SetHintText(FromGbk(outcome.lastError) + QStringLiteral("\n\n") + explanation.join(QLatin1Char('\n')));
  ShowMessageBox(this, FromGbk(outcome.lastError), kButtonsOk, QString::fromUtf8(kScriptErrorTitle),
                 explanation.join(QLatin1Char('\n')));
}

void MainWindow::CheckCode(const std::string& editorText, bool asked) {
  const std::vector<CodeWarning> warnings = CheckScript(editorText);
  std::vector<int> lines;
  QStringList hint;
  for (const CodeWarning& w : warnings) {
    lines.push_back(w.line);
    hint.append(QStringLiteral("第 %1 行：").arg(w.line) + FromGbk(w.text));
  }
  code_->Editor()->MarkWarnings(lines);
  if (warnings.empty()) {
    if (asked) console_->ShowHint(QStringLiteral("代码体检：没有发现问题。"));
    return;
  }
  hint.prepend(QStringLiteral("代码体检：有 %1 处能运行，但多半不是你想要的：").arg(warnings.size()));
  if (asked) {
    console_->ShowHint(hint.join(QLatin1Char('\n')));
  } else {
    console_->SetHintText(hint.join(QLatin1Char('\n')));
  }
}

void MainWindow::PacedRun(StepController::Pace pace) {
  if (!code_ || !console_) return;
  if (step_->Active()) {
    // A paced run is on: F11 runs the next line (and holds a slow run there), F12 goes on
    // slowly from here.
    if (pace == StepController::Pace::Step && step_->CurrentPace() == StepController::Pace::Step) {
      step_->Next();
    } else {
      step_->SetPace(pace);
    }
    return;
  }
  if (RunInProgress()) return;
  ShowStepWindow();
  step_->Begin(pace);
  ClearAndHome();
  RunEditorText(step_);
  step_->End();
  code_->Editor()->ClearMark(LineMark::Executing);
  stepWindow_->ShowRunEnded();
}

void MainWindow::ShowStep(int callDepth, int line) {
  // The editor holds the script the run started: while a called script runs, its 调用
  // line stays marked and the step window shows the called script.
  int topLine = callDepth == 1 ? line : 0;
  for (const RunningScript& script : RunningScripts()) {
    if (script.position.callDepth == 1) topLine = script.position.line;
  }
  code_->Editor()->MarkLine(LineMark::Executing, topLine);
  stepWindow_->ShowRunState();
}

void MainWindow::ShowStepWindow() {
  if (!stepWindow_) {
    stepWindow_ = new StepWindow(*step_);
    stepFrame_ = new ToolWindow(stepWindow_, Scaled(StepWindow::kOuterSize));
    stepFrame_->setObjectName(QStringLiteral("StepFrame"));
    stepFrame_->SetClosable(true);
    canvas_->addSubWindow(stepFrame_);
    connect(stepWindow_, &StepWindow::stepRequested, this, [this] { PacedRun(StepController::Pace::Step); });
    connect(stepWindow_, &StepWindow::slowRequested, this, [this] { PacedRun(StepController::Pace::Slow); });
    const int clientWidth = canvas_->viewport()->width();
    stepFrame_->move(std::max(0, clientWidth - stepFrame_->width() - 10), 10);
  }
  stepFrame_->show();
  stepFrame_->raise();
}

}  // namespace tavrel
