/*
 * Finds the names a mistyped name probably stands for. Compare tries the kinds of resemblance from
 * closest to loosest and returns the first that holds. SuggestNames computes each candidate's
 * character edit distance, keeps the candidates that resemble the name, and sorts them stably by
 * kind and then distance. It returns at most kMaxSuggestions names that tie with the best on both.
 */
#include "diagnostics/suggestions.h"

#include <algorithm>
#include <optional>

#include "builtins/pinyin.h"
#include "diagnostics/lookalikes.h"

namespace tavrel {

namespace {

bool HasHanzi(std::string_view text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (IsHanziAt(text, i)) return true;
    // A byte of 0x80 or more leads a two-byte character, so its second byte is skipped.
    if (static_cast<unsigned char>(text[i]) >= 0x80) ++i;
  }
  return false;
}

bool AllHanzi(std::string_view text) {
  if (text.empty()) return false;
  // Steps two bytes at a time, so any one-byte character makes the text fail; an empty text is not
  // all hanzi.
  for (size_t i = 0; i < text.size(); i += 2) {
    if (!IsHanziAt(text, i)) return false;
  }
  return true;
}

bool AllLowerLetters(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// The most characters that may differ for a name of this many characters to still count
// as a slip; a two-character name that differs in both characters is another word.
size_t EditAllowance(size_t characters) { return characters < 2 ? 0 : characters < 4 ? 1 : 2; }

std::optional<Resemblance> Compare(std::string_view name, std::string_view candidate, size_t nameCharacters,
                                   size_t distance) {
  // The order decides the kind reported: a candidate that both looks and sounds alike counts as
  // LookAlike.
  if (FoldLookalikes(name) == FoldLookalikes(candidate)) return Resemblance::LookAlike;
  const bool hanzi = HasHanzi(name) && HasHanzi(candidate);
  if (hanzi && SoundsAlike(name, candidate, false, false)) return Resemblance::SameReading;
  // More letters than characters, so that a code of bare initials ("qj") does not stand
  // for every name whose characters start with those sounds.
  if (AllLowerLetters(name) && AllHanzi(candidate) && name.size() > candidate.size() / 2 &&
      CodeSpellsText(name, candidate, false, 1))
    return Resemblance::TypedPinyin;
  // Same initials are tried only for hanzi names of two or more characters with the same count as
  // the candidate. Initials are compared only when there is one per character.
  if (hanzi && nameCharacters >= 2 && nameCharacters == SplitCharacters(candidate).size()) {
    const std::string initials = CapitalInitials(name);
    if ((initials.size() == nameCharacters && initials == CapitalInitials(candidate)) ||
        SoundsAlike(name, candidate, true, false))
      return Resemblance::SameInitials;
  }
  // The distance must also be smaller than the candidate's length. For ab against a (distance 1,
  // allowance 1) 1<1 fails, so replacing a whole short candidate is no slip.
  if (distance <= EditAllowance(nameCharacters) && distance < SplitCharacters(candidate).size())
    return Resemblance::FewEdits;
  return std::nullopt;
}

}  // namespace

size_t CharacterEditDistance(std::string_view a, std::string_view b) {
  const std::vector<std::string_view> x = SplitCharacters(a), y = SplitCharacters(b);
  const size_t n = x.size(), m = y.size();
  // Three rows of the optimal-string-alignment table: two back for a swap of neighbours.
  std::vector<size_t> before(m + 1), previous(m + 1), current(m + 1);
  for (size_t j = 0; j <= m; ++j) previous[j] = j;
  for (size_t i = 1; i <= n; ++i) {
    current[0] = i;
    for (size_t j = 1; j <= m; ++j) {
      // Characters are compared as whole one- or two-byte units, not bytes.
      const size_t cost = x[i - 1] == y[j - 1] ? 0 : 1;
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
      // A swap of neighbours costs 1: ab against ba gives 1, not 2.
      if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1])
        current[j] = std::min(current[j], before[j - 2] + 1);
    }
    // The rows rotate: before gets the finished previous row, previous gets current, and the old
    // before is overwritten next.
    before.swap(previous);
    previous.swap(current);
  }
  // After the last rotation the final row is in previous; for an empty a it is still the first
  // row, so the result is m.
  return previous[m];
}

std::vector<Suggestion> SuggestNames(std::string_view name, const std::vector<std::string>& candidates) {
  struct Found {
    Suggestion suggestion;
    size_t distance;
    size_t order;
  };
  std::vector<Found> found;
  const size_t nameCharacters = SplitCharacters(name).size();
  for (size_t i = 0; i < candidates.size(); ++i) {
    const std::string& candidate = candidates[i];
    // Empty candidates and the name itself are never suggested.
    if (candidate.empty() || candidate == name) continue;
    const bool listed = std::any_of(found.begin(), found.end(),
                                    [&](const Found& f) { return f.suggestion.name == candidate; });
    // A candidate already found is not compared again.
    if (listed) continue;
    const size_t distance = CharacterEditDistance(name, candidate);
    if (std::optional<Resemblance> resemblance = Compare(name, candidate, nameCharacters, distance))
      found.push_back({{candidate, *resemblance}, distance, i});
  }
  // The sort is stable, so equal kind and distance keep the candidates' order.
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    if (a.suggestion.resemblance != b.suggestion.resemblance) return a.suggestion.resemblance < b.suggestion.resemblance;
    return a.distance < b.distance;
  });
  std::vector<Suggestion> best;
  for (const Found& f : found) {
    // Stops at the cap, or at the first entry whose kind or distance differs from the best
    // entry's.
    if (best.size() == kMaxSuggestions || f.suggestion.resemblance != found.front().suggestion.resemblance ||
        f.distance != found.front().distance)
      break;
    best.push_back(f.suggestion);
  }
  return best;
}

}  // namespace tavrel
