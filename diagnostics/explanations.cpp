/*
 * Turns an engine error text into a Diagnosis a learner can read. RowFor matches the text against
 * a table of the engine's message constants: whole texts exactly, and texts followed by a name or
 * path by their beginning. The matched row gives the kind, the subject and the explanation.
 * Diagnose then adds the file and line of a script run by 调用, one hint from the open block or from
 * the failing line, and name suggestions for unknown functions and missing scripts.
 * SurroundingsAfterRun gathers what Diagnose needs from the script text and the executors left by
 * the run.
 */
#include "diagnostics/explanations.h"

#include <algorithm>
#include <filesystem>

#include "diagnostics/script_lines.h"
#include "engine/context.h"
#include "engine/errors.h"
#include "engine/executor.h"
#include "engine/gbk_text.h"
#include "engine/inspection.h"
#include "engine/paths.h"
#include "engine/run.h"

namespace tavrel {

namespace {

// A row matches a whole error text, or, when subjectFollows is set, any text that begins with
// `text`. The explanation is a pattern whose "{}" takes the subject.
struct ErrorRow {
  ErrorKind kind;
  std::string_view text;  // the whole error text, or its fixed beginning
  bool subjectFollows;    // a name or a path follows the text
  // "{}" stands for the subject.
  std::string_view explanation;
};

// One row per error the engine reports; the texts are the engine's own constants, so a
// changed message cannot slip past its explanation.
constexpr ErrorRow kErrorRows[] = {
    {ErrorKind::UnknownFunction, kErrorUnknownFunction, true,
     "程序不认识“{}”这个名字：它不是内置的函数，也没有用 调用 去运行一个脚本。检查这个名字有没有写错字。"},
    {ErrorKind::Registration, kErrorRegistration, true,
     "函数“{}”登记了名字，却没有能执行的内容。这不是脚本写错了：请把脚本和这条信息交给老师或开发者。"},
    {ErrorKind::Expression, kErrorExpression, false,
     "这一行算不下去了。一行要么是赋值（如 x=1+2），要么以函数开头（如 前进(100)）；再看看括号是否成对，运算符两边是否都有数或变量。"},
    {ErrorKind::Dot, kErrorDot, false,
     "点“.”用来取数组的成员（如 a.2），它左边要有变量名，右边要有数字或变量。检查是不是多写了点，或者把中文句号“。”写进了代码。"},
    {ErrorKind::Negate, kErrorNegate, false,
     "减号“-”后面缺少要减去的数或变量（比如 x=5- 或 x=5-*2）。在减号后面补上数，或者删掉多余的减号。"},
    {ErrorKind::UnmatchedIf, kErrorNoIf, false,
     "又如、否则 或 如果尾 前面没有和它配对的 如果(…)。检查 如果 是不是写错了字或被删掉了，或者 如果尾 多写了一个。"},
    {ErrorKind::UnmatchedLoop, kErrorNoLoop, false,
     "循环尾、到循环尾 或 跳出循环 不在任何 循环(…) 里面。检查 循环 是不是写错了字或被删掉了，或者 循环尾 多写了一个。"},
    {ErrorKind::ScriptNotFound, kErrorScriptNotFound, true,
     "调用 要运行的脚本文件找不到：{}。检查文件名有没有写错、有没有写上 .txt，以及这个文件是不是在当前的工作目录里。"},
    {ErrorKind::OutOfMemory, kErrorOutOfMemory, false,
     "脚本要的内存太多了，比如在停不下来的循环里不断把文字加长，或者定义了成员极多的数组。检查循环能不能结束，数组是不是太大。"},
};

// Returns the first row in table order that matches, or nullptr; the callers turn nullptr into
// ErrorKind::Other or an empty text.
const ErrorRow* RowFor(std::string_view errorText) {
  for (const ErrorRow& row : kErrorRows) {
    if (row.subjectFollows ? errorText.starts_with(row.text) : errorText == row.text) return &row;
  }
  return nullptr;
}

std::string Fill(std::string_view pattern, std::string_view subject) {
  std::string out(pattern);
  // Only the first "{}" is replaced; a pattern without one comes back unchanged and the subject is
  // dropped.
  if (size_t at = out.find("{}"); at != std::string::npos) out.replace(at, 2, subject);
  return out;
}

// A line that ends in one of these bytes has an operator with nothing after it; the "." of a
// member and "," are counted too.
bool IsOperatorByte(char c) { return std::string_view("-*/\\%+$><.=!?|&,").find(c) != std::string_view::npos; }

// Brackets outside quoted texts: how many more open than close.
int OpenBracketSurplus(std::string_view normalised) {
  int surplus = 0;
  bool quoted = false;
  for (char c : normalised) {
    // The quote toggles before the check, so a bracket inside a quoted text is skipped. For
    // a=("(") the count goes 1, skips the quoted "(", and is back to 0 at ")".
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '(' || c == '[' || c == '{') ++surplus;
    if (c == ')' || c == ']' || c == '}') --surplus;
  }
  return surplus;
}

// What the failing line itself shows about the error.
std::string LineHint(ErrorKind kind, std::string_view line) {
  const std::string normalised = NormaliseLine(line, false);
  // The full stop is looked for in the line as written and is tried first, so it wins over a
  // bracket count.
  if (kind == ErrorKind::Dot && line.find("。") != std::string_view::npos)
    return "这一行里有中文句号“。”，它会被当成点“.”，把它删掉。";
  if (kind == ErrorKind::Expression || kind == ErrorKind::Dot || kind == ErrorKind::Negate) {
    // A positive surplus means closing brackets are missing: 前进((100) gives 1.
    const int surplus = OpenBracketSurplus(normalised);
    if (surplus > 0) return "这一行少了 " + std::to_string(surplus) + " 个右括号“)”。";
    if (surplus < 0) return "这一行的右括号“)”比左括号“(”多了 " + std::to_string(-surplus) + " 个。";
  }
  // Only for Expression errors: a trailing operator is reported before the line's shape is
  // checked.
  if (kind == ErrorKind::Expression && !normalised.empty()) {
    const char last = normalised.back();
    if (IsOperatorByte(last)) return std::string("这一行以“") + last + "”结尾，它后面还缺少一个数或变量。";
    const std::vector<Token> tokens = Lex(normalised);
    // A line counts as an assignment when its second token is the operator "=", as in x=1+2; a
    // line such as 1+2 is neither this nor led by a function.
    const bool assignment = tokens.size() >= 2 && tokens[1].kind == TokenKind::Operator && tokens[1].text == "=";
    if (!assignment && tokens.front().kind != TokenKind::Function)
      return "这一行既不是赋值，也不是以函数开头：算出的结果没有地方放。要保存它，写成 变量=…。";
  }
  // An empty hint lets Diagnose try its next source of hints.
  return std::string();
}

bool IsScriptFile(const std::string& name) {
  // The name is taken relative to the working directory, or as given when none is set. The
  // error_code overload turns a failure into false instead of an exception.
  std::string path = WorkingDirectory().empty() ? name : WorkingDirectory() + "/" + name;
  std::error_code ec;
  return std::filesystem::is_regular_file(FileSystemPath(path), ec);
}

// The script files of the working directory, as code page 936 names.
std::vector<std::string> ScriptFilesOfWorkingDirectory() {
  std::vector<std::string> names;
  std::error_code ec;
  // Without a working directory the process's current directory is listed.
  const std::string folder = WorkingDirectory().empty() ? "." : FileSystemPath(WorkingDirectory());
  // With the error_code overload a folder that cannot be read yields no names instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.is_regular_file(ec)) names.push_back(ScriptPathText(entry.path().filename().string()));
  }
  // SuggestNames keeps the candidates' order among equally close names, so ties come out in name
  // order.
  std::sort(names.begin(), names.end());
  return names;
}

// The checks run in order and the first that applies ends the search. A variable of the script
// gets a hint about member syntax. An existing file with that name plus .txt gets a hint to run it
// with 调用. Otherwise the built-ins and the variables are searched for suggestions.
void DiagnoseUnknownFunction(std::string_view name, const ErrorSurroundings& surroundings, Diagnosis& d) {
  if (std::find(surroundings.variables.begin(), surroundings.variables.end(), name) != surroundings.variables.end()) {
    d.hint = "“" + std::string(name) + "”是这个脚本里变量的名字，不是函数：数组的成员要写成 " + std::string(name) +
             ".1，不能写成 " + std::string(name) + "[1] 或 " + std::string(name) + "(1)。";
    return;
  }
  const std::string script = std::string(name) + ".txt";
  if (IsScriptFile(script)) {
    d.hint = "工作目录里有脚本 " + script + "：要运行它，写 调用(\"" + script + "\")。";
    return;
  }
  std::vector<std::string> candidates = CallableBuiltinNames();
  // The built-ins go first, so on a tie a built-in is suggested before a variable.
  candidates.insert(candidates.end(), surroundings.variables.begin(), surroundings.variables.end());
  d.suggestions = SuggestNames(name, candidates);
}

void DiagnoseMissingScript(std::string_view path, Diagnosis& d) {
  std::string_view name = path;
  const std::string folder = WorkingDirectory() + "/";
  // The path the engine reports may start with the working directory; that part is removed so it
  // compares with the bare file names of the folder.
  if (!WorkingDirectory().empty() && name.starts_with(folder)) name.remove_prefix(folder.size());
  const std::vector<std::string> files = ScriptFilesOfWorkingDirectory();
  const std::string withExtension = std::string(name) + ".txt";
  // A name that only lacks ".txt" is the sole suggestion: for a, a.txt is suggested when that file
  // exists.
  if (std::find(files.begin(), files.end(), withExtension) != files.end()) {
    d.suggestions.push_back({withExtension, Resemblance::FewEdits});
    return;
  }
  d.suggestions = SuggestNames(name, files);
}

// Only the two crossed cases get a hint: a loop ended while an 如果 is innermost, and an 如果 ended
// while a loop is innermost. Every other combination returns "".
std::string BlockHint(ErrorKind kind, OpenBlock innermost) {
  if (kind == ErrorKind::UnmatchedLoop && innermost == OpenBlock::If)
    return "这个循环里还有一个 如果(…) 没有用 如果尾() 结束：先写 如果尾()，再结束循环。";
  if (kind == ErrorKind::UnmatchedIf && innermost == OpenBlock::Loop)
    return "这个 如果 里还有一个 循环(…) 没有用 循环尾() 结束：先写 循环尾()，再结束 如果。";
  return std::string();
}

}  // namespace

ErrorKind ClassifyError(std::string_view errorText) {
  const ErrorRow* row = RowFor(errorText);
  return row ? row->kind : ErrorKind::Other;
}

std::string_view ErrorSubject(std::string_view errorText) {
  const ErrorRow* row = RowFor(errorText);
  // The subject is whatever follows the row's fixed text; the fixed text followed by abc gives
  // abc.
  return row && row->subjectFollows ? errorText.substr(row->text.size()) : std::string_view();
}

std::string ExplainErrorText(std::string_view errorText) {
  const ErrorRow* row = RowFor(errorText);
  return row ? Fill(row->explanation, ErrorSubject(errorText)) : std::string();
}

std::vector<std::string> CallableBuiltinNames() {
  std::vector<std::string> names;
  // A built-in is kept only when its name lexes to exactly one Name token.
  for (const RegistryEntry& entry : RegistryEntries()) {
    // Operators and inner entries (&点) hold a delimiter and cannot be written as a name.
    const std::vector<Token> tokens = Lex(entry.name);
    if (tokens.size() == 1 && tokens.front().kind == TokenKind::Name) names.push_back(entry.name);
  }
  return names;
}

std::string Diagnosis::SuggestionSentence() const {
  if (suggestions.empty()) return std::string();
  std::string sentence = "你是不是想写 ";
  for (size_t i = 0; i < suggestions.size(); ++i) {
    // "、" separates the names and " 或 " comes before the last: A、B 或 C for three, A 或 B for two.
    if (i > 0) sentence += i + 1 == suggestions.size() ? " 或 " : "、";
    sentence += suggestions[i].name;
  }
  return sentence + "？";
}

std::vector<std::string> Diagnosis::Lines() const {
  std::vector<std::string> lines;
  // The order is where, explanation, hint, then suggestions; empty parts are dropped.
  for (const std::string& line : {where, explanation, hint, SuggestionSentence()}) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

Diagnosis Diagnose(const ScriptError& error, const ErrorSurroundings& surroundings) {
  Diagnosis d;
  const ErrorRow* row = RowFor(error.text);
  // An unknown text gives a default Diagnosis: kind Other and every text empty.
  if (!row) return d;
  d.kind = row->kind;
  const std::string_view subject = ErrorSubject(error.text);
  d.explanation = ExplainErrorText(error.text);
  // The top-level script has an empty scriptName, so it gets no where line.
  if (!error.scriptName.empty())
    d.where = "出错的是用 调用 运行的脚本 " + error.scriptName + " 的第 " + std::to_string(error.line) + " 行。";
  // A crossed-block hint comes before anything the line shows.
  d.hint = BlockHint(d.kind, surroundings.innermostBlock);
  if (d.hint.empty()) d.hint = LineHint(d.kind, surroundings.lineText);
  // Runs only when no hint was found yet; it may set the hint or the suggestions.
  if (d.kind == ErrorKind::UnknownFunction && d.hint.empty()) DiagnoseUnknownFunction(subject, surroundings, d);
  if (d.kind == ErrorKind::ScriptNotFound) DiagnoseMissingScript(subject, d);
  return d;
}

ErrorSurroundings SurroundingsAfterRun(const ScriptError& error, std::string_view topLevelText) {
  ErrorSurroundings surroundings;
  // A called script is read again from its file; the top-level script uses the text it was given.
  const std::string calledText = error.scriptName.empty() ? std::string() : CalledScriptText(error.scriptName);
  const std::string_view text = error.scriptName.empty() ? topLevelText : std::string_view(calledText);
  surroundings.lineText = ScriptLine(text, error.line);
  surroundings.variables = VariableNamesIn(text);
  for (const RunningScript& script : RunningScripts()) {
    // The executor is picked by the same script name and line as the error, and it must still hold
    // an error.
    if (script.position.scriptName != error.scriptName || script.position.line != error.line) continue;
    const ScriptExecutor& executor = ExecutorAt(script.position.executor);
    if (!executor.HasError()) continue;
    if (const BlockRecord* block = executor.InnermostBlock())
      surroundings.innermostBlock = block->kind == BlockKind::Loop ? OpenBlock::Loop : OpenBlock::If;
    // The search stops at the first failed executor, whether or not it has an open block.
    break;
  }
  return surroundings;
}

}  // namespace tavrel
