#include "workbench/completion.h"

#include <algorithm>

#include "engine/conventions.h"
#include "engine/gbk_text.h"

namespace tavrel {

namespace {

// The delimiters as one text: a typed character ends the completion when its half-width
// form occurs in it.
constexpr std::string_view kDelimiters =
    "{[(\",)]}-*/\\%+$>.<=!?|&\r\n"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

constexpr std::string_view kBlank = " ";

void CloseList(CodeEditor& editor) {
  if (editor.SendScintilla(QsciScintillaBase::SCI_AUTOCACTIVE)) editor.SendScintilla(QsciScintillaBase::SCI_AUTOCCANCEL);
}

// The UTF-8 forms of what opens or closes a quoted text ("“" and "”" count as the
// ASCII quote) and of the blanks and slashes that decide whether a line is a comment.
constexpr std::string_view kQuotes[] = {"\"", "\xe2\x80\x9c", "\xe2\x80\x9d"};
constexpr std::string_view kLeadingBlanks[] = {" ", "\t", "\xe3\x80\x80"};
constexpr std::string_view kSlashes[] = {"/", "\xef\xbc\x8f"};

// The length of the one of `heads` that `text` begins with, 0 when none.
template <size_t N>
size_t HeadLength(std::string_view text, const std::string_view (&heads)[N]) {
  for (std::string_view head : heads) {
    if (text.starts_with(head)) return head.size();
  }
  return 0;
}

}  // namespace

bool IsInTextOrComment(std::string_view lineBefore) {
  size_t i = 0;
  while (size_t blank = HeadLength(lineBefore.substr(i), kLeadingBlanks)) i += blank;
  if (HeadLength(lineBefore.substr(i), kSlashes) != 0) return true;
  bool inside = false;
  while (i < lineBefore.size()) {
    const size_t quote = HeadLength(lineBefore.substr(i), kQuotes);
    if (quote != 0) inside = !inside;
    i += std::max<size_t>(quote, 1);
  }
  return inside;
}

bool IsCompletionDelimiter(std::string_view foldedCharacter) {
  return kDelimiters.find(foldedCharacter) != std::string_view::npos;
}

std::string CompletionCandidates(const CompletionList& list, std::string_view prefix) {
  // The candidates stay ordered by length; a name goes before the first one at least as
  // long as itself, so the later of two equally long names comes first.
  std::vector<const std::string*> candidates;
  for (const CompletionEntry& entry : list) {
    if (!entry.initials.starts_with(prefix) && !entry.name.starts_with(prefix)) continue;
    const auto place = std::find_if(candidates.begin(), candidates.end(),
                                    [&entry](const std::string* other) { return other->size() >= entry.name.size(); });
    candidates.insert(place, &entry.name);
  }
  std::string text;
  for (const std::string* name : candidates) text.append(*name).append("() ");
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

WordCompletion::WordCompletion(CompletionList list, QObject* parent) : QObject(parent), list_(std::move(list)) {}

void WordCompletion::CharacterAdded(CodeEditor& editor, const std::string& character) {
  if (IsCompletionDelimiter(HalfWidthFold(character))) {
    CloseList(editor);
    ResetCompletion();
    return;
  }
  // Names are offered for code only: in a quoted text or a comment line a blank after a
  // word is a blank, and "1 到 100" must not become "1 到字节()100".
  const long caret = editor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
  const long typedAt = editor.SendScintilla(QsciScintillaBase::SCI_POSITIONBEFORE, static_cast<unsigned long>(caret));
  if (IsInTextOrComment(editor.LineBefore(typedAt))) {
    CloseList(editor);
    ResetCompletion();
    return;
  }
  // The blank is compared as typed: an ideographic space extends the prefix.
  const bool blank = character == kBlank;
  if (blank && editor.SendScintilla(QsciScintillaBase::SCI_AUTOCACTIVE)) {
    // Accepting the current item raises the list selection, which does the insertion
    // before this call returns.
    editor.SendScintilla(QsciScintillaBase::SCI_AUTOCCOMPLETE);
    return;
  }
  if (blank) {
    CloseList(editor);
    ResetCompletion();
    return;
  }
  anchor_ = caret;
  prefix_ += ToUpperText(character);
  const std::string candidates = CompletionCandidates(list_, prefix_);
  if (candidates.empty()) return;
  editor.SendScintilla(QsciScintillaBase::SCI_USERLISTSHOW, static_cast<unsigned long>(kListType),
                       ToEditorText(candidates).c_str());
}

void WordCompletion::UserListChosen(CodeEditor& editor, int listType, const std::string& item) {
  if (listType != kListType) return;
  // The prefix and whatever was typed after it, the accepting blank included, make way
  // for the name. The editor counts in UTF-8 bytes.
  const long prefixLength = static_cast<long>(ToEditorText(prefix_).size());
  const long caret = editor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
  long from = anchor_ - prefixLength;
  // A prefix kept from an earlier choice counts letters that the inserted name has since
  // replaced, so its length can reach back into the middle of a Chinese character. Cutting
  // there would leave broken bytes in the document; the cut moves on to the character's end.
  if (from <= 0) {
    from = 0;
  } else {
    from = editor.SendScintilla(QsciScintillaBase::SCI_POSITIONAFTER,
                                static_cast<unsigned long>(editor.SendScintilla(QsciScintillaBase::SCI_POSITIONBEFORE, from)));
  }
  // One undo gives back exactly what was typed, the accepting blank included.
  editor.SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
  editor.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(from), caret);
  editor.SendScintilla(QsciScintillaBase::SCI_CLEAR);
  const long start = editor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
  const std::string inserted = ToEditorText(item);
  editor.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(-1), inserted.c_str());
  editor.SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION);
  editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(start + static_cast<long>(inserted.size())));
  // The state stays: later characters extend the same prefix until a reset.
}

void WordCompletion::ResetCompletion() {
  prefix_.clear();
  anchor_ = 0;
}

}  // namespace tavrel
