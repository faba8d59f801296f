#pragma once
// Oracle dates and timestamps in the engine: reading a value through a
// TO_DATE / TO_TIMESTAMP format mask (with Oracle's tolerance: punctuation in
// the mask matches any punctuation in the value, and a value may end early),
// and the stored text forms `YYYY-MM-DD HH:MM:SS` and, for TIMESTAMP(f),
// `YYYY-MM-DD HH:MM:SS.ffffff` with f digits of fraction. The value is the
// system's one `date_time` (port/ole).
// Thread use: plain values; any thread.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "port/ole/date_time.h"

namespace engine {

// TO_DATE(value, mask); throws ora_error 1821 (unknown mask element), 1830,
// 1858, 1861 and the range errors 1841, 1843, 1847, 1849, 1850, 1851, 1852.
// Elements the mask lacks take Oracle's defaults: this year and month, day 1,
// midnight.
date_time parse_with_mask(std::string_view value, std::string_view mask);

// Reads a stored form (date alone, date and time, with or without fraction);
// nothing else.
std::optional<date_time> parse_stored(std::string_view text);

// Throws the error Oracle gives for a field out of its range: 1841 (a year
// outside 1-9999), 1843 (month), 1847 (a day its month lacks), 1850
// (hour), 1851 (minute), 1852 (second).
void check_date_time(const date_time& value);

// Oracle's 7-byte DATE (century + 100, year of century + 100, month, day,
// hour + 1, minute + 1, second + 1), as a bound value carries it; throws
// ORA-01841 for a year before 1 and the range errors of check_date_time
// (the bytes read by port/ole/oracle_datetime under Oracle's rules).
date_time date_of_oracle_bytes(const unsigned char* bytes);

std::string format_date(const date_time& value);
std::string format_timestamp(const date_time& value, int fraction_digits);
// The same written over `out`, whose room is kept.
void format_date(const date_time& value, std::string& out);
void format_timestamp(const date_time& value, int fraction_digits, std::string& out);

// A UTC offset as Oracle prints it: "+05:30", "-06:00".
std::string format_zone(int minutes);
// "+HH:MM" or "-HH:MM" as minutes; nothing for any other text or an offset
// beyond -12:59 to +14:00.
std::optional<int> parse_zone(std::string_view zone);
// Splits "<timestamp> +HH:MM" into the timestamp text and the offset in
// minutes; nothing when the text does not end in an offset of -12:59 to
// +14:00 (ORA-01857 is the caller's).
std::optional<std::pair<std::string, int>> split_zone(std::string_view text);

// The engine's NLS date form: how a DATE reads as text and how text reads as
// a DATE without a mask.
inline constexpr std::string_view nls_date_mask = "YYYY-MM-DD HH24:MI:SS";

}  // namespace engine
