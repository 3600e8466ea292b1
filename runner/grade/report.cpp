/*
 * Builds report.html as one self-contained page: the style sheet, the pictures as base64 PNG data
 * URIs and a small script are all inline, so the file can be moved or mailed alone. WriteReport
 * writes a header, a class summary from SummaryHtml, radio-button filters whose CSS rules come
 * from FilterChoices, sort buttons, and then one collapsible row per result in the order given.
 * Each row's body is pieced together from ProblemHtml, RefusedHtml, SkippedHtml, ConsoleHtml,
 * PictureHtml and SourceHtml. Any text from a learner or the task passes through Html before it
 * goes into the page. Filtering needs no script; sorting and opening a linked row read the rows'
 * data- attributes from the inline script.
 */
#include "runner/grade/report.h"

#include <QBuffer>
#include <QDateTime>
#include <QString>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>

#include "diagnostics/explanations.h"
#include "runner/grade/results_files.h"
#include "engine/encoding.h"

namespace tavrel::grade {

namespace {

// A long console is cut in the report (results.jsonl keeps it whole).
constexpr size_t kMaxReportRows = 200;

// ValidUtf8 runs first, so the page always gets valid UTF-8. Escaping '"' as well lets the result
// go inside double-quoted attribute values.
std::string Html(const std::string& text) {
  std::string html;
  for (char c : ValidUtf8(text)) {
    switch (c) {
      case '&': html += "&amp;"; break;
      case '<': html += "&lt;"; break;
      case '>': html += "&gt;"; break;
      case '"': html += "&quot;"; break;
      default: html += c;
    }
  }
  return html;
}

// The picture is encoded to PNG in memory, so the report needs no picture files beside it.
std::string PngData(const QImage& picture) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return "data:image/png;base64," + bytes.toBase64().toStdString();
}

// A changed line with the part between the common beginning and end marked.
std::string MarkedDifference(const std::string& line, const std::string& other) {
  const QString a = QString::fromStdString(line);
  const QString b = QString::fromStdString(other);
  qsizetype prefix = 0;
  while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
  qsizetype suffix = 0;
  while (suffix < a.size() - prefix && suffix < b.size() - prefix && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) ++suffix;
  // Stepping back over a surrogate half keeps a character outside the BMP from being split between
  // the plain and the marked parts.
  if (prefix > 0 && a[prefix - 1].isHighSurrogate()) --prefix;
  if (suffix > 0 && a[a.size() - suffix].isLowSurrogate()) --suffix;
  return Html(a.left(prefix).toStdString()) + "<mark>" + Html(a.mid(prefix, a.size() - prefix - suffix).toStdString()) +
         "</mark>" + Html(a.right(suffix).toStdString());
}

// A "re:" line is a pattern, so it is not compared character by character: its prefix is styled
// and nothing is marked.
std::string ExpectedCell(const ConsoleRow& row) {
  if (row.expected.starts_with("re:")) return "<span class=\"pattern\">re:</span>" + Html(row.expected.substr(3));
  if (row.kind == ConsoleRow::Kind::kChanged) return MarkedDifference(row.expected, row.actual);
  return Html(row.expected);
}

// Mirrors ExpectedCell: marks only changed rows whose expected line is not a pattern.
std::string ActualCell(const ConsoleRow& row) {
  if (row.kind == ConsoleRow::Kind::kChanged && !row.expected.starts_with("re:")) return MarkedDifference(row.actual, row.expected);
  return Html(row.actual);
}

// Without an expected answer, the raw console is shown and cut after the 200th newline; with fewer
// newlines cut stays 0 and the whole text is shown. For example, 250 lines show the first 200 and
// then "……".
std::string ConsoleHtml(const Task& task, const Result& result) {
  if (!task.expected) {
    if (result.console.empty()) return "<span class=\"quiet\">（没有输出）</span>";
    std::string text = result.console;
    size_t cut = 0;
    for (size_t i = 0, lines = 0; i < text.size(); ++i)
      if (text[i] == '\n' && ++lines == kMaxReportRows) cut = i + 1;
    if (cut) text = text.substr(0, cut) + "……";
    return "<pre class=\"console\">" + Html(text) + "</pre>";
  }
  // Indexed by the int value of ConsoleRow::Kind, so this order must follow the enum's values; the
  // names are also the row classes the style sheet colours.
  static const char* const kKinds[] = {"same", "changed", "missing", "extra"};
  std::string html = "<table class=\"console\"><tr><th>期望</th><th>实际</th></tr>";
  size_t shown = 0;
  for (const ConsoleRow& row : result.consoleRows) {
    // The 201st row is replaced by a count of the rest; for example, 250 rows show 200 rows and
    // "另有 50 行".
    if (++shown > kMaxReportRows) {
      html += "<tr><td colspan=\"2\" class=\"quiet\">……另有 " + std::to_string(result.consoleRows.size() - kMaxReportRows) + " 行</td></tr>";
      break;
    }
    html += "<tr class=\"" + std::string(kKinds[static_cast<int>(row.kind)]) + "\"><td class=\"expected\">" + ExpectedCell(row) +
            "</td><td class=\"actual\">" + ActualCell(row) + "</td></tr>";
  }
  if (result.consoleRows.empty()) html += "<tr><td colspan=\"2\" class=\"quiet\">（都没有输出）</td></tr>";
  return html + "</table>";
}

// The one line a collapsed row shows of what went wrong.
std::string ProblemSummary(const Task& task, const Result& result) {
  // An error text wins over everything else. Otherwise the console mismatch and the picture
  // problem are joined with "；". consoleMatch holds true only when it is set and false, so a task
  // without expected.txt adds nothing.
  if (result.errorText) {
    std::string text = *result.errorText;
    if (result.errorLine) text = "第 " + std::to_string(*result.errorLine) + " 行：" + text;
    return Html(text);
  }
  std::vector<std::string> problems;
  if (result.consoleMatch == false) problems.push_back("控台输出与期望的不同");
  if (PictureIsWrong(task, result.pictureDifference)) problems.push_back(result.pictureDifference ? "图形与参考不同" : "没有图形");
  std::string html;
  for (const std::string& problem : problems) html += (html.empty() ? "" : "；") + problem;
  return html;
}

// What went wrong in full: the script's error with its line and explanation, the limit it
// ran into, or what differs from the task.
std::string ProblemHtml(const Task& task, const Result& result) {
  // The percentages use one decimal: a difference of 0.034 against a tolerance of 0.05 reads
  // "3.4%（允许 5.0%）".
  if (!result.errorText) {
    std::string html;
    if (result.consoleMatch == false) html += "<div>控台输出与期望的不同</div>";
    if (PictureIsWrong(task, result.pictureDifference)) {
      html += result.pictureDifference ? "<div>图形与参考相差 " + FormattedNumber(*result.pictureDifference * 100, "%.1f") +
                                             "%（允许 " + FormattedNumber(task.pictureTolerance * 100, "%.1f") + "%）</div>"
                                       : std::string("<div>没有得到图形</div>");
    }
    return html;
  }
  std::string html = "<div>";
  if (result.errorLine) {
    html += "第 " + std::to_string(*result.errorLine) + " 行";
    // The script name appears only when the error is in a called script; an empty errorScript
    // means the learner's own.
    if (!result.errorScript.empty()) html += "（在 " + Html(result.errorScript) + " 里）";
    html += "：";
  }
  // Statuses other than error, such as timeout or crashed, show their text plainly. Only script
  // errors are set as code and looked up for an explanation.
  if (result.status != Status::kError) return html + Html(*result.errorText) + "</div>";
  html += "<code>" + Html(*result.errorText) + "</code></div>";
  if (std::string explanation = ErrorExplanation(*result.errorText); !explanation.empty())
    html += "<div class=\"explain\">" + Html(explanation) + "</div>";
  return html;
}

// Prefers the text of the line and falls back to the target. The result is not escaped here;
// callers wrap it in Html.
std::string RefusedText(const RefusedCall& call) {
  return RefusedCallPlace(call) + " " + (call.code.empty() ? call.target : call.code);
}

// The mark of a script that reached outside its folder: the first refused call in the
// row, all of them below.
std::string RefusedMark(const Result& result) {
  // The collapsed row shows only the first refused call, with "等" added when there are more.
  if (result.refused.empty()) return "";
  return "<div class=\"refused\">⚠ 尝试访问作业文件夹以外：" + Html(RefusedText(result.refused.front())) +
         (result.refused.size() > 1 ? " 等" : "") + "</div>";
}

std::string RefusedHtml(const Result& result) {
  if (result.refused.empty()) return "";
  std::string html = "<div class=\"refused\">⚠ 课堂设置拒绝了这些调用（尝试访问作业文件夹以外）：<ul>";
  for (const RefusedCall& call : result.refused) {
    html += "<li>" + Html(RefusedCallPlace(call)) + "：<code>" + Html(call.code.empty() ? call.target : call.code) + "</code>";
    // The target is added in parentheses only when the code line is shown, since it would
    // otherwise repeat.
    if (!call.code.empty() && !call.target.empty()) html += "（" + Html(call.target) + "）";
    html += "</li>";
  }
  return html + "</ul></div>";
}

std::string SkippedHtml(const Result& result) {
  if (result.skippedFiles.empty()) return "";
  std::string html = "<div class=\"skipped\">没有复制给脚本的文件：";
  for (size_t i = 0; i < result.skippedFiles.size(); ++i) html += (i ? "、" : "") + Html(result.skippedFiles[i]);
  return html + "</div>";
}

std::string Figure(const QImage& picture, const std::string& caption) {
  // A null picture gives "", so callers can concatenate figures unconditionally. The caption goes
  // in as given, so callers pass fixed text and numbers only.
  if (picture.isNull()) return "";
  return "<figure><img alt=\"" + caption + "\" src=\"" + PngData(picture) + "\"><figcaption>" + caption + "</figcaption></figure>";
}

// The drawing beside the reference and their difference; nothing when the task has no
// reference and the script drew nothing.
std::string PictureHtml(const Task& task, const Result& result, const std::string& referenceFigure) {
  // The reference and the difference appear only when a difference was measured. The reference
  // figure is built once by WriteReport and reused for every row.
  std::string html = Figure(result.drawingThumbnail, "画出的");
  if (result.pictureDifference) {
    html += referenceFigure;
    html += Figure(result.differenceThumbnail, "差异 " + FormattedNumber(*result.pictureDifference * 100, "%.1f") + "%");
  }
  // When nothing at all is shown but the task has a reference, the row still says why: a blank
  // canvas or no drawing.
  if (html.empty() && !task.reference.isNull())
    html = result.canvasBlank ? "<span class=\"quiet\">（画布上什么也没画）</span>" : "<span class=\"quiet\">（没有图形）</span>";
  return html.empty() ? "" : "<div class=\"pictures\">" + html + "</div>";
}

// The script's flow keywords, coloured apart from the other calls.
constexpr std::string_view kFlowKeywords[] = {"如果", "又如", "否则", "如果尾", "循环", "循环尾", "到循环尾", "跳出循环", "调用", "返回"};

// Every byte of 0x80 and above counts as a word byte, so multibyte UTF-8 names stay whole and are
// never cut inside a character. '.' is included so that "1.5" is one number token.
bool IsWordByte(unsigned char c) { return c >= 0x80 || std::isalnum(c) || c == '_' || c == '#' || c == '.'; }

// One line of a script coloured: comments, texts in quotes, numbers and called names.
std::string ColouredLine(const std::string& line) {
  // A line whose first non-blank character is '/' is coloured whole as a comment.
  const size_t first = line.find_first_not_of(" \t");
  if (first != std::string::npos && line[first] == '/') return "<span class=\"c\">" + Html(line) + "</span>";
  std::string html;
  size_t i = 0;
  while (i < line.size()) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c == '"') {
      // A quoted text runs to the next quote, or to the end of the line when it is never closed.
      const size_t end = line.find('"', i + 1);
      const size_t stop = end == std::string::npos ? line.size() : end + 1;
      html += "<span class=\"t\">" + Html(line.substr(i, stop - i)) + "</span>";
      i = stop;
    } else if (IsWordByte(c)) {
      size_t end = i;
      while (end < line.size() && IsWordByte(static_cast<unsigned char>(line[end]))) ++end;
      const std::string word = line.substr(i, end - i);
      const size_t next = line.find_first_not_of(" \t", end);
      // A word counts as called when the next non-blank character is '('; being called takes
      // precedence over being a number. For example, in 如果 (a > 1) the word 如果 gets class k and 1
      // gets class n.
      const bool called = next != std::string::npos && line[next] == '(';
      const bool number = std::isdigit(c) != 0;
      bool flow = false;
      for (std::string_view keyword : kFlowKeywords) flow = flow || word == keyword;
      const char* kind = called ? (flow ? "k" : "f") : number ? "n" : nullptr;
      html += kind ? "<span class=\"" + std::string(kind) + "\">" + Html(word) + "</span>" : Html(word);
      i = end;
    } else {
      html += Html(std::string(1, static_cast<char>(c)));
      ++i;
    }
  }
  return html;
}

// The learner's script with line numbers, on demand: the line the error is on and the
// lines whose calls were refused are marked.
std::string SourceHtml(const Result& result, size_t index) {
  if (result.source.empty()) return "";
  // Only an error in the learner's own script marks a line, since a line number in a called script
  // would point at the wrong text; 0 marks no line.
  const int failing = result.errorLine && result.errorScript.empty() ? *result.errorLine : 0;
  std::string html = "<details class=\"source\" id=\"src-" + std::to_string(index) + "\"><summary>查看脚本</summary><pre>";
  size_t start = 0;
  // Lines are numbered from 1 to match errorLine. A trailing newline adds no empty last line,
  // because the loop stops once start reaches the end.
  for (int number = 1; start < result.source.size(); ++number) {
    size_t end = result.source.find('\n', start);
    if (end == std::string::npos) end = result.source.size();
    std::string line = result.source.substr(start, end - start);
    // A trailing \r is dropped so that CRLF sources render without a stray character.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    bool refused = false;
    for (const RefusedCall& call : result.refused) refused = refused || (call.script.empty() && call.line == number);
    // The error mark wins over the refused mark when both fall on one line.
    const char* mark = number == failing ? " fail" : refused ? " refused" : "";
    html += "<span class=\"line" + std::string(mark) + "\"><span class=\"ln\">" + std::to_string(number) + "</span>" +
            ColouredLine(line) + "</span>";
    start = end + 1;
  }
  return html + "</pre></details>";
}

// Problems first when the rows are sorted by status.
int StatusRank(Status status) {
  // Becomes data-status for the result sort, from crashed at 0 to passed at 6; 7 is reached only
  // by a value outside these cases.
  switch (status) {
    case Status::kCrashed: return 0;
    case Status::kError: return 1;
    case Status::kTimeout: return 2;
    case Status::kOutputLimit: return 3;
    case Status::kFailed: return 4;
    case Status::kRan: return 5;
    case Status::kPassed: return 6;
  }
  return 7;
}

// Passed and ran rows start folded and greyed, and the problems filter hides them.
bool IsGood(Status status) { return status == Status::kPassed || status == Status::kRan; }

std::string LearnerLink(const std::vector<Result>& results, size_t index) {
  // "#l-" plus the index is the row's id; the page script opens every enclosing details element
  // when the address jumps there.
  return "<a href=\"#l-" + std::to_string(index) + "\">" + Html(results[index].learner) + "</a>";
}

// The class at a glance: what went wrong most often and for whom, the slowest scripts and
// who reached outside their folders.
std::string SummaryHtml(const Task& task, const std::vector<Result>& results) {
  // Results are grouped by kind. A script error is keyed by its code and name, a failure by its
  // ProblemSummary text, and any other status by its label, so all timeouts form one group.
  // std::map orders the keys, so after the stable sort by group size, groups of equal size keep
  // that order. Only the top kMaxKinds groups are shown.
  constexpr size_t kMaxKinds = 5, kMaxSlowest = 5;
  std::map<std::string, std::vector<size_t>> kinds;
  std::vector<size_t> refused;
  for (size_t i = 0; i < results.size(); ++i) {
    const Result& r = results[i];
    // Refused calls are collected before the good results are skipped, so a passing script that
    // reached out is listed too.
    if (!r.refused.empty()) refused.push_back(i);
    if (IsGood(r.status)) continue;
    std::string kind;
    if (r.status == Status::kError && r.errorText) {
      // "#0,表达式错误 …": the code and its name make the kind.
      kind = *r.errorText;
      // For example, "#0,表达式错误 …" is cut at its first space to "#0,表达式错误". A text without a space
      // stays whole, since find then returns npos.
      if (kind.starts_with("#")) kind = kind.substr(0, kind.find(' '));
    } else if (r.status == Status::kFailed) {
      kind = ProblemSummary(task, r);
    } else {
      kind = StatusLabel(r.status);
    }
    kinds[kind].push_back(i);
  }
  std::vector<std::pair<std::string, std::vector<size_t>>> common(kinds.begin(), kinds.end());
  std::stable_sort(common.begin(), common.end(), [](const auto& a, const auto& b) { return a.second.size() > b.second.size(); });
  std::string html = "<section class=\"overview\">";
  if (!common.empty()) {
    html += "<div><h2>最常见的问题</h2><ul>";
    for (size_t k = 0; k < common.size() && k < kMaxKinds; ++k) {
      html += "<li><b>" + Html(common[k].first) + "</b>（" + std::to_string(common[k].second.size()) + " 人）：";
      for (size_t n = 0; n < common[k].second.size(); ++n) html += (n ? "、" : "") + LearnerLink(results, common[k].second[n]);
      html += "</li>";
    }
    html += "</ul></div>";
  }
  std::vector<size_t> slowest;
  // Scripts with no measured time (0 seconds) are left out of the slowest list.
  for (size_t i = 0; i < results.size(); ++i)
    if (results[i].seconds > 0) slowest.push_back(i);
  std::stable_sort(slowest.begin(), slowest.end(), [&](size_t a, size_t b) { return results[a].seconds > results[b].seconds; });
  if (!slowest.empty()) {
    html += "<div><h2>最慢的脚本</h2><ul>";
    for (size_t n = 0; n < slowest.size() && n < kMaxSlowest; ++n)
      html += "<li>" + LearnerLink(results, slowest[n]) + " " + FormattedNumber(results[slowest[n]].seconds, "%.2f") + " 秒</li>";
    html += "</ul></div>";
  }
  if (!refused.empty()) {
    html += "<div><h2>⚠ 尝试访问作业文件夹以外</h2><ul>";
    for (size_t i : refused) html += "<li>" + LearnerLink(results, i) + "：" + Html(RefusedText(results[i].refused.front())) + "</li>";
    html += "</ul></div>";
  }
  return html + "</section>\n";
}

// The status filter works without a script: one radio button per choice before the rows,
// and a style rule per choice that hides the rows it leaves out.
struct FilterChoice {
  std::string id;
  std::string label;
  int count;
  std::string hiddenRows;  // the selector of the rows it hides, below ".rows > "
};

// "f-all" and "f-problems" are always offered, even with a count of 0. "f-refused" appears only
// when someone reached out. After that comes one choice for each status present, whose rule hides
// every other status; for example, error hides ".row:not(.s-error)".
std::vector<FilterChoice> FilterChoices(const std::vector<Result>& results) {
  std::map<Status, int> counts;
  int notGood = 0, refused = 0;
  for (const Result& r : results) {
    ++counts[r.status];
    notGood += IsGood(r.status) ? 0 : 1;
    refused += r.refused.empty() ? 0 : 1;
  }
  std::vector<FilterChoice> choices = {{"f-all", "全部", static_cast<int>(results.size()), ""},
                                       {"f-problems", "有问题的", notGood, ".row.good"}};
  if (refused) choices.push_back({"f-refused", "尝试越界", refused, ".row:not(.reached-out)"});
  for (Status status : kAllStatuses) {
    if (counts[status] == 0) continue;
    const std::string name = StatusName(status);
    choices.push_back({"f-" + name, StatusLabel(status), counts[status], ".row:not(.s-" + name + ")"});
  }
  return choices;
}

constexpr const char* kStyle = R"(
body { font-family: "WenQuanYi Micro Hei", "Noto Sans CJK SC", "Microsoft YaHei", sans-serif; margin: 24px; color: #222; }
h1 { font-size: 22px; margin: 0 0 6px; }
h2 { font-size: 15px; margin: 0 0 4px; }
a { color: #1a55a8; }
.meta { color: #555; margin: 0 0 10px; }
.banner { background: #fff4d6; border: 1px solid #e0b000; padding: 8px 12px; border-radius: 4px; font-weight: bold; }
.overview { display: flex; flex-wrap: wrap; gap: 12px 32px; margin: 12px 0; }
.overview ul { margin: 0; padding-left: 18px; max-width: 32em; }
.overview li { margin: 2px 0; }
input.filter { position: absolute; opacity: 0; pointer-events: none; }
.filters, .sorts { margin: 8px 0; }
.filters label, .sorts button { display: inline-block; padding: 3px 12px; border: 1px solid #bbb; border-radius: 14px; margin: 0 4px 4px 0; cursor: pointer; background: #fff; font: inherit; }
.no-js .sorts { display: none; }
.sorts button.active { background: #e4ecfa; border-color: #1a55a8; }
.head, .row > summary { display: grid; grid-template-columns: 1.2em minmax(9em, 14em) 6.5em 5em 6em 1fr; gap: 0 10px; align-items: start; padding: 6px 8px; }
.head { font-weight: bold; border-bottom: 2px solid #888; }
.row { border-bottom: 1px solid #ddd; }
.row > summary { cursor: pointer; list-style: none; }
.row > summary::-webkit-details-marker { display: none; }
.row > summary .caret::before { content: "▸"; color: #888; }
.row[open] > summary .caret::before { content: "▾"; }
.row > .body { padding: 4px 8px 12px calc(1.2em + 18px); }
.row.good > summary { color: #555; }
.learner small { color: #666; }
.status { font-weight: bold; padding: 2px 8px; border-radius: 4px; white-space: nowrap; }
.passed { background: #dcf1dc; color: #1d6b1d; }
.ran { background: #e6eef5; color: #2d5070; }
.failed { background: #fde3c8; color: #8a4500; }
.error { background: #f8d4d4; color: #9b1c1c; }
.timeout { background: #e5dff7; color: #4b2a9b; }
.output_limit { background: #f3ddf0; color: #7b1f6e; }
.crashed { background: #dddddd; color: #333; }
.refused { color: #9b1c1c; font-weight: bold; margin-top: 2px; }
.refused ul { margin: 2px 0; font-weight: normal; }
.skipped { color: #8a4500; margin-top: 4px; }
.explain { margin-top: 4px; color: #444; }
.body > div, .body > table, .body > pre { margin-bottom: 6px; }
code { font-family: "DejaVu Sans Mono", monospace; background: #f4f4f4; padding: 0 3px; }
table.console { border-collapse: collapse; font-family: "DejaVu Sans Mono", "WenQuanYi Micro Hei Mono", monospace; font-size: 12px; }
table.console th { font-weight: normal; color: #666; text-align: left; padding: 0 6px; }
table.console td { padding: 1px 6px; white-space: pre-wrap; border-left: 3px solid transparent; min-width: 10em; }
tr.changed td { background: #fff3c4; border-left-color: #e0b000; }
tr.missing td.expected { background: #ffd9d9; border-left-color: #d03030; }
tr.extra td.actual { background: #d9e6ff; border-left-color: #2050e0; }
mark { background: #ffb347; }
.pattern { color: #7a3fb0; }
pre.console { margin: 0; font-size: 12px; }
.quiet { color: #888; }
figure { display: inline-block; margin: 0 8px 4px 0; text-align: center; }
figcaption { font-size: 12px; color: #555; }
figure img { border: 1px solid #bbb; display: block; }
details.source > summary { cursor: pointer; color: #1a55a8; }
details.source pre { font-family: "DejaVu Sans Mono", "WenQuanYi Micro Hei Mono", monospace; font-size: 12px; background: #fafafa; border: 1px solid #ddd; padding: 6px 0; margin: 4px 0; overflow-x: auto; }
.line { display: block; padding: 0 8px 0 0; }
.line.fail { background: #ffd9d9; box-shadow: inset 3px 0 #d03030; }
.line.refused { background: #fff0c0; box-shadow: inset 3px 0 #e0b000; font-weight: normal; color: inherit; margin: 0; }
.ln { display: inline-block; width: 3em; text-align: right; padding-right: 10px; color: #999; user-select: none; }
.c { color: #6a8a6a; } .t { color: #a31515; } .n { color: #0b7a75; } .f { color: #1a55a8; } .k { color: #7a3fb0; font-weight: bold; }
)";

// Sorting needs a script; without one the rows stay in the order of the class list.
constexpr const char* kScript = R"(
document.documentElement.classList.remove("no-js");
function openTarget() {
  for (let e = document.getElementById(location.hash.slice(1)); e; e = e.parentElement)
    if (e.tagName === "DETAILS") e.open = true;
}
addEventListener("hashchange", openTarget);
openTarget();
document.querySelectorAll(".sorts button").forEach(function (button) {
  button.addEventListener("click", function () {
    const key = button.dataset.sort, down = button.dataset.down === "1";
    const rows = document.querySelector(".rows");
    const list = Array.from(rows.children);
    list.sort(function (a, b) {
      const x = parseFloat(a.dataset[key]), y = parseFloat(b.dataset[key]);
      return (down ? y - x : x - y) || a.dataset.name - b.dataset.name;
    });
    list.forEach(function (row) { rows.appendChild(row); });
    document.querySelectorAll(".sorts button").forEach(function (b) { b.classList.toggle("active", b === button); });
  });
});
)";

}  // namespace

std::string ErrorExplanation(std::string_view errorText) {
  // The runner printed the engine's code page 936 text in UTF-8; the table reads the former.
  return GbkToUtf8(ExplainErrorText(Utf8ToGbk(errorText)));
}

bool WriteReport(const std::string& path, const Task& task, const std::string& gradedFolder,
                 const std::vector<Result>& results) {
  // Both the title and the heading are escaped, because the task name comes from the task folder.
  const std::string title = task.name.empty() ? "评分报告" : "评分报告：" + task.name;
  const std::vector<FilterChoice> choices = FilterChoices(results);
  std::string filterStyle;
  // Each choice gets a rule that highlights its label while its radio button is checked and,
  // unless it shows everything, a rule that hides rows. The "~" combinator only matches later
  // siblings, so the radio buttons must come before .filters and .rows inside main.
  for (const FilterChoice& choice : choices) {
    filterStyle += "#" + choice.id + ":checked ~ .filters label[for=" + choice.id + "] { background: #e4ecfa; border-color: #1a55a8; }\n";
    if (!choice.hiddenRows.empty()) filterStyle += "#" + choice.id + ":checked ~ .rows > " + choice.hiddenRows + " { display: none; }\n";
  }
  // The class "no-js" hides the sort buttons until the inline script removes it.
  std::string html = "<!DOCTYPE html>\n<html lang=\"zh-CN\" class=\"no-js\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + Html(title) +
                     "</title>\n<style>" + kStyle + filterStyle + "</style>\n</head>\n<body>\n<h1>" + Html(title) + "</h1>\n";
  html += "<p class=\"meta\">" + Html(gradedFolder) + " · " + std::to_string(results.size()) + " 份脚本 · " +
          QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString() + "</p>\n";
  if (task.pictureMatch == PictureMatch::kShape && !task.reference.isNull())
    html += "<p class=\"meta\">图形按形状比较：画出的图形先移动、缩放到参考图形的位置和大小，再逐点比较。</p>\n";
  if (!task.HasAnswer())
    html += "<p class=\"banner\">没有可比较的答案：任务里没有 expected.txt 和 reference.png，脚本只是运行了一遍，结果是“已运行”而不是“通过”。</p>\n";
  html += SummaryHtml(task, results);

  html += "<main>\n";
  for (const FilterChoice& choice : choices)
    html += "<input type=\"radio\" class=\"filter\" name=\"filter\" id=\"" + choice.id + "\"" + (choice.id == "f-all" ? " checked" : "") + ">";
  html += "\n<div class=\"filters\">显示：";
  for (const FilterChoice& choice : choices)
    html += "<label for=\"" + choice.id + "\">" + Html(choice.label) + " " + std::to_string(choice.count) + "</label>";
  html += "</div>\n<div class=\"sorts\">排序：<button type=\"button\" data-sort=\"name\" class=\"active\">姓名</button>"
          "<button type=\"button\" data-sort=\"status\">结果</button><button type=\"button\" data-sort=\"time\" data-down=\"1\">用时</button>";
  // The difference sort and column heading exist only when the task has a reference.
  if (!task.reference.isNull()) html += "<button type=\"button\" data-sort=\"diff\" data-down=\"1\">图形差异</button>";
  html += "</div>\n<div class=\"head\"><span></span><span>学生</span><span>结果</span><span>用时</span><span>" +
          std::string(task.reference.isNull() ? "" : "图形差异") + "</span><span>问题</span></div>\n<div class=\"rows\">\n";

  const std::string referenceFigure = Figure(Thumbnail(task.reference, kThumbnailWidth), "参考");
  for (size_t i = 0; i < results.size(); ++i) {
    const Result& r = results[i];
    const std::string status = StatusName(r.status);
    // For the difference sort, a missing drawing under a reference gets 2, so a descending sort
    // puts it ahead of any difference below 2. Without a reference every row gets 0.
    const double difference = r.pictureDifference.value_or(task.reference.isNull() ? 0 : 2);
    // Rows that need nothing of the teacher start folded.
    html += "<details class=\"row s-" + status + (IsGood(r.status) ? " good" : "") + (r.refused.empty() ? "" : " reached-out") + "\" id=\"l-" + std::to_string(i) +
            "\" data-name=\"" + std::to_string(i) + "\" data-status=\"" + std::to_string(StatusRank(r.status)) + "\" data-time=\"" +
            FormattedNumber(r.seconds, "%.3f") + "\" data-diff=\"" + FormattedNumber(difference, "%.6f") + "\"" +
            (IsGood(r.status) && r.refused.empty() ? "" : " open") + ">\n<summary><span class=\"caret\"></span>";
    html += "<span class=\"learner\"><b>" + Html(r.learner) + "</b><br><small>" + Html(r.script) + "</small></span>";
    html += "<span><span class=\"status " + status + "\">" + StatusLabel(r.status) + "</span></span>";
    html += "<span>" + FormattedNumber(r.seconds, "%.2f") + " 秒</span>";
    html += "<span>" + (r.pictureDifference ? FormattedNumber(*r.pictureDifference * 100, "%.1f") + "%" : std::string()) + "</span>";
    html += "<span>" + ProblemSummary(task, r) + RefusedMark(r) + "</span></summary>\n<div class=\"body\">";
    html += ProblemHtml(task, r) + RefusedHtml(r) + SkippedHtml(r) + ConsoleHtml(task, r) + PictureHtml(task, r, referenceFigure) +
            SourceHtml(r, i) + "</div>\n</details>\n";
  }
  html += "</div>\n</main>\n<script>" + std::string(kScript) + "</script>\n</body>\n</html>\n";
  // Binary mode writes the page byte for byte, and trunc replaces an earlier report. A file that
  // failed to open also leaves the stream failed, so the single check after close covers both
  // opening and writing.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << html;
  out.close();
  return !out.fail();
}

}  // namespace tavrel::grade
