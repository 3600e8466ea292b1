// "你是不是想写 …": the names that a name the engine does not know was probably meant to
// be, found the way a Chinese learner slips: a character that looks alike, another
// character with the same reading (前近 for 前进), the pinyin typed instead of the
// characters, the same initials, or a few characters typed wrong.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

// How a suggested name resembles the typed one, closest first.
enum class Resemblance {
  LookAlike,     // characters that look alike: 没置 for 设置
  SameReading,   // the same toneless pinyin: 前近 for 前进
  TypedPinyin,   // the pinyin written in letters: qianjin for 前进
  SameInitials,  // as many characters with the same pinyin initials, or sounding alike
                 // to an ear that mixes zh/z, l/n, in/ing: 钱金 for 前进
  FewEdits,      // one character (two in longer names) missing, extra, wrong or swapped
};

struct Suggestion {
  std::string name;
  Resemblance resemblance;
};

// At most this many names are suggested.
inline constexpr size_t kMaxSuggestions = 3;

// The candidates (code page 936 names, ASCII in lower case as the engine compares them)
// that `name` most probably stands for: those of the closest kind of resemblance that any
// candidate shows and, among them, with the fewest changed characters, in the candidates'
// order. Empty when none resembles it.
std::vector<Suggestion> SuggestNames(std::string_view name, const std::vector<std::string>& candidates);

// The number of characters to insert, delete, replace or swap with a neighbour to turn
// one code page 936 text into the other.
size_t CharacterEditDistance(std::string_view a, std::string_view b);

}  // namespace tavrel
