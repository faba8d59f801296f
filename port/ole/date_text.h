// date_text: the one writer of dates, times, fractions, UTC offsets and
// intervals as text.
//
// Every text form of a date the system prints, stores or sends to a
// database is built here: "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS", a fraction
// of the second (a fixed number of its nine digits, milliseconds, or down
// to its last non-zero digit), "+05:30" and Oracle's interval texts
// "+YY-MM" and "+DD HH:MM:SS.fffffffff". Each function appends to `out`
// with one append (no other heap traffic), so a caller that reuses `out`
// keeps its room. Fields are written as they are, never checked: a field
// too wide for its digits is written as `overflow` says.
// Free functions without state; any thread.
#pragma once

#include <cstdint>
#include <string>

#include "port/ole/date_time.h"

namespace date_text {

// How a field beyond its digits (a year above 9999, an hour of 100, a
// negative field) is written.
enum class overflow {
  // Every digit, and '-' before a negative one, as printf's "%04d" writes
  // it: the engine's stored values and the model's texts.
  widen,
  // Only its last digits, so that the text keeps its length: the writer's
  // SQL literals. A negative field keeps the characters those literals
  // have always had (digit arithmetic below '0').
  wrap,
};

// "YYYY-MM-DD".
void append_date(std::string& out, const date_time& t, overflow how = overflow::widen);
// "YYYY-MM-DD HH:MM:SS".
void append_date_time(std::string& out, const date_time& t, overflow how = overflow::widen);

// "." and the first `digits` digits of the nanoseconds written with nine
// digits (".123" of 123 456 789 for 3): cut, never rounded. Nothing for
// `digits` 0 or less; more than 9 is 9. With `widen` a value of a second
// or more has ten digits, of which the first `digits` are kept; with `wrap`
// only its nanoseconds below one second count.
void append_fraction(std::string& out, std::uint32_t nanosecond, int digits, overflow how = overflow::widen);
// "." and the nanoseconds with at least nine digits, without the zeros
// after their last non-zero digit (".346906" of 346 906 000); "." alone
// for 0.
void append_trimmed_fraction(std::string& out, std::uint32_t nanosecond);
// "." and milliseconds with at least three digits (".005", ".1500").
void append_milliseconds(std::string& out, unsigned milliseconds);

// append_date_time, then append_fraction with `digits` (nothing more for 0).
void append_timestamp(std::string& out, const date_time& t, int fraction_digits, overflow how = overflow::widen);

// A UTC offset in minutes as "+HH:MM" or "-HH:MM" ("+05:30", "-03:30",
// "+00:00" for 0). Any int: widened hours keep all their digits.
void append_zone(std::string& out, int minutes, overflow how = overflow::widen);

// Oracle's INTERVAL YEAR TO MONTH text: the sign, the years with at least
// two digits, '-', the months with two ("+01-06", "-123-11").
std::string interval_year_month(bool negative, std::uint64_t years, unsigned months);
// Oracle's INTERVAL DAY TO SECOND text: the sign, the days with at least
// two digits, " HH:MM:SS." and the nine-digit nanoseconds
// ("+01 02:03:04.500000000"). Fields are magnitudes; wider ones widen.
std::string interval_day_second(bool negative, std::uint64_t days, unsigned hours, unsigned minutes, unsigned seconds,
                                std::uint64_t nanoseconds);

}  // namespace date_text
