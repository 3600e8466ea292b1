#include "builtins/date_text.h"

#include <cstdio>

#include "engine/conventions.h"

namespace tavrel {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads up to maxDigits decimal digits at pos; 0 when there are none.
int ReadField(std::string_view text, size_t& pos, int maxDigits) {
  int value = 0;
  for (int n = 0; n < maxDigits && pos < text.size() && IsDigit(text[pos]); ++n) value = value * 10 + (text[pos++] - '0');
  return value;
}

// Steps over one separator: one of the ASCII bytes, or the two-byte word.
void SkipSeparator(std::string_view text, size_t& pos, std::string_view asciiSeparators, std::string_view word) {
  if (pos >= text.size()) return;
  if (asciiSeparators.find(text[pos]) != std::string_view::npos) {
    ++pos;
  } else if (text.substr(pos, word.size()) == word) {
    pos += word.size();
  }
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::string FormatDateText(const DateTime& d) {
  char buffer[96];
  int n = std::snprintf(buffer, sizeof buffer, "%d年%d月%d日", d.year, d.month, d.day);
  if (d.second != 0)
    n += std::snprintf(buffer + n, sizeof buffer - n, "%d时%d分%d秒", d.hour, d.minute, d.second);
  else if (d.minute != 0)
    n += std::snprintf(buffer + n, sizeof buffer - n, "%d时%d分", d.hour, d.minute);
  else if (d.hour != 0)
    n += std::snprintf(buffer + n, sizeof buffer - n, "%d时", d.hour);
  return std::string(buffer, static_cast<size_t>(n));
}

DateTime DateTextRead(std::string_view input) {
  std::string text = HalfWidthFold(input);
  size_t pos = 0;
  DateTime d;
  d.year = ReadField(text, pos, 4);
  SkipSeparator(text, pos, "-./:", "年");
  d.month = ReadField(text, pos, 2);
  SkipSeparator(text, pos, "-./:", "月");
  d.day = ReadField(text, pos, 2);
  SkipSeparator(text, pos, " -./:", "日");
  d.hour = ReadField(text, pos, 2);
  SkipSeparator(text, pos, "-./:", "时");
  d.minute = ReadField(text, pos, 2);
  SkipSeparator(text, pos, "-./:", "分");
  d.second = ReadField(text, pos, 2);
  SkipSeparator(text, pos, "", "秒");
  bool valid = pos == text.size() && d.year >= 100 && d.year <= 9999 && d.month >= 1 && d.month <= 12 &&
               d.day >= 1 && d.day <= DaysInMonth(d.year, d.month) && d.hour <= 23 && d.minute <= 59 &&
               d.second <= 59;
  return valid ? d : DateTime{};
}

}  // namespace tavrel
