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
#include "engine/paths.h"
#include "engine/run.h"
#include "turtle/console_window.h"
#include "turtle/design_scale.h"
#include "turtle/gif_recorder.h"
#include "turtle/qt_text.h"
#include "turtle/turtle_builtins.h"
#include "turtle/turtle_panel.h"
#include "turtle/turtle_view.h"
#include "workbench/canvas_area.h"
#include "workbench/code_editor.h"
#include "workbench/code_window.h"
#include "workbench/completion.h"
#include "workbench/dialogs.h"
#include "workbench/function_tree.h"
#include "workbench/input_fence.h"
#include "workbench/introduction_window.h"
#include "workbench/lesson_viewer.h"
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
// The size the layout gave a tool window, so that it is known whether the user resized it.
const char kLaidOutSize[] = "laidOutSize";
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
const char kKeysTakenHint[] =
    "F1 到 F10 已被另一个程序（也许是另一个打开的 Tavrel）占用：在这个窗口里它们只在本窗口有焦点时起作用。";
const char kPacedRunHint[] =
    "单步或慢速运行中，代码暂时不能修改。按 F5 全速运行到底，按屏幕上方的“终止”结束运行。";

// The hotkey slots and their actions.
enum HotkeySlot : int { kSlotLookUp = 1, kSlotSave = 2, kSlotTidy = 3, kSlotClear = 4, kSlotRun = 5 };

}  // namespace

QImage WindowSnapshot::TakeSnapshot() {
  // The drawing that the panel has not shown yet belongs on the screen before it is copied.
  panel_->FlushDisplay();
  // On an X display the screen area of the window is copied, with the frame a window
  // manager put around it and whatever covers the window at that moment.
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    if (QScreen* screen = window_->screen()) {
      const QRect frame = window_->frameGeometry().translated(-screen->geometry().topLeft());
      QPixmap shot = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
      if (!shot.isNull()) return shot.toImage();
    }
  }
  return window_->grab().toImage();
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
      panel_(std::make_unique<TurtlePanel>(kPanelDesignSize.width(), kPanelDesignSize.height())),
      host_(this, [this] { CleanUpBeforeExit(); }),
      snapshot_(this, panel_.get()) {
  setObjectName(QStringLiteral("MainWindow"));
  resize(Scaled(kDesignSize));
  createWidgets();
  SetUpEngine();
  setWindowTitle(QString::fromUtf8(kTitle));
  hotkeys_ = new GlobalHotkeys(
      this, hotkeyTable_, [this](int identifier) { DispatchHotkey(identifier); }, [this](int slot) { DispatchSlot(slot); });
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
  AddToolWindow(&MainWindow::resourceFrame_, resources_);
  connect(resources_, &ResourceWindow::introductionRequested, this, &MainWindow::ShowIntroduction);
  resources_->EnterScriptsFolder();
  resources_->TutorialList()->LoadTutorialIndex();
  resources_->TutorialList()->SetPageOpener([this](const QUrl& page) { ShowLesson(page); });
  resources_->FunctionTree()->LoadFunctionReference();
  resourceFrame_->show();

  console_ = new ConsoleWindow(panel_.get());
  console_->setWindowTitle(QStringLiteral("控制台"));
  AddToolWindow(&MainWindow::consoleFrame_, console_);
  consoleFrame_->show();
  host_.SetConsole(console_);
  bindings_.console = console_;
  connect(resources_->FunctionTree(), &FunctionTree::helpReady, console_, &ConsoleWindow::ShowHint);

  code_ = new CodeWindow;
  AddToolWindow(&MainWindow::codeFrame_, code_);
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
    editor->zoomTo(StoredEditorZoom(editor->MinZoom(), CodeEditor::kMaxZoom));
    // Kept at each change, so that a program ended in the middle of a run keeps it too.
    connect(editor, &QsciScintillaBase::SCN_ZOOM, this, [editor] { StoreEditorZoom(editor->Zoom()); });
  }
  codeFrame_->show();

  PlaceToolWindows();
  canvas_->setGeometry(rect());
  if (!hotkeys_->KeysTakenElsewhere().empty()) console_->SetHintText(QString::fromUtf8(kKeysTakenHint));
  canvas_->setActiveSubWindow(codeFrame_);
  code_->Editor()->setFocus();
}

const MainWindow::ToolWindowRow MainWindow::kToolWindows[3] = {
    {&MainWindow::resourceFrame_, "ResourceFrame", kResourceWindowSize, Corner::BottomLeft, 0},
    {&MainWindow::consoleFrame_, "ConsoleFrame", kConsoleWindowSize, Corner::BottomLeft, 0},
    {&MainWindow::codeFrame_, "CodeFrame", kCodeWindowSize, Corner::BottomRight, kCodeWindowHeightShare},
};

void MainWindow::AddToolWindow(ToolWindow* MainWindow::*frame, QWidget* content) {
  const ToolWindowRow& row = *std::find_if(std::begin(kToolWindows), std::end(kToolWindows),
                                           [frame](const ToolWindowRow& r) { return r.frame == frame; });
  ToolWindow* window = new ToolWindow(content, row.designSize);
  window->setObjectName(QString::fromUtf8(row.name));
  canvas_->addSubWindow(window);
  this->*frame = window;
}

template <typename Visit>
void MainWindow::ForEachToolWindow(Visit visit) const {
  for (const ToolWindowRow& row : kToolWindows) visit(row, this->*row.frame);
}

QPoint MainWindow::CornerOf(const ToolWindowRow& row) const {
  const QSize client = canvas_->viewport()->size();
  return QPoint(row.corner == Corner::BottomRight ? client.width() : 0, client.height());
}

QPoint MainWindow::PlacementOf(const ToolWindowRow& row) const {
  const ToolWindow* frame = this->*row.frame;
  const int clientWidth = canvas_->viewport()->width();
  const int clientHeight = canvas_->viewport()->height();
  const QVariant kept = frame->property(kKeptOffset);
  if (kept.isValid()) {
    const QPoint place = CornerOf(row) + kept.toPoint();
    return QPoint(std::clamp(place.x(), kReachableWidth - frame->width(), std::max(0, clientWidth - kReachableWidth)),
                  std::clamp(place.y(), 0, std::max(0, clientHeight - kReachableHeight)));
  }
  const int gap = Scaled(kEdgeGap);
  const int x = row.corner == Corner::BottomRight ? clientWidth - frame->width() - gap : gap;
  int y = clientHeight - frame->height();
  for (const ToolWindowRow* below = &row + 1; below != std::end(kToolWindows); ++below) {
    if (below->corner == row.corner) y -= (this->*below->frame)->height() + gap;
  }
  return QPoint(x, y);
}

QSize MainWindow::DefaultSizeOf(const ToolWindowRow& row) const {
  QSize size = (this->*row.frame)->DesignSize();
  if (row.heightShare > 0) size.setHeight(std::max(size.height(), canvas_->viewport()->height() * row.heightShare / 100));
  return size;
}

QSize MainWindow::GrowthLimit() const {
  QSize room = canvas_->viewport()->size();
  if (const QScreen* screen = this->screen()) room = room.expandedTo(screen->availableGeometry().size());
  return QSize(room.width() / kGrowthWidthDivisor, room.height() / kGrowthHeightDivisor);
}

void MainWindow::LayOutToolWindows() {
  // Sizes first: a window's place depends on the heights of those below it.
  ForEachToolWindow([this](const ToolWindowRow& row, ToolWindow* frame) {
    const std::optional<ToolWindowPlace> kept =
        options_.rememberLayout ? StoredToolWindowPlace(frame->objectName()) : std::nullopt;
    if (kept) {
      frame->resize(kept->size);
      frame->setProperty(kKeptOffset, kept->offset);
    } else {
      frame->setProperty(kKeptOffset, QVariant());
      frame->resize(DefaultSizeOf(row));
      frame->FitContents(GrowthLimit().expandedTo(frame->size()));
    }
    frame->setProperty(kLaidOutSize, frame->size());
  });
  ForEachToolWindow([this](const ToolWindowRow& row, ToolWindow* frame) {
    frame->move(PlacementOf(row));
    frame->setProperty(kPlacedAt, frame->pos());
  });
}

void MainWindow::PlaceToolWindows() {
  LayOutToolWindows();
  code_->setWindowTitle(QStringLiteral("代码编辑框"));
  resources_->BrowseButton()->setFocus();
}

void MainWindow::RestoreDesignedLayout() {
  if (!ToolWindowsOpen()) return;
  if (options_.rememberLayout) ForgetToolWindowPlaces();
  ForEachToolWindow([](const ToolWindowRow&, ToolWindow* frame) { frame->showNormal(); });
  LayOutToolWindows();
}

void MainWindow::KeepToolWindowPlaces() const {
  if (!options_.rememberLayout || !ToolWindowsOpen()) return;
  ForEachToolWindow([this](const ToolWindowRow& row, const ToolWindow* frame) {
    const QRect place = frame->LastNormalGeometry();
    if (place.isValid()) StoreToolWindowPlace(frame->objectName(), ToolWindowPlace{place.size(), place.topLeft() - CornerOf(row)});
  });
}

void MainWindow::ShowCanvasMenu(const QPoint& globalPosition) {
  if (!ToolWindowsOpen()) return;
  QMenu menu(this);
  menu.addAction(QString::fromUtf8(kRestoreLayoutText), this, &MainWindow::RestoreDesignedLayout);
  menu.exec(globalPosition);
}

void MainWindow::FollowClientSize() {
  if (!ToolWindowsOpen()) return;
  // A window manager may deliver the maximised size after the first activation. Tool
  // windows in the default layout that the user has not resized take the default size for
  // the new client area; those that still stand where they were placed keep to their
  // corner.
  ForEachToolWindow([this](const ToolWindowRow& row, ToolWindow* frame) {
    if (frame->isMinimized() || frame->property(kKeptOffset).isValid() || row.heightShare == 0) return;
    if (frame->size() != frame->property(kLaidOutSize).toSize()) return;
    frame->resize(frame->width(), DefaultSizeOf(row).height());
    frame->setProperty(kLaidOutSize, frame->size());
  });
  ForEachToolWindow([this](const ToolWindowRow& row, ToolWindow* frame) {
    if (frame->isMinimized() || frame->pos() != frame->property(kPlacedAt).toPoint()) return;
    frame->move(PlacementOf(row));
    frame->setProperty(kPlacedAt, frame->pos());
  });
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

void MainWindow::ShowLesson(const QUrl& page) {
  if (!lessonViewer_) {
    lessonViewer_ = new LessonViewer;
    lessonFrame_ = new ToolWindow(lessonViewer_, LessonViewer::kOuterSize);
    lessonFrame_->setObjectName(QStringLiteral("LessonFrame"));
    lessonFrame_->SetClosable(true);
    canvas_->addSubWindow(lessonFrame_);
    connect(lessonViewer_, &LessonViewer::hint, console_, &ConsoleWindow::SetHintText);
    connect(lessonViewer_, &LessonViewer::exampleChosen, this, [this](const QString& script) {
      if (scriptFiles_ && scriptFiles_->NewScriptWithText(script.toStdString())) canvas_->setActiveSubWindow(codeFrame_);
    });
    // Beside the resource window, as large as the room above the console allows.
    const QSize room = canvas_->viewport()->size();
    const int left = resourceFrame_->geometry().right() + Scaled(kEdgeGap);
    lessonFrame_->resize(std::max(lessonFrame_->width(), std::min(room.width() * 45 / 100, room.width() - left)),
                         std::max(lessonFrame_->height(), room.height() * 70 / 100));
    lessonFrame_->move(std::max(0, std::min(left, room.width() - lessonFrame_->width())), 0);
  }
  if (!lessonViewer_->Open(page)) {
    lessonViewer_->OpenInSystemBrowser(page);
    return;
  }
  // A frame closed with × has hidden its content too.
  lessonViewer_->show();
  lessonFrame_->showNormal();
  lessonFrame_->raise();
  canvas_->setActiveSubWindow(lessonFrame_);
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

void MainWindow::DispatchHotkey(int identifier) { DispatchSlot(hotkeyTable_.SlotOf(identifier)); }

void MainWindow::DispatchSlot(int slot) {
  // A prompt or message box waits for its answer: an action behind it would stack a second
  // prompt, or run or tidy the script that the prompt is about.
  if (QApplication::activeModalWidget()) return;
  switch (slot) {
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
// the word under the mouse), or without one by the word at the caret.
void MainWindow::LookUpSelection() {
  if (code_ && resources_) resources_->FunctionTree()->LookUp(code_->Editor()->LookUpText());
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
  if (step_->Active()) {
    // F5 during a paced run lets it go on at full speed from the line it stands at.
    if (step_->CurrentPace() != StepController::Pace::Full) {
      step_->SetPace(StepController::Pace::Full);
      code_->Editor()->ClearMark(LineMark::Executing);
    }
    return;
  }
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
    // The run may have made or removed scripts.
    resources_->RefreshScriptList();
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
    // slowly from here. The step window comes back if it was closed.
    ShowStepWindow();
    if (pace == StepController::Pace::Step && step_->CurrentPace() == StepController::Pace::Step) {
      step_->Next();
    } else {
      step_->SetPace(pace);
    }
    return;
  }
  if (RunInProgress()) return;
  ShowStepWindow();
  stepWindow_->ShowRunStarting();
  step_->Begin(pace);
  ClearAndHome();
  // The marks of the run stand on the lines as they are now: the text stays as it is
  // until the run is over.
  CodeEditor* editor = code_->Editor();
  const bool wasReadOnly = editor->isReadOnly();
  editor->setReadOnly(true);
  console_->SetHintText(QString::fromUtf8(kPacedRunHint));
  RunEditorText(step_);
  editor->setReadOnly(wasReadOnly);
  step_->End();
  editor->ClearMark(LineMark::Executing);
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
    const int gap = Scaled(kEdgeGap);
    stepFrame_->move(std::max(0, clientWidth - stepFrame_->width() - gap), gap);
    // Above the code window, whose buttons and marked line the learner needs in sight.
    const int room = codeFrame_->y() - 2 * gap;
    if (room >= stepFrame_->height() / 2 && room < stepFrame_->height()) stepFrame_->resize(stepFrame_->width(), room);
  }
  // A frame closed with × has hidden its content too.
  stepWindow_->show();
  stepFrame_->showNormal();
  stepFrame_->raise();
}

}  // namespace tavrel
