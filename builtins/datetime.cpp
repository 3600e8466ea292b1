// Date and time built-ins. Dates enter as texts read by DateTextRead and leave as date
// texts written by FormatDateText; arithmetic on them counts seconds from the first date.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "builtins/arguments.h"
#include "builtins/clock.h"
#include "builtins/date_text.h"
#include "builtins/groups.h"
#include "engine/bindings.h"
#include "engine/classroom.h"
#include "engine/random.h"

namespace tavrel {

namespace {

enum Unit { kYears = 1, kQuarters, kMonths, kWeeks, kDays, kHours, kMinutes, kSeconds };

// Seconds of one unit from weeks down to seconds.
int64_t SecondsPerUnit(int unit) {
  switch (unit) {
    case kWeeks: return 7 * 86400;
    case kDays: return 86400;
    case kHours: return 3600;
    case kMinutes: return 60;
    default: return 1;
  }
}

int UnitArgument(ExecutorIndex e, int32_t n) { return std::clamp<int32_t>(WholeArgument(e, n), kYears, kSeconds); }

DateTime DateArgument(ExecutorIndex e, int32_t n) { return DateTextRead(ArgumentValue(e, n)); }

// Rebuilds a date from fields that may lie outside their ranges: each is clamped, the day
// to the length of its month.
DateTime ClampedDate(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second) {
  DateTime d;
  d.year = static_cast<int>(std::clamp<int64_t>(year, 100, 9999));
  d.month = static_cast<int>(std::clamp<int64_t>(month, 1, 12));
  d.day = static_cast<int>(std::clamp<int64_t>(day, 1, DaysInMonth(d.year, d.month)));
  d.hour = static_cast<int>(std::clamp<int64_t>(hour, 0, 23));
  d.minute = static_cast<int>(std::clamp<int64_t>(minute, 0, 59));
  d.second = static_cast<int>(std::clamp<int64_t>(second, 0, 59));
  return d;
}

DateTime AddToDate(const DateTime& date, int unit, int32_t amount) {
  if (amount == 0) return date;
  if (unit == kYears || unit == kQuarters || unit == kMonths) {
    int64_t months = unit == kYears ? int64_t{12} * amount : unit == kQuarters ? int64_t{3} * amount : amount;
    // Months counted from year 0, so that whole years carry with floor division.
    int64_t total = int64_t{date.year} * 12 + (date.month - 1) + months;
    int64_t year = total >= 0 ? total / 12 : (total - 11) / 12;
    int64_t month = total - year * 12 + 1;
    return ClampedDate(year, month, date.day, date.hour, date.minute, date.second);
  }
  return DateTimeFromSeconds(SecondsSinceFirstDate(date) + SecondsPerUnit(unit) * amount);
}

// Whole units between two dates that lie `seconds` apart, the half unit of a second
// rounded away from zero.
int64_t WholeUnitsBetween(int64_t seconds, int64_t unitSeconds) {
  int64_t rounded = (2 * std::llabs(seconds) + 1) / (2 * unitSeconds);
  return seconds < 0 ? -rounded : rounded;
}

double Interval(const DateTime& d1, const DateTime& d2, int unit) {
  switch (unit) {
    case kYears: return d1.year - d2.year;
    case kQuarters: return (d1.year - d2.year) * 4 + (d1.month - 1) / 3 - (d2.month - 1) / 3;
    case kMonths: return (d1.year - d2.year) * 12 + d1.month - d2.month;
    default: break;
  }
  const int64_t seconds = SecondsSinceFirstDate(d1) - SecondsSinceFirstDate(d2);
  if (unit == kDays) return static_cast<double>(seconds) / 86400.0;
  if (unit == kWeeks) {
    // Whole weeks, then one more for a week boundary crossed by the remaining days.
    int64_t weeks = seconds / 86400 / 7;
    if (seconds > 0 && Weekday(d1) < Weekday(d2)) ++weeks;
    if (seconds < 0 && Weekday(d2) < Weekday(d1)) --weeks;
    return static_cast<double>(weeks);
  }
  return static_cast<double>(WholeUnitsBetween(seconds, SecondsPerUnit(unit)));
}

int DatePart(const DateTime& d, int32_t part) {
  switch (std::clamp<int32_t>(part, 1, 10)) {
    case 1: return d.year;
    case 2: return (d.month - 1) / 3 + 1;
    case 3: return d.month;
    case 4: return (DayOfYear(d) - 1) / 7 + 1;
    case 5: return d.day;
    case 6: return d.hour;
    case 7: return d.minute;
    case 8: return d.second;
    case 9: return Weekday(d);
    default: return DayOfYear(d);
  }
}

void AddTime(ExecutorIndex e) {
  DateTime date = DateArgument(e, 1);
  int unit = UnitArgument(e, 2);
  int32_t amount = WholeArgument(e, 3);
  SetResultValue(e, FormatDateText(AddToDate(date, unit, amount)));
}

void TimeInterval(ExecutorIndex e) {
  DateTime d1 = DateArgument(e, 1);
  DateTime d2 = DateArgument(e, 2);
  int unit = UnitArgument(e, 3);
  if (SecondsSinceFirstDate(d1) == SecondsSinceFirstDate(d2)) return SetResultValue(e, "0");
  SetResultValue(e, NumberToText(Interval(d1, d2, unit)));
}

void DaysOfMonth(ExecutorIndex e) {
  int32_t year = WholeArgument(e, 1);
  int32_t month = WholeArgument(e, 2);
  if (year < 100 || year > 9999) return SetResultValue(e, "0");
  SetResultValue(e, WholeToText(DaysInMonth(year, month)));
}

void TimePart(ExecutorIndex e) {
  DateTime date = DateArgument(e, 1);
  SetResultValue(e, WholeToText(DatePart(date, WholeArgument(e, 2))));
}

void MakeTime(ExecutorIndex e) {
  int32_t fields[6];
  for (int32_t n = 0; n < 6; ++n) fields[n] = WholeArgument(e, n + 1);
  SetResultValue(e, FormatDateText(ClampedDate(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5])));
}

void CurrentTime(ExecutorIndex e) {
  // A clock outside the years of this system's dates is brought into them like every
  // other date-time.
  SetResultValue(e, FormatDateText(DateTimeFromSeconds(SecondsSinceFirstDate(CurrentClock().LocalNow()))));
}

void SetCurrentTime(ExecutorIndex e) {
  DateTime date = DateArgument(e, 1);
  SetResultValue(e, TruthText(!ClassroomRefusesSystemChange() && CurrentClock().SetLocalNow(date)));
}

void StartupTime(ExecutorIndex e) {
  SetResultValue(e, WholeToText(static_cast<int32_t>(MillisecondsSinceBoot())));
}

void Delay(ExecutorIndex e) {
  int32_t milliseconds = WholeArgument(e, 1);
  if (milliseconds <= 0) return;
  CurrentHost().Delay(milliseconds);
}

const BuiltinRow kDateTimeBuiltins[] = {
    {"增减时间", AddTime},
    {"取时间间隔", TimeInterval},
    {"取某月天数", DaysOfMonth},
    {"取时间", TimePart},
    {"指定时间", MakeTime},
    {"取现行时间", CurrentTime},
    {"置现行时间", SetCurrentTime},
    {"取启动时间", StartupTime},
    {"延迟", Delay},
};

}  // namespace

void RegisterDateTimeBuiltins() { RegisterRows(kDateTimeBuiltins); }

}  // namespace tavrel
