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

bool is_leap_year(int year);
// REQUIRES: month 1 to 12.
int days_in_month(int year, int month);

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
std::optional<DATE> ole_date_of(const date_time& t);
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
// carries a DATE. REQUIRES: a year from 1 to 9999.
std::array<std::uint8_t, 7> oracle_date_bytes(const date_time& t);
