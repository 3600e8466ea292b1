// Dates as scripts write and read them: "2024年1月15日8时30分", or any text that
// DateTextRead accepts ("2024-01-15 08:30", "20240115" …).
#pragma once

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

}  // namespace tavrel
