/*
 * Converts between date texts, DateTime fields and counts of days or seconds. DateTextRead first
 * folds the text to half-width. It then reads year, month, day, hour, minute and second in turn,
 * each optionally followed by one separator. It rejects leftover text and out-of-range fields.
 * DaysFromCivil and CivilFromDays map dates to and from days since 1970-01-01.
 * SecondsSinceFirstDate and DateTimeFromSeconds move that origin to 100-01-01 and count in
 * seconds, clamping into kFirstDay..kLastDay. Weekday and DayOfYear also rest on DaysFromCivil.
 */
#include "builtins/date_text.h"

#include <cstdio>

#include "engine/conventions.h"

namespace tavrel {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads up to maxDigits decimal digits at pos; 0 when there are none.
int ReadField(std::string_view text, size_t& pos, int maxDigits) {
  int value = 0;
  // Reading stops at the first non-digit or after maxDigits, so "20240115" reads 2024, 1 and 15
  // with no separators. An absent field reads 0, which the range checks reject for month and day.
  for (int n = 0; n < maxDigits && pos < text.size() && IsDigit(text[pos]); ++n) value = value * 10 + (text[pos++] - '0');
  return value;
}

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar (negative
// before it), by the era arithmetic that counts 400-year cycles of 146097 days.
constexpr int64_t DaysFromCivil(int64_t year, int month, int day) {
  // January and February count as the last months of the previous year, so a leap day falls at the
  // end. For example, 2024-01-15 becomes day 306 + 15 - 1 = 320 of year 2023.
  year -= month <= 2 ? 1 : 0;
  // Floor division, so negative years fall into the earlier 400-year cycle instead of rounding
  // toward zero.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // The final subtraction puts day 0 at 1970-01-01: for that date year becomes 1969, era 4,
  // dayOfEra 135080, and 4 * 146097 + 135080 is exactly 719468.
  return era * 146097 + dayOfEra - 719468;
}

// The inverse of DaysFromCivil.
void CivilFromDays(int64_t days, DateTime& date) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  date.day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  // shiftedMonth counts from March: 0 to 9 become March to December. 10 and 11 become January and
  // February, which then add one to the year.
  date.month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  date.year = static_cast<int>(yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0));
}

constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kFirstDay = DaysFromCivil(100, 1, 1);
constexpr int64_t kLastDay = DaysFromCivil(9999, 12, 31);

// Steps over one separator: one of the ASCII bytes, or the two-byte word.
void SkipSeparator(std::string_view text, size_t& pos, std::string_view asciiSeparators, std::string_view word) {
  // At most one separator is skipped, and none when nothing matches, so "2024-01-15" and
  // "2024年1月15日" both read.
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
  // Zero fields are dropped from the end only: 8:00:00 gives "8时", 0:30:00 gives "0时30分", and
  // midnight adds no time part.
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
  // Only the day's separator also accepts a space, which allows "2024-01-15 08:30".
  SkipSeparator(text, pos, " -./:", "日");
  d.hour = ReadField(text, pos, 2);
  SkipSeparator(text, pos, "-./:", "时");
  d.minute = ReadField(text, pos, 2);
  SkipSeparator(text, pos, "-./:", "分");
  d.second = ReadField(text, pos, 2);
  SkipSeparator(text, pos, "", "秒");
  // "2024-02-30" fails here because DaysInMonth gives 29; trailing text such as "2024-01-15x"
  // fails the pos test.
  bool valid = pos == text.size() && d.year >= 100 && d.year <= 9999 && d.month >= 1 && d.month <= 12 &&
               d.day >= 1 && d.day <= DaysInMonth(d.year, d.month) && d.hour <= 23 && d.minute <= 59 &&
               d.second <= 59;
  return valid ? d : DateTime{};
}

int64_t SecondsSinceFirstDate(const DateTime& d) {
  return (DaysFromCivil(d.year, d.month, d.day) - kFirstDay) * kSecondsPerDay + d.hour * 3600 + d.minute * 60 +
         d.second;
}

DateTime DateTimeFromSeconds(int64_t seconds) {
  DateTime d;
  if (seconds < 0) return d;
  // Seconds past the last day are cut back to the start of 9999-12-31, so the time of day is lost
  // as well.
  if (seconds >= (kLastDay - kFirstDay + 1) * kSecondsPerDay) seconds = (kLastDay - kFirstDay) * kSecondsPerDay;
  CivilFromDays(kFirstDay + seconds / kSecondsPerDay, d);
  // For example, 90061 seconds gives day 1 (100-01-02) and 3661 seconds of that day, which is
  // 1:01:01.
  const auto secondOfDay = static_cast<int>(seconds % kSecondsPerDay);
  d.hour = secondOfDay / 3600;
  d.minute = secondOfDay / 60 % 60;
  d.second = secondOfDay % 60;
  return d;
}

int Weekday(const DateTime& d) {
  // 1970-01-01 was a Thursday, weekday 5.
  int64_t fromThursday = (DaysFromCivil(d.year, d.month, d.day) % 7 + 7) % 7;
  return static_cast<int>((fromThursday + 4) % 7) + 1;
}

int DayOfYear(const DateTime& d) {
  // The day count from 1 January of the same year, so leap years need no special case: 2024-03-01
  // gives 31 + 29 + 1 = 61.
  return static_cast<int>(DaysFromCivil(d.year, d.month, d.day) - DaysFromCivil(d.year, 1, 1)) + 1;
}

}  // namespace tavrel
