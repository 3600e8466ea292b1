// Searching a code page 936 text for another, as the text built-ins walk it: character by
// character from a starting byte, so that a match counts only where the walk stands at its
// first byte, never at the trail byte of a two-byte character.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/gbk_text.h"

namespace tavrel {

// Knuth, Morris and Pratt's search over bytes (ASCII letter bytes folded when case-blind,
// trail bytes included), which takes time linear in the text and the sought text however
// the two repeat themselves. A byte match is then kept only at a boundary of the walk.
class TextSearch {
 public:
  // `sought` must not be empty.
  TextSearch(std::string_view sought, bool caseBlind);

  // Walks the text from byte `from` and calls found(position) for every match at a
  // boundary of the walk, in order. found answers where the walk goes on: a position after
  // the match's first byte (the next character, or the end of the match to leave
  // overlapping matches out), or std::string_view::npos to stop.
  template <typename F>
  void Scan(std::string_view text, size_t from, F&& found) const {
    const size_t m = sought_.size();
    size_t walk = from;
    size_t matched = 0;
    for (size_t i = from; i < text.size(); ++i) {
      const char c = Fold(text[i]);
      while (matched > 0 && sought_[matched] != c) matched = border_[matched - 1];
      if (sought_[matched] == c) ++matched;
      if (matched < m) continue;
      matched = border_[m - 1];
      const size_t start = i + 1 - m;
      while (walk < start) walk += CharLength(text, walk);
      if (walk != start) continue;
      walk = found(start);
      if (walk == std::string_view::npos) return;
    }
  }

  // The position of the first match at a boundary of the walk from `from`, or npos.
  size_t First(std::string_view text, size_t from) const;

 private:
  char Fold(char c) const { return caseBlind_ && c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

  bool caseBlind_;
  std::string sought_;          // folded
  std::vector<size_t> border_;  // border_[k]: the longest proper border of sought_[0..k]
};

}  // namespace tavrel
