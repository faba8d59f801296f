// ole_date: one date, time or date-and-time value.
//
// Parses the many text forms that dump defaults and profile values use,
// checks them, and prints the one form the rest of the system relies on,
// "YYYY-MM-DD HH:MM:SS[.mmm]". A value is invalid (kind 0) when no form
// accepts its text; nothing here throws on bad text. Plain value, no locks:
// each thread uses its own.
//
// Rules worth knowing (port/ole/README.md has them all):
// milliseconds print with three digits and are parsed from the fraction's
// digits as an integer; the seconds text is parsed bounded; 12 AM is hour 0;
// the two-digit-year pivot (00-49 → 2000s, 50-99 → 1900s) applies only to a
// year written with one or two digits, once, when parsing, so a SYSTEMTIME
// with year 50 prints 0050 and printing never changes the object; a negative
// number is never a year; a form's trailing text must be blank.
#pragma once

#include <string>
#include <string_view>

#include "port/ole/ole_types.h"

class ole_date {
 public:
  enum kind_t : int { invalid = 0, date_time = 1, date_only = 2, time_only = 3 };

  // Kind 1 (date and time), the SYSTEMTIME copied, then refine_type(). No
  // validity check.
  explicit ole_date(const SYSTEMTIME& st);
  // Kind 0, then the text parsed (init_from_string). Wide text is UTF-16.
  explicit ole_date(std::string_view text);
  explicit ole_date(const std::string& text) : ole_date(std::string_view(text)) {}
  explicit ole_date(const char* text) : ole_date(std::string_view(text)) {}
  explicit ole_date(std::u16string_view text);
  explicit ole_date(const std::u16string& text) : ole_date(std::u16string_view(text)) {}

  bool is_valid() const;
  kind_t get_kind() const { return kind; }
  const SYSTEMTIME& get_systemtime() const { return time; }

  // "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS", "YYYY-MM-DD HH:MM:SS.mmm",
  // "0000-00-00 HH:MM:SS[.mmm]" or "" by kind.
  std::string to_string(bool with_milliseconds) const;
  std::u16string to_wstring(bool with_milliseconds) const;

  // When true (the default) a date-and-time at 00:00:00 prints as a date.
  bool date_only_at_midnight = true;

  // The parsing steps, public for tests.
  void import_from_string(std::string_view text);
  // Reads "SS[.fff…]" into second and milliseconds (first three fraction
  // digits as an integer, further digits dropped). False, fields
  // unchanged, for anything else or a second above 65535.
  bool process_milliseconds(std::string_view seconds_text);
  void refine_type();

 private:
  void init_from_string(std::string_view text);
  bool try_timestamp14(std::string_view t);
  bool try_timestamp8(std::string_view t);
  bool try_time(std::string_view t);
  bool try_datetime(std::string_view t, char sep);
  bool try_system_parser(std::string_view t);
  void apply_year_pivot();

  kind_t kind = invalid;
  SYSTEMTIME time{};
  bool year_from_two_digits = false;  // the year was written with 1 or 2 digits
  bool day_from_two_digits = false;   // the same for the day (it may be swapped into the year)
};
