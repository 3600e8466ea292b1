// Script text: normalisation of whole texts and lines, the lexer, and the re-spacing of
// code tidy.
#include <algorithm>
#include <array>
#include <cstddef>

#include "engine/context.h"
#include "engine/conventions.h"
#include "engine/gbk_text.h"

namespace tavrel {

namespace {

// The bytes that end a name or number and make up operator tokens. The double quote is one of
// them, so a name stops where a text begins. No byte of 0x80 or more is among them, so two-byte
// characters always stay inside names.
constexpr std::string_view kDelimiters = "\"{[(,)]}-*/\\%+$>.<=!?|&";

// Filled at compile time with one flag per byte value, so IsDelimiter is a single table lookup.
constexpr std::array<bool, 256> MakeDelimiterTable() {
  std::array<bool, 256> table{};
  for (char c : kDelimiters) table[static_cast<unsigned char>(c)] = true;
  return table;
}
constexpr std::array<bool, 256> kIsDelimiter = MakeDelimiterTable();

bool IsDelimiter(char c) { return kIsDelimiter[static_cast<unsigned char>(c)]; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Square and curly brackets lex as round ones, so f[x] and f{x} give the same tokens as f(x).
char MapBracket(char c) {
  if (c == '[' || c == '{') return '(';
  if (c == ']' || c == '}') return ')';
  return c;
}

// Replaces every two-byte character (lead, trail) of the text by the byte `with`.
std::string ReplaceWideChar(std::string_view text, unsigned char lead, unsigned char trail, char with) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t length = CharLength(text, i);
    if (length == 2 && static_cast<unsigned char>(text[i]) == lead &&
        static_cast<unsigned char>(text[i + 1]) == trail) {
      out.push_back(with);
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

// Outside strings: no spaces, full-width forms folded, "。" as ".", no TAB bytes.
void AppendOutsideSegment(std::string_view segment, std::string& out) {
  // Both kinds of space go before folding, so a b outside quotes reads as ab. TAB bytes are then
  // removed one by one.
  std::string s = ReplaceWideChar(HalfWidthFold(RemoveAllSpaces(segment)), 0xA1, 0xA3, '.');
  for (char c : s)
    if (c != '\t') out.push_back(c);
}

// Curly quotes “ and ” become ASCII quotes.
std::string StraightenQuotes(std::string_view text) {
  return ReplaceWideChar(ReplaceWideChar(text, 0xA1, 0xB0, '"'), 0xA1, 0xB1, '"');
}

}  // namespace

// Outside texts a line loses its spaces and has its full-width forms folded; inside texts it is
// kept as written. ForEachPiece yields no piece after a final quote, so an open text gets closed:
// x = "ab becomes x="ab", and a = "x y" becomes a="x y".
std::string NormaliseLine(std::string_view line, bool tidy) {
  std::string trimmed = TrimLeadingSpaces(line);
  // A comment line keeps its text with only leading spaces trimmed: no quote straightening,
  // folding or re-spacing.
  if (trimmed.size() >= 2 && trimmed[0] == '/' && trimmed[1] == '/') return trimmed;
  std::string quoted = StraightenQuotes(trimmed);
  std::string out;
  out.reserve(quoted.size() + 1);
  bool outside = true;
  ForEachPiece(quoted, '"', [&](std::string_view segment) {
    if (outside) {
      AppendOutsideSegment(segment, out);
    } else {
      out.push_back('"');
      out.append(segment);
      out.push_back('"');
    }
    outside = !outside;
  });
  return tidy ? RespaceLine(out) : out;
}

// Splits at LF, drops one CR before each break and joins with CR LF; a final LF adds no empty last
// line. Under tidy, heads are matched in the form RespaceLine writes them, a name followed by "
// (". 如果 takes indent 0 and raises the level to 1, its body gets four spaces, 又如 and 否则 go back to
// 0, and 如果尾 lowers the level before indenting. A level below zero indents nothing.
std::string NormaliseText(std::string_view text, bool tidy) {
  // Line by line into the result: a script may have millions of lines, and a list of them
  // as texts of their own would take many times the script's size.
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  int32_t level = 0;
  bool first = true;
  ForEachPiece(text, '\n', [&](std::string_view piece) {
    if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    const std::string line = NormaliseLine(piece, tidy);
    if (!first) out += "\r\n";
    first = false;
    if (tidy) {
      const std::string_view r = line;
      auto begins = [&](std::string_view keyword) { return r.substr(0, keyword.size()) == keyword; };
      if (begins("如果 (") || begins("循环 (")) {
        out += IndentText(level++);
      } else if (begins("又如 (") || begins("否则 (")) {
        out += IndentText(level - 1);
      } else if (begins("如果尾 (") || begins("循环尾 (")) {
        out += IndentText(--level);
      } else if (!begins("/")) {
        out += IndentText(level);
      }
    }
    out += line;
  });
  return out;
}

bool IsScriptDelimiter(char c) { return IsDelimiter(c); }

// True for the ASCII quote and for both curly quotes, which StraightenQuotes turns into it.
bool IsQuoteCharacter(std::string_view character) { return StraightenQuotes(character) == "\""; }

std::string NormaliseCodeCharacter(std::string_view character) {
  std::string out;
  AppendOutsideSegment(StraightenQuotes(character), out);
  return out;
}

bool HasUnclosedQuote(std::string_view line) {
  const std::string normalised = NormaliseLine(line, false);
  if (normalised.empty() || normalised.front() == '/') return false;
  const auto odd = [](std::string_view text) { return std::count(text.begin(), text.end(), '"') % 2 != 0; };
  // Normalisation closes a quote left open; a full-width quote, folded outside the texts,
  // opens one that nothing closes.
  return odd(StraightenQuotes(TrimLeadingSpaces(line))) || odd(normalised);
}

// A text runs to the next quote or the end of the line and loses its quotes. A name that ends just
// before a bracket is a Function. A run of delimiters becomes operators, joining >=, <=, ==, !=,
// ?=, || and &&, and putting an empty Value into ",,", "(," and ",)". For example, f(a,,b) gives
// Function f, Name a, Operator ',', an empty Value, Operator ',', Name b, Operator ')' once the
// bracket after f is dropped.
std::vector<Token> Lex(std::string_view line) {
  std::vector<Token> tokens;
  const size_t n = line.size();
  size_t i = 0;
  while (i < n) {
    char c = line[i];
    if (c == '"') {
      size_t close = line.find('"', i + 1);
      size_t end = close == std::string_view::npos ? n : close;
      tokens.push_back({TokenKind::Value, std::string(line.substr(i + 1, end - i - 1))});
      i = close == std::string_view::npos ? n : close + 1;
    } else if (IsDigit(c)) {
      size_t j = i + 1;
      while (j < n && (!IsDelimiter(line[j]) || line[j] == '.')) j += CharLength(line, j);
      tokens.push_back({TokenKind::Value, std::string(line.substr(i, j - i))});
      i = j;
    } else if (!IsDelimiter(c)) {
      size_t j = i + CharLength(line, i);
      while (j < n && !IsDelimiter(line[j])) j += CharLength(line, j);
      // Normalisation has already removed spaces, so f (x) arrives here as f(x), and f counts as a
      // call.
      bool call = j < n && (line[j] == '(' || line[j] == '[' || line[j] == '{');
      tokens.push_back({call ? TokenKind::Function : TokenKind::Name, std::string(line.substr(i, j - i))});
      i = j;
    } else {
      char previous = MapBracket(c);
      tokens.push_back({TokenKind::Operator, std::string(1, previous)});
      ++i;
      // A quote ends the operator run, so the text after it is lexed as a Value.
      while (i < n && line[i] != '"' && IsDelimiter(line[i])) {
        char m = MapBracket(line[i++]);
        std::string& last = tokens.back().text;
        if (m == '=' && (previous == '>' || previous == '<' || previous == '=' || previous == '!' || previous == '?')) {
          last.assign({previous, '='});
        } else if ((m == '|' || m == '&') && previous == m) {
          last.assign({m, m});
        } else if ((m == ',' && (previous == ',' || previous == '(')) || (m == ')' && previous == ',')) {
          tokens.push_back({TokenKind::Value, std::string()});
          tokens.push_back({TokenKind::Operator, std::string(1, m)});
        } else {
          tokens.push_back({TokenKind::Operator, std::string(1, m)});
        }
        previous = m;
      }
    }
  }
  // An empty line yields one empty Value, so the reducer is never handed zero tokens.
  if (tokens.empty()) tokens.push_back({TokenKind::Value, std::string()});
  // A called name is followed directly by its first argument: drop its bracket, in one
  // pass, so that a line of thousands of calls is not shifted once per call.
  size_t kept = 0;
  for (size_t j = 0; j < tokens.size(); ++j) {
    if (kept != j) tokens[kept] = std::move(tokens[j]);
    // The lexer always pushes the bracket right after a Function token, so skipping one token
    // drops exactly that bracket.
    if (tokens[kept].kind == TokenKind::Function && j + 1 < tokens.size()) ++j;
    ++kept;
  }
  tokens.resize(kept);
  return tokens;
}

// Digits with dots anywhere except at the ends: 1.5 and 1.2.3 are plain, while .5, 5. and an empty
// text are not.
bool IsPlainNumber(std::string_view text) {
  if (text.empty() || text.front() == '.' || text.back() == '.') return false;
  for (char c : text)
    if (!IsDigit(c) && c != '.') return false;
  return true;
}

std::string IndentText(int32_t n) {
  std::string out;
  for (int32_t i = 0; i < n; ++i) out += "    ";
  return out;
}

// Re-lexes a normalised line and writes its tokens back with spacing, so a=f(1,b) gives a = f (1,
// b). Values that are not plain numbers get their quotes back.
std::string RespaceLine(std::string_view line) {
  if (line.empty()) return std::string();
  std::string out;
  std::vector<Token> tokens = Lex(line);
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    switch (t.kind) {
      case TokenKind::Function:
        out += t.text;
        out += " (";
        break;
      case TokenKind::Operator:
        if (t.text == "(" || t.text == ")" || t.text == ".") {
          out += t.text;
        } else if (t.text == ",") {
          out += ", ";
        } else if (t.text == "-") {
          // A minus at the start of the line or after an operator is a sign: a-1 gives a - 1, and
          // a=-1 gives a = -1.
          out += (i == 0 || tokens[i - 1].kind == TokenKind::Operator) ? "-" : " - ";
        } else {
          out += ' ';
          out += t.text;
          out += ' ';
        }
        break;
      case TokenKind::Value:
        if (IsPlainNumber(t.text)) {
          out += t.text;
        } else {
          out += '"';
          out += t.text;
          out += '"';
        }
        break;
      case TokenKind::Name:
        out += t.text;
        break;
    }
  }
  return out;
}

}  // namespace tavrel
