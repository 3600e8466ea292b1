/*
 * Tests date handling: reading date texts in several forms, writing them back, calendar arithmetic
 * across years 100 to 9999, and the date built-ins. A FakeClock and the capturing host are bound
 * through BuiltinBindings for each fixture test. The equality operator and PrintTo let gtest
 * compare DateTime values and print them in failure messages.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "builtins/bindings.h"
#include "builtins/date_text.h"
#include "engine/conventions.h"
#include "engine/random.h"
#include "engine/registry.h"
#include "tests/support/script_harness.h"

namespace tavrel {

// Declared in the tavrel namespace, beside DateTime, so argument-dependent lookup finds it inside
// EXPECT_EQ.
bool operator==(const DateTime& a, const DateTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
         a.second == b.second;
}

void PrintTo(const DateTime& d, std::ostream* os) {
  *os << d.year << "-" << d.month << "-" << d.day << " " << d.hour << ":" << d.minute << ":" << d.second;
}

namespace testing {
namespace {

// Stands in for the operating system's clock: a fixed "now", and a record of every
// attempt to set the clock instead of setting it.
class FakeClock : public SystemClock {
 public:
  DateTime LocalNow() override { return now; }
  // Every request is kept in order, and accept decides the answer, so a test can check both the
  // parsed date and how the built-in reports a refusal.
  bool SetLocalNow(const DateTime& date) override {
    requests.push_back(date);
    return accept;
  }

  DateTime now;
  bool accept = true;
  std::vector<DateTime> requests;
};

class DateTimeBuiltinsTest : public ::testing::Test {
 protected:
  // The host returned by PrepareEngine is kept as well, to read the delays it records.
  void SetUp() override {
    host_ = &PrepareEngine();
    bindings_.host = host_;
    bindings_.clock = &clock_;
    bound_.emplace(bindings_);
  }
  void TearDown() override { bound_.reset(); }

  CapturingHost* host_ = nullptr;
  FakeClock clock_;
  BuiltinBindings bindings_;
  std::optional<BindingsScope> bound_;
};

TEST_F(DateTimeBuiltinsTest, RegistersTheGroupInOrder) {
  ExpectRegisteredInOrder({"增减时间",   "取时间间隔", "取某月天数", "取时间", "指定时间",
                         "取现行时间", "置现行时间", "取启动时间", "延迟"});
}

TEST(DateTextReadTest, AcceptsTheWrittenFormAndLooserForms) {
  struct Case {
    const char* text;
    DateTime expected;
  };
  // Separators may be Chinese units, "-", "/", "." or ":"; digits may be packed as 8 or 12 digits;
  // full-width digits and spaces count as normal ones; a trailing space is allowed.
  const Case cases[] = {
      {"2024年1月15日8时30分", {2024, 1, 15, 8, 30, 0}},
      {"2024年1月15日8时0分5秒", {2024, 1, 15, 8, 0, 5}},
      {"2024-01-15 08:30", {2024, 1, 15, 8, 30, 0}},
      {"2024/1/15", {2024, 1, 15, 0, 0, 0}},
      {"2024.1.15", {2024, 1, 15, 0, 0, 0}},
      {"2024:1:15", {2024, 1, 15, 0, 0, 0}},
      {"20240115", {2024, 1, 15, 0, 0, 0}},
      {"202401150830", {2024, 1, 15, 8, 30, 0}},
      {"2024-1-15-8-30-15", {2024, 1, 15, 8, 30, 15}},
      {"2024-1-15 8:30:15秒", {2024, 1, 15, 8, 30, 15}},
      {"２０２４－１－１５　８：３０", {2024, 1, 15, 8, 30, 0}},
      {"2024-1-15 ", {2024, 1, 15, 0, 0, 0}},
      {"2024-2-29", {2024, 2, 29, 0, 0, 0}},
      {"2000-2-29", {2000, 2, 29, 0, 0, 0}},
      {"100-1-1", {100, 1, 1, 0, 0, 0}},
      {"9999-12-31 23:59:59", {9999, 12, 31, 23, 59, 59}},
  };
  for (const auto& c : cases) EXPECT_EQ(DateTextRead(c.text), c.expected) << c.text;
}

TEST(DateTextReadTest, ReadsInvalidTextsAsTheFirstDate) {
  // A leading space is rejected, unlike a trailing one. Years below 100, impossible days such as
  // 2023-2-29 or 1900-2-29, hour 24, minute or second 60, and extra fields or characters all read
  // as DateTime{}.
  const char* rejected[] = {
      "",           "abc",         "2024",          "2024-1",          "2024-13-01",         "2024-0-1",
      "2023-2-29",  "1900-2-29",   "2024-4-31",     "2024-1-32",       "99-1-1",             "2024-1-1 24:00",
      "2024-1-1 23:60", "2024-1-1 23:59:60", "2024-1-1x", "2024--1-1", " 2024-1-1",     "2024-1-1 8:30:15:1",
      "2024年1月15日8时30分15秒x", "2024年1月15日 8时"};
  for (const char* text : rejected) EXPECT_EQ(DateTextRead(text), DateTime{}) << text;
}

TEST(DateTextReadTest, WritesDownToTheLastFieldThatIsNotZero) {
  EXPECT_EQ(FormatDateText({2024, 1, 15, 0, 0, 0}), "2024年1月15日");
  EXPECT_EQ(FormatDateText({2024, 1, 15, 8, 0, 0}), "2024年1月15日8时");
  // An hour of 0 is still written when a later field is not zero, giving "0时30分".
  EXPECT_EQ(FormatDateText({2024, 1, 15, 0, 30, 0}), "2024年1月15日0时30分");
  EXPECT_EQ(FormatDateText({2024, 1, 15, 8, 0, 5}), "2024年1月15日8时0分5秒");
}

TEST(DateArithmeticTest, CountsEveryDayOfTheCalendar) {
  // Walk the whole range day by day with the month lengths, and check the seconds count,
  // the way back, the weekday and the day of the year against it.
  DateTime d{100, 1, 1, 0, 0, 0};
  // 1 January 100 was a Friday.
  int weekday = 6;
  // Weekday values run 1 to 7 and wrap from 7 to 1; with Friday at 6, Sunday is 1.
  int dayOfYear = 1;
  for (int64_t day = 0;; ++day) {
    int64_t seconds = SecondsSinceFirstDate(d);
    // ASSERT rather than EXPECT stops the walk of over three million days at the first wrong one.
    ASSERT_EQ(seconds, day * 86400) << FormatDateText(d);
    // 3661 seconds is 1 hour, 1 minute and 1 second, so the way back must give the same date at
    // 01:01:01.
    ASSERT_EQ(DateTimeFromSeconds(seconds + 3661), (DateTime{d.year, d.month, d.day, 1, 1, 1}));
    ASSERT_EQ(Weekday(d), weekday) << FormatDateText(d);
    ASSERT_EQ(DayOfYear(d), dayOfYear) << FormatDateText(d);
    if (d.year == 9999 && d.month == 12 && d.day == 31) break;
    weekday = weekday % 7 + 1;
    ++dayOfYear;
    if (++d.day > DaysInMonth(d.year, d.month)) {
      d.day = 1;
      if (++d.month > 12) {
        d.month = 1;
        ++d.year;
        dayOfYear = 1;
      }
    }
  }
}

TEST(DateArithmeticTest, BringsSecondsIntoTheRange) {
  EXPECT_EQ(DateTimeFromSeconds(-1), DateTime{});
  const int64_t lastDay = SecondsSinceFirstDate({9999, 12, 31, 0, 0, 0});
  EXPECT_EQ(DateTimeFromSeconds(lastDay + 86399), (DateTime{9999, 12, 31, 23, 59, 59}));
  // Seconds past the last day clamp to the start of 9999-12-31, not to its last second; the same
  // holds for INT64_MAX.
  EXPECT_EQ(DateTimeFromSeconds(lastDay + 86400), (DateTime{9999, 12, 31, 0, 0, 0}));
  EXPECT_EQ(DateTimeFromSeconds(INT64_MAX), (DateTime{9999, 12, 31, 0, 0, 0}));
}

TEST_F(DateTimeBuiltinsTest, MovesDatesAcrossMonthEndsAndLeapYears) {
  // Units are 1 years, 2 quarters, 3 months, 4 weeks, 5 days, 6 hours, 7 minutes, 8 seconds, with
  // out-of-range units taken as the nearest end. Adding months keeps the day when it fits, else
  // takes the month's last day: 31 January plus one month is 29 February in 2024. Year overflow
  // clamps the year alone, keeping month and day, while day and hour overflow clamps to the first
  // date or to the start of the last day.
  ExpectEvaluations({
      {"month into a leap February", "增减时间(\"2024年1月31日\",3,1)", "2024年2月29日"},
      {"month into a common February", "增减时间(\"2023-01-31\",3,1)", "2023年2月28日"},
      {"year from a leap day", "增减时间(\"2024-02-29\",1,1)", "2025年2月28日"},
      {"year to a leap day", "增减时间(\"2024-02-29\",1,4)", "2028年2月29日"},
      {"quarter across the year end", "增减时间(\"2024-11-30\",2,1)", "2025年2月28日"},
      {"months backwards across years", "增减时间(\"2024-3-31\",3,-13)", "2023年2月28日"},
      {"months keep the time", "增减时间(\"2024-1-31 8:30\",3,1)", "2024年2月29日8时30分"},
      {"day into a leap day", "增减时间(\"2024-2-28\",5,1)", "2024年2月29日"},
      {"day over a common February", "增减时间(\"2023-2-28\",5,1)", "2023年3月1日"},
      {"century not leap", "增减时间(\"1900-2-28\",5,1)", "1900年3月1日"},
      {"days backwards", "增减时间(\"2024-3-1\",5,-1)", "2024年2月29日"},
      {"week", "增减时间(\"2024-2-26\",4,1)", "2024年3月4日"},
      {"hour back over the year end", "增减时间(\"2024-1-1\",6,-1)", "2023年12月31日23时"},
      {"minutes", "增减时间(\"2024-1-1\",7,90)", "2024年1月1日1时30分"},
      {"second over the year end", "增减时间(\"2024-12-31 23:59:59\",8,1)", "2025年1月1日"},
      {"zero amount", "增减时间(\"2024-1-1 8:00\",5,0)", "2024年1月1日8时"},
      {"unit below 1 is years", "增减时间(\"2024-1-1\",0,1)", "2025年1月1日"},
      {"unit above 8 is seconds", "增减时间(\"2024-1-1\",9,5)", "2024年1月1日0时0分5秒"},
      {"invalid date is the first date", "增减时间(\"abc\",5,1)", "100年1月2日"},
      {"years clamp high", "增减时间(\"9999-6-1\",1,1)", "9999年6月1日"},
      {"years clamp low", "增减时间(\"2024-3-1\",1,-5000)", "100年3月1日"},
      {"huge month count", "增减时间(\"2024-3-1\",3,2147483647)", "9999年10月1日"},
      {"days before the first date", "增减时间(\"100-1-1 8:00\",5,-1)", "100年1月1日"},
      {"days after the last date", "增减时间(\"9999-12-31 23:00\",6,2)", "9999年12月31日"},
      {"last day keeps its time", "增减时间(\"9999-12-31 12:00\",6,1)", "9999年12月31日13时"},
      {"huge week count", "增减时间(\"2024-1-1\",4,2147483647)", "9999年12月31日"},
  });
}

TEST_F(DateTimeBuiltinsTest, MeasuresIntervals) {
  // The first date minus the second. Years, quarters and months compare calendar fields and ignore
  // the days: 2024-1-31 against 2023-12-1 is one month. Days may be fractional, while hours and
  // minutes drop any part: 0:59:59 is 0 hours.
  ExpectEvaluations({
      {"days over a leap February", "取时间间隔(\"2024-3-1\",\"2024-2-1\",5)", "29"},
      {"months ignore days", "取时间间隔(\"2024-3-1\",\"2024-2-1\",3)", "1"},
      {"hours", "取时间间隔(\"2024-1-1 12:00\",\"2024-1-1\",6)", "12"},
      {"days with a fraction", "取时间间隔(\"2024-1-1 12:00\",\"2024-1-1\",5)", "0.5"},
      {"negative days with a fraction", "取时间间隔(\"2024-1-1\",\"2024-1-1 18:00\",5)", "-0.75"},
      {"leap year", "取时间间隔(\"2024-3-1\",\"2023-3-1\",5)", "366"},
      {"common year", "取时间间隔(\"2025-3-1\",\"2024-3-1\",5)", "365"},
      {"400-year leap", "取时间间隔(\"2000-3-1\",\"2000-2-28\",5)", "2"},
      {"100-year common", "取时间间隔(\"1900-3-1\",\"1900-2-28\",5)", "1"},
      {"years ignore the rest", "取时间间隔(\"2024-1-1\",\"2023-12-31\",1)", "1"},
      {"quarters", "取时间间隔(\"2024-1-1\",\"2023-12-31\",2)", "1"},
      {"quarters backwards", "取时间间隔(\"2023-3-31\",\"2024-4-1\",2)", "-5"},
      {"months across years", "取时间间隔(\"2024-1-31\",\"2023-12-1\",3)", "1"},
      {"equal dates", "取时间间隔(\"2024-1-1\",\"2024年1月1日\",5)", "0"},
      {"seconds", "取时间间隔(\"2024-1-2\",\"2024-1-1\",8)", "86400"},
      {"minutes", "取时间间隔(\"2024-1-2\",\"2024-1-1\",7)", "1440"},
      {"part of an hour", "取时间间隔(\"2024-1-1 0:59:59\",\"2024-1-1\",6)", "0"},
      {"part of a minute", "取时间间隔(\"2024-1-1 0:0:59\",\"2024-1-1\",7)", "0"},
      {"unit missing is years", "取时间间隔(\"2024-1-1\",\"2020-6-1\")", "4"},
  });
}

// Earlier than the second date, the half second that absorbs rounding must go toward the
// earlier side too: a whole day back is -86400 seconds, not -86399.
TEST_F(DateTimeBuiltinsTest, RoundsNegativeIntervalsAwayFromZero) {
  ExpectEvaluations({
      {"seconds", "取时间间隔(\"2024-1-1\",\"2024-1-2\",8)", "-86400"},
      {"minutes", "取时间间隔(\"2024-1-1\",\"2024-1-2\",7)", "-1440"},
      {"hours", "取时间间隔(\"2024-1-1\",\"2024-1-2\",6)", "-24"},
      {"one second", "取时间间隔(\"2024-1-1\",\"2024-1-1 0:0:1\",8)", "-1"},
      {"part of an hour", "取时间间隔(\"2024-1-1\",\"2024-1-1 0:59:59\",6)", "0"},
      {"across a leap day", "取时间间隔(\"2024-2-28\",\"2024-3-1\",6)", "-48"},
  });
}

TEST_F(DateTimeBuiltinsTest, CountsWeekBoundaries) {
  // Weeks count Sunday boundaries crossed: the 13th (Saturday) to the 15th (Monday) crosses Sunday
  // the 14th, giving 1, while the 7th (Sunday) to the 13th lies within one week, giving 0.
  ExpectEvaluations({
      {"Monday after Saturday", "取时间间隔(\"2024-1-15\",\"2024-1-13\",4)", "1"},
      {"Saturday before Monday", "取时间间隔(\"2024-1-13\",\"2024-1-15\",4)", "-1"},
      {"Saturday after Sunday", "取时间间隔(\"2024-1-13\",\"2024-1-7\",4)", "0"},
      {"two weeks", "取时间间隔(\"2024-1-22\",\"2024-1-8\",4)", "2"},
      {"thirteen days over a boundary", "取时间间隔(\"2024-1-21\",\"2024-1-8\",4)", "2"},
  });
}

TEST_F(DateTimeBuiltinsTest, KnowsMonthLengths) {
  // A year outside 100 to 9999, or a month outside 1 to 12, answers 0.
  ExpectEvaluations({
      {"century", "取某月天数(1900,2)", "28"},
      {"400 years", "取某月天数(2000,2)", "29"},
      {"leap", "取某月天数(2024,2)", "29"},
      {"April", "取某月天数(2023,4)", "30"},
      {"year too small", "取某月天数(99,1)", "0"},
      {"year too large", "取某月天数(10000,1)", "0"},
      {"month 13", "取某月天数(2024,13)", "0"},
      {"month 0", "取某月天数(2024,0)", "0"},
  });
}

TEST_F(DateTimeBuiltinsTest, TakesParts) {
  // Parts are 1 year, 2 quarter, 3 month, 4 week, 5 day, 6 hour, 7 minute, 8 second, 9 weekday
  // (Sunday 1), 10 day of the year. 1 January 2024 is a Monday, so with Sunday-start weeks the
  // 15th falls in week 3, and the 31st of December, a Tuesday, falls in week 53. An invalid text
  // reads as the first date, whose year is 100.
  ExpectEvaluations({
      {"weekday of a Monday", "取时间(\"2024-01-15\",9)", "2"},
      {"day of the year", "取时间(\"2024-01-15\",10)", "15"},
      {"week of the year", "取时间(\"2024-01-15\",4)", "3"},
      {"last day of a leap year", "取时间(\"2024-12-31\",10)", "366"},
      {"week 53", "取时间(\"2024-12-31\",4)", "53"},
      {"quarter", "取时间(\"2024-11-1\",2)", "4"},
      {"year", "取时间(\"2024-11-1\",1)", "2024"},
      {"part missing is the year", "取时间(\"2024-11-1\")", "2024"},
      {"part above 10 is the day of the year", "取时间(\"2024-2-1\",11)", "32"},
      {"month", "取时间(\"2024-11-1\",3)", "11"},
      {"day", "取时间(\"2024-11-1\",5)", "1"},
      {"hour", "取时间(\"2024-1-1 8:30:15\",6)", "8"},
      {"minute", "取时间(\"2024-1-1 8:30:15\",7)", "30"},
      {"second", "取时间(\"2024-1-1 8:30:15\",8)", "15"},
      {"Sunday", "取时间(\"2024-1-14\",9)", "1"},
      {"bad month", "取时间(\"2024-13-01\",1)", "100"},
      {"words", "取时间(\"abc\",1)", "100"},
      {"empty", "取时间(\"\",1)", "100"},
  });
}

TEST_F(DateTimeBuiltinsTest, BuildsDatesFromClampedFields) {
  // Each field is clamped into its range: day 30 of February 2024 becomes 29, hour 25 becomes 23,
  // minute 61 becomes 59, second -1 becomes 0, year 99999 becomes 9999, month 13 becomes 12, day
  // 40 becomes 31.
  ExpectEvaluations({
      {"day past the month", "指定时间(2024,2,30)", "2024年2月29日"},
      {"hour", "指定时间(2024,1,1,8)", "2024年1月1日8时"},
      {"seconds", "指定时间(2024,1,1,8,0,5)", "2024年1月1日8时0分5秒"},
      {"minutes", "指定时间(2024,1,1,0,30)", "2024年1月1日0时30分"},
      {"no arguments", "指定时间()", "100年1月1日"},
      {"time fields clamped", "指定时间(2024,1,1,25,61,-1)", "2024年1月1日23时59分"},
      {"date fields clamped", "指定时间(99999,13,40)", "9999年12月31日"},
  });
}

TEST_F(DateTimeBuiltinsTest, ReadsAndSetsTheClockThroughItsInterface) {
  clock_.now = {2024, 3, 9, 14, 5, 0};
  EXPECT_EQ(Evaluate("取现行时间()"), "2024年3月9日14时5分");

  EXPECT_EQ(Evaluate("置现行时间(\"2024-02-29 23:59:58\")"), "1");
  clock_.accept = false;
  // The clock refuses now; the built-in answers "0", yet the request is still recorded.
  EXPECT_EQ(Evaluate("置现行时间(\"2025年1月1日\")"), "0");
  ASSERT_EQ(clock_.requests.size(), 2u);
  EXPECT_EQ(clock_.requests[0], (DateTime{2024, 2, 29, 23, 59, 58}));
  EXPECT_EQ(clock_.requests[1], (DateTime{2025, 1, 1, 0, 0, 0}));
}

TEST_F(DateTimeBuiltinsTest, ReadsTheOperatingSystemsLocalTime) {
  // With no clock bound, the built-in reads the system's local time. Every second between before
  // and after is tried, because the call may straddle a second boundary.
  bindings_.clock = nullptr;
  std::time_t before = std::time(nullptr);
  std::string text = Evaluate("取现行时间()");
  std::time_t after = std::time(nullptr);
  DateTime read = DateTextRead(text);
  std::tm expected{};
  bool matched = false;
  for (std::time_t t = before; t <= after; ++t) {
    localtime_r(&t, &expected);
    matched = matched || read == DateTime{expected.tm_year + 1900, expected.tm_mon + 1, expected.tm_mday,
                                          expected.tm_hour,        expected.tm_min,     expected.tm_sec};
  }
  EXPECT_TRUE(matched) << text;
}

TEST_F(DateTimeBuiltinsTest, GivesTheMillisecondsSinceStartAsSigned32Bits) {
  uint32_t before = MillisecondsSinceBoot();
  uint32_t value = static_cast<uint32_t>(TextToWhole(Evaluate("取启动时间()")));
  uint32_t after = MillisecondsSinceBoot();
  // In unsigned 32-bit arithmetic both differences survive a wrap of the counter, so the check
  // holds even if it rolls over between the readings. The cast takes back the bits of the signed
  // answer.
  EXPECT_LE(value - before, after - before);
}

TEST_F(DateTimeBuiltinsTest, WaitsThroughTheHost) {
  // Zero and negative delays return at once without reaching the host; only the 25 is recorded,
  // once.
  EXPECT_EQ(Evaluate("延迟(0)"), "");
  EXPECT_EQ(Evaluate("延迟(-5)"), "");
  EXPECT_TRUE(host_->delays.empty());
  EXPECT_EQ(Evaluate("延迟(25)"), "");
  EXPECT_EQ(host_->delays, std::vector<int>{25});
}

}  // namespace
}  // namespace testing
}  // namespace tavrel
