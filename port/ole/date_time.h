// date_time: one civil date and time with the whole fraction of its second.
//
// The one date model of the system: the reader decodes DATE and TIMESTAMP
// bytes into it, ole_variant keeps it, the writer writes it and the
// embedded engine reads and stores it. Proleptic Gregorian calendar, no
// zone (a zone, where there is one, travels beside it). The conversions to
// and from OLE's DATE and SYSTEMTIME live here and nowhere else.
//
// A plain aggregate: any field may hold any value (a time alone keeps year
// 0 from its text); `is_valid` says whether it is a date of the years 1 to
// 9999. Ordering is chronological for valid values. Any thread.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>

#include "port/ole/ole_types.h"

struct date_time {
  int year = 1, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  std::uint32_t nanosecond = 0;  // 0 to 999 999 999

  friend bool operator==(const date_time&, const date_time&) = default;
  friend std::strong_ordering operator<=>(const date_time&, const date_time&) = default;
};

inline constexpr std::uint32_t nanoseconds_per_second = 1'000'000'000;

constexpr bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }
// REQUIRES: month 1 to 12.
constexpr int days_in_month(int year, int month) {
  if (month == 2) return is_leap_year(year) ? 29 : 28;
  return 30 + ((month + month / 8) & 1);  // 31 for odd months to July, even ones from August
}

// Years 1 to 9999, a day that exists in its month, hour 0-23, minute and
// second 0-59, nanosecond below one second.
bool is_valid(const date_time& t);

// Days from 1970-01-01 (negative before it) of a date, and the date (at
// midnight) of such a day number.
std::int64_t day_number(int year, int month, int day);
date_time date_of_day_number(std::int64_t days);

// `t` moved by `minutes` (a UTC offset); nothing when it leaves the years
// 1 to 9999. The seconds and their fraction are kept; a day beyond its
// month's end counts on into the next month. REQUIRES: month 1 to 12.
std::optional<date_time> add_minutes(const date_time& t, int minutes);

// OLE's DATE of the whole seconds of `t` (the fraction does not fit a
// DATE exactly, so it is left out), with SystemTimeToVariantTime's rules:
// nothing for a year outside 100-9999, a month outside 1-12, a day outside
// 1-31, an hour above 23, a minute or second above 59; a day beyond its
// month's end rolls into the next month (Feb 30 is Mar 1 or 2).
// Inline, as every DATE and TIMESTAMP value read from a dump asks it.
inline std::optional<DATE> ole_date_of(const date_time& t) {
  if (t.year < 100 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31) return std::nullopt;
  if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59) return std::nullopt;
  // Days from 0000-03-01 of the proleptic calendar, in a year that starts in
  // March, so that a leap day ends its year; the years here are positive.
  const auto march_year = static_cast<unsigned>(t.year - (t.month <= 2 ? 1 : 0));
  const auto march_month = static_cast<unsigned>(t.month > 2 ? t.month - 3 : t.month + 9);
  const unsigned days = march_year * 365 + march_year / 4 - march_year / 100 + march_year / 400 +
                        (153 * march_month + 2) / 5 + static_cast<unsigned>(t.day) - 1;
  // 1899-12-30, OLE's day 0, is day 693 899 of that count.
  const std::int64_t day = static_cast<std::int64_t>(days) - 693899;
  // Before day 0 the integer part counts days back and the fraction is the
  // time of day taken positively.
  const double fraction = static_cast<double>(t.hour * 3600LL + t.minute * 60LL + t.second) / 86400;
  return day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
}
// The date and time of a DATE, rounded to the nearest second (nanosecond
// 0); nothing for a NaN or a DATE outside 0100-01-01 .. 9999-12-31.
std::optional<date_time> date_time_of_ole_date(DATE d);

// The fields of `t` as a SYSTEMTIME: milliseconds are the nanoseconds
// truncated, the day of the week is left 0. Fields are copied as they are.
SYSTEMTIME systemtime_of(const date_time& t);
// The fields of a SYSTEMTIME, its milliseconds as nanoseconds.
date_time date_time_of(const SYSTEMTIME& st);

// Oracle's 7-byte DATE of `t` (century + 100, year of century + 100, month,
// day, hour + 1, minute + 1, second + 1; the fraction left out), as OCI
// carries a DATE (oracle_datetime::date_bytes, which reads it back too).
// REQUIRES: a year from 1 to 9999.
std::array<std::uint8_t, 7> oracle_date_bytes(const date_time& t);
