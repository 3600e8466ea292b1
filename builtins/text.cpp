// Text built-ins. Every length, position and count is in bytes of the code page 936 text
// and positions are 1-based; wherever a built-in walks a text character by character, a
// two-byte character is stepped over as one unit, so a match never begins on a trail byte
// of the walk. The evaluator calls 相连 for the "$" operator.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "builtins/arguments.h"
#include "builtins/groups.h"
#include "builtins/text_search.h"
#include "engine/gbk_text.h"
#include "engine/memory_limit.h"

namespace tavrel {

namespace {

// The largest text 取重复文本 builds; a larger request gives the empty text instead of
// exhausting memory.
constexpr uint64_t kMaxRepeatedTextBytes = 64u * 1024u * 1024u;

unsigned char Byte(std::string_view text, size_t i) { return static_cast<unsigned char>(text[i]); }

char FoldAsciiLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// 1-based position to 0-based start, where 0 and a missing argument mean the first byte.
size_t StartOffset(int32_t start) { return start > 1 ? static_cast<size_t>(start) - 1 : 0; }

void TextResult(ExecutorIndex e, std::string text) { SetResultValue(e, std::move(text)); }

// The "$" operator of every joining expression comes here, so the left text is extended in
// place rather than copied once more.
void Concatenate(ExecutorIndex e) {
  std::string joined = ArgumentValue(e, 1);
  const std::string second = ArgumentValue(e, 2);
  EnsureScriptMemory(uint64_t{joined.size()} + second.size(), kTextCopies);
  joined.reserve(joined.size() + second.size());
  joined += second;
  TextResult(e, std::move(joined));
}

void CharactersFromCodes(ExecutorIndex e) {
  std::string out;
  const int32_t count = ArgumentCount(e);
  for (int32_t n = 1; n <= count; ++n) {
    uint8_t code = TextToByte(ArgumentValue(e, n));
    if (code == 0) break;  // a text holds no zero byte; it ends there
    out.push_back(static_cast<char>(code));
  }
  TextResult(e, std::move(out));
}

void TextLength(ExecutorIndex e) { TextResult(e, WholeToText(static_cast<int64_t>(ArgumentValue(e, 1).size()))); }

void LeftPart(ExecutorIndex e) {
  std::string text = ArgumentValue(e, 1);
  int32_t n = WholeArgument(e, 2);
  if (n <= 0) return TextResult(e, std::string());
  if (static_cast<size_t>(n) < text.size()) text.resize(static_cast<size_t>(n));
  TextResult(e, std::move(text));
}

void RightPart(ExecutorIndex e) {
  std::string text = ArgumentValue(e, 1);
  int32_t n = WholeArgument(e, 2);
  if (n <= 0) return TextResult(e, std::string());
  if (static_cast<size_t>(n) < text.size()) text.erase(0, text.size() - static_cast<size_t>(n));
  TextResult(e, std::move(text));
}

void MiddlePart(ExecutorIndex e) {
  std::string text = ArgumentValue(e, 1);
  int32_t start = WholeArgument(e, 2);
  int32_t n = WholeArgument(e, 3);
  if (start < 1 || static_cast<size_t>(start) > text.size() || n <= 0) return TextResult(e, std::string());
  TextResult(e, text.substr(static_cast<size_t>(start) - 1, static_cast<size_t>(n)));
}

void ByteCode(ExecutorIndex e) {
  std::string text = ArgumentValue(e, 1);
  int32_t position = WholeArgument(e, 2);
  if (position == 0) position = 1;
  if (position < 1 || static_cast<size_t>(position) > text.size()) return TextResult(e, "0");
  TextResult(e, WholeToText(static_cast<int8_t>(Byte(text, static_cast<size_t>(position) - 1))));
}

void FindText(ExecutorIndex e) {
  std::string text = ArgumentValue(e, 1);
  std::string sought = ArgumentValue(e, 2);
  size_t from = StartOffset(WholeArgument(e, 3));
  bool caseBlind = FlagArgumentAt(e, 4);
  if (from >= text.size()) return TextResult(e, "-1");
  if (sought.empty()) return TextResult(e, "1");
  size_t found = TextSearch(sought, caseBlind).First(text, from);
  TextResult(e, found == std::string_view::npos ? "-1" : WholeToText(static_cast<int64_t>(found) + 1));
}

void FindTextBackward(ExecutorIndex e) {
  std::string text = ArgumentValue(e, 1);
  std::string sought = ArgumentValue(e, 2);
  int32_t start = WholeArgument(e, 3);
  bool caseBlind = FlagArgumentAt(e, 4);
  // The region searched: the whole text for start 0, else the bytes before start.
  std::string_view region = text;
  if (start != 0) region = region.substr(0, start > 1 ? static_cast<size_t>(start) - 1 : 0);
  if (region.empty()) return TextResult(e, "-1");
  if (sought.empty()) return TextResult(e, "1");
  size_t last = std::string_view::npos;
  TextSearch(sought, caseBlind).Scan(region, 0, [&](size_t at) {
    last = at;
    return at + CharLength(region, at);
  });
  TextResult(e, last == std::string_view::npos ? "-1" : WholeToText(static_cast<int64_t>(last) + 1));
}

void UpperCase(ExecutorIndex e) { TextResult(e, ToUpperText(ArgumentValue(e, 1))); }
void LowerCase(ExecutorIndex e) { TextResult(e, ToLowerText(ArgumentValue(e, 1))); }

// The full-width form: the inverse of HalfWidthFold for the printable ASCII characters.
std::string FullWidthText(std::string_view text) {
  std::string out;
  EnsureScriptMemory(uint64_t{text.size()} * 2, kTextCopies);
  out.reserve(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = Byte(text, i);
    if (IsLeadByte(c)) {
      if (i + 1 >= text.size()) break;  // a lead byte with nothing after it ends the text
      out.append(text.substr(i, 2));
      ++i;
    } else if (c == ' ') {
      out.append("\xA1\xA1");
    } else if (c == '~') {
      out.append("\xA1\xAB");
    } else if (c >= 0x21 && c <= 0x7D) {
      out.push_back('\xA3');
      out.push_back(static_cast<char>(c | 0x80));
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

void FullWidth(ExecutorIndex e) { TextResult(e, FullWidthText(ArgumentValue(e, 1))); }
void HalfWidth(ExecutorIndex e) { TextResult(e, HalfWidthFold(ArgumentValue(e, 1))); }

void TrimLeading(ExecutorIndex e) { TextResult(e, TrimLeadingSpaces(ArgumentValue(e, 1))); }
void TrimTrailing(ExecutorIndex e) { TextResult(e, TrimTrailingSpaces(ArgumentValue(e, 1))); }
void TrimBoth(ExecutorIndex e) { TextResult(e, TrimTrailingSpaces(TrimLeadingSpaces(ArgumentValue(e, 1)))); }
void RemoveSpaces(ExecutorIndex e) { TextResult(e, RemoveAllSpaces(ArgumentValue(e, 1))); }

void ReplaceRange(ExecutorIndex e) {
  std::string text = ArgumentValue(e, 1);
  int32_t start = WholeArgument(e, 2);
  int32_t count = WholeArgument(e, 3);
  std::string replacement = ArgumentValue(e, 4);
  size_t p = std::min(StartOffset(start), text.size());
  size_t removed = std::min(static_cast<size_t>(std::max(count, 0)), text.size() - p);
  EnsureScriptMemory(uint64_t{text.size()} - removed + replacement.size(), kTextCopies);
  text.replace(p, removed, replacement);
  TextResult(e, std::move(text));
}

void ReplaceOccurrences(ExecutorIndex e) {
  std::string text = ArgumentValue(e, 1);
  std::string sought = ArgumentValue(e, 2);
  std::string replacement = ArgumentValue(e, 3);
  size_t from = StartOffset(WholeArgument(e, 4));
  std::string countText = ArgumentValue(e, 5);
  bool caseBlind = !FlagArgumentAt(e, 6);
  // An empty count, and a negative one, set no limit.
  int64_t limit = countText.empty() ? -1 : TextToWhole(countText);
  if (text.empty() || sought.empty() || from >= text.size() || limit == 0) return TextResult(e, std::move(text));

  // The text before start is kept, and so is every stretch between two replaced matches;
  // the walk goes on after each match.
  std::string out;
  size_t kept = 0;
  int64_t replaced = 0;
  TextSearch(sought, caseBlind).Scan(text, from, [&](size_t at) {
    AppendScriptText(out, std::string_view(text).substr(kept, at - kept));
    AppendScriptText(out, replacement);
    kept = at + sought.size();
    ++replaced;
    return limit >= 0 && replaced >= limit ? std::string_view::npos : kept;
  });
  AppendScriptText(out, std::string_view(text).substr(kept));
  TextResult(e, std::move(out));
}

void RepeatText(ExecutorIndex e) {
  int32_t count = WholeArgument(e, 1);
  std::string text = ArgumentValue(e, 2);
  if (count <= 0 || text.empty()) return TextResult(e, std::string());
  if (static_cast<uint64_t>(count) * text.size() > kMaxRepeatedTextBytes) return TextResult(e, std::string());
  std::string out;
  EnsureScriptMemory(static_cast<uint64_t>(count) * text.size(), kTextCopies);
  out.reserve(static_cast<size_t>(count) * text.size());
  for (int32_t n = 0; n < count; ++n) out += text;
  TextResult(e, std::move(out));
}

// The unit a comparison weighs at position i: a two-byte character as lead × 256 + trail,
// a single byte as its unsigned value (an ASCII letter upper-cased when case-blind).
uint32_t CompareUnit(std::string_view text, size_t i, size_t length, bool caseBlind) {
  if (length == 2) return Byte(text, i) * 256u + Byte(text, i + 1);
  return static_cast<unsigned char>(caseBlind ? FoldAsciiLetter(text[i]) : text[i]);
}

int CompareTexts(std::string_view a, std::string_view b, bool caseBlind) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    size_t la = CharLength(a, i), lb = CharLength(b, j);
    uint32_t ua = CompareUnit(a, i, la, caseBlind), ub = CompareUnit(b, j, lb, caseBlind);
    if (ua != ub) return ua > ub ? 1 : -1;
    i += la;
    j += lb;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

void CompareText(ExecutorIndex e) {
  std::string a = ArgumentValue(e, 1);
  std::string b = ArgumentValue(e, 2);
  bool caseBlind = !FlagArgumentAt(e, 3);
  TextResult(e, WholeToText(CompareTexts(a, b, caseBlind)));
}

std::vector<std::string> SplitPieces(std::string_view text, std::string_view separator, int64_t limit) {
  std::vector<std::string> pieces;
  if (text.empty() || limit == 0) return pieces;
  if (separator.empty()) {
    pieces.emplace_back(text);
    return pieces;
  }
  auto reached = [&] { return limit >= 0 && static_cast<int64_t>(pieces.size()) >= limit; };
  // A text of separators alone gives as many empty pieces, each the size of a text.
  auto add = [&](std::string_view piece) {
    if (pieces.size() == pieces.capacity())
      EnsureScriptMemory(uint64_t{std::max<size_t>(pieces.size() * 2, 1)} * sizeof(std::string));
    pieces.emplace_back(piece);
  };
  size_t pieceStart = 0;
  TextSearch(separator, false).Scan(text, 0, [&](size_t at) {
    add(text.substr(pieceStart, at - pieceStart));
    pieceStart = at + separator.size();
    return reached() ? std::string_view::npos : pieceStart;
  });
  if (!reached() && pieceStart < text.size()) add(text.substr(pieceStart));
  return pieces;
}

void SplitText(ExecutorIndex e) {
  std::string arrayName = ArgumentName(e, 1);
  std::string text = ArgumentValue(e, 2);
  std::string separator = ArgumentValue(e, 3);
  std::string limitText = ArgumentValue(e, 4);
  int64_t limit = limitText.empty() ? -1 : std::max<int32_t>(TextToWhole(limitText), 0);
  FillArrayResult(e, arrayName, SplitPieces(text, separator, limit));
}

// Scripts have no way to obtain an address of this program's memory, so no address they
// give can be trusted: memory is never read, and every address, 0 included, gives "".
void TextAtAddress(ExecutorIndex e) { TextResult(e, std::string()); }

void TextFromByteArray(ExecutorIndex e) {
  std::string out;
  for (const std::string& member : ReadArrayArgument(e, ArgumentName(e, 1))) {
    uint8_t code = TextToByte(member);
    if (code != 0) out.push_back(static_cast<char>(code));
  }
  TextResult(e, std::move(out));
}

const BuiltinRow kTextBuiltins[] = {
    {"相连", Concatenate, HandlerTrait::JoinsTexts},
    {"字符", CharactersFromCodes},
    {"取文本长度", TextLength},
    {"取文本左边", LeftPart},
    {"取文本右边", RightPart},
    {"取文本中间", MiddlePart},
    {"取代码", ByteCode},
    {"寻找文本", FindText},
    {"倒找文本", FindTextBackward},
    {"到大写", UpperCase},
    {"到小写", LowerCase},
    {"到全角", FullWidth},
    {"到半角", HalfWidth},
    {"删首空", TrimLeading},
    {"删尾空", TrimTrailing},
    {"删首尾空", TrimBoth},
    {"删全部空", RemoveSpaces},
    {"文本替换", ReplaceRange},
    {"子文本替换", ReplaceOccurrences},
    {"取重复文本", RepeatText},
    {"文本比较", CompareText},
    {"分割文本", SplitText},
    {"指针到文本", TextAtAddress},
    {"到文本", TextFromByteArray},
};

}  // namespace

void RegisterTextBuiltins() { RegisterRows(kTextBuiltins); }

}  // namespace tavrel
