// The code window: the code editor, the buttons along its top edge and the hidden menu
// panel. Its run button's text colour is the busy mark of a run.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <string>

#include "engine/encoding.h"

class QFrame;
class QPushButton;

namespace tavrel {

class CodeEditor;
class FindDialog;
class ScriptFiles;

// The run button's text colours (0x00BBGGRR): red while a run is in progress, dark green
// otherwise.
inline constexpr int32_t kRunBusyColor = 255;
inline constexpr int32_t kRunIdleColor = 32768;

// While the classroom profile is on, an animation is kept only inside the learner's
// folder: true, with the reason in the user's words, for a file-system path outside it.
bool ClassroomRefusesAnimationFile(const QString& path);
// The reason, for a message box or the hint box.
QString ClassroomAnimationRefusal();

class CodeWindow : public QWidget {
  Q_OBJECT

 public:
  explicit CodeWindow(QWidget* parent = nullptr);

  CodeEditor* Editor() const { return editor_; }

  int32_t RunButtonColor() const { return runButtonColor_; }
  void SetRunButtonColor(int32_t colour);

  // The script file the editor text belongs to (code page 936, relative to the working
  // directory), "" when none, and the encoding that file is kept in: a UTF-8 file stays
  // UTF-8 when saved; new files are code page 936.
  const std::string& CurrentScriptFile() const { return currentScriptFile_; }
  FileEncoding CurrentScriptEncoding() const { return currentScriptEncoding_; }
  void SetCurrentScriptFile(std::string name, FileEncoding encoding = FileEncoding::kCodePage936) {
    currentScriptFile_ = std::move(name);
    currentScriptEncoding_ = encoding;
  }

  // What saves, empties and compiles the editor's script; not owned. Without it the
  // buttons for those do nothing.
  void SetScriptFiles(ScriptFiles* files) { scriptFiles_ = files; }

  // The file (a file-system path) in which the next run is kept as an animation; "" for
  // none. Taking it empties it: one run is recorded per choice. While the classroom
  // profile is on, only a file inside the learner's folder is taken.
  const QString& AnimationFile() const { return animationFile_; }
  void SetAnimationFile(const QString& path);
  QString TakeAnimationFile();

  // The actions of the buttons.
  void ToggleMenuPanel();
  void SaveScript();
  void SaveScriptAs();
  void NewScriptInEditor();
  void CompileScript();
  // Asks where to keep the next run as an animated GIF; asked again, forgets it. A file
  // outside the learner's folder is refused with a message while the classroom profile is
  // on.
  void ChooseAnimationFile();
  // Rewrites the editor text in the canonical layout and puts the caret at the start of
  // the line it was on.
  void TidyCode();
  // Ctrl+F and Ctrl+H: the find window, made at the first use.
  void OpenFind(bool replacing);
  FindDialog* Finder() const { return finder_; }
  // Ctrl+G: asks for a line number and takes the caret there.
  void AskLineAndGo();

 signals:
  // The run button was clicked.
  void runRequested();
  // The menu's buttons of a run one line at a time and of a slow run.
  void stepRequested();
  void slowRunRequested();
  // The menu's code check (代码体检).
  void checkRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createWidgets();
  void createActions();
  void ShowTitle();

  QPushButton* menuButton_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QPushButton* tidyButton_ = nullptr;
  QPushButton* runButton_ = nullptr;
  QFrame* separator_ = nullptr;
  CodeEditor* editor_ = nullptr;
  FindDialog* finder_ = nullptr;
  QFrame* menuPanel_ = nullptr;
  QPushButton* newButton_ = nullptr;
  QPushButton* saveAsButton_ = nullptr;
  QPushButton* compileButton_ = nullptr;
  QPushButton* recordButton_ = nullptr;
  QPushButton* stepButton_ = nullptr;
  QPushButton* slowButton_ = nullptr;
  QPushButton* checkButton_ = nullptr;
  QString animationFile_;
  int32_t runButtonColor_ = kRunIdleColor;
  std::string currentScriptFile_;
  FileEncoding currentScriptEncoding_ = FileEncoding::kCodePage936;
  ScriptFiles* scriptFiles_ = nullptr;
};

}  // namespace tavrel
