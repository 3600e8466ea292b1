// The pinyin built-ins: readings of a character, sound comparison and the check whether a
// typed pinyin or double-pinyin code spells a text (incremental pinyin search).
#include "builtins/pinyin.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "builtins/arguments.h"
#include "builtins/groups.h"
#include "engine/conventions.h"
#include "engine/gbk_text.h"
#include "engine/registry.h"

namespace tavrel {

namespace {

// Piece codes in the order of the dictionary: the generator of the table writes the same
// numbers.
enum Piece : uint8_t {
  kNoPiece = 0,
  kZh = 1, kCh, kSh, kB, kP, kM, kF, kD, kT, kN, kL, kG, kK, kH, kJ, kQ, kX, kR, kZ, kC, kS, kY, kW,
  // Finals that can stand alone.
  kAng = 24, kEng, kAn, kAi, kAo, kOu, kEr, kEn, kEi, kA, kO, kE,
  // Finals that only follow an initial.
  kUang = 36, kIang, kIong, kIng, kOng, kUai, kUan, kIao, kIan, kUi, kIu, kIe, kUe, kIn, kUn, kIa, kUa, kUo,
  kI, kU,
};

constexpr std::string_view kPieceTexts[] = {
    "",
    "zh", "ch", "sh", "b", "p", "m", "f", "d", "t", "n", "l", "g", "k", "h", "j", "q", "x", "r", "z", "c",
    "s", "y", "w",
    "ang", "eng", "an", "ai", "ao", "ou", "er", "en", "ei", "a", "o", "e",
    "uang", "iang", "iong", "ing", "ong", "uai", "uan", "iao", "ian", "ui", "iu", "ie", "ue", "in", "un", "ia",
    "ua", "uo", "i", "u",
};
static_assert(std::size(kPieceTexts) == kU + 1);

// Fuzzy folding: the initial first, then the final with the folded initial as context.
// Each final folds by at most one rule; no two rules apply to the same pair.
SyllableCode Fold(SyllableCode code) {
  uint8_t initial = code.initial;
  switch (initial) {
    case kZh: initial = kZ; break;
    case kCh: initial = kC; break;
    case kSh: initial = kS; break;
    case kL: initial = kN; break;
    default: break;
  }
  uint8_t final = code.final_;
  const bool palatal = initial == kJ || initial == kQ || initial == kX || initial == kY;
  if (palatal && final == kUn) {
    final = kIng;
  } else if (palatal && final == kU) {
    final = kI;
  } else if (palatal && final == kIan) {
    final = kUan;
  } else if (final == kEn) {
    final = kEng;
  } else if (final == kIn) {
    final = kIng;
  } else if (final == kIe) {
    final = kUe;
  } else if (initial == kN && final == kU) {
    final = kI;
  } else if (initial == kY && final == kAn) {
    final = kUan;
  }
  return {initial, final};
}

bool SameSound(SyllableCode a, SyllableCode b, bool fuzzy) {
  if (fuzzy) {
    a = Fold(a);
    b = Fold(b);
  }
  return a.initial == b.initial && a.final_ == b.final_;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// ---- Splitting a typed code ------------------------------------------------------------

enum class ItemKind : uint8_t {
  Syllable,      // initial and final both given
  Abbreviation,  // only the initial, or only a final that stands alone
  Literal,       // a character that stands for itself
};

// One piece of a reading of the code: what it means and how many bytes of the code it
// was typed with.
struct CodeItem {
  ItemKind kind = ItemKind::Literal;
  SyllableCode sound;
  uint8_t length = 1;
};

enum class Splitting : uint8_t { FullSyllables, Abbreviations, DoublePinyin };

// At one place of a code no splitting offers more than this many ways on: two initials
// ("z" and "zh") with at most four finals each, or three one-key and two-key syllables.
constexpr int kMaxBranches = 12;
using Branches = std::array<CodeItem, kMaxBranches>;

bool StartsWith(std::string_view code, size_t pos, std::string_view piece) {
  return code.size() - pos >= piece.size() && code.compare(pos, piece.size(), piece) == 0;
}

void AddBranch(Branches& out, int& count, ItemKind kind, uint8_t initial, uint8_t final, size_t length) {
  if (count < kMaxBranches) out[count++] = CodeItem{kind, {initial, final}, static_cast<uint8_t>(length)};
}

// Pinyin pieces at pos: only lower-case letters take part, so an upper-case letter, a
// digit, "_" and a typed Chinese character all fall through to a literal.
int PinyinBranches(std::string_view code, size_t pos, bool abbreviated, Branches& out) {
  int count = 0;
  for (uint8_t initial = kZh; initial <= kW; ++initial) {
    std::string_view initialText = kPieceTexts[initial];
    if (!StartsWith(code, pos, initialText)) continue;
    if (abbreviated) {
      AddBranch(out, count, ItemKind::Abbreviation, initial, kNoPiece, initialText.size());
      continue;
    }
    const size_t after = pos + initialText.size();
    for (uint8_t final = kAng; final <= kU; ++final) {
      if (StartsWith(code, after, kPieceTexts[final]))
        AddBranch(out, count, ItemKind::Syllable, initial, final, initialText.size() + kPieceTexts[final].size());
    }
  }
  for (uint8_t final = kAng; final <= kE; ++final) {
    if (StartsWith(code, pos, kPieceTexts[final]))
      AddBranch(out, count, abbreviated ? ItemKind::Abbreviation : ItemKind::Syllable, kNoPiece, final,
                kPieceTexts[final].size());
  }
  return count;
}

// The initial typed by the first key of a double-pinyin syllable.
uint8_t DoubleInitial(char key) {
  switch (key) {
    case 'b': return kB;
    case 'c': return kC;
    case 'd': return kD;
    case 'f': return kF;
    case 'g': return kG;
    case 'h': return kH;
    case 'j': return kJ;
    case 'k': return kK;
    case 'l': return kL;
    case 'm': return kM;
    case 'n': return kN;
    case 'p': return kP;
    case 'q': return kQ;
    case 'r': return kR;
    case 's': return kS;
    case 't': return kT;
    case 'w': return kW;
    case 'x': return kX;
    case 'y': return kY;
    case 'z': return kZ;
    case 'i': return kCh;
    case 'u': return kSh;
    case 'v': return kZh;
    default: return kNoPiece;
  }
}

// The finals typed by the second key; a key may stand for two.
std::array<uint8_t, 2> DoubleFinals(char key) {
  switch (key) {
    case 'a': return {kA, kNoPiece};
    case 'b': return {kOu, kNoPiece};
    case 'c': return {kIao, kNoPiece};
    case 'd': return {kUang, kIang};
    case 'e': return {kE, kNoPiece};
    case 'f': return {kEn, kNoPiece};
    case 'g': return {kEng, kNoPiece};
    case 'h': return {kAng, kNoPiece};
    case 'i': return {kI, kNoPiece};
    case 'j': return {kAn, kNoPiece};
    case 'k': return {kAo, kNoPiece};
    case 'l': return {kAi, kNoPiece};
    case 'm': return {kIan, kNoPiece};
    case 'n': return {kIn, kNoPiece};
    case 'o': return {kO, kUo};
    case 'p': return {kUn, kNoPiece};
    case 'q': return {kIu, kNoPiece};
    case 'r': return {kUan, kEr};
    case 's': return {kOng, kIong};
    case 't': return {kUe, kNoPiece};
    case 'u': return {kU, kNoPiece};
    case 'v': return {kUi, kUe};
    case 'w': return {kIa, kUa};
    case 'x': return {kIe, kNoPiece};
    case 'y': return {kUai, kU};
    case 'z': return {kEi, kNoPiece};
    case ';': return {kIng, kNoPiece};
    default: return {kNoPiece, kNoPiece};
  }
}

// The syllable without initial typed with one key.
uint8_t DoubleAlone(char key) {
  switch (key) {
    case 'h': return kAng;
    case 'g': return kEng;
    case 'j': return kAn;
    case 'l': return kAi;
    case 'k': return kAo;
    case 'b': return kOu;
    case 'r': return kEr;
    case 'f': return kEn;
    case 'z': return kEi;
    case 'a': return kA;
    case 'o': return kO;
    case 'e': return kE;
    default: return kNoPiece;
  }
}

int DoublePinyinBranches(std::string_view code, size_t pos, Branches& out) {
  int count = 0;
  const uint8_t initial = DoubleInitial(code[pos]);
  if (initial != kNoPiece && pos + 1 < code.size()) {
    for (uint8_t final : DoubleFinals(code[pos + 1]))
      if (final != kNoPiece) AddBranch(out, count, ItemKind::Syllable, initial, final, 2);
  }
  if (uint8_t alone = DoubleAlone(code[pos]); alone != kNoPiece)
    AddBranch(out, count, ItemKind::Syllable, kNoPiece, alone, 1);
  return count;
}

// Every way the code can go on at pos; a character that starts no piece is a literal.
int BranchesAt(std::string_view code, size_t pos, Splitting how, Branches& out) {
  int count = 0;
  switch (how) {
    case Splitting::FullSyllables: count = PinyinBranches(code, pos, false, out); break;
    case Splitting::Abbreviations: count = PinyinBranches(code, pos, true, out); break;
    case Splitting::DoublePinyin: count = DoublePinyinBranches(code, pos, out); break;
  }
  if (count == 0) AddBranch(out, count, ItemKind::Literal, kNoPiece, kNoPiece, CharLength(code, pos));
  return count;
}

// ---- Matching a reading of the code against the text -----------------------------------

// Whether a syllable item of the code names the reading of a hanzi. An abbreviation is the
// beginning of the syllable: "z" names zh as well as z, "a" names an and ang.
bool ItemNamesReading(const CodeItem& item, SyllableCode reading, bool fuzzy) {
  if (item.kind == ItemKind::Syllable) return SameSound(item.sound, reading, fuzzy);
  SyllableCode typed = item.sound;
  if (fuzzy) {
    typed = Fold(typed);
    reading = Fold(reading);
  }
  if (typed.initial != kNoPiece)
    return reading.initial != kNoPiece && kPieceTexts[reading.initial].starts_with(kPieceTexts[typed.initial]);
  return reading.initial == kNoPiece && kPieceTexts[reading.final_].starts_with(kPieceTexts[typed.final_]);
}

constexpr size_t kNoMatch = std::string_view::npos;

// Matches one item, typed as the bytes `typed`, against the text at `at`; the position
// after what it covers, or kNoMatch. Against a hanzi a syllable must name one of its
// readings; against single-byte characters every item stands for the letters it was typed
// with, ASCII letters compared without regard to case, so "bfmp3" spells "播放MP3".
size_t MatchItem(const CodeItem& item, std::string_view typed, std::string_view text, size_t at, bool fuzzy) {
  if (at >= text.size()) return kNoMatch;
  if (CharLength(text, at) == 2) {
    if (item.kind == ItemKind::Literal) return text.compare(at, 2, typed) == 0 ? at + 2 : kNoMatch;
    for (SyllableCode reading :
         HanziReadings(static_cast<uint8_t>(text[at]), static_cast<uint8_t>(text[at + 1]))) {
      if (ItemNamesReading(item, reading, fuzzy)) return at + 2;
    }
    return kNoMatch;
  }
  if (typed.size() > text.size() - at) return kNoMatch;
  for (size_t k = 0; k < typed.size(); ++k) {
    if (IsLeadByte(static_cast<unsigned char>(text[at + k])) || LowerAscii(typed[k]) != LowerAscii(text[at + k]))
      return kNoMatch;
  }
  return at + typed.size();
}

// Walks the readings of one splitting depth first, each complete reading counting against
// the budget, and tells whether one of them covers the whole text. The walk keeps an
// explicit stack, so a long code cannot exhaust the call stack; branches are recomputed
// when a frame is revisited instead of being stored.
bool SomeReadingCovers(std::string_view code, std::string_view text, Splitting how, bool fuzzy, int& budget) {
  if (budget <= 0) return false;
  struct Frame {
    size_t codePos;
    size_t textPos;  // kNoMatch once the reading so far has failed
    int next;        // the branch to try next
  };
  std::vector<Frame> stack;
  stack.push_back({0, 0, 0});
  Branches branches;
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.codePos >= code.size()) {
      if (top.textPos == text.size()) return true;
      if (--budget <= 0) return false;
      stack.pop_back();
      continue;
    }
    const int count = BranchesAt(code, top.codePos, how, branches);
    if (top.next >= count) {
      stack.pop_back();
      continue;
    }
    const CodeItem item = branches[top.next++];
    const size_t codePos = top.codePos;
    size_t textPos = top.textPos;
    if (textPos != kNoMatch) textPos = MatchItem(item, code.substr(codePos, item.length), text, textPos, fuzzy);
    stack.push_back({codePos + item.length, textPos, 0});
  }
  return false;
}

// ---- The built-ins ----------------------------------------------------------------------

std::span<const SyllableCode> FirstCharacterReadings(const std::string& text) {
  if (!IsHanziAt(text, 0)) return {};
  return HanziReadings(static_cast<uint8_t>(text[0]), static_cast<uint8_t>(text[1]));
}

// The reading chosen by argument 2: empty means the first; numbers below 1 count as 1.
const SyllableCode* ChosenReading(ExecutorIndex e) {
  std::span<const SyllableCode> readings = FirstCharacterReadings(ArgumentValue(e, 1));
  std::string number = ArgumentValue(e, 2);
  const int32_t n = number.empty() ? 1 : std::max(TextToWhole(number), 1);
  if (static_cast<size_t>(n) > readings.size()) return nullptr;
  return &readings[static_cast<size_t>(n - 1)];
}

void ReadingCount(ExecutorIndex e) {
  SetResultValue(e, WholeToText(static_cast<int64_t>(FirstCharacterReadings(ArgumentValue(e, 1)).size())));
}

void Pinyin(ExecutorIndex e) {
  const SyllableCode* reading = ChosenReading(e);
  SetResultValue(e, reading ? SyllableText(*reading) : std::string());
}

void Initial(ExecutorIndex e) {
  const SyllableCode* reading = ChosenReading(e);
  SetResultValue(e, reading ? std::string(PinyinPieceText(reading->initial)) : std::string());
}

void Final(ExecutorIndex e) {
  const SyllableCode* reading = ChosenReading(e);
  SetResultValue(e, reading ? std::string(PinyinPieceText(reading->final_)) : std::string());
}

void CompareSound(ExecutorIndex e) {
  SetResultValue(e, TruthText(SoundsAlike(ArgumentValue(e, 1), ArgumentValue(e, 2), FlagArgumentAt(e, 3),
                                          FlagArgumentAt(e, 4))));
}

void CompareTypedCode(ExecutorIndex e) {
  std::string mode = ArgumentValue(e, 4);
  SetResultValue(e, TruthText(CodeSpellsText(ArgumentValue(e, 1), ArgumentValue(e, 2), FlagArgumentAt(e, 3),
                                             mode.empty() ? 3 : TextToWhole(mode))));
}

const BuiltinRow kPinyinBuiltins[] = {
    {"取发音数目", ReadingCount},
    {"取拼音", Pinyin},
    {"取声母", Initial},
    {"取韵母", Final},
    {"发音比较", CompareSound},
    {"输入字比较", CompareTypedCode},
};

}  // namespace

std::string_view PinyinPieceText(int code) {
  return (code >= 0 && code < static_cast<int>(std::size(kPieceTexts))) ? kPieceTexts[code] : std::string_view();
}

bool IsHanziAt(std::string_view text, size_t pos) {
  if (pos + 1 >= text.size()) return false;
  const auto lead = static_cast<uint8_t>(text[pos]);
  const auto trail = static_cast<uint8_t>(text[pos + 1]);
  return lead >= kHanziLeadFirst && lead <= kHanziLeadLast && trail >= kHanziTrailFirst && trail <= kHanziTrailLast;
}

std::span<const SyllableCode> HanziReadings(uint8_t lead, uint8_t trail) {
  if (lead < kHanziLeadFirst || lead > kHanziLeadLast || trail < kHanziTrailFirst || trail > kHanziTrailLast)
    return {};
  const PinyinEntry& entry = kPinyinTable[(lead - kHanziLeadFirst) * kHanziRowLength + (trail - kHanziTrailFirst)];
  size_t count = 0;
  while (count < std::size(entry.readings) && entry.readings[count].final_ != kNoPiece) ++count;
  return {entry.readings, count};
}

std::string SyllableText(SyllableCode code) {
  std::string text(PinyinPieceText(code.initial));
  text += PinyinPieceText(code.final_);
  return text;
}

std::string CapitalInitials(std::string_view text) {
  std::string initials;
  for (size_t i = 0; i < text.size();) {
    const size_t length = CharLength(text, i);
    if (length == 2) {
      auto readings = HanziReadings(static_cast<uint8_t>(text[i]), static_cast<uint8_t>(text[i + 1]));
      if (!readings.empty()) {
        const std::string written = SyllableText(readings.front());
        initials += static_cast<char>(written[0] - 'a' + 'A');
      }
    } else if (text[i] >= 'a' && text[i] <= 'z') {
      initials += static_cast<char>(text[i] - 'a' + 'A');
    } else if ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= '0' && text[i] <= '9')) {
      initials += text[i];
    }
    i += length;
  }
  return initials;
}

bool SoundsAlike(std::string_view text1, std::string_view text2, bool fuzzy, bool prefix) {
  if (prefix ? text1.size() > text2.size() : text1.size() != text2.size()) return false;
  for (size_t i = 0; i < text1.size();) {
    if (CharLength(text1, i) == 1) {
      if (text1[i] != text2[i]) return false;
      ++i;
      continue;
    }
    // Both texts have the same length up to here, so text2[i + 1] exists.
    if (!IsLeadByte(static_cast<unsigned char>(text2[i]))) return false;
    if (text1[i] != text2[i] || text1[i + 1] != text2[i + 1]) {
      if (!IsHanziAt(text1, i) || !IsHanziAt(text2, i)) return false;
      auto readings1 = HanziReadings(static_cast<uint8_t>(text1[i]), static_cast<uint8_t>(text1[i + 1]));
      auto readings2 = HanziReadings(static_cast<uint8_t>(text2[i]), static_cast<uint8_t>(text2[i + 1]));
      // A hanzi the dictionary has no reading for matches any hanzi.
      if (!readings1.empty() && !readings2.empty()) {
        bool common = false;
        for (SyllableCode a : readings1)
          for (SyllableCode b : readings2) common = common || SameSound(a, b, fuzzy);
        if (!common) return false;
      }
    }
    i += 2;
  }
  return true;
}

bool CodeSpellsText(std::string_view code, std::string_view text, bool fuzzy, int mode) {
  mode = std::clamp(mode, 1, 3);
  if (mode == 3) {
    mode = 1;
    if (!code.empty() && code.front() == ';') {
      code.remove_prefix(1);
    } else if (!code.empty() && code.front() == ':') {
      mode = 2;
      code.remove_prefix(1);
    }
  }
  if (code.empty()) return text.empty();
  if (text.empty()) return false;
  // Every item of a reading takes one to six bytes of the code and one or two bytes of the
  // text (a syllable against a hanzi), or as many bytes of each (a literal, or letters
  // against letters). Outside these ratios no reading can cover the text, whichever
  // alternatives are collected.
  if (code.size() > 3 * text.size() || text.size() > 2 * code.size()) return false;
  int budget = kMaxCodeReadings;
  if (mode == 2) return SomeReadingCovers(code, text, Splitting::DoublePinyin, fuzzy, budget);
  return SomeReadingCovers(code, text, Splitting::FullSyllables, fuzzy, budget) ||
         SomeReadingCovers(code, text, Splitting::Abbreviations, fuzzy, budget);
}

void RegisterPinyinBuiltins() { RegisterRows(kPinyinBuiltins); }

}  // namespace tavrel
