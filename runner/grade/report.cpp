#include "runner/grade/report.h"

#include <QBuffer>
#include <QDateTime>
#include <QString>
#include <cstdio>
#include <fstream>
#include <map>

#include "diagnostics/explanations.h"
#include "engine/encoding.h"

namespace tavrel::grade {

namespace {

// A long console is cut in the report (results.jsonl keeps it whole).
constexpr size_t kMaxReportRows = 200;

// Text from file names and program output, made valid UTF-8 (broken bytes become U+FFFD).
std::string ValidUtf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdString(); }

std::string JsonString(const std::string& text) {
  std::string json = "\"";
  for (unsigned char c : ValidUtf8(text)) {
    switch (c) {
      case '"': json += "\\\""; break;
      case '\\': json += "\\\\"; break;
      case '\n': json += "\\n"; break;
      case '\r': json += "\\r"; break;
      case '\t': json += "\\t"; break;
      default:
        if (c < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          json += escaped;
        } else {
          json += static_cast<char>(c);
        }
    }
  }
  return json + "\"";
}

std::string Number(double value, const char* format) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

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

std::string PngData(const QImage& picture) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return "data:image/png;base64," + bytes.toBase64().toStdString();
}

const std::map<std::string, std::string>& StatusLabels() {
  static const std::map<std::string, std::string> labels = {
      {kPassed, "通过"}, {kFailed, "未通过"}, {kError, "出错"}, {kTimeout, "超时"}, {kCrashed, "崩溃"}};
  return labels;
}

// A changed line with the part between the common beginning and end marked.
std::string MarkedDifference(const std::string& line, const std::string& other) {
  const QString a = QString::fromStdString(line);
  const QString b = QString::fromStdString(other);
  qsizetype prefix = 0;
  while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
  qsizetype suffix = 0;
  while (suffix < a.size() - prefix && suffix < b.size() - prefix && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) ++suffix;
  if (prefix > 0 && a[prefix - 1].isHighSurrogate()) --prefix;
  if (suffix > 0 && a[a.size() - suffix].isLowSurrogate()) --suffix;
  return Html(a.left(prefix).toStdString()) + "<mark>" + Html(a.mid(prefix, a.size() - prefix - suffix).toStdString()) +
         "</mark>" + Html(a.right(suffix).toStdString());
}

std::string ExpectedCell(const ConsoleRow& row) {
  if (row.expected.starts_with("re:")) return "<span class=\"pattern\">re:</span>" + Html(row.expected.substr(3));
  if (row.kind == ConsoleRow::Kind::kChanged) return MarkedDifference(row.expected, row.actual);
  return Html(row.expected);
}

std::string ActualCell(const ConsoleRow& row) {
  if (row.kind == ConsoleRow::Kind::kChanged && !row.expected.starts_with("re:")) return MarkedDifference(row.actual, row.expected);
  return Html(row.actual);
}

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
  static const char* const kKinds[] = {"same", "changed", "missing", "extra"};
  std::string html = "<table class=\"console\"><tr><th>期望</th><th>实际</th></tr>";
  size_t shown = 0;
  for (const ConsoleRow& row : result.consoleRows) {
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

// What went wrong: the script's error with its line, the limit it ran into, or what
// differs from the task.
std::string ProblemHtml(const Task& task, const Result& result) {
  if (!result.errorText) {
    std::string html;
    if (result.consoleMatch == false) html += "<div>控台输出与期望的不同</div>";
    if (result.pictureDifference && *result.pictureDifference > task.pictureTolerance)
      html += "<div>图形与参考相差 " + Number(*result.pictureDifference * 100, "%.1f") + "%（允许 " +
              Number(task.pictureTolerance * 100, "%.1f") + "%）</div>";
    return html;
  }
  std::string html;
  if (result.errorLine) {
    html += "第 " + std::to_string(*result.errorLine) + " 行";
    if (!result.errorScript.empty()) html += "（在 " + Html(result.errorScript) + " 里）";
    html += "：";
  }
  if (result.status != kError) return html + Html(*result.errorText);
  html += "<code>" + Html(*result.errorText) + "</code>";
  if (std::string explanation = ErrorExplanation(*result.errorText); !explanation.empty())
    html += "<div class=\"explain\">" + Html(explanation) + "</div>";
  return html;
}

std::string Figure(const QImage& picture, const std::string& caption) {
  if (picture.isNull()) return "";
  return "<figure><img alt=\"" + caption + "\" src=\"" + PngData(picture) + "\"><figcaption>" + caption + "</figcaption></figure>";
}

std::string PictureHtml(const Result& result, const std::string& referenceFigure) {
  std::string html = Figure(result.drawingThumbnail, "画出的");
  if (result.pictureDifference) {
    html += referenceFigure;
    html += Figure(result.differenceThumbnail, "差异 " + Number(*result.pictureDifference * 100, "%.1f") + "%");
  }
  if (!html.empty()) return html;
  return result.canvasBlank ? "<span class=\"quiet\">（画布上什么也没画）</span>" : "<span class=\"quiet\">（没有图形）</span>";
}

constexpr const char* kStyle = R"(
body { font-family: "WenQuanYi Micro Hei", "Noto Sans CJK SC", "Microsoft YaHei", sans-serif; margin: 24px; color: #222; }
h1 { font-size: 22px; margin: 0 0 6px; }
.meta { color: #555; margin: 0 0 10px; }
.summary span { display: inline-block; padding: 2px 12px; border-radius: 12px; margin-right: 6px; }
table.results { border-collapse: collapse; width: 100%; }
table.results > thead th { text-align: left; border-bottom: 2px solid #888; padding: 6px 8px; }
table.results > tbody > tr > td { border-bottom: 1px solid #ddd; padding: 8px; vertical-align: top; }
td.learner { white-space: nowrap; }
td.problem { min-width: 10em; max-width: 16em; }
td.pictures { white-space: nowrap; }
.learner b { font-size: 15px; }
.learner small { color: #666; }
.status { font-weight: bold; padding: 2px 8px; border-radius: 4px; white-space: nowrap; }
.passed { background: #dcf1dc; color: #1d6b1d; }
.failed { background: #fde3c8; color: #8a4500; }
.error { background: #f8d4d4; color: #9b1c1c; }
.timeout { background: #e5dff7; color: #4b2a9b; }
.crashed { background: #dddddd; color: #333; }
.explain { margin-top: 4px; color: #444; }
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
)";

}  // namespace

std::string ErrorExplanation(std::string_view errorText) {
  // The runner printed the engine's code page 936 text in UTF-8; the table reads the former.
  return GbkToUtf8(ExplainErrorText(Utf8ToGbk(errorText)));
}

bool WriteResults(const std::string& path, const std::vector<Result>& results) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const Result& r : results) {
    out << "{\"script\":" << JsonString(r.script) << ",\"learner\":" << JsonString(r.learner)
        << ",\"status\":" << JsonString(r.status) << ",\"seconds\":" << Number(r.seconds, "%.3f")
        << ",\"error_line\":" << (r.errorLine ? std::to_string(*r.errorLine) : "null")
        << ",\"error_script\":" << (r.errorScript.empty() ? "null" : JsonString(r.errorScript))
        << ",\"error_text\":" << (r.errorText ? JsonString(*r.errorText) : "null")
        << ",\"console_match\":" << (r.consoleMatch ? (*r.consoleMatch ? "true" : "false") : "null")
        << ",\"picture_difference\":" << (r.pictureDifference ? Number(*r.pictureDifference, "%.6f") : "null")
        << ",\"console\":" << JsonString(r.console) << "}\n";
  }
  out.close();
  return !out.fail();
}

bool WriteReport(const std::string& path, const Task& task, const std::string& gradedFolder,
                 const std::vector<Result>& results) {
  std::map<std::string, int> counts;
  for (const Result& r : results) ++counts[r.status];
  const std::string title = task.name.empty() ? "评分报告" : "评分报告：" + task.name;
  std::string html = "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + Html(title) +
                     "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n<h1>" + Html(title) + "</h1>\n";
  html += "<p class=\"meta\">" + Html(gradedFolder) + " · " + std::to_string(results.size()) + " 份脚本 · " +
          QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString() + "</p>\n";
  html += "<p class=\"summary\">";
  for (const char* status : {kPassed, kFailed, kError, kTimeout, kCrashed}) {
    if (counts[status])
      html += "<span class=\"" + std::string(status) + "\">" + StatusLabels().at(status) + " " + std::to_string(counts[status]) + "</span>";
  }
  html += "</p>\n";
  const std::string referenceFigure = Figure(Thumbnail(task.reference, kThumbnailWidth), "参考");
  html += "<table class=\"results\">\n<thead><tr><th>学生</th><th>结果</th><th>出错</th><th>控台输出</th><th>图形</th></tr></thead>\n<tbody>\n";
  for (const Result& r : results) {
    html += "<tr><td class=\"learner\"><b>" + Html(r.learner) + "</b><br><small>" + Html(r.script) + "</small><br><small>" +
            Number(r.seconds, "%.2f") + " 秒</small></td>";
    html += "<td><span class=\"status " + r.status + "\">" + StatusLabels().at(r.status) + "</span></td>";
    html += "<td class=\"problem\">" + ProblemHtml(task, r) + "</td>";
    html += "<td>" + ConsoleHtml(task, r) + "</td>";
    html += "<td class=\"pictures\">" + PictureHtml(r, referenceFigure) + "</td></tr>\n";
  }
  html += "</tbody>\n</table>\n</body>\n</html>\n";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << html;
  out.close();
  return !out.fail();
}

}  // namespace tavrel::grade
