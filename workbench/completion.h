// The word completion of the code editor: typing the first pinyin initials of a built-in
// (or the first characters of its name) offers the matching names in a user list; a blank,
// Enter or a double click puts the chosen name with "()" in place of what was typed.
//
// The state is a prefix (what was typed since the last reset, small ASCII letters made
// capital) and an anchor (the caret position just after the prefix's last character). A
// reset comes with the delimiters below, a blank typed while no list is shown, and the keys
// and the mouse click that the editor reports.
#pragma once

#include <QObject>
#include <string>
#include <string_view>
#include <vector>

#include "workbench/code_editor.h"

namespace tavrel {

// One function of the reference databases; both texts in code page 936.
struct CompletionEntry {
  std::string name;      // 函数名
  std::string initials;  // 首拼
};

// Every function of every database, in the order of loading.
using CompletionList = std::vector<CompletionEntry>;

// Whether a typed character, folded to half width, ends the completion: one of
// { [ ( " , ) ] } - * / \ % + $ > . < = ! ? | &, CR, LF or a capital letter A to Z.
bool IsCompletionDelimiter(std::string_view foldedCharacter);

// Whether a character typed after `lineBefore` (the UTF-8 text of its line up to it) stands
// in a quoted text (after an odd number of quotes: ", “ or ”) or in a comment line (one
// whose first character after blanks is a slash). No names are offered there.
bool IsInTextOrComment(std::string_view lineBefore);

// The text of the user list for a prefix: every entry whose initials or name begins with
// the prefix, shortest name first (of two names of equal length the later entry first),
// each followed by "()" and separated by single blanks; "" when none matches.
std::string CompletionCandidates(const CompletionList& list, std::string_view prefix);

// The editor's completion handler. It keeps its own copy of the list, which is filled once
// at start-up, before the code window opens.
class WordCompletion : public QObject, public CompletionHandler {
 public:
  explicit WordCompletion(CompletionList list = {}, QObject* parent = nullptr);

  void SetCompletionList(CompletionList list) { list_ = std::move(list); }

  // The user list type under which the candidates are shown.
  static constexpr int kListType = 1;

  // The state, code page 936 and an editor position.
  const std::string& Prefix() const { return prefix_; }
  long Anchor() const { return anchor_; }

  void CharacterAdded(CodeEditor& editor, const std::string& character) override;
  void UserListChosen(CodeEditor& editor, int listType, const std::string& item) override;
  void ResetCompletion() override;

 private:
  CompletionList list_;
  std::string prefix_;
  long anchor_ = 0;
};

}  // namespace tavrel
