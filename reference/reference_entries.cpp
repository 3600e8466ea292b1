/*
 * Splits text at commas, e.g. "a,,b," gives "a", "", "b", and "," gives a single empty piece.
 */
#include "reference/reference_entries.h"

namespace tavrel {

std::vector<std::string> SplitAtCommas(std::string_view text) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t comma = text.find(','); comma != std::string_view::npos; comma = text.find(',', start)) {
    pieces.emplace_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  if (start < text.size()) pieces.emplace_back(text.substr(start));
  return pieces;
}

}  // namespace tavrel
