#include "workbench/script_files.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "builtins/disk_files.h"
#include "engine/compiled.h"
#include "engine/encoding.h"
#include "engine/gbk_text.h"
#include "engine/paths.h"
#include "engine/run.h"
#include "turtle/qt_text.h"
#include "workbench/code_editor.h"
#include "workbench/code_window.h"
#include "workbench/dialogs.h"
#include "workbench/directory_chooser.h"
#include "workbench/resource_window.h"

namespace tavrel {

namespace {

// The prompts, questions and messages of the script files, in one place. Texts that
// surround a name are split at the name.
constexpr char kNamePrompt[] = "请输入脚本名称，默认扩展名为( .txt )，忽略可自动添加。";
// Names that the prompt refuses, because no file could carry them as typed.
constexpr char kEmptyName[] = "脚本名称不能为空！";
constexpr char kUnsavableBefore[] = "脚本名称中的 ";
constexpr char kUnsavableAfter[] = " 无法保存为文件名，请换用其他字符！";
constexpr char kSaveTitle[] = "保存脚本：";
constexpr char kNewFileTitle[] = "新建脚本：";
constexpr char kRenameTitle[] = "修改脚本：";
constexpr char kRenamePromptBefore[] = "将脚本 ";
constexpr char kRenamePromptAfter[] = " 的名称修改为：";
constexpr char kScriptExists[] = " 脚本已存在！";
constexpr char kSaveFailed[] = "保存失败！无磁盘写权限！";
constexpr char kNewFileFailed[] = "新建失败！无磁盘写权限！";
constexpr char kRenameFailed[] = "修改失败！无磁盘写权限！";
constexpr char kDeleteFailed[] = "删除失败失败！无磁盘删除权限！";
constexpr char kSelectFirst[] = "请先选择脚本！";
constexpr char kNewScriptQuestion[] = "新建脚本前，是否对当前代码的修改做保存？";
constexpr char kOpenQuestionBefore[] = "打开脚本：";
constexpr char kOpenQuestionAfter[] = " 前，是否先保存当前正在编辑的代码？";
constexpr char kDeleteQuestionBefore[] = "是否删除 ";
constexpr char kDeleteQuestionAfter[] = " 脚本？";
// What the workbench adds around the specified flows: the question before quitting with
// unsaved changes and the note in the hint box after a save.
constexpr char kQuitSaveQuestion[] = "退出前，是否对当前代码的修改做保存？";
constexpr char kSavedHint[] = "脚本已保存：";
// A script that the list shows but that cannot be read is not opened: an empty editor
// bound to its name would overwrite the file at the next save.
constexpr char kOpenFailed[] = "打开失败！无磁盘读权限！";
// A file is never saved with "?" in place of a character the user typed.
constexpr char kUnencodable[] = "保存失败！第 %1 行的字符“%2”（U+%3）无法用 GBK 编码保存，请删掉或换掉它。";

constexpr char kCompilePrompt[] = "请输入脚本编译名称，默认扩展名为( .ejb )，忽略可自动添加。";
constexpr char kCompileTitle[] = "脚本编译：";
constexpr char kCompiledExists[] = " 已存在！";
constexpr char kCompiled[] = " 脚本编译成功";
constexpr char kCompileFailed[] = "脚本编译失败！无磁盘写权限！";

constexpr std::string_view kScriptExtension = ".txt";
constexpr std::string_view kCompiledExtension = ".ejb";

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// A code page 936 name as the user sees it.

// Whether anything of that name is there: a file, a folder, even a link to nothing. Such a
// name is never written over.
bool NameExists(const std::string& fileSystemPath) {
  struct stat status;
  return lstat(fileSystemPath.c_str(), &status) == 0;
}

// A new empty file; never replaces one that exists.
bool CreateEmptyFile(const std::string& fileSystemPath) {
  const int fd = open(fileSystemPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  return close(fd) == 0;
}

// A name that holds nothing but blanks (the space and the ideographic space) names no
// script.
bool IsBlankName(const QString& name) {
  for (QChar c : name) {
    if (c != QLatin1Char(' ') && c != QChar(0x3000)) return false;
  }
  return true;
}

}  // namespace

std::string WithExtension(std::string name, std::string_view extension) {
  if (!name.ends_with(extension)) name += extension;
  return name;
}

QString UnsavableCharacters(const QString& name) {
  QString lost;
  for (qsizetype i = 0; i < name.size(); ++i) {
    // A character outside the basic plane is two UTF-16 units; code page 936 has none.
    const qsizetype length = name.at(i).isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
    const QString character = name.mid(i, length);
    const std::string utf8 = character.toStdString();
    if (GbkToUtf8(Utf8ToGbk(utf8)) != utf8) lost += character;
    i += length - 1;
  }
  return lost;
}

bool AskScriptName(QWidget* parent, const QString& prompt, const QString& title, std::string& name) {
  QString text = FromGbk(name);
  for (;;) {
    if (!InputDialog::Ask(parent, title, prompt, text)) return false;
    // An empty name would save a hidden ".txt", and a character that code page 936 cannot
    // hold would silently become "?" in the file's name: both are refused, and the prompt
    // comes back with what was typed.
    const QString lost = UnsavableCharacters(text);
    if (IsBlankName(text)) {
      ShowMessageBox(parent, Utf8(kEmptyName), kButtonsOk, Utf8(kMessageTitle));
    } else if (!lost.isEmpty()) {
      ShowMessageBox(parent, Utf8(kUnsavableBefore) + lost + Utf8(kUnsavableAfter), kButtonsOk, Utf8(kMessageTitle));
    } else {
      name = ToGbk(text);
      return true;
    }
  }
}

bool ReadScriptFile(const std::string& fileSystemPath, FileText& text) {
  std::string bytes;
  if (!ReadRegularFile(fileSystemPath, bytes)) return false;
  text = FileText::FromFileBytes(bytes);
  return true;
}

ScriptFiles::ScriptFiles(CodeWindow& code, ResourceWindow& resources, QObject* parent)
    : QObject(parent), code_(code), resources_(resources) {
  auto onClick = [this](const char* name, void (ScriptFiles::*action)()) {
    if (auto* button = resources_.findChild<QPushButton*>(QString::fromUtf8(name))) {
      connect(button, &QPushButton::clicked, this, action);
    }
  };
  onClick("按钮新建", &ScriptFiles::NewScriptFile);
  onClick("按钮改名", &ScriptFiles::RenameScript);
  onClick("按钮删除", &ScriptFiles::DeleteScript);
  onClick("按钮置工作目录", &ScriptFiles::ChooseWorkingDirectory);
  onClick("按钮浏览目录", &ScriptFiles::BrowseWorkingDirectory);
  // The script opens once the list has finished with the double click: the questions and
  // the save before the opening read the list again, which replaces its rows.
  connect(resources_.ScriptFileList(), &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    QTimer::singleShot(0, this, [this, name = item->text()] { OpenScript(name); });
  });
  // The list is read again whenever the resource window becomes the active window, so
  // that it shows the files that other programs made in the meantime.
  if (auto* frame = qobject_cast<QMdiSubWindow*>(resources_.parentWidget())) {
    connect(frame, &QMdiSubWindow::aboutToActivate, &resources_, &ResourceWindow::RefreshScriptList);
  } else {
    resources_.installEventFilter(this);
  }
  code_.SetScriptFiles(this);
}

bool ScriptFiles::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &resources_ && event->type() == QEvent::WindowActivate) resources_.RefreshScriptList();
  return false;
}

std::string ScriptFiles::EditorText() const { return code_.Editor()->Text(); }

std::string ScriptFiles::CurrentFileText() const {
  const std::string& current = code_.CurrentScriptFile();
  FileText text;
  if (current.empty() || !ReadScriptFile(FileSystemPath(current), text)) return std::string();
  return text.AsGbk();
}

void ScriptFiles::ReplaceEditorText(std::string_view utf8, bool empty) {
  CodeEditor* editor = code_.Editor();
  if (empty) {
    editor->ClearAll();
  } else {
    editor->SetUtf8Text(utf8);
  }
  // Undoing past this point would bring back the text of another script under this
  // script's name, which the next save would then write over it.
  editor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
  editor->setModified(false);
}

void ScriptFiles::MarkSaved(const std::string& name) {
  code_.Editor()->setModified(false);
  emit saved(Utf8(kSavedHint) + FromGbk(name));
}

void ScriptFiles::SetCurrentScript(const std::string& name, FileEncoding encoding) {
  code_.SetCurrentScriptFile(name, encoding);
  SetCodeWindowTitle(FromGbk(name));
}

bool ScriptFiles::FileBytesOfEditorText(FileEncoding encoding, std::string& bytes) {
  UnencodableCharacter problem;
  if (EncodeFileText(code_.Editor()->Utf8Text(), encoding, bytes, problem)) return true;
  const QString character = QString::fromStdString(problem.character);
  const QString codePoint = QString::number(static_cast<uint>(problem.CodePoint()), 16).toUpper().rightJustified(4, QLatin1Char('0'));
  ShowMessage(&code_, Utf8(kUnencodable).arg(problem.line).arg(character, codePoint));
  return false;
}

void ScriptFiles::SetCodeWindowTitle(const QString& title) { code_.setWindowTitle(title); }

void ScriptFiles::ShowMessage(QWidget* parent, const QString& text) {
  ShowMessageBox(parent, text, kButtonsOk, Utf8(kMessageTitle));
}

int ScriptFiles::AskQuestion(QWidget* parent, const QString& text, int buttons) {
  return ShowMessageBox(parent, text, buttons, Utf8(kMessageTitle));
}

QString ScriptFiles::SelectedName() const {
  const QList<QListWidgetItem*> selected = resources_.ScriptFileList()->selectedItems();
  return selected.isEmpty() ? QString() : selected.front()->text();
}

// --- The code window's actions ---------------------------------------------------------

void ScriptFiles::SaveScript() { Save(); }

ScriptFiles::SaveOutcome ScriptFiles::Save() {
  const std::string current = code_.CurrentScriptFile();
  if (current.empty()) return RunNameLoop(Utf8(kSaveTitle), NameLoopWrite::kSave);
  std::string bytes;
  if (!FileBytesOfEditorText(code_.CurrentScriptEncoding(), bytes)) return SaveOutcome::kFailed;
  if (WriteFileReplacing(FileSystemPath(current), bytes)) {
    MarkSaved(current);
    return SaveOutcome::kSaved;
  }
  // A save to the script that the editor belongs to reports its failure as a save under a
  // new name does; a silent failure would let the user believe the work was kept.
  ShowMessage(&code_, Utf8(kSaveFailed));
  return SaveOutcome::kFailed;
}

void ScriptFiles::SaveScriptAs() { RunNameLoop(Utf8(kSaveTitle), NameLoopWrite::kSave); }

ScriptFiles::SaveOutcome ScriptFiles::RunNameLoop(const QString& title, NameLoopWrite write) {
  QWidget* parent = write == NameLoopWrite::kSave ? static_cast<QWidget*>(&code_) : &resources_;
  std::string name;
  for (;;) {
    if (!AskScriptName(parent, Utf8(kNamePrompt), title, name)) return SaveOutcome::kCancelled;
    name = WithExtension(std::move(name), kScriptExtension);
    const std::string path = FileSystemPath(name);
    if (NameExists(path)) {
      ShowMessage(parent, FromGbk(name) + Utf8(kScriptExists));
      continue;
    }
    if (write == NameLoopWrite::kSave) return SaveUnderNewName(name) ? SaveOutcome::kSaved : SaveOutcome::kFailed;
    if (!CreateEmptyFile(path)) {
      ShowMessage(parent, Utf8(kNewFileFailed));
      return SaveOutcome::kFailed;
    }
    resources_.RefreshScriptList();
    return SaveOutcome::kSaved;
  }
}

bool ScriptFiles::SaveUnderNewName(const std::string& name) {
  // A new file is code page 936, as the program has always written its scripts.
  std::string bytes;
  if (!FileBytesOfEditorText(FileEncoding::kCodePage936, bytes)) return false;
  if (!WriteFileReplacing(FileSystemPath(name), bytes)) {
    ShowMessage(&code_, Utf8(kSaveFailed));
    return false;
  }
  resources_.RefreshScriptList();
  SetCurrentScript(name, FileEncoding::kCodePage936);
  MarkSaved(name);
  return true;
}

bool ScriptFiles::HasUnsavedChanges() const {
  return code_.Editor()->isModified() && EditorText() != CurrentFileText();
}

bool ScriptFiles::OfferToSaveBeforeQuitting() {
  if (!HasUnsavedChanges()) return true;
  const int answer = AskQuestion(&code_, Utf8(kQuitSaveQuestion), kButtonsYesNoCancel);
  if (answer == kAnswerNo) return true;
  return answer == kAnswerYes && Save() == SaveOutcome::kSaved;
}

void ScriptFiles::NewScriptInEditor() { NewScriptWithText(std::string_view()); }

bool ScriptFiles::NewScriptWithText(std::string_view utf8) {
  if (EditorText() != CurrentFileText()) {
    const int answer = AskQuestion(&code_, Utf8(kNewScriptQuestion), kButtonsYesNoCancel);
    if (answer == kAnswerCancel) return false;
    // A save that failed or whose name prompt was cancelled keeps the text: emptying the
    // editor now would lose the work that the user just asked to keep.
    if (answer == kAnswerYes && Save() != SaveOutcome::kSaved) return false;
  }
  SetCodeWindowTitle(QString());
  code_.SetCurrentScriptFile(std::string());
  ReplaceEditorText(std::string_view(), true);
  if (!utf8.empty()) {
    // Typed in, as it were: the new script is not saved yet and says so.
    code_.Editor()->SetUtf8Text(utf8);
    code_.Editor()->setModified(true);
  }
  code_.Editor()->setFocus();
  return true;
}

void ScriptFiles::CompileScript() {
  std::string name;
  for (;;) {
    if (!AskScriptName(&code_, Utf8(kCompilePrompt), Utf8(kCompileTitle), name)) return;
    name = WithExtension(std::move(name), kCompiledExtension);
    const std::string path = FileSystemPath(name);
    if (NameExists(path)) {
      ShowMessage(&code_, FromGbk(name) + Utf8(kCompiledExists));
      continue;
    }
    if (WriteCompiledScript(path, EditorText())) {
      ShowMessage(&code_, FromGbk(name) + Utf8(kCompiled));
    } else {
      ShowMessage(&code_, Utf8(kCompileFailed));
    }
    return;
  }
}

// --- The "脚本" tab ------------------------------------------------------------------

void ScriptFiles::NewScriptFile() { RunNameLoop(Utf8(kNewFileTitle), NameLoopWrite::kNewFile); }

void ScriptFiles::OpenScript(const QString& listedName) {
  for (;;) {
    const std::string editorText = EditorText();
    const bool questionNeeded = !code_.CurrentScriptFile().empty() || !TrimLeadingSpaces(editorText).empty();
    if (!questionNeeded || CurrentFileText() == editorText) break;
    const int answer = AskQuestion(&resources_, Utf8(kOpenQuestionBefore) + listedName + Utf8(kOpenQuestionAfter),
                                   kButtonsYesNoCancel);
    if (answer == kAnswerCancel) return;
    if (answer == kAnswerNo) break;
    // Yes: save and ask again, so that the question returns when nothing was saved.
    Save();
  }
  // The listed name is the file's own name; the script's name is its code page 936 text,
  // which must lead back to the same file.
  const std::string name = ToGbk(listedName);
  const std::string path = FileSystemPath(name);
  FileText text;
  if (path != listedName.toStdString() || !ReadScriptFile(path, text)) {
    ShowMessage(&resources_, Utf8(kOpenFailed));
    return;
  }
  SetCurrentScript(name, text.encoding);
  ReplaceEditorText(text.AsUtf8(), false);
}

void ScriptFiles::RenameScript() {
  const QString selected = SelectedName();
  if (IsBlankName(selected)) {
    ShowMessage(&resources_, Utf8(kSelectFirst));
    return;
  }
  const QString prompt = Utf8(kRenamePromptBefore) + selected + Utf8(kRenamePromptAfter);
  std::string name = ToGbk(selected);
  for (;;) {
    if (!AskScriptName(&resources_, prompt, Utf8(kRenameTitle), name)) return;
    name = WithExtension(std::move(name), kScriptExtension);
    const std::string path = FileSystemPath(name);
    // Keeping the old name is an existing name as well.
    if (NameExists(path)) {
      ShowMessage(&resources_, FromGbk(name) + Utf8(kScriptExists));
      continue;
    }
    if (RenameWithoutReplacing(selected.toStdString(), path)) {
      resources_.RefreshScriptList();
      return;
    }
    ShowMessage(&resources_, Utf8(kRenameFailed));
  }
}

void ScriptFiles::DeleteScript() {
  const QString selected = SelectedName();
  if (IsBlankName(selected)) {
    ShowMessage(&resources_, Utf8(kSelectFirst));
    return;
  }
  if (AskQuestion(&resources_, Utf8(kDeleteQuestionBefore) + selected + Utf8(kDeleteQuestionAfter), kButtonsYesNo) !=
      kAnswerYes) {
    return;
  }
  // unlink removes a file or a link, never a folder.
  if (unlink(selected.toStdString().c_str()) != 0) ShowMessage(&resources_, Utf8(kDeleteFailed));
  resources_.RefreshScriptList();
}

void ScriptFiles::ChooseWorkingDirectory() {
  QString path = resources_.WorkingDirectoryText();
  DirectoryChooser::Choose(&resources_, path);
  resources_.SetWorkingDirectoryText(path);
  // A relative path names a folder from where the program stands now; the list keeps
  // that folder after the current directory has moved.
  const QString listDirectory = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
  SetWorkingDirectory(ScriptPathText(path.toStdString()));
  resources_.SetScriptListDirectory(listDirectory);
}

void ScriptFiles::BrowseWorkingDirectory() {
  // Only a folder is handed to the desktop: opening whatever the box names would start a
  // program or open a document typed there.
  const QFileInfo folder(resources_.WorkingDirectoryText());
  if (resources_.WorkingDirectoryText().isEmpty() || !folder.isDir()) return;
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder.absoluteFilePath()));
}

}  // namespace tavrel
