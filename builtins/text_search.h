// Searching a code page 936 text for another, as the text built-ins walk it: character by
// character from a starting byte, so that a match counts only where the walk stands at its
// first byte, never at the trail byte of a two-byte character.
#pragma once

#include <cstring>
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
      if (matched == 0 && firstByteIsExact_) {
        // No match is under way: the bytes before the next one that can begin a match
        // leave the search as it is, and memchr finds that byte many bytes at a time.
        const void* next = std::memchr(text.data() + i, sought_[0], text.size() - i);
        if (!next) return;
        i = static_cast<size_t>(static_cast<const char*>(next) - text.data());
      }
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
  // Only the byte sought_[0] itself folds to sought_[0] (it is no letter that a case-blind
  // search folds a lower-case letter to).
  bool firstByteIsExact_;
  std::string sought_;          // folded
  std::vector<size_t> border_;  // border_[k]: the longest proper border of sought_[0..k]
};

}  // namespace tavrel
