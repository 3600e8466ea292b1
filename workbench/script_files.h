// The script files of the working directory: saving the editor's script and emptying the
// editor for a new one (code window), creating, renaming, deleting, listing and opening
// scripts and choosing the working directory (the "脚本" tab of the resource window), and
// compiling the editor text into a ".ejb" file.
//
// Names are code page 936 texts, as the user typed them or as the script list shows them,
// taken relative to the working directory (which is the process's current directory).
// Script files hold code page 936 bytes; the editor holds UTF-8.
#pragma once

#include <QObject>
#include <QString>
#include <string>
#include <string_view>

#include "engine/encoding.h"

class QWidget;

namespace tavrel {

class CodeWindow;
class ResourceWindow;

// The extension rule of typed names: a name whose last four bytes are not exactly the
// extension (".txt" for scripts, ".ejb" for compiled scripts) gets it appended, so "A.TXT"
// becomes "A.TXT.txt".
std::string WithExtension(std::string name, std::string_view extension);

// The characters of a typed name that code page 936 cannot hold, "" when there are none.
QString UnsavableCharacters(const QString& name);

// The name prompt: a modal input dialog with the title, the prompt, one entry line holding
// `name` (code page 936) and the buttons "确认输入(&O)" and "取消(&C)". True when confirmed,
// with the edited text in `name`. A blank name, or one with characters that code page 936
// cannot hold, is refused with a message and the prompt comes back.
bool AskScriptName(QWidget* parent, const QString& prompt, const QString& title, std::string& name);

// Reads a script file as text: its bytes up to the first zero byte, in the encoding they
// are in (code page 936 or UTF-8). Only regular files are read (a pipe or a device named
// like a script would block or never end); false when the file cannot be read.
// `fileSystemPath` is UTF-8.
bool ReadScriptFile(const std::string& fileSystemPath, FileText& text);

class ScriptFiles : public QObject {
  Q_OBJECT

 public:
  // Connects itself to the buttons of the "脚本" tab and to the script list; the code
  // window's buttons reach it through CodeWindow::SetScriptFiles. Both windows must
  // outlive this object.
  ScriptFiles(CodeWindow& code, ResourceWindow& resources, QObject* parent = nullptr);

  // "F2.保存": the editor text goes to the current script, or to a name asked for.
  void SaveScript();
  // "另存脚本": the editor text goes to a name asked for.
  void SaveScriptAs();
  // "新建脚本": after the question about unsaved changes, the editor belongs to no file.
  void NewScriptInEditor();
  // The same with `utf8` as the new script's text, not saved yet (a lesson's example).
  // False when the user kept the editor as it was.
  bool NewScriptWithText(std::string_view utf8);
  // "脚本编译": the editor text is stored as a compiled script under a name asked for.
  void CompileScript();

  // Whether the editor was changed since it was opened, saved or emptied, and its text is
  // not what the current script file holds.
  bool HasUnsavedChanges() const;
  // Before the program ends: with unsaved changes, asks whether to save them. True when
  // the program may go on to end (saved or discarded), false to stay.
  bool OfferToSaveBeforeQuitting();

  // The buttons of the "脚本" tab.
  void NewScriptFile();
  void RenameScript();
  void DeleteScript();
  // A double click on a row of the script list: the named script (as the list shows it)
  // replaces the editor text, after the question about unsaved changes.
  void OpenScript(const QString& listedName);
  // "置工作目录": the directory chooser, then the chosen directory becomes the working
  // directory and the script list's directory.
  void ChooseWorkingDirectory();
  // "浏览": the directory of the directory box opens in the desktop's file manager.
  void BrowseWorkingDirectory();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  // A script was saved; the text says so, for the hint box.
  void saved(const QString& note);

 private:
  enum class SaveOutcome { kSaved, kFailed, kCancelled };
  enum class NameLoopWrite { kSave, kNewFile };

  SaveOutcome Save();
  SaveOutcome RunNameLoop(const QString& title, NameLoopWrite write);
  bool SaveUnderNewName(const std::string& name);
  // The editor text as code page 936.
  std::string EditorText() const;
  // The content of the current script file, "" when there is none or it cannot be read.
  std::string CurrentFileText() const;
  // Puts a UTF-8 text that belongs to a file (or to none) into the editor, with a fresh
  // undo history.
  void ReplaceEditorText(std::string_view utf8, bool empty);
  void SetCurrentScript(const std::string& name, FileEncoding encoding);
  // The bytes that the editor text makes in a file of that encoding; false, after telling
  // the user which character code page 936 cannot hold, when there is none.
  bool FileBytesOfEditorText(FileEncoding encoding, std::string& bytes);
  // The editor text is now what the file `name` holds.
  void MarkSaved(const std::string& name);
  void SetCodeWindowTitle(const QString& title);
  void ShowMessage(QWidget* parent, const QString& text);
  int AskQuestion(QWidget* parent, const QString& text, int buttons);
  // The selected row of the script list, "" when none.
  QString SelectedName() const;

  CodeWindow& code_;
  ResourceWindow& resources_;
};

}  // namespace tavrel
