// The colours of the code editor: a lexer of our own that reads each line the way the
// engine will (after its normalisation folds full-width forms), and gives flow keywords,
// built-in names, "#" names, numbers, quoted texts, comment lines and operators each their
// colour. A line's colours depend on that line alone, so an edit restyles only the lines
// it touched and those Scintilla has not styled yet.
#pragma once

#include <Qsci/qscilexercustom.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavrel {

enum ScriptStyle : char {
  kStyleDefault = 0,  // variable names and everything else
  kStyleKeyword,      // the flow keywords: 如果 … 跳出循环, 调用, 返回, 结束脚本, 结束程序
  kStyleBuiltin,      // the other names of the registry
  kStyleGlobal,       // "#" names, shared by every script of a run
  kStyleNumber,
  kStyleText,         // a quoted text, quotes included
  kStyleComment,      // a line whose first character is "/"
  kStyleOperator,     // delimiters: brackets, signs, commas, dots
  kStyleCount
};

// The names the lexer colours, as UTF-8 keys folded the way StyleScriptText folds names.
class ScriptNames {
 public:
  // The flow keywords and every other name of the engine's registry.
  static ScriptNames FromRegistry();
  // Names are code page 936 texts, as the registry holds them.
  void Add(std::string_view gbkName, ScriptStyle style);
  ScriptStyle StyleOf(std::string_view foldedUtf8Name) const;

 private:
  std::unordered_map<std::string, ScriptStyle> styles_;
};

// Styles UTF-8 script text that starts at the beginning of a line: one style per byte, in
// `styles` (resized to the text). Every byte of a character gets the same style.
void StyleScriptText(std::string_view utf8, const ScriptNames& names, std::vector<char>& styles);

class ScriptLexer : public QsciLexerCustom {
  Q_OBJECT

 public:
  explicit ScriptLexer(ScriptNames names, QObject* parent = nullptr);

  const char* language() const override { return "Tavrel"; }
  QString description(int style) const override;
  QColor defaultColor(int style) const override;
  QColor defaultPaper(int style) const override;
  QFont defaultFont(int style) const override;
  // Brackets are matched only where they are code, not inside texts or comments.
  int braceStyle() const override { return kStyleOperator; }
  void styleText(int start, int end) override;

 private:
  ScriptNames names_;
  std::vector<char> styles_;
};

}  // namespace tavrel
