/*
 * Builds the folded sought text and its border table once, so each Scan reuses them; First runs
 * Scan and keeps only the first boundary match.
 */
#include "builtins/text_search.h"

#include "engine/memory_limit.h"

namespace tavrel {

TextSearch::TextSearch(std::string_view sought, bool caseBlind) : caseBlind_(caseBlind) {
  EnsureScriptMemory(uint64_t{sought.size()} * sizeof(size_t));
  sought_.reserve(sought.size());
  for (char c : sought) sought_.push_back(Fold(c));
  // A case-blind capital first byte also matches a lower-case text byte, so Scan cannot skip ahead
  // with memchr for it.
  firstByteIsExact_ = !(caseBlind_ && sought_[0] >= 'A' && sought_[0] <= 'Z');
  border_.assign(sought_.size(), 0);
  for (size_t k = 1, length = 0; k < sought_.size(); ++k) {
    while (length > 0 && sought_[k] != sought_[length]) length = border_[length - 1];
    if (sought_[k] == sought_[length]) ++length;
    border_[k] = length;
  }
}

size_t TextSearch::First(std::string_view text, size_t from) const {
  size_t first = std::string_view::npos;
  Scan(text, from, [&](size_t at) {
    first = at;
    // Answering npos stops the walk after this first match.
    return std::string_view::npos;
  });
  return first;
}

}  // namespace tavrel
