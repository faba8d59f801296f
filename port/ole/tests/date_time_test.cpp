// date_time and its conversions to OLE's DATE and SYSTEMTIME.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "port/ole/oleauto.h"

namespace {

std::string text_of(const date_time& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%09u", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.nanosecond);
  return buf;
}

constexpr double second = 1.0 / 86400;

// One value through every conversion: its DATE (whole seconds), the value
// that DATE reads back as, and its SYSTEMTIME.
struct conversion_case {
  date_time value;
  std::optional<DATE> ole;
  date_time from_ole;  // when `ole` is set
  SYSTEMTIME system;
};

TEST(date_time_conversions, table) {
  const conversion_case cases[] = {
      // OLE's day 0.
      {{1899, 12, 30, 0, 0, 0, 0}, 0.0, {1899, 12, 30, 0, 0, 0, 0}, make_systemtime(1899, 12, 30)},
      {{1970, 1, 1, 0, 0, 0, 0}, 25569.0, {1970, 1, 1, 0, 0, 0, 0}, make_systemtime(1970, 1, 1)},
      // Before day 0 the fraction is the time of day taken positively.
      {{1899, 12, 29, 6, 0, 0, 0}, -1.25, {1899, 12, 29, 6, 0, 0, 0}, make_systemtime(1899, 12, 29, 6)},
      {{1800, 1, 1, 12, 0, 0, 0}, -36522.5, {1800, 1, 1, 12, 0, 0, 0}, make_systemtime(1800, 1, 1, 12)},
      {{1752, 9, 14, 18, 0, 0, 0}, -53797.75, {1752, 9, 14, 18, 0, 0, 0}, make_systemtime(1752, 9, 14, 18)},
      // Leap days, the 100- and 400-year rules among them.
      {{2000, 2, 29, 12, 0, 0, 0}, 36585.5, {2000, 2, 29, 12, 0, 0, 0}, make_systemtime(2000, 2, 29, 12)},
      {{2004, 2, 29, 0, 0, 0, 0}, 38046.0, {2004, 2, 29, 0, 0, 0, 0}, make_systemtime(2004, 2, 29)},
      {{1600, 2, 29, 0, 0, 0, 0}, -109512.0, {1600, 2, 29, 0, 0, 0, 0}, make_systemtime(1600, 2, 29)},
      // The fraction of the second: SYSTEMTIME keeps milliseconds, a DATE none.
      {{2010, 6, 15, 12, 30, 45, 123456789},
       40344.5 + (30 * 60 + 45) * second,
       {2010, 6, 15, 12, 30, 45, 0},
       make_systemtime(2010, 6, 15, 12, 30, 45, 123)},
      // The last instant a DATE or a TIMESTAMP(9) holds.
      {{9999, 12, 31, 23, 59, 59, 999999999},
       2958465.0 + 86399 * second,
       {9999, 12, 31, 23, 59, 59, 0},
       make_systemtime(9999, 12, 31, 23, 59, 59, 999)},
      {{100, 1, 1, 0, 0, 0, 0}, -657434.0, {100, 1, 1, 0, 0, 0, 0}, make_systemtime(100, 1, 1)},
      // Month ends and the leap day of a non-leap century around day 0.
      {{1900, 2, 28, 23, 59, 59, 0},
       60.0 + 86399 * second,
       {1900, 2, 28, 23, 59, 59, 0},
       make_systemtime(1900, 2, 28, 23, 59, 59)},
      {{1900, 3, 1, 0, 0, 0, 0}, 61.0, {1900, 3, 1, 0, 0, 0, 0}, make_systemtime(1900, 3, 1)},
      {{1899, 12, 31, 0, 0, 1, 0}, 1.0 + second, {1899, 12, 31, 0, 0, 1, 0}, make_systemtime(1899, 12, 31, 0, 0, 1)},
      {{1899, 12, 29, 23, 59, 59, 999999999},
       -1.0 - 86399 * second,
       {1899, 12, 29, 23, 59, 59, 0},
       make_systemtime(1899, 12, 29, 23, 59, 59, 999)},
      {{100, 2, 28, 0, 0, 0, 0}, -657434.0 + 58, {100, 2, 28, 0, 0, 0, 0}, make_systemtime(100, 2, 28)},
      // Years below 100 are dates, but no DATE holds them.
      {{1, 1, 1, 0, 0, 0, 0}, std::nullopt, {}, make_systemtime(1, 1, 1)},
      {{99, 12, 31, 23, 59, 59, 0}, std::nullopt, {}, make_systemtime(99, 12, 31, 23, 59, 59)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text_of(c.value));
    EXPECT_TRUE(is_valid(c.value));
    const std::optional<DATE> ole = ole_date_of(c.value);
    ASSERT_EQ(ole.has_value(), c.ole.has_value());
    if (ole) {
      EXPECT_NEAR(*ole, *c.ole, 1e-9);
      const std::optional<date_time> back = date_time_of_ole_date(*ole);
      ASSERT_TRUE(back.has_value());
      EXPECT_EQ(*back, c.from_ole);
    }
    EXPECT_EQ(systemtime_of(c.value), c.system);
    date_time whole_milliseconds = c.value;
    whole_milliseconds.nanosecond -= whole_milliseconds.nanosecond % 1'000'000u;
    EXPECT_EQ(date_time_of(c.system), whole_milliseconds);
  }
}

// A day past its month's end rolls into the next month, as
// SystemTimeToVariantTime rolls it; days and times beyond their fields'
// ranges give no DATE.
TEST(date_time_conversions, days_past_the_month_end_roll_and_fields_out_of_range_give_nothing) {
  const struct {
    date_time value;
    date_time same_day;
  } rolled[] = {
      {{1900, 2, 29, 12, 0, 0, 0}, {1900, 3, 1, 12, 0, 0, 0}}, {{2100, 2, 30, 0, 0, 0, 0}, {2100, 3, 2, 0, 0, 0, 0}},
      {{2000, 2, 31, 0, 0, 0, 0}, {2000, 3, 2, 0, 0, 0, 0}},   {{2001, 4, 31, 6, 0, 0, 0}, {2001, 5, 1, 6, 0, 0, 0}},
      {{1600, 2, 30, 0, 0, 0, 0}, {1600, 3, 1, 0, 0, 0, 0}},   {{9999, 12, 31, 0, 0, 0, 0}, {9999, 12, 31, 0, 0, 0, 0}},
  };
  for (const auto& c : rolled) {
    SCOPED_TRACE(text_of(c.value));
    ASSERT_TRUE(ole_date_of(c.value).has_value());
    EXPECT_EQ(*ole_date_of(c.value), *ole_date_of(c.same_day));
  }
  const date_time outside[] = {
      {99, 12, 31, 0, 0, 0, 0},  {10000, 1, 1, 0, 0, 0, 0}, {2000, 0, 1, 0, 0, 0, 0},  {2000, 13, 1, 0, 0, 0, 0},
      {2000, 1, 0, 0, 0, 0, 0},  {2000, 1, 32, 0, 0, 0, 0}, {2000, 1, 1, 24, 0, 0, 0}, {2000, 1, 1, -1, 0, 0, 0},
      {2000, 1, 1, 0, 60, 0, 0}, {2000, 1, 1, 0, 0, 60, 0}, {-1, 1, 1, 0, 0, 0, 0},
  };
  for (const auto& t : outside) EXPECT_FALSE(ole_date_of(t).has_value()) << text_of(t);
}

// Every day a DATE holds is its day count from 1899-12-30, whole or less a
// time taken positively before that day, exactly.
TEST(date_time_conversions, every_day_of_the_ole_range_counts_from_day_zero) {
  const std::int64_t day_zero = day_number(1899, 12, 30);
  int mismatches = 0;
  for (std::int64_t n = day_number(100, 1, 1); n <= day_number(9999, 12, 31); ++n) {
    date_time t = date_of_day_number(n);
    t.hour = 17;
    t.minute = 4;
    t.second = 33;
    const double fraction = (17 * 3600 + 4 * 60 + 33) / 86400.0;
    const auto day = static_cast<double>(n - day_zero);
    const double want = day >= 0 ? day + fraction : day - fraction;
    const std::optional<DATE> got = ole_date_of(t);
    if (!got || *got != want) {
      if (++mismatches <= 5) ADD_FAILURE() << text_of(t);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(date_time_conversions, ole_dates_outside_the_range_or_not_a_number_have_no_date_time) {
  for (const DATE d : {-657435.0, 2958466.0, 1e300, -1e300, std::nan("")})
    EXPECT_FALSE(date_time_of_ole_date(d).has_value()) << d;
  // Half a second rounds up, to the next day at midnight.
  EXPECT_EQ(date_time_of_ole_date(1.0 - second / 2), (date_time{1899, 12, 31, 0, 0, 0, 0}));
}

TEST(date_time_validity, table) {
  const struct {
    date_time value;
    bool valid;
  } cases[] = {
      {{2000, 2, 29, 0, 0, 0, 0}, true},
      {{1900, 2, 29, 0, 0, 0, 0}, false},  // not a leap year: divisible by 100
      {{2100, 2, 29, 0, 0, 0, 0}, false},
      {{2001, 4, 31, 0, 0, 0, 0}, false},
      {{0, 1, 1, 0, 0, 0, 0}, false},
      {{10000, 1, 1, 0, 0, 0, 0}, false},
      {{2001, 13, 1, 0, 0, 0, 0}, false},
      {{2001, 1, 1, 24, 0, 0, 0}, false},
      {{2001, 1, 1, 0, 60, 0, 0}, false},
      {{2001, 1, 1, 0, 0, 60, 0}, false},
      {{2001, 1, 1, 0, 0, 0, 999999999}, true},
      {{2001, 1, 1, 0, 0, 0, 1000000000}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid(c.value), c.valid) << text_of(c.value);
}

TEST(date_time_shift, moves_across_days_months_and_years_and_stops_at_the_ends) {
  const struct {
    date_time value;
    int minutes;
    std::optional<date_time> shifted;
  } cases[] = {
      {{2010, 1, 1, 0, 30, 15, 7}, -60, date_time{2009, 12, 31, 23, 30, 15, 7}},
      {{2000, 2, 28, 23, 0, 0, 0}, 90, date_time{2000, 2, 29, 0, 30, 0, 0}},
      {{2010, 6, 15, 12, 30, 0, 0}, 14 * 60, date_time{2010, 6, 16, 2, 30, 0, 0}},
      {{1, 1, 1, 0, 0, 0, 0}, -1, std::nullopt},
      {{9999, 12, 31, 23, 59, 0, 0}, 1, std::nullopt},
      {{9999, 12, 31, 23, 59, 59, 999999999}, 0, date_time{9999, 12, 31, 23, 59, 59, 999999999}},
  };
  for (const auto& c : cases) EXPECT_EQ(add_minutes(c.value, c.minutes), c.shifted) << text_of(c.value);
}

TEST(date_time_ordering, follows_the_calendar_down_to_the_nanosecond) {
  const date_time a{2010, 6, 15, 12, 30, 45, 1};
  EXPECT_LT((date_time{2010, 6, 15, 12, 30, 45, 0}), a);
  EXPECT_LT(a, (date_time{2010, 6, 15, 12, 30, 46, 0}));
  EXPECT_LT((date_time{2009, 12, 31, 23, 59, 59, 999999999}), a);
}

}  // namespace

TEST(date_time_oracle_bytes, table) {
  struct row {
    date_time t;
    std::array<std::uint8_t, 7> bytes;
  };
  const row rows[] = {
      {{1, 1, 1, 0, 0, 0, 0}, {100, 101, 1, 1, 1, 1, 1}},
      {{1999, 12, 31, 23, 59, 59, 999'999'999}, {119, 199, 12, 31, 24, 60, 60}},
      {{2000, 2, 29, 12, 30, 0, 0}, {120, 100, 2, 29, 13, 31, 1}},
      {{9999, 12, 31, 23, 59, 59, 0}, {199, 199, 12, 31, 24, 60, 60}},
  };
  for (const auto& r : rows) EXPECT_EQ(oracle_date_bytes(r.t), r.bytes) << r.t.year;
}
