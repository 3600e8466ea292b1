#include "workbench/script_lexer.h"

#include <QColor>
#include <QFont>
#include <Qsci/qsciscintilla.h>

#include <array>
#include <unordered_set>

#include "engine/builtin_groups.h"
#include "engine/context.h"
#include "engine/encoding.h"
#include "engine/registry.h"

namespace tavrel {

namespace {

// The code point at position i and the number of its bytes; a byte that starts no valid
// sequence is a character of its own.
char32_t Decode(std::string_view s, size_t i, size_t& length) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  length = 1;
  if (lead < 0x80) return lead;
  size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (n == 0 || i + n > s.size()) return 0xFFFD;
  char32_t c = lead & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  length = n;
  return c;
}

// The engine's rules for characters outside quotes, as code points: what each character
// that normalisation changes becomes (a space for one it drops), and the characters that
// split a line into code and texts. Read from the engine once, over every two-byte
// character of the code page.
struct CharacterRules {
  std::array<char32_t, 0x80> asciiFolds{};
  std::unordered_map<char32_t, char32_t> folds;
  std::unordered_set<char32_t> quotes;
};

const CharacterRules& EngineRules() {
  static const CharacterRules rules = [] {
    CharacterRules r;
    for (char32_t c = 0; c < 0x80; ++c) r.asciiFolds[c] = c;
    const auto codePoint = [](std::string_view gbk) {
      const std::string utf8 = GbkToUtf8(gbk);
      size_t length = 0;
      const char32_t c = utf8.empty() ? 0xFFFD : Decode(utf8, 0, length);
      return length == utf8.size() ? c : 0xFFFD;
    };
    const auto learn = [&](std::string_view character) {
      const std::string becomes = NormaliseCodeCharacter(character);
      const bool quote = IsQuoteCharacter(character);
      if (becomes == character && !quote) return;
      const char32_t c = codePoint(character);
      if (c == 0xFFFD) return;
      const char32_t folded = becomes.empty() ? U' ' : static_cast<char32_t>(static_cast<unsigned char>(becomes.front()));
      (c < 0x80 ? r.asciiFolds[c] : r.folds[c]) = folded;
      if (quote) r.quotes.insert(c);
    };
    for (int byte = 0; byte < 0x80; ++byte) learn(std::string(1, static_cast<char>(byte)));
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
      for (int trail = 0x40; trail <= 0xFE; ++trail) {
        if (trail != 0x7F) learn(std::string{static_cast<char>(lead), static_cast<char>(trail)});
      }
    }
    return r;
  }();
  return rules;
}

// What the engine's normalisation makes of a character outside quotes.
char32_t Fold(char32_t c) {
  const CharacterRules& rules = EngineRules();
  if (c < 0x80) return rules.asciiFolds[c];
  const auto& folds = rules.folds;
  const auto it = folds.find(c);
  return it == folds.end() ? c : it->second;
}

bool IsSpace(char32_t folded) { return folded == ' '; }
bool IsLineEnd(char32_t c) { return c == '\r' || c == '\n'; }
bool IsDelimiter(char32_t folded) { return folded < 0x80 && IsScriptDelimiter(static_cast<char>(folded)); }
bool IsDigit(char32_t folded) { return folded >= '0' && folded <= '9'; }
// A character that folds to a quote opens a text, but only the characters at which
// normalisation splits the line close one.
bool ClosesText(char32_t c) { return EngineRules().quotes.count(c) != 0; }

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// A name as the registry compares it: folded, ASCII in lower case.
void AppendNameCharacter(std::string& key, char32_t folded) {
  if (folded >= 'A' && folded <= 'Z') folded += 'a' - 'A';
  AppendUtf8(key, folded);
}

// Styles one line from `begin` up to and including its line end; returns where the next
// line begins.
size_t StyleLine(std::string_view s, size_t begin, const ScriptNames& names, std::vector<char>& styles) {
  size_t end = s.find('\n', begin);
  end = end == std::string_view::npos ? s.size() : end + 1;
  const auto paint = [&](size_t from, size_t to, ScriptStyle style) {
    std::fill(styles.begin() + static_cast<std::ptrdiff_t>(from), styles.begin() + static_cast<std::ptrdiff_t>(to), style);
  };
  size_t i = begin, length = 0;
  // A comment line: its first character after spaces is "/".
  while (i < end && IsSpace(Fold(Decode(s, i, length)))) i += length;
  if (i < end && Fold(Decode(s, i, length)) == '/') {
    paint(begin, end, kStyleComment);
    return end;
  }
  paint(begin, i, kStyleDefault);
  while (i < end) {
    const size_t start = i;
    const char32_t raw = Decode(s, i, length);
    const char32_t c = Fold(raw);
    i += length;
    if (c == '"') {
      while (i < end && !IsLineEnd(static_cast<char32_t>(s[i]))) {
        const char32_t inside = Decode(s, i, length);
        i += length;
        if (ClosesText(inside)) break;
      }
      paint(start, i, kStyleText);
    } else if (IsSpace(c) || IsLineEnd(c)) {
      paint(start, i, kStyleDefault);
    } else if (IsDigit(c)) {
      // A number runs on over letters and dots up to the next other delimiter.
      while (i < end) {
        const char32_t next = Fold(Decode(s, i, length));
        if (IsSpace(next) || IsLineEnd(next) || (IsDelimiter(next) && next != '.')) break;
        i += length;
      }
      paint(start, i, kStyleNumber);
    } else if (IsDelimiter(c)) {
      paint(start, i, kStyleOperator);
    } else {
      std::string key;
      AppendNameCharacter(key, c);
      while (i < end) {
        const char32_t next = Fold(Decode(s, i, length));
        if (IsSpace(next) || IsLineEnd(next) || IsDelimiter(next)) break;
        AppendNameCharacter(key, next);
        i += length;
      }
      ScriptStyle style = names.StyleOf(key);
      if (style == kStyleDefault && key.front() == '#') style = kStyleGlobal;
      paint(start, i, style);
    }
  }
  return end;
}

}  // namespace

ScriptNames ScriptNames::FromRegistry() {
  ScriptNames names;
  for (std::string_view keyword : FlowKeywordNames()) names.Add(keyword, kStyleKeyword);
  for (const RegistryEntry& entry : RegistryEntries()) names.Add(entry.name, kStyleBuiltin);
  return names;
}

void ScriptNames::Add(std::string_view gbkName, ScriptStyle style) {
  const std::string utf8 = GbkToUtf8(gbkName);
  std::string key;
  for (size_t i = 0, length = 0; i < utf8.size(); i += length) AppendNameCharacter(key, Fold(Decode(utf8, i, length)));
  // The first style given to a name stays: keywords are added before the other names.
  if (!key.empty()) styles_.emplace(std::move(key), style);
}

ScriptStyle ScriptNames::StyleOf(std::string_view foldedUtf8Name) const {
  auto it = styles_.find(std::string(foldedUtf8Name));
  return it == styles_.end() ? kStyleDefault : it->second;
}

void StyleScriptText(std::string_view utf8, const ScriptNames& names, std::vector<char>& styles) {
  styles.assign(utf8.size(), kStyleDefault);
  for (size_t i = 0; i < utf8.size();) i = StyleLine(utf8, i, names, styles);
}

ScriptLexer::ScriptLexer(ScriptNames names, QObject* parent) : QsciLexerCustom(parent), names_(std::move(names)) {}

QString ScriptLexer::description(int style) const {
  switch (style) {
    case kStyleDefault: return QStringLiteral("名字");
    case kStyleKeyword: return QStringLiteral("流程关键字");
    case kStyleBuiltin: return QStringLiteral("内置函数");
    case kStyleGlobal: return QStringLiteral("全局变量");
    case kStyleNumber: return QStringLiteral("数字");
    case kStyleText: return QStringLiteral("文本");
    case kStyleComment: return QStringLiteral("注释");
    case kStyleOperator: return QStringLiteral("运算符");
    default: return QString();
  }
}

// Colours that keep a contrast of at least 4.5 : 1 on the editor's white background.
QColor ScriptLexer::defaultColor(int style) const {
  switch (style) {
    case kStyleKeyword: return QColor(0x9C, 0x00, 0x9C);
    case kStyleBuiltin: return QColor(0x00, 0x4C, 0xC0);
    case kStyleGlobal: return QColor(0x00, 0x70, 0x70);
    case kStyleNumber: return QColor(0xB0, 0x48, 0x00);
    case kStyleText: return QColor(0x00, 0x7A, 0x00);
    case kStyleComment: return QColor(0x70, 0x70, 0x70);
    case kStyleOperator: return QColor(0xA0, 0x00, 0x00);
    default: return QColor(Qt::black);
  }
}

QColor ScriptLexer::defaultPaper(int) const { return QColor(Qt::white); }

QFont ScriptLexer::defaultFont(int) const { return QsciLexer::defaultFont(); }

void ScriptLexer::styleText(int start, int end) {
  QsciScintilla* editor = this->editor();
  if (!editor || end <= start) return;
  // Whole lines: a line's colours depend on nothing before it.
  const long firstLine = editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start));
  const long lastLine = editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(end - 1));
  const long from = editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(firstLine));
  const long lineCount = editor->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
  const long to = lastLine + 1 < lineCount
                      ? editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(lastLine + 1))
                      : editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  if (to <= from) return;
  std::string text(static_cast<size_t>(to - from) + 1, '\0');
  editor->SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, from, to, text.data());
  text.resize(static_cast<size_t>(to - from));
  StyleScriptText(text, names_, styles_);
  startStyling(static_cast<int>(from));
  editor->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, static_cast<unsigned long>(styles_.size()), styles_.data());
}

}  // namespace tavrel
