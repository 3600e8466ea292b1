// Dates as scripts write and read them: "2024年1月15日8时30分", or any text that
// DateTextRead accepts ("2024-01-15 08:30", "20240115" …).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrel {

struct DateTime {
  int year = 100;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

bool IsLeapYear(int year);
// 28 to 31; 0 for a month outside 1 to 12.
int DaysInMonth(int year, int month);

// "%d年%d月%d日", then "%d时%d分%d秒", "%d时%d分" or "%d时" down to the last field that is
// not 0.
std::string FormatDateText(const DateTime& date);

// Reads a date text; an empty or invalid text reads as 100-01-01 00:00:00.
DateTime DateTextRead(std::string_view text);

// Date arithmetic works on a count of seconds from 100-01-01 00:00:00 (day 0 of the
// proleptic Gregorian calendar that dates of this system use).
int64_t SecondsSinceFirstDate(const DateTime& date);
// The date-time that many seconds after 100-01-01 00:00:00, brought into the range of
// dates first: earlier values give 100-01-01 00:00:00, values after the last second of
// 9999-12-31 give 9999-12-31 00:00:00.
DateTime DateTimeFromSeconds(int64_t seconds);
// 1 for Sunday, 2 for Monday, … 7 for Saturday.
int Weekday(const DateTime& date);
// 1 for 1 January, up to 366.
int DayOfYear(const DateTime& date);

}  // namespace tavrel
