// The text forms of dates, fractions, UTC offsets and intervals.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "port/ole/date_text.h"

namespace {

using date_text::overflow;

// The append functions only add to the string they are given, so starting from an empty one
// returns exactly what a single call wrote, and a test can compare whole texts.
std::string date_time_text(const date_time& t, overflow how) {
  std::string out;
  date_text::append_date_time(out, t, how);
  return out;
}

std::string timestamp_text(const date_time& t, int digits, overflow how) {
  std::string out;
  date_text::append_timestamp(out, t, digits, how);
  return out;
}

std::string zone_text(int minutes, overflow how) {
  std::string out;
  date_text::append_zone(out, minutes, how);
  return out;
}

}  // namespace

// Every field here fits its digits, so widening and wrapping must give the same text. The second
// row carries 999999999 nanoseconds, which neither form may show or round up: its time stays at
// 23:59:59.
TEST(date_text, dates_and_times_at_the_ends_of_their_ranges) {
  struct date_case {
    date_time value;
    const char* date;
    const char* with_time;
  } cases[] = {
      {{1, 1, 1, 0, 0, 0, 0}, "0001-01-01", "0001-01-01 00:00:00"},
      {{9999, 12, 31, 23, 59, 59, 999999999}, "9999-12-31", "9999-12-31 23:59:59"},
      {{2024, 2, 29, 7, 5, 9, 0}, "2024-02-29", "2024-02-29 07:05:09"},
      // A time alone keeps the zero date.
      {{0, 0, 0, 13, 45, 0, 0}, "0000-00-00", "0000-00-00 13:45:00"},
  };
  for (const date_case& c : cases) {
    SCOPED_TRACE(c.with_time);
    for (overflow how : {overflow::widen, overflow::wrap}) {
      std::string date;
      date_text::append_date(date, c.value, how);
      EXPECT_EQ(date, c.date);
      EXPECT_EQ(date_time_text(c.value, how), c.with_time);
    }
  }
}

// Stored values and the model's texts write a field too wide for its
// digits as printf does; the SQL literals keep their length.
TEST(date_text, fields_beyond_their_digits_widen_as_printf_or_wrap) {
  // The rows mix years too long for four digits, negative fields and fields no calendar or clock
  // has, as the formatter must write them without checking the date first.
  const date_time cases[] = {
      {10000, 1, 2, 3, 4, 5, 0},          {-1, 1, 1, 0, 0, 0, 0},
      {-2024, 12, 31, 0, 0, 0, 0},        {12345, 123, 7, 100, 60, 99, 0},
      {INT_MAX, INT_MIN, 0, -5, 0, 0, 0}, {2024, 1, 1, -10, -100, 5, 0},
  };
  for (const date_time& t : cases) {
    char expected[160];
    // The expected text comes from printf itself. Its width counts the minus sign, so year -1
    // becomes "-001" and hour -5 becomes "-5". Six fields of at most 11 characters and five
    // separators make 71 characters, well within the buffer.
    std::snprintf(expected, sizeof expected, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    EXPECT_EQ(date_time_text(t, overflow::widen), expected);
  }
  // Wrapping keeps the low digits of each field: 12345 gives 2345, 123 gives 23 and 100 gives 00.
  // The 60 and 99 already fit two digits and stay, so wrapping is by digit count and not by the
  // clock's range.
  EXPECT_EQ(date_time_text({12345, 123, 7, 100, 60, 99, 0}, overflow::wrap), "2345-23-07 00:60:99");
  EXPECT_EQ(date_time_text({10000, 1, 1, 0, 0, 0, 0}, overflow::wrap), "0000-01-01 00:00:00");
}

TEST(date_text, fraction_keeps_its_first_digits_without_rounding) {
  const date_time t{2001, 2, 3, 4, 5, 6, 123456789};
  const char* by_digits[] = {
      "2001-02-03 04:05:06",           "2001-02-03 04:05:06.1",       "2001-02-03 04:05:06.12",
      "2001-02-03 04:05:06.123",       "2001-02-03 04:05:06.1234",    "2001-02-03 04:05:06.12345",
      "2001-02-03 04:05:06.123456",    "2001-02-03 04:05:06.1234567", "2001-02-03 04:05:06.12345678",
      "2001-02-03 04:05:06.123456789",
  };
  // The index is the digit count, and at 0 the decimal point goes too. The last digits are cut: 8
  // digits of 123456789 end in 8, although a 9 follows.
  for (int digits = 0; digits <= 9; ++digits) {
    SCOPED_TRACE(digits);
    EXPECT_EQ(timestamp_text(t, digits, overflow::widen), by_digits[digits]);
    EXPECT_EQ(timestamp_text(t, digits, overflow::wrap), by_digits[digits]);
  }
  // A digit count outside 0 to 9 is taken as the nearer end: -1 as 0, 12 as 9.
  EXPECT_EQ(timestamp_text(t, -1, overflow::widen), by_digits[0]);
  EXPECT_EQ(timestamp_text(t, 12, overflow::widen), by_digits[9]);

  struct fraction_case {
    std::uint32_t nanosecond;
    int digits;
    overflow how;
    const char* text;
  } cases[] = {
      {999999999, 3, overflow::widen, ".999"},  // cut, never carried into the second
      {5, 9, overflow::widen, ".000000005"},
      {0, 6, overflow::widen, ".000000"},
      // A second or more: ten digits, or the nanoseconds below the second.
      {1234567890, 9, overflow::widen, ".123456789"},
      {1234567890, 9, overflow::wrap, ".234567890"},
  };
  for (const fraction_case& c : cases) {
    std::string out;
    date_text::append_fraction(out, c.nanosecond, c.digits, c.how);
    EXPECT_EQ(out, c.text) << c.nanosecond;
  }
}

// Trimming drops the zeros at the end but not the point, so 0 leaves a lone ".". Zeros in front
// must stay, as 1 is .000000001. Ten digits are trimmed the same way: 1500000000 gives .15.
TEST(date_text, trimmed_fraction_and_milliseconds) {
  struct trimmed_case {
    std::uint32_t nanosecond;
    const char* text;
  } trimmed[] = {
      {346906000, ".346906"}, {1, ".000000001"}, {100000000, ".1"}, {0, "."}, {1500000000, ".15"},
  };
  for (const trimmed_case& c : trimmed) {
    std::string out;
    date_text::append_trimmed_fraction(out, c.nanosecond);
    EXPECT_EQ(out, c.text) << c.nanosecond;
  }
  // Milliseconds are padded to three digits and take no overflow mode: 1500 is written with all
  // four digits.
  struct millisecond_case {
    unsigned milliseconds;
    const char* text;
  } milliseconds[] = {{5, ".005"}, {0, ".000"}, {999, ".999"}, {1500, ".1500"}};
  for (const millisecond_case& c : milliseconds) {
    std::string out;
    date_text::append_milliseconds(out, c.milliseconds);
    EXPECT_EQ(out, c.text) << c.milliseconds;
  }
}

// The sign must come from the whole offset, as -45 minutes has an hour part of 0 and still reads
// "-00:45". INT_MIN has no positive counterpart in an int, so its magnitude needs another type:
// 2147483648 is 35791394 hours and 8 minutes, and wrapping keeps 94 of the hours.
TEST(date_text, zone_offsets) {
  struct zone_case {
    int minutes;
    const char* widened;
    const char* wrapped;
  } cases[] = {
      {0, "+00:00", "+00:00"},   {-12 * 60, "-12:00", "-12:00"},       {14 * 60, "+14:00", "+14:00"},
      {330, "+05:30", "+05:30"}, {-(3 * 60 + 30), "-03:30", "-03:30"}, {-6 * 60, "-06:00", "-06:00"},
      {-45, "-00:45", "-00:45"}, {6000, "+100:00", "+00:00"},          {INT_MIN, "-35791394:08", "-94:08"},
  };
  for (const zone_case& c : cases) {
    SCOPED_TRACE(c.minutes);
    EXPECT_EQ(zone_text(c.minutes, overflow::widen), c.widened);
    EXPECT_EQ(zone_text(c.minutes, overflow::wrap), c.wrapped);
  }
}

// The sign is passed apart from the unsigned magnitudes, so a negative interval of 0 days keeps
// its minus and 2147483648 years can be written. The leading field has at least two digits and
// grows as needed; the fraction has nine digits in each case.
TEST(date_text, intervals) {
  EXPECT_EQ(date_text::interval_year_month(false, 1, 6), "+01-06");
  EXPECT_EQ(date_text::interval_year_month(true, 123, 11), "-123-11");
  EXPECT_EQ(date_text::interval_year_month(false, 0, 0), "+00-00");
  EXPECT_EQ(date_text::interval_year_month(true, 2147483648u, 0), "-2147483648-00");
  EXPECT_EQ(date_text::interval_day_second(false, 1, 2, 3, 4, 500000000), "+01 02:03:04.500000000");
  EXPECT_EQ(date_text::interval_day_second(true, 0, 0, 0, 0, 1), "-00 00:00:00.000000001");
  EXPECT_EQ(date_text::interval_day_second(false, 123456, 23, 59, 59, 999999999), "+123456 23:59:59.999999999");
}

// Each form is appended: what `out` held stays in front.
TEST(date_text, appends_after_what_the_text_holds) {
  std::string out = "at ";
  // The overflow mode is left to its default here; every field fits its digits, so the mode cannot
  // change the text.
  date_text::append_timestamp(out, {2020, 5, 6, 7, 8, 9, 10}, 9);
  out += ' ';
  date_text::append_zone(out, -90);
  EXPECT_EQ(out, "at 2020-05-06 07:08:09.000000010 -01:30");
}
