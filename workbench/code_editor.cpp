/*
 * Wraps a QScintilla editor for scripts. Text enters and leaves through ToEditorText and
 * FromEditorText, so the rest of the program sees the engine's encoding while Scintilla holds
 * UTF-8. The constructor applies the settings, then connects Scintilla notifications so that the
 * line-number margin, the zoom bounds, the marks and completion follow every edit and UI update.
 * There are three kinds of mark: one error line and one executing line, each tracked by the handle
 * of its symbol marker and paired with a background marker, and any number of warning symbols that
 * an edit of their line removes. Margin 1 shows only while some mark exists.
 */
#include "workbench/code_editor.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <vector>

#include "engine/encoding.h"
#include "workbench/script_lexer.h"

namespace tavrel {

// Each conversion goes through the engine's encoding functions, so any change here affects every
// text that enters or leaves the editor.
std::string FromEditorText(std::string_view utf8) { return Utf8ToGbk(utf8); }

std::string ToEditorText(std::string_view gbk) { return GbkToUtf8(gbk); }

namespace {

// Scintilla takes colours as 0x00BBGGRR.
constexpr long Rgb(int red, int green, int blue) { return red | (green << 8) | (blue << 16); }

// Marker numbers below the ones Scintilla's folding uses (25 to 31). A mark is a symbol
// in margin 1 and a background, set and cleared together.
constexpr int kMarkMargin = 1;
// The mark margin is 14 pixels wide while any mark shows; ShowMarks sets it to 0 otherwise.
constexpr int kMarkMarginWidth = 14;
// Two marker numbers per kind, so that the margin symbol and the line background can be set and
// cleared separately.
struct MarkStyle {
  int symbolMarker;
  int backgroundMarker;
  int symbol;
  long symbolColour;
  long backgroundColour;
};
constexpr MarkStyle kErrorMark{20, 21, QsciScintillaBase::SC_MARK_CIRCLE, Rgb(204, 32, 32), Rgb(255, 218, 218)};
constexpr MarkStyle kExecutingMark{22, 23, QsciScintillaBase::SC_MARK_SHORTARROW, Rgb(32, 140, 32), Rgb(255, 244, 184)};
// The code check's warnings: a yellow symbol only, any number of lines at once.
constexpr int kWarningMarker = 18;
constexpr long kWarningOutline = Rgb(160, 112, 0);
constexpr long kWarningFill = Rgb(255, 204, 0);
// kMarkMask selects the markers that margin 1 draws: the two symbol markers (20, 22) and the
// warning (18). The background markers are left to fill the line.
constexpr unsigned long kWarningMask = 1UL << kWarningMarker;
constexpr unsigned long kMarkMask = (1UL << 20) | (1UL << 22) | kWarningMask;
// The background markers. When the caret line carries one of these, the caret-line highlight is
// turned off so the background stays visible.
constexpr unsigned long kMarkedLineMask = (1UL << 21) | (1UL << 23);

// Any mark other than Error takes the executing style.
const MarkStyle& StyleOf(LineMark mark) { return mark == LineMark::Error ? kErrorMark : kExecutingMark; }

}  // namespace

CodeEditor::CodeEditor(QWidget* parent) : QsciScintilla(parent) {
  // Settings come first, so the margin and mark handlers find the lexer and markers already
  // defined.
  ApplySettings();
  connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, &CodeEditor::ApplyMarginRule);
  // First, so that whoever else follows the zoom sees it within its bounds.
  connect(this, &QsciScintillaBase::SCN_ZOOM, this, &CodeEditor::KeepZoomReadable);
  connect(this, &QsciScintillaBase::SCN_ZOOM, this, &CodeEditor::ApplyMarginRule);
  connect(this, &QsciScintillaBase::SCN_CHARADDED, this, &CodeEditor::OnCharacterAdded);
  connect(this, qOverload<const char*, int>(&QsciScintillaBase::SCN_USERLISTSELECTION), this,
          [this](const char* selection, int listType) { OnUserListSelection(selection, listType); });
  connect(this, &QsciScintillaBase::SCN_DOUBLECLICK, this, [this](int, int, int) { emit wordDoubleClicked(); });
  // An undo or a redo puts back text that the completion's prefix and anchor no longer
  // describe; the next character starts afresh.
  connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
          [this](int position, int type, const char*, int, int linesAdded, int, int, int, int, int) {
            if (type & (SC_PERFORMED_UNDO | SC_PERFORMED_REDO)) CancelCompletion();
            TextModified(position, type, linesAdded);
          });
  // Connected after ApplyMarginRule, so each UI update first sizes the number margin and then the
  // mark margin.
  connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, &CodeEditor::ShowMarks);
}

void CodeEditor::ApplySettings() {
  setUtf8(true);
  // The colours come from the engine's own names: the registry is filled before the
  // code window opens.
  auto* lexer = new ScriptLexer(ScriptNames::FromRegistry(), this);
  lexer->setDefaultFont(font());
  setLexer(lexer);
  setBraceMatching(QsciScintilla::SloppyBraceMatch);
  // The bracket pair at the caret stands out on its background, not only by a colour of
  // its text among the coloured words; a bracket without a partner shows red.
  setMatchedBraceForegroundColor(QColor(0, 0, 200));
  setMatchedBraceBackgroundColor(QColor(190, 230, 255));
  setUnmatchedBraceForegroundColor(QColor(255, 255, 255));
  setUnmatchedBraceBackgroundColor(QColor(220, 40, 40));
  SendScintilla(SCI_SETCODEPAGE, SC_CP_UTF8);
  SendScintilla(SCI_SETREADONLY, 0L);
  SendScintilla(SCI_SETHSCROLLBAR, 1L);
  SendScintilla(SCI_SETVSCROLLBAR, 1L);
  SendScintilla(SCI_SETVIEWWS, static_cast<long>(SCWS_INVISIBLE));
  // New lines are typed as CR LF.
  SendScintilla(SCI_SETEOLMODE, static_cast<long>(SC_EOL_CRLF));
  SendScintilla(SCI_SETSELFORE, 1UL, Rgb(255, 255, 255));
  SendScintilla(SCI_SETSELBACK, 1UL, Rgb(0, 0, 128));
  SendScintilla(SCI_SETCARETFORE, static_cast<unsigned long>(Rgb(0, 0, 0)));
  SendScintilla(SCI_SETCARETWIDTH, 1L);
  SendScintilla(SCI_SETCARETPERIOD, 500L);
  SendScintilla(SCI_SETCARETLINEVISIBLE, 1L);
  SendScintilla(SCI_SETCARETLINEBACK, static_cast<unsigned long>(Rgb(236, 236, 236)));
  SendScintilla(SCI_SETINDENTATIONGUIDES, static_cast<long>(SC_IV_NONE));
  SendScintilla(SCI_SETWRAPMODE, static_cast<long>(SC_WRAP_NONE));
  SendScintilla(SCI_SETMARGINTYPEN, 0UL, static_cast<long>(SC_MARGIN_NUMBER));
  // Starts with the rule's width for one line (10 pixels); ApplyMarginRule widens it as the text
  // grows.
  SendScintilla(SCI_SETMARGINWIDTHN, 0UL, static_cast<long>(MarginWidthForLines(1)));
  // Margins 1 and 2 stay hidden until a mark needs margin 1.
  SendScintilla(SCI_SETMARGINWIDTHN, 1UL, 0L);
  SendScintilla(SCI_SETMARGINWIDTHN, 2UL, 0L);
  DefineLineMarks();
}

void CodeEditor::DefineLineMarks() {
  SendScintilla(SCI_SETMARGINTYPEN, static_cast<unsigned long>(kMarkMargin), static_cast<long>(SC_MARGIN_SYMBOL));
  SendScintilla(SCI_SETMARGINMASKN, static_cast<unsigned long>(kMarkMargin), static_cast<long>(kMarkMask));
  SendScintilla(SCI_MARKERDEFINE, static_cast<unsigned long>(kWarningMarker), static_cast<long>(SC_MARK_CIRCLE));
  SendScintilla(SCI_MARKERSETFORE, static_cast<unsigned long>(kWarningMarker), kWarningOutline);
  SendScintilla(SCI_MARKERSETBACK, static_cast<unsigned long>(kWarningMarker), kWarningFill);
  for (const MarkStyle& style : {kErrorMark, kExecutingMark}) {
    SendScintilla(SCI_MARKERDEFINE, static_cast<unsigned long>(style.symbolMarker), static_cast<long>(style.symbol));
    SendScintilla(SCI_MARKERSETFORE, static_cast<unsigned long>(style.symbolMarker), style.symbolColour);
    // The symbol is filled and outlined in one colour.
    SendScintilla(SCI_MARKERSETBACK, static_cast<unsigned long>(style.symbolMarker), style.symbolColour);
    SendScintilla(SCI_MARKERDEFINE, static_cast<unsigned long>(style.backgroundMarker), static_cast<long>(SC_MARK_BACKGROUND));
    SendScintilla(SCI_MARKERSETBACK, static_cast<unsigned long>(style.backgroundMarker), style.backgroundColour);
  }
}

// Lines are 1-based; lines outside 1 to the line count are ignored. Earlier warnings are all
// removed first, so the list replaces them.
void CodeEditor::MarkWarnings(const std::vector<int>& lines) {
  SendScintilla(SCI_MARKERDELETEALL, static_cast<unsigned long>(kWarningMarker));
  const long count = SendScintilla(SCI_GETLINECOUNT);
  for (int line : lines) {
    if (line >= 1 && line <= count)
      SendScintilla(SCI_MARKERADD, static_cast<unsigned long>(line - 1), static_cast<long>(kWarningMarker));
  }
  ShowMarks();
}

std::vector<int> CodeEditor::WarningLines() const {
  std::vector<int> lines;
  // MARKERNEXT returns -1 once no later line carries a warning, which ends the loop; results are
  // returned 1-based.
  for (long line = SendScintilla(SCI_MARKERNEXT, 0UL, static_cast<long>(kWarningMask)); line >= 0;
       line = SendScintilla(SCI_MARKERNEXT, static_cast<unsigned long>(line + 1), static_cast<long>(kWarningMask)))
    lines.push_back(static_cast<int>(line) + 1);
  return lines;
}

void CodeEditor::MarkLine(LineMark mark, int line) {
  // Clearing first keeps at most one line for each mark kind.
  ClearMark(mark);
  if (line < 1 || line > SendScintilla(SCI_GETLINECOUNT)) return;
  const MarkStyle& style = StyleOf(mark);
  const unsigned long index = static_cast<unsigned long>(line - 1);
  // Only the symbol marker's handle is kept; ClearMark finds the line by that handle and removes
  // both markers there.
  const int handle = static_cast<int>(SendScintilla(SCI_MARKERADD, index, static_cast<long>(style.symbolMarker)));
  SendScintilla(SCI_MARKERADD, index, static_cast<long>(style.backgroundMarker));
  (mark == LineMark::Error ? errorHandle_ : executingHandle_) = handle;
  // Only an error moves the caret. An executing mark only scrolls its line into view.
  if (mark == LineMark::Error) SendScintilla(SCI_GOTOLINE, index);
  ensureLineVisible(line - 1);
  ShowMarks();
}

void CodeEditor::ClearMark(LineMark mark) {
  // A handle of -1 means no line carries this mark.
  int& handle = mark == LineMark::Error ? errorHandle_ : executingHandle_;
  if (handle < 0) return;
  // Scintilla returns -1 when the marked line has been deleted; the handle is reset either way.
  const long line = SendScintilla(SCI_MARKERLINEFROMHANDLE, static_cast<unsigned long>(handle));
  handle = -1;
  if (line >= 0) {
    SendScintilla(SCI_MARKERDELETE, static_cast<unsigned long>(line), static_cast<long>(StyleOf(mark).symbolMarker));
    SendScintilla(SCI_MARKERDELETE, static_cast<unsigned long>(line), static_cast<long>(StyleOf(mark).backgroundMarker));
  }
  ShowMarks();
}

int CodeEditor::MarkedLine(LineMark mark) const {
  const int handle = mark == LineMark::Error ? errorHandle_ : executingHandle_;
  // 0 means no line, since line numbers here start at 1.
  if (handle < 0) return 0;
  const long line = SendScintilla(SCI_MARKERLINEFROMHANDLE, static_cast<unsigned long>(handle));
  return line < 0 ? 0 : static_cast<int>(line) + 1;
}

void CodeEditor::ShowMarks() {
  const bool warned = SendScintilla(SCI_MARKERNEXT, 0UL, static_cast<long>(kWarningMask)) >= 0;
  const long width = errorHandle_ >= 0 || executingHandle_ >= 0 || warned ? kMarkMarginWidth : 0;
  if (SendScintilla(SCI_GETMARGINWIDTHN, static_cast<unsigned long>(kMarkMargin)) != width)
    SendScintilla(SCI_SETMARGINWIDTHN, static_cast<unsigned long>(kMarkMargin), width);
  // The caret's 0-based line, used to test its markers against kMarkedLineMask.
  const long caretLine = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(SendScintilla(SCI_GETCURRENTPOS)));
  const bool marked = (SendScintilla(SCI_MARKERGET, static_cast<unsigned long>(caretLine)) & kMarkedLineMask) != 0;
  // Each setting is changed only when it differs, since this runs on every UI update.
  if (SendScintilla(SCI_GETCARETLINEVISIBLE) != (marked ? 0 : 1)) SendScintilla(SCI_SETCARETLINEVISIBLE, marked ? 0L : 1L);
}

void CodeEditor::TextModified(int position, int type, int linesAdded) {
  // Only inserted or deleted text moves or removes marks; style and marker changes are ignored.
  if (!(type & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT))) return;
  // A deletion leaves the marks of the lines it joined on its first line.
  const long first = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
  const long last = first + std::max(linesAdded, 0);
  // A warning holds for the line as it was checked: an edit of the line takes it away.
  for (long line = first; line <= last; ++line)
    SendScintilla(SCI_MARKERDELETE, static_cast<unsigned long>(line), static_cast<long>(kWarningMarker));
  if (errorHandle_ < 0) return;
  const long marked = MarkedLine(LineMark::Error) - 1;
  // The error mark goes when its line was edited or when its marker was lost with a deleted line,
  // which makes MarkedLine return 0 and marked -1.
  if (marked < 0 || (marked >= first && marked <= last)) ClearMark(LineMark::Error);
}

int CodeEditor::CaretLine() const {
  const long position = SendScintilla(SCI_GETCURRENTPOS);
  return static_cast<int>(SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(position))) + 1;
}

void CodeEditor::GoToLine(int line) {
  const long lines = SendScintilla(SCI_GETLINECOUNT);
  SendScintilla(SCI_GOTOLINE, static_cast<unsigned long>(std::clamp<long>(line, 1, lines) - 1));
}

int CodeEditor::Zoom() const { return static_cast<int>(SendScintilla(SCI_GETZOOM)); }

// The smallest zoom that keeps the font at kSmallestPointSize or above. Example: a 9-point font
// and a smallest size of 6 give -3. A font already below that size allows no negative zoom.
int CodeEditor::MinZoom() const { return std::min(0, kSmallestPointSize - font().pointSize()); }

void CodeEditor::KeepZoomReadable() {
  const int zoom = Zoom();
  // A zoom from the keyboard, the wheel or zoomTo that falls outside the bounds is set back to the
  // nearest bound.
  const int kept = std::clamp(zoom, MinZoom(), kMaxZoom);
  if (kept != zoom) SendScintilla(SCI_SETZOOM, static_cast<unsigned long>(static_cast<long>(kept)));
}

// Fixed pixel widths for up to 9, 99 and 999 lines. -1 for a thousand lines or more means keeping
// the current width, which LineNumberWidth then raises.
int CodeEditor::MarginWidthForLines(long lines) {
  if (lines < 10) return 10;
  if (lines < 100) return 17;
  if (lines < 1000) return 24;
  return -1;
}

int CodeEditor::LineNumberWidth(long lines) const {
  // Scintilla draws a number right-aligned, this many pixels from the margin's edge.
  constexpr int kNumberPadding = 3;
  // A string of 9s as long as the line count's digits: 1234 lines give "9999", and 0 lines count
  // as 1, giving "9".
  const QByteArray digits(QByteArray::number(static_cast<qlonglong>(std::max(lines, 1L))).size(), '9');
  return static_cast<int>(SendScintilla(SCI_TEXTWIDTH, static_cast<unsigned long>(STYLE_LINENUMBER), digits.constData())) +
         kNumberPadding;
}

void CodeEditor::ApplyMarginRule() {
  const long lines = SendScintilla(SCI_GETLINECOUNT);
  const long current = SendScintilla(SCI_GETMARGINWIDTHN, 0UL);
  int width = MarginWidthForLines(lines);
  if (width < 0) width = static_cast<int>(current);
  // The widths of the rule fit the digits of a small screen font up to 999 lines; a larger
  // font, or a script of a thousand lines and more, would show only the last digits of
  // the numbers that error messages refer to.
  width = std::max(width, LineNumberWidth(lines));
  // The width is set only when it changed, since this runs on every UI update and zoom.
  if (width != current) SendScintilla(SCI_SETMARGINWIDTHN, 0UL, static_cast<long>(width));
}

std::string CodeEditor::Text() const { return FromEditorText(Utf8Text()); }

void CodeEditor::SetText(std::string_view gbk) { SetUtf8Text(ToEditorText(gbk)); }

std::string CodeEditor::Utf8Text() const {
  const long length = SendScintilla(SCI_GETLENGTH);
  // One extra byte for the terminating zero that SCI_GETTEXT writes; that byte is not included in
  // the returned string.
  std::vector<char> bytes(static_cast<size_t>(length) + 1, '\0');
  SendScintilla(SCI_GETTEXT, static_cast<unsigned long>(length + 1), static_cast<void*>(bytes.data()));
  return std::string(bytes.data(), static_cast<size_t>(length));
}

// Scintilla needs a zero-terminated string, and a string_view may not end in one.
void CodeEditor::SetUtf8Text(std::string_view utf8) { SendScintilla(SCI_SETTEXT, 0UL, std::string(utf8).c_str()); }

void CodeEditor::ClearAll() { SendScintilla(SCI_CLEARALL); }

std::string CodeEditor::SelectionText() const {
  const long start = SendScintilla(SCI_GETSELECTIONSTART);
  const long end = SendScintilla(SCI_GETSELECTIONEND);
  // An empty selection gives an empty string.
  if (end <= start) return std::string();
  std::vector<char> bytes(static_cast<size_t>(end - start) + 1, '\0');
  SendScintilla(SCI_GETTEXTRANGE, start, end, bytes.data());
  return FromEditorText(std::string_view(bytes.data(), static_cast<size_t>(end - start)));
}

std::string CodeEditor::LookUpText() const {
  std::string selected = SelectionText();
  if (!selected.empty()) return selected;
  const long caret = SendScintilla(SCI_GETCURRENTPOS);
  // With the second argument 1, only word characters count, so a caret between spaces gives an
  // empty range and an empty result.
  const long start = SendScintilla(SCI_WORDSTARTPOSITION, static_cast<unsigned long>(caret), 1L);
  const long end = SendScintilla(SCI_WORDENDPOSITION, static_cast<unsigned long>(caret), 1L);
  if (end <= start) return std::string();
  std::vector<char> bytes(static_cast<size_t>(end - start) + 1, '\0');
  SendScintilla(SCI_GETTEXTRANGE, start, end, bytes.data());
  return FromEditorText(std::string_view(bytes.data(), static_cast<size_t>(end - start)));
}

std::string CodeEditor::LineBefore(long position) const {
  const long line = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
  const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
  if (position <= lineStart) return std::string();
  std::vector<char> bytes(static_cast<size_t>(position - lineStart) + 1, '\0');
  SendScintilla(SCI_GETTEXTRANGE, lineStart, position, bytes.data());
  // Unlike the other readers, this returns the editor's UTF-8 without converting it.
  return std::string(bytes.data(), static_cast<size_t>(position - lineStart));
}

void CodeEditor::CancelCompletion() {
  // The completion list is closed first, then the completion's own state is reset, if a completion
  // is attached.
  if (SendScintilla(SCI_AUTOCACTIVE)) SendScintilla(SCI_AUTOCCANCEL);
  if (completion_) completion_->ResetCompletion();
}

bool CodeEditor::HandleComfortKey(QKeyEvent* event) {
  // Shift is let through: Ctrl++ is Ctrl+Shift+= on most keyboards.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  if (modifiers != Qt::ControlModifier) return false;
  switch (event->key()) {
    case Qt::Key_Equal:
    case Qt::Key_Plus:
      zoomIn();
      break;
    case Qt::Key_Minus:
      zoomOut();
      break;
    case Qt::Key_0:
      zoomTo(0);
      break;
    case Qt::Key_F:
      emit findRequested(false);
      break;
    case Qt::Key_H:
      emit findRequested(true);
      break;
    case Qt::Key_G:
      emit goToLineRequested();
      break;
    default:
      return false;
  }
  // Only handled keys are accepted; any other key returns false and goes on to Scintilla.
  event->accept();
  return true;
}

void CodeEditor::keyPressEvent(QKeyEvent* event) {
  if (HandleComfortKey(event)) return;
  // Scintilla types the text of every key that is not one of its commands, so Ctrl+1
  // would put "1" into the script. A key held with Ctrl is a command or nothing.
  if ((event->modifiers() & Qt::ControlModifier) && !event->text().isEmpty()) {
    // A copy of the event with empty text, so Scintilla can run the key as a command but cannot
    // type it.
    QKeyEvent command(event->type(), event->key(), event->modifiers(), event->nativeScanCode(), event->nativeVirtualKey(),
                      event->nativeModifiers(), QString(), event->isAutoRepeat(), event->count());
    QsciScintilla::keyPressEvent(&command);
    event->setAccepted(command.isAccepted());
    return;
  }
  switch (event->key()) {
    // Keys that delete or move the caret cancel completion before Scintilla handles them.
    case Qt::Key_Backspace:
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Delete:
      CancelCompletion();
      break;
    default:
      break;
  }
  QsciScintilla::keyPressEvent(event);
}

void CodeEditor::mouseReleaseEvent(QMouseEvent* event) {
  // A click may move the caret away from the completion's anchor.
  if (event->button() == Qt::LeftButton) CancelCompletion();
  QsciScintilla::mouseReleaseEvent(event);
}

void CodeEditor::OnCharacterAdded(int character) {
  // Without an attached completion, added characters are ignored.
  if (!completion_ || character <= 0) return;
  // In a UTF-8 document Scintilla reports the character's code point.
  const char32_t codePoint = static_cast<char32_t>(character);
  // The code point becomes a one-character string, converted to UTF-8 and then to the engine's
  // encoding for the completion.
  const QString typed = QString::fromUcs4(&codePoint, 1);
  completion_->CharacterAdded(*this, FromEditorText(typed.toStdString()));
}

void CodeEditor::OnUserListSelection(const char* selection, int listType) {
  // A null selection, or no completion attached, ignores the choice.
  if (!completion_ || !selection) return;
  completion_->UserListChosen(*this, listType, FromEditorText(selection));
}

}  // namespace tavrel
