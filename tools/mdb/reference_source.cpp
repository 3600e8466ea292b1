/*
 * Turns a reference source text into groups of functions, and those groups into the tables of a
 * Jet 4 database. ParseReferenceSource reads the text line by line. A 【分组】 line opens a group, and
 * a 【函数】 line opens a FunctionBuilder. A field line starts a field in that builder, and any other
 * line goes to the open multi-line field or must be blank. Each builder is finished, and its field
 * values checked, when the next structure line or the end of the text arrives; it is then appended
 * to the last group. ReferenceTables then makes the 配置 table and one table per group.
 */
#include "tools/mdb/reference_source.h"

#include <array>

#include "tools/mdb/jet4_pages.h"

namespace tavrel::mdb {

namespace {

using jet4::AsciiCaseEqual;

constexpr std::string_view kGroupMarker = "【分组】";
constexpr std::string_view kFunctionMarker = "【函数】";
// Lines of a multi-line field are joined with CR LF, whatever line end the source used.
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kConfigurationTable = "配置";
// Limits count characters as CountCharacters counts them, not bytes. Function names use the 255
// limit, and group names, which become table names, use 64.
constexpr size_t kMaxTextCharacters = 255;
constexpr size_t kMaxTableNameCharacters = 64;

// Each value indexes FunctionBuilder::seen_, which has kFields.size() slots, so the enum must not
// outgrow kFields.
enum class Field { kInitials, kResult, kParameters, kDescription, kRemarks };

struct FieldName {
  std::string_view name;
  Field field;
};
constexpr std::array<FieldName, 5> kFields = {{
    {"首拼", Field::kInitials},
    {"返回值", Field::kResult},
    {"参数", Field::kParameters},
    {"说明", Field::kDescription},
    {"备注", Field::kRemarks},
}};

// Only 说明 and 备注 take following lines and may start empty; the other fields take their whole value
// from their own line.
bool IsMultiLine(Field field) { return field == Field::kDescription || field == Field::kRemarks; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Only spaces and tabs count as blanks; a full-width space, for example, is kept.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view TrimTrailingBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The number of characters of a UTF-8 text, or nullopt when it is not UTF-8 or holds a
// character that the databases' UCS-2 cannot store.
std::optional<size_t> CountCharacters(std::string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++count) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // Leads C0 and C1 are not accepted because they only give overlong forms. Any other lead,
    // including the four-byte leads F0 and up for characters beyond U+FFFF, gives 0 and so
    // nullopt.
    size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : 0;
    if (length == 0 || i + length > text.size()) return std::nullopt;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return std::nullopt;
    }
    if (length == 3) {
      // Only the top ten bits of the code point are built, from the lead and second byte; they are
      // enough to catch overlong forms and surrogates. E0 9F gives 0x7C0 and ED A0 gives 0xD800,
      // and both are refused.
      const unsigned code = ((lead & 0x0F) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3F) << 6);
      if (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    }
    i += length;
  }
  return count;
}

// Passing SIZE_MAX as the limit checks the encoding only.
void CheckText(int line, std::string_view what, std::string_view text, size_t max_characters) {
  const auto count = CountCharacters(text);
  if (!count) throw SourceError(line, std::string(what) + " holds a character that cannot be stored (not UTF-8, or beyond U+FFFF)");
  if (*count > max_characters) {
    throw SourceError(line, std::string(what) + " is longer than " + std::to_string(max_characters) + " characters");
  }
}

// A group name is a table name and an item of the comma-separated group list.
void CheckGroupName(int line, std::string_view name, const std::vector<SourceGroup>& earlier) {
  if (name.empty()) throw SourceError(line, "a group needs a name");
  CheckText(line, "the group name", name, kMaxTableNameCharacters);
  // Bytes of multi-byte UTF-8 characters are all 0x80 or above, so these tests only catch ASCII
  // characters.
  for (char c : name) {
    if (c == ',') throw SourceError(line, "a group name cannot hold \",\": it separates the names in 分组信息");
    if (static_cast<unsigned char>(c) < 0x20 || c == '.' || c == '!' || c == '`' || c == '[' || c == ']') {
      throw SourceError(line, "a group name cannot hold . ! ` [ ] or control characters: it names a table");
    }
  }
  // Any name starting with MSys in any ASCII case is refused, for example "msysData".
  if (name == kConfigurationTable || (name.size() >= 4 && AsciiCaseEqual(name.substr(0, 4), "MSys"))) {
    throw SourceError(line, "the group name \"" + std::string(name) + "\" is taken by another table");
  }
  // The duplicate test folds ASCII letters only: "abc" and "ABC" clash, but other letters must
  // match exactly.
  for (const SourceGroup& group : earlier) {
    if (AsciiCaseEqual(group.name, name)) {
      throw SourceError(line, "the group \"" + std::string(name) + "\" is already defined on line " + std::to_string(group.line));
    }
  }
}

// Reads one function's fields as they come; a multi-line field collects its lines until the
// next structure line.
class FunctionBuilder {
 public:
  FunctionBuilder(int line, std::string name) {
    function_.line = line;
    function_.name = std::move(name);
  }

  void StartField(int line, Field field, std::string_view rest) {
    // Finishing the previous field first runs its checks, which may throw, before this field is
    // recorded.
    FinishField();
    if (seen_[static_cast<size_t>(field)]) {
      throw SourceError(line, "this field is given twice for " + function_.name);
    }
    seen_[static_cast<size_t>(field)] = true;
    field_ = field;
    field_line_ = line;
    lines_.clear();
    const std::string_view value = TrimBlanks(rest);
    // A single-line field always gets one line, so writing it with nothing after the colon stores
    // "" and still counts as written.
    if (!IsMultiLine(field) || !value.empty()) lines_.emplace_back(value);
  }

  // False when the current field takes no further lines.
  bool AddLine(std::string_view line) {
    // With no open field, or a single-line one, the parser treats the line as stray text.
    if (!field_ || !IsMultiLine(*field_)) return false;
    lines_.emplace_back(line);
    return true;
  }

  // Closes the last open field so that its value is checked and stored before the function is
  // moved out.
  SourceFunction Finish() {
    FinishField();
    return std::move(function_);
  }

 private:
  void FinishField() {
    if (!field_) return;
    // Empty lines around a multi-line text only separate it from its neighbours.
    size_t first = 0, last = lines_.size();
    while (first < last && TrimBlanks(lines_[first]).empty()) ++first;
    while (last > first && TrimBlanks(lines_[last - 1]).empty()) --last;
    std::string value;
    for (size_t i = first; i < last; ++i) {
      // For example, the lines "a", "" and "b" become "a\r\n\r\nb".
      if (i > first) value += kLineEnd;
      value += lines_[i];
    }
    switch (*field_) {
      case Field::kInitials:
        for (char c : value) {
          // An empty 首拼 passes this test and is kept as a written, empty value.
          if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
            throw SourceError(field_line_, "首拼 takes capital letters and digits only");
          }
        }
        CheckText(field_line_, "首拼", value, kMaxTextCharacters);
        function_.initials = value;
        break;
      case Field::kResult:
        CheckText(field_line_, "返回值", value, kMaxTextCharacters);
        function_.result = value;
        break;
      case Field::kParameters:
        CheckText(field_line_, "参数", value, kMaxTextCharacters);
        function_.parameters = value;
        break;
      case Field::kDescription:
        // Memo fields have no character limit here, only the encoding check.
        CheckText(field_line_, "说明", value, SIZE_MAX);
        function_.description = value;
        break;
      case Field::kRemarks:
        CheckText(field_line_, "备注", value, SIZE_MAX);
        function_.remarks = value;
        break;
    }
    // Resetting makes a later FinishField, as in Finish, do nothing.
    field_.reset();
  }

  SourceFunction function_;
  // The flags stay set for the whole function, so a field repeated after other fields is still
  // refused.
  std::array<bool, kFields.size()> seen_{};
  std::optional<Field> field_;
  int field_line_ = 0;
  std::vector<std::string> lines_;
};

// The field a line starts, with the rest of the line after the colon.
std::optional<std::pair<Field, std::string_view>> FieldLine(std::string_view line) {
  // The name must begin the line, since the parser trims only trailing blanks. It may be followed
  // by an ASCII or a full-width colon.
  for (const FieldName& entry : kFields) {
    if (!line.starts_with(entry.name)) continue;
    std::string_view rest = line.substr(entry.name.size());
    for (std::string_view colon : {std::string_view(":"), std::string_view("：")}) {
      if (rest.starts_with(colon)) return std::pair{entry.field, rest.substr(colon.size())};
    }
  }
  return std::nullopt;
}

}  // namespace

ReferenceSource ParseReferenceSource(std::string_view text) {
  // Dropping a UTF-8 byte order mark lets the first line be a marker.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  ReferenceSource source;
  std::optional<FunctionBuilder> function;
  // Appends to the last group; a function can only be open once a group exists.
  auto finish_function = [&]() {
    if (function) source.groups.back().functions.push_back(function->Finish());
    function.reset();
  };

  int number = 0;
  while (!text.empty()) {
    ++number;
    // A last line without '\n' is still read and numbered, while a text ending in '\n' gets no
    // extra empty line.
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Stripping CR accepts both CR LF and LF files. Leading blanks are kept so that multi-line
    // text keeps its indentation.
    line = TrimTrailingBlanks(line.ends_with('\r') ? line.substr(0, line.size() - 1) : line);

    if (line.starts_with(kGroupMarker)) {
      finish_function();
      const std::string_view name = TrimBlanks(line.substr(kGroupMarker.size()));
      CheckGroupName(number, name, source.groups);
      source.groups.push_back({number, std::string(name), {}});
      continue;
    }
    // Everything before the first group is the file's own description.
    if (source.groups.empty()) continue;
    if (line.starts_with(kFunctionMarker)) {
      finish_function();
      const std::string_view name = TrimBlanks(line.substr(kFunctionMarker.size()));
      if (name.empty()) throw SourceError(number, "a function needs a name");
      CheckText(number, "the function name", name, kMaxTextCharacters);
      function.emplace(number, std::string(name));
      continue;
    }
    if (auto field = FieldLine(line)) {
      if (!function) throw SourceError(number, "a field outside a 【函数】 entry");
      function->StartField(number, field->first, field->second);
      continue;
    }
    // A backslash in front lets a text line begin like a structure line.
    if (line.starts_with('\\')) line.remove_prefix(1);
    if (function && function->AddLine(line)) continue;
    // Blank lines pass anywhere, for example between functions or after a single-line field.
    if (!TrimBlanks(line).empty()) {
      throw SourceError(number, "text outside 说明 and 备注 (a field begins with its name and a colon at the start of a line)");
    }
  }
  if (!source.groups.empty()) finish_function();
  return source;
}

std::vector<Column> GroupTableColumns() {
  return {{"函数名", ColumnType::kText}, {"首拼", ColumnType::kText}, {"排列", ColumnType::kLong},
          {"返回值", ColumnType::kText}, {"参数", ColumnType::kText}, {"说明", ColumnType::kMemo},
          {"备注", ColumnType::kMemo}};
}

Cell TextOrNull(const std::string& text) {
  if (text.empty()) return std::monostate{};
  return text;
}

std::vector<Table> ReferenceTables(const ReferenceSource& source, const InitialsFunction& initials) {
  const auto text_or_null = TextOrNull;
  std::string group_list;
  for (const SourceGroup& group : source.groups) {
    if (!group_list.empty()) group_list += ',';
    group_list += group.name;
  }
  std::vector<Table> tables;
  // Names are joined with commas, which CheckGroupName keeps out of names. With no groups, the
  // list is "" and is stored as null.
  tables.push_back({std::string(kConfigurationTable), {{"分组信息", ColumnType::kMemo}}, {{text_or_null(group_list)}}});
  for (const SourceGroup& group : source.groups) {
    Table table{group.name, GroupTableColumns(), {}};
    // 排列 counts from 1 in each group: the third function of a group gets 3.
    int64_t position = 0;
    for (const SourceFunction& function : group.functions) {
      std::string function_initials;
      // A written 首拼 wins even when it is empty; it is then stored as null rather than computed.
      if (function.initials) {
        function_initials = *function.initials;
      } else if (initials) {
        function_initials = initials(function.name);
      } else {
        throw SourceError(function.line, "首拼 of " + function.name + " is not written and no pinyin table is at hand");
      }
      // The name is never null, because the parser refuses an empty function name.
      table.rows.push_back({function.name, text_or_null(function_initials), ++position, text_or_null(function.result),
                            text_or_null(function.parameters), text_or_null(function.description),
                            text_or_null(function.remarks)});
    }
    tables.push_back(std::move(table));
  }
  return tables;
}

}  // namespace tavrel::mdb
