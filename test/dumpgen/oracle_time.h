// Oracle DATE, TIMESTAMP and TIMESTAMP WITH TIME ZONE internal forms.
//
// DATE is 7 bytes: century + 100, year of century + 100, month, day,
// hour + 1, minute + 1, second + 1 (78 6E 01 01 01 01 01 is 2010-01-01
// 00:00:00). TIMESTAMP adds the nanoseconds as 4 big-endian bytes when they
// are not zero (11 bytes, else 7). TIMESTAMP WITH TIME ZONE is always 13
// bytes: the UTC time, the nanoseconds, then zone hour + 20 and zone minute
// + 60 (both negative for a zone west of UTC).
// INTERVAL YEAR TO MONTH is 5 bytes: years + 2^31 (big-endian), months + 60;
// INTERVAL DAY TO SECOND 11: days + 2^31, hours, minutes and seconds + 60,
// nanoseconds + 2^31.
//
// Canonical texts: "YYYY-MM-DD HH:MM:SS" for DATE,
// "YYYY-MM-DD HH:MM:SS.fffffffff" (nine digits) for the timestamps; a
// TIMESTAMP WITH TIME ZONE away from UTC adds its offset, " -06:00", to its
// local time. Intervals: "+YY-MM" and "+DD HH:MM:SS.fffffffff" (or "-").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "port/ole/date_time.h"

namespace dumpgen {

// The system's one date model (port/ole).
using ::date_time;

// Parses either canonical form; throws std::invalid_argument otherwise.
date_time parse_date_time(std::string_view text);
std::string format_date(const date_time& t);
std::string format_timestamp(const date_time& t);

std::string encode_oracle_date(const date_time& t);
std::string encode_oracle_timestamp(const date_time& t);
// A canonical timestamp with an optional offset.
std::string encode_oracle_timestamp_tz(std::string_view canonical);
std::string encode_oracle_interval_ym(std::string_view canonical);
std::string encode_oracle_interval_ds(std::string_view canonical);

}  // namespace dumpgen
