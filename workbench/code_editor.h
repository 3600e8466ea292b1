// The code editor: a Scintilla control that holds the script as UTF-8, while the engine and
// the script files hold code page 936. FromEditorText and ToEditorText are the two
// conversions between them.
#pragma once

#include <Qsci/qsciscintilla.h>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

// The editor's UTF-8 bytes as code page 936; what the code page cannot hold becomes "?".
std::string FromEditorText(std::string_view utf8);
// Code page 936 text as UTF-8 for the editor.
std::string ToEditorText(std::string_view gbk);

class CodeEditor;

// The word completion of the editor plugs in here; with no handler set the editor only
// closes its lists.
class CompletionHandler {
 public:
  virtual ~CompletionHandler() = default;
  // A character was typed; `character` is its code page 936 text (one or two bytes).
  virtual void CharacterAdded(CodeEditor& editor, const std::string& character) = 0;
  // An item of the user list of type `listType` was chosen; `item` is code page 936 text.
  virtual void UserListChosen(CodeEditor& editor, int listType, const std::string& item) = 0;
  // Back to the idle state (backspace, escape, left, right, delete, a mouse click).
  virtual void ResetCompletion() = 0;
};

// The marks a run leaves on the editor's lines: the line it failed on, and the line a
// step-by-step run is about to run. Each shows a symbol in the margin beside the line
// numbers and a coloured background.
enum class LineMark { Error, Executing };

class CodeEditor : public QsciScintilla {
  Q_OBJECT

 public:
  explicit CodeEditor(QWidget* parent = nullptr);

  // The whole text, read as every caller reads it: the document length, that many bytes
  // plus the terminating zero, converted with FromEditorText.
  std::string Text() const;
  // Replaces the whole text with ToEditorText of a code page 936 text.
  void SetText(std::string_view gbk);
  // The document's own UTF-8 bytes, for a file saved as UTF-8 and for characters that code
  // page 936 cannot hold.
  std::string Utf8Text() const;
  void SetUtf8Text(std::string_view utf8);
  // Empties the document.
  void ClearAll();
  // The selected text as code page 936 ("" when nothing is selected).
  std::string SelectionText() const;
  // What help is looked up for: the selection, or without one the word at the caret.
  std::string LookUpText() const;
  // The UTF-8 text of the line that holds `position`, from the line's start up to it.
  std::string LineBefore(long position) const;

  // The current handler, or nullptr. Not owned.
  void SetCompletionHandler(CompletionHandler* handler) { completion_ = handler; }
  CompletionHandler* Completion() const { return completion_; }

  // Marks line `line` (1-based), moving the mark from where it was. The error mark also
  // takes the caret to the start of its line; both scroll the line into view. A line
  // beyond the text clears the mark. The error mark clears itself at the next edit of
  // its line.
  void MarkLine(LineMark mark, int line);
  void ClearMark(LineMark mark);
  // The marked line (1-based), 0 when there is none.
  int MarkedLine(LineMark mark) const;

  // The code check's yellow marks, one on each line given (1-based), in place of those
  // shown before; an empty list clears them. An edit of a marked line clears its mark.
  void MarkWarnings(const std::vector<int>& lines);
  std::vector<int> WarningLines() const;

  // The line of the caret, 1-based.
  int CaretLine() const;
  // Puts the caret at the start of line `line` (1-based, kept within the text) and scrolls
  // it into view.
  void GoToLine(int line);

  // The zoom Scintilla keeps: points added to every style's size. It stays between a
  // text of kSmallestPointSize points and kMaxZoom, however it is changed (keys, the
  // mouse wheel, a kept zoom).
  static constexpr int kSmallestPointSize = 7;
  static constexpr int kMaxZoom = 20;
  int Zoom() const;
  int MinZoom() const;

  // The width of the line-number margin for a number of lines; -1 leaves it unchanged.
  static int MarginWidthForLines(long lines);
  // The width the line-number margin needs to show the largest number of so many lines
  // whole, in the margin's font.
  int LineNumberWidth(long lines) const;

 signals:
  // A double click, after the editor selected the word under the mouse.
  void wordDoubleClicked();
  // Ctrl+F (find) and Ctrl+H (find and replace).
  void findRequested(bool replacing);
  // Ctrl+G.
  void goToLineRequested();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void ApplySettings();
  // The keys of zoom, find and go to line; false for any other key.
  bool HandleComfortKey(QKeyEvent* event);
  void ApplyMarginRule();
  void KeepZoomReadable();
  void DefineLineMarks();
  // The margin of the marks shows only while there is a mark; the caret line's grey is
  // left off on a marked line, whose own colour it would cover.
  void ShowMarks();
  // Clears the error mark when an edit touched its line.
  void TextModified(int position, int type, int linesAdded);
  void CancelCompletion();
  void OnCharacterAdded(int character);
  void OnUserListSelection(const char* selection, int listType);

  CompletionHandler* completion_ = nullptr;
  // The Scintilla handles of the marks, -1 for none; a handle follows its line as lines
  // are inserted and deleted above it.
  int errorHandle_ = -1;
  int executingHandle_ = -1;
};

}  // namespace tavrel
