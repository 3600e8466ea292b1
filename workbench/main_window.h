// The main window: the turtle panel over its whole client area, the three tool windows
// (resources, console, code) inside it, the function-key hotkeys, and the run action.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

#include "turtle/bindings.h"
#include "workbench/hotkeys.h"
#include "workbench/program_folders.h"
#include "workbench/step_controller.h"
#include "workbench/workbench_host.h"

class QLabel;

namespace tavrel {

struct RunOutcome;
class CanvasArea;
class GifRecorder;
class CodeWindow;
class ConsoleWindow;
class InputFence;
class LessonViewer;
class ResourceWindow;
class ScriptFiles;
class StepWindow;
class ToolWindow;
class TurtlePanel;

// What 保存图形 saves: the main window as it shows on the screen.
class WindowSnapshot : public SnapshotSource {
 public:
  WindowSnapshot(QWidget* window, TurtlePanel* panel) : window_(window), panel_(panel) {}
  QImage TakeSnapshot() override;

 private:
  QWidget* window_;
  TurtlePanel* panel_;
};

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    // Where the data, the scripts folder and the stop-signal file are.
    ProgramFolders folders;
    // The program started with the argument "stop" for each run; empty starts none.
    QString stopProgram;
    // Whether F1 to F10 are taken at start-up.
    bool takeHotkeys = true;
    // Whether the tool windows open where the user left them in the last session (kept
    // in the program's settings) and are kept there at the end; the editor's zoom, too.
    bool rememberLayout = false;

    // The program's own settings: its folders and its file.
    static Options ForThisProgram();
  };

  // Design sizes of the windows, with their frames.
  static constexpr QSize kDesignSize{513, 372};
  static constexpr QSize kCodeWindowSize{339, 239};
  static constexpr QSize kResourceWindowSize{155, 318};
  static constexpr QSize kConsoleWindowSize{368, 163};
  // The code window's default height as a part of the client area's (percent), where
  // that is more than its design height: room to write on a large screen.
  static constexpr int kCodeWindowHeightShare = 55;

  explicit MainWindow(Options options, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Shows the window maximised over the screen's available area, also where no window
  // manager maximises it.
  void ShowMaximised();

  // The run action: the "#" variables are emptied, the canvas cleared and the turtle sent
  // home, then the editor text runs (unless a run is in progress).
  void RunAction();
  // The run of the editor text, with its busy mark, stop signal and error message box; an
  // observer paces it.
  void RunEditorText(LineObserver* observer = nullptr);
  // F11 and F12: a run one line at a time or slowly, with the step window; during one,
  // the next line or a change of pace.
  void PacedRun(StepController::Pace pace);
  StepController& Stepping() const { return *step_; }
  StepWindow* Steps() const { return stepWindow_; }

  // The actions of the function keys.
  void LookUpSelection();
  void ClearAndHome();
  void DispatchHotkey(int identifier);
  // The action of a function key's slot (1 for F1).
  void DispatchSlot(int slot);

  const HotkeyTable& Hotkeys() const { return hotkeyTable_; }
  QString StopSignalFile() const;

  TurtlePanel& Panel() const { return *panel_; }
  CanvasArea* Canvas() const { return canvas_; }
  CodeWindow* Code() const { return code_; }
  ConsoleWindow* Console() const { return console_; }
  ResourceWindow* Resources() const { return resources_; }
  ToolWindow* CodeFrame() const { return codeFrame_; }
  ToolWindow* ConsoleFrame() const { return consoleFrame_; }
  ToolWindow* ResourceFrame() const { return resourceFrame_; }
  bool ToolWindowsOpen() const { return code_ != nullptr; }

  // Opens the tool windows, as at the first activation; does nothing the second time.
  void OpenToolWindows();
  // Opens the introduction window.
  void ShowIntroduction();
  // Shows a lesson page in the lesson window; a page it cannot read goes to the system's
  // browser.
  void ShowLesson(const QUrl& page);
  LessonViewer* Lessons() const { return lessonViewer_; }
  // Puts the tool windows back in their designed sizes and places, shown, and forgets the
  // places kept from earlier sessions.
  void RestoreDesignedLayout();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void createWidgets();
  // Opens the tool windows once the canvas has shown its first frame.
  void OpenToolWindowsAfterFirstFrame();
  void SetUpEngine();
  // The three tool windows, in the order they open: each keeps to a corner of the client
  // area, above the windows after it in the same corner.
  enum class Corner { BottomLeft, BottomRight };
  struct ToolWindowRow {
    ToolWindow* MainWindow::*frame;
    const char* name;  // the frame's object name, which its kept place goes by
    QSize designSize;
    Corner corner;
    // Percent of the client area's height the window takes by default; 0 for its design
    // height.
    int heightShare;
  };
  static const ToolWindowRow kToolWindows[3];
  template <typename Visit>
  void ForEachToolWindow(Visit visit) const;
  // Makes the frame of the row for `frame` around `content`, in the client area.
  void AddToolWindow(ToolWindow* MainWindow::*frame, QWidget* content);

  QPoint CornerOf(const ToolWindowRow& row) const;
  QPoint PlacementOf(const ToolWindowRow& row) const;
  // The size a tool window has in the default layout.
  QSize DefaultSizeOf(const ToolWindowRow& row) const;
  // Places (and sizes, with `resize`) the tool windows; those with a kept place go there.
  void LayOutToolWindows();
  void PlaceToolWindows();
  void FollowClientSize();
  // The most a tool window may grow to show its texts whole.
  QSize GrowthLimit() const;
  // Keeps the tool windows' places in the settings, for the next start.
  void KeepToolWindowPlaces() const;
  // The menu of the drawing's right mouse button.
  void ShowCanvasMenu(const QPoint& globalPosition);
  // What must not outlive the process when it ends in the middle of a run.
  void CleanUpBeforeExit();
  // Keeps the run that starts now as an animation when one was asked for.
  void StartRecording();
  // Ends the animation of the run, and says in the hint box where it was kept.
  void FinishRecording();
  // After a failed run: the failing line marked in the editor, the error explained in the
  // hint box and in the message box under the engine's own text.
  void ShowScriptError(const RunOutcome& outcome, const std::string& editorText);
  // The code check of the editor text: yellow marks on the lines it warns about and their
  // explanations in the hint box, which comes to the front when the learner asked for the
  // check. Before a run the run goes on as it would without the check.
  void CheckCode(const std::string& editorText, bool asked);
  // A paced run reached a line: it is marked, the step window shows the state.
  void ShowStep(int callDepth, int line);
  void ShowStepWindow();

  Options options_;
  std::unique_ptr<TurtlePanel> panel_;
  CanvasArea* canvas_ = nullptr;
  QLabel* hotkeyLabel_ = nullptr;
  WorkbenchHost host_;
  WindowSnapshot snapshot_;
  // The engine works with this window's host, panel and snapshot, and its console window
  // once that opens, for as long as the window exists.
  TurtleBindings bindings_;
  BindingsScope bound_{bindings_};
  HotkeyTable hotkeyTable_;
  GlobalHotkeys* hotkeys_ = nullptr;
  InputFence* inputFence_ = nullptr;
  ResourceWindow* resources_ = nullptr;
  ScriptFiles* scriptFiles_ = nullptr;
  ConsoleWindow* console_ = nullptr;
  CodeWindow* code_ = nullptr;
  ToolWindow* resourceFrame_ = nullptr;
  ToolWindow* consoleFrame_ = nullptr;
  ToolWindow* codeFrame_ = nullptr;
  bool firstFrameShown_ = false;
  bool toolWindowsWanted_ = false;
  StepController* step_ = nullptr;
  StepWindow* stepWindow_ = nullptr;
  ToolWindow* stepFrame_ = nullptr;
  LessonViewer* lessonViewer_ = nullptr;
  ToolWindow* lessonFrame_ = nullptr;
  std::unique_ptr<GifRecorder> recorder_;
  QString recordingFile_;
};

}  // namespace tavrel
