/*
 * Writes grading results as JSON Lines and CSV, one object or row per Result in the order given.
 * Each text goes through ValidUtf8 before it is escaped or quoted. A missing optional field
 * becomes null in JSON and an empty cell in CSV. Both writers truncate the file and report success
 * from the stream's state after closing it.
 */
#include "runner/grade/results_files.h"

#include <QString>
#include <cstdio>
#include <fstream>

namespace tavrel::grade {

namespace {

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

std::string JsonStrings(const std::vector<std::string>& texts) {
  std::string json = "[";
  // A size above 1 means an element already follows "[", so every element but the first gets a
  // leading comma; an empty vector gives "[]".
  for (const std::string& text : texts) json += (json.size() > 1 ? "," : "") + JsonString(text);
  return json + "]";
}

std::string JsonRefused(const std::vector<RefusedCall>& calls) {
  std::string json = "[";
  for (const RefusedCall& call : calls) {
    json += (json.size() > 1 ? "," : "");
    // An empty script name is written as null rather than as "".
    json += "{\"script\":" + (call.script.empty() ? std::string("null") : JsonString(call.script)) +
            ",\"line\":" + std::to_string(call.line) + ",\"code\":" + JsonString(call.code) +
            ",\"path\":" + JsonString(call.target) + "}";
  }
  return json + "]";
}

// A field as RFC 4180 quotes it. A text that a spreadsheet would take for a formula
// (a learner's folder named "=HYPERLINK(…)") is kept a text by a leading apostrophe.
std::string CsvField(const std::string& text) {
  std::string field = ValidUtf8(text);
  // Only the first character is checked, so "-5" becomes "'-5" while "a=b" stays as it is.
  if (!field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos) field.insert(0, "'");
  std::string quoted = "\"";
  // Inner quotes are doubled, and newlines stay inside the quoted field, which lets one cell hold
  // several lines.
  for (char c : field) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string Joined(const std::vector<std::string>& texts, const char* separator) {
  std::string joined;
  // The separator goes only between items, never before the first or after the last.
  for (const std::string& text : texts) joined += (joined.empty() ? "" : separator) + text;
  return joined;
}

}  // namespace

std::string ValidUtf8(const std::string& text) {
  // QString::fromUtf8 replaces each invalid sequence with U+FFFD, and toStdString encodes the
  // result back as UTF-8.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

std::string FormattedNumber(double value, const char* format) {
  char text[32];
  // snprintf cuts the text to 31 characters; the format must take exactly one double.
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string RefusedCallPlace(const RefusedCall& call) {
  std::string place = "第 " + std::to_string(call.line) + " 行";
  // The script name is added only when there is one.
  if (!call.script.empty()) place += "（在 " + call.script + " 里）";
  return place;
}

bool WriteResults(const std::string& path, const std::vector<Result>& results) {
  // If the file cannot be opened, the writes do nothing and the failure shows in the check after
  // close.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const Result& r : results) {
    // Seconds get three decimals (1.5 becomes "1.500") and the picture difference gets six.
    out << "{\"script\":" << JsonString(r.script) << ",\"learner\":" << JsonString(r.learner)
        << ",\"status\":" << JsonString(StatusName(r.status)) << ",\"seconds\":" << FormattedNumber(r.seconds, "%.3f")
        << ",\"error_line\":" << (r.errorLine ? std::to_string(*r.errorLine) : "null")
        << ",\"error_script\":" << (r.errorScript.empty() ? "null" : JsonString(r.errorScript))
        << ",\"error_text\":" << (r.errorText ? JsonString(*r.errorText) : "null")
        << ",\"console_match\":" << (r.consoleMatch ? (*r.consoleMatch ? "true" : "false") : "null")
        << ",\"picture_difference\":" << (r.pictureDifference ? FormattedNumber(*r.pictureDifference, "%.6f") : "null")
        << ",\"refused\":" << JsonRefused(r.refused) << ",\"skipped_files\":" << JsonStrings(r.skippedFiles)
        << ",\"console\":" << JsonString(r.console) << "}\n";
  }
  // Closing flushes the buffer, so the check also catches a write that fails during the flush.
  out.close();
  return !out.fail();
}

bool WriteResultsCsv(const std::string& path, const std::vector<Result>& results) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // UTF-8 byte-order mark, so that spreadsheets read the file as UTF-8.
  out << "\xEF\xBB\xBF";
  out << "learner,script,status,seconds,error_line,error_script,error_text,console_match,picture_difference,refused,"
         "skipped_files\r\n";
  for (const Result& r : results) {
    // Each refused call becomes its place plus its code, or its target when there is no code; all
    // of them are joined by newlines into one cell.
    std::vector<std::string> refused;
    for (const RefusedCall& call : r.refused)
      refused.push_back(RefusedCallPlace(call) + "：" + (call.code.empty() ? call.target : call.code));
    // Status and numbers are made by the program itself, so they are written without quoting.
    out << CsvField(r.learner) << ',' << CsvField(r.script) << ',' << StatusName(r.status) << ','
        << FormattedNumber(r.seconds, "%.3f") << ',' << (r.errorLine ? std::to_string(*r.errorLine) : "") << ','
        << CsvField(r.errorScript) << ',' << CsvField(r.errorText.value_or("")) << ','
        << (r.consoleMatch ? (*r.consoleMatch ? "true" : "false") : "") << ','
        << (r.pictureDifference ? FormattedNumber(*r.pictureDifference, "%.6f") : "") << ','
        << CsvField(Joined(refused, "\n")) << ',' << CsvField(Joined(r.skippedFiles, "\n")) << "\r\n";
  }
  out.close();
  return !out.fail();
}

}  // namespace tavrel::grade
