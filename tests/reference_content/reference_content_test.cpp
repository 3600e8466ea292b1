// The content of the function reference that the build generates from data/reference: it
// documents exactly the built-ins a script can call by name, its 首拼 spell the names, every
// parameter is explained, and every example of the form "CALL(...) 得到 VALUE" in the
// remarks gives that value when a script evaluates it.
//
// The databases hold UTF-8 texts and so does this file; the engine works in code page 936,
// and the two meet through Utf8ToGbk and GbkToUtf8.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "builtins/groups.h"
#include "builtins/pinyin.h"
#include "engine/encoding.h"
#include "engine/gbk_text.h"
#include "engine/registry.h"
#include "engine/run.h"
#include "tests/support/script_harness.h"
#include "turtle/desktop_services.h"
#include "turtle_core/bindings.h"
#include "turtle_core/turtle_builtins.h"
#include "turtle_core/turtle_panel.h"
#include "reference/access_database.h"
#include "reference/reference_loader.h"

namespace tavrel {
namespace {

// The built-in that a script reaches only through the "." operator: its name cannot be
// written in a script, so the reference leaves it out.
constexpr std::string_view kDotOperator = "&点";

struct Entry {
  std::string database, group, name;  // UTF-8
  std::string initials, result, parameters, description, remarks;
  std::string Where() const { return database + " / " + group + " / " + name; }
};

// Every function row of every generated database, read in this process: the files are our
// own build's output.
const std::vector<Entry>& Entries() {
  static const std::vector<Entry> entries = [] {
    std::vector<Entry> all;
    for (const auto& file : ListReferenceFiles(TAVREL_REFERENCE_FOLDER)) {
      AccessDatabase database(file);
      if (!database.IsOpen()) continue;
      const auto configuration = database.ReadRows("配置", {"分组信息"});
      if (!configuration || configuration->rows.empty()) continue;
      for (const std::string& group : SplitAtCommas(configuration->rows.front().front())) {
        const auto rows =
            database.ReadRows(group, {"函数名", "首拼", "返回值", "参数", "说明", "备注"}, "排列");
        if (!rows) continue;
        for (const auto& row : rows->rows) {
          all.push_back({ReferenceDisplayName(file), group, row[0], row[1], row[2], row[3], row[4], row[5]});
        }
      }
    }
    return all;
  }();
  return entries;
}

// The registry exactly as the program fills it at start-up.
std::vector<std::string> RegisteredNames() {
  ClearRegistry();
  RegisterCoreBuiltins();
  SetWorkingDirectory(std::filesystem::current_path().string());
  RegisterTurtleBuiltins();
  std::vector<std::string> names;
  for (const RegistryEntry& entry : RegistryEntries()) names.push_back(entry.name);
  return names;
}

TEST(ReferenceContentTest, DocumentsEveryBuiltinAScriptCanCallOnce) {
  ASSERT_FALSE(Entries().empty()) << "no reference database in " << TAVREL_REFERENCE_FOLDER;
  const std::string dot = NormaliseBuiltinName(Utf8ToGbk(kDotOperator));
  std::map<std::string, std::vector<std::string>> documented;  // normalised name → entries
  for (const Entry& entry : Entries()) documented[NormaliseBuiltinName(Utf8ToGbk(entry.name))].push_back(entry.Where());

  std::set<std::string> registered;
  for (const std::string& name : RegisteredNames()) {
    registered.insert(name);
    if (name == dot) {
      EXPECT_FALSE(documented.contains(name)) << "the \".\" operator's built-in cannot be called by name";
      continue;
    }
    const auto found = documented.find(name);
    if (found == documented.end()) {
      ADD_FAILURE() << "no reference entry for the built-in " << GbkToUtf8(name);
    } else if (found->second.size() > 1) {
      std::string places;
      for (const std::string& where : found->second) places += "\n  " + where;
      ADD_FAILURE() << GbkToUtf8(name) << " is documented more than once:" << places;
    }
  }
  for (const Entry& entry : Entries()) {
    EXPECT_TRUE(registered.contains(NormaliseBuiltinName(Utf8ToGbk(entry.name))))
        << entry.Where() << " names no registered built-in";
    EXPECT_EQ(entry.name, GbkToUtf8(Utf8ToGbk(entry.name))) << entry.Where() << " is not code page 936 text";
  }
}

// The first letter of each reading of a hanzi, upper-cased.
std::set<char> ReadingInitials(uint8_t lead, uint8_t trail) {
  std::set<char> letters;
  for (SyllableCode reading : HanziReadings(lead, trail)) {
    const std::string syllable = SyllableText(reading);
    if (!syllable.empty()) letters.insert(static_cast<char>(syllable[0] - 'a' + 'A'));
  }
  return letters;
}

TEST(ReferenceContentTest, InitialsSpellTheNames) {
  // Characters whose first reading in the pinyin table is not the one the name uses.
  const std::map<std::string, std::string> kPolyphones = {
      {"取文本长度", "QWBCD"},  // 长度 cháng dù
      {"取重复文本", "QCFWB"},  // 重复 chóng fù
      {"播放音乐", "BFYY"},     // 音乐 yīn yuè
  };
  for (const Entry& entry : Entries()) {
    SCOPED_TRACE(entry.Where());
    const std::string name = Utf8ToGbk(entry.name);
    std::vector<std::set<char>> allowed;  // the letters each character of the name may give
    for (size_t i = 0; i < name.size(); i += CharLength(name, i)) {
      const auto c = static_cast<unsigned char>(name[i]);
      if (IsHanziAt(name, i)) {
        allowed.push_back(ReadingInitials(c, static_cast<unsigned char>(name[i + 1])));
      } else if (c < 0x80 && std::isalnum(c)) {
        allowed.push_back({static_cast<char>(std::toupper(c))});
      } else {
        ADD_FAILURE() << "a built-in name of hanzi, letters and digits was expected";
      }
    }
    ASSERT_EQ(entry.initials.size(), allowed.size()) << "首拼 " << entry.initials;
    for (size_t k = 0; k < allowed.size(); ++k) {
      EXPECT_TRUE(allowed[k].contains(entry.initials[k]))
          << "首拼 " << entry.initials << ": letter " << k + 1 << " is no reading of its character";
    }
    if (const auto polyphone = kPolyphones.find(entry.name); polyphone != kPolyphones.end()) {
      EXPECT_EQ(entry.initials, polyphone->second);
    }
  }
}

std::string_view TrimLeadingBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string_view::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  lines.push_back(text.substr(start));
  return lines;
}

// Whether a line of 说明 starts explaining the parameter: its name at the start of the line,
// followed by the colon or by the next name of a list ("代码2、…：").
bool ExplainsParameter(std::string_view description, std::string_view parameter) {
  for (std::string_view line : LinesOf(description)) {
    line = TrimLeadingBlanks(line);
    if (!line.starts_with(parameter)) continue;
    const std::string_view rest = line.substr(parameter.size());
    for (std::string_view separator : {"：", "、", "，"}) {
      if (rest.starts_with(separator)) return true;
    }
  }
  return false;
}

TEST(ReferenceContentTest, EveryParameterIsExplained) {
  // The call with the most fixed parameters takes six (设置字体, 载入图片, 子文本替换, 指定时间).
  constexpr size_t kMostParameters = 6;
  constexpr std::string_view kMore = "…";
  for (const Entry& entry : Entries()) {
    SCOPED_TRACE(entry.Where());
    EXPECT_FALSE(entry.description.empty()) << "说明 is empty";
    EXPECT_FALSE(entry.remarks.empty()) << "备注 is empty";
    EXPECT_EQ(entry.result.find('\n'), std::string::npos) << "返回值 takes one line";
    const std::vector<std::string> pieces = SplitAtCommas(entry.parameters);
    const bool open_ended = !pieces.empty() && pieces.back() == kMore;
    EXPECT_LE(pieces.size() - (open_ended ? 1 : 0), kMostParameters) << "参数 " << entry.parameters;
    for (const std::string& piece : pieces) {
      EXPECT_FALSE(piece.empty()) << "参数 " << entry.parameters << " has an empty piece";
      EXPECT_EQ(piece.find_first_of(" \t"), std::string::npos) << "参数 " << entry.parameters;
      if (piece == kMore) continue;
      EXPECT_TRUE(ExplainsParameter(entry.description, piece)) << "说明 does not explain " << piece;
    }
  }
}

struct Example {
  std::string where, expression, value;  // UTF-8
};

bool StartsWithAt(std::string_view text, size_t at, std::string_view piece) {
  return text.substr(at).starts_with(piece);
}

// The examples of a remark: each "EXPRESSION) 得到 VALUE" outside quotes, where the
// expression starts after "例如" or after the punctuation before it (，；。：、), and the value
// is a quoted text or runs up to the next blank or punctuation.
std::vector<Example> ExamplesOf(const Entry& entry) {
  constexpr std::string_view kGives = ") 得到 ";
  const std::vector<std::string_view> kDelimiters = {"例如", "，", "；", "。", "：", "、"};
  const std::vector<std::string_view> kValueEnds = {" ", "，", "；", "。", "（", "、"};
  std::vector<Example> examples;
  for (std::string_view line : LinesOf(entry.remarks)) {
    bool quoted = false;
    size_t start = 0;
    for (size_t i = 0; i < line.size();) {
      if (line[i] == '"') {
        quoted = !quoted;
        ++i;
        continue;
      }
      if (quoted) {
        ++i;
        continue;
      }
      bool delimiter = false;
      for (std::string_view d : kDelimiters) {
        if (StartsWithAt(line, i, d)) {
          i += d.size();
          start = i;
          delimiter = true;
          break;
        }
      }
      if (delimiter) continue;
      if (!StartsWithAt(line, i, kGives)) {
        ++i;
        continue;
      }
      Example example;
      example.where = entry.Where();
      example.expression = std::string(TrimLeadingBlanks(line.substr(start, i + 1 - start)));
      size_t j = i + kGives.size();
      if (j < line.size() && line[j] == '"') {
        const size_t close = line.find('"', j + 1);
        example.value = std::string(line.substr(j + 1, close - j - 1));
        j = close == std::string_view::npos ? line.size() : close + 1;
      } else {
        size_t k = j;
        while (k < line.size() &&
               std::none_of(kValueEnds.begin(), kValueEnds.end(), [&](auto end) { return StartsWithAt(line, k, end); }))
          ++k;
        example.value = std::string(line.substr(j, k - j));
        j = k;
      }
      examples.push_back(std::move(example));
      start = i = j;
    }
  }
  return examples;
}

TEST(ReferenceContentTest, ExamplesInTheRemarksGiveWhatTheySay) {
  std::vector<Example> examples;
  for (const Entry& entry : Entries()) {
    for (Example& example : ExamplesOf(entry)) examples.push_back(std::move(example));
  }
  // A floor that fails when the examples stop being found, not a count of them.
  EXPECT_GT(examples.size(), 100u);

  testing::CapturingHost& host = testing::PrepareEngine();
  RegisterTurtleBuiltins();
  for (const Example& example : examples) {
    // Each example starts from a fresh canvas with the turtle at home.
    TurtlePanel panel(800, 600, DesktopPanelServices());
    TurtleBindings bindings;
    bindings.host = &host;
    bindings.panel = &panel;
    BindingsScope bound(bindings);
    const std::string got = GbkToUtf8(testing::Evaluate(Utf8ToGbk(example.expression)));
    EXPECT_EQ(got, example.value) << example.where << ": " << example.expression;
  }
}

}  // namespace
}  // namespace tavrel
