// oracle_datetime: Oracle's internal forms of DATE, TIMESTAMP (with and
// without zone bytes) and the two INTERVALs, read into fields and written
// from them. The one place that knows these bytes: the dump reader, the
// embedded engine and the writer's DATE binds all come here.
//
// - DATE, 7 bytes: century + 100, year of century + 100, month, day,
//   hour + 1, minute + 1, second + 1 (78 6E 01 01 01 01 01 is 2010-01-01).
// - TIMESTAMP: a DATE and the fraction of the second as a 4-byte
//   big-endian count of nanoseconds (11 bytes; 7 when the fraction is 0).
// - TIMESTAMP WITH TIME ZONE, 13 bytes: the UTC time so and two zone bytes,
//   an offset as hour + 20 and minute + 60, or, with the high bit of the
//   first set, a time zone region.
// - INTERVAL YEAR TO MONTH, 5 bytes: years + 2^31 (4 bytes big-endian),
//   months + 60. INTERVAL DAY TO SECOND, 11: days + 2^31, hours + 60,
//   minutes + 60, seconds + 60, nanoseconds + 2^31.
//
// A DATE is read two ways. Oracle's rules (`check_date`, the engine's) refuse
// every byte out of place. A dump's reading (`read_dump_date`, the
// reader's) is the reader's long-standing leniency, kept so that a dump
// converts as it always has: see there.
//
// The functions take the bytes as a pointer; each says how many it reads
// (REQUIRES). Messages, and where the bytes were, are the caller's.
// Plain functions; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "port/ole/date_time.h"

namespace oracle_datetime {

inline constexpr std::size_t date_size = 7;
inline constexpr std::size_t timestamp_size = 11;
inline constexpr std::size_t timestamp_tz_size = 13;
inline constexpr std::size_t interval_ym_size = 5;
inline constexpr std::size_t interval_ds_size = 11;

// --- DATE ---

// The fields of a DATE, each byte less its bias, unchecked (a year byte of
// 99 is year-of-century −1). REQUIRES: 7 bytes.
date_time date_of(const std::uint8_t* b);

// The first field Oracle refuses, in this order: the year (a century or
// year byte below 100, a year outside 1-9999), the month, the day (one its
// month lacks), the hour, the minute, the second. REQUIRES: 7 bytes.
enum class date_fault { none, year, month, day, hour, minute, second };
date_fault check_date(const std::uint8_t* b);

// A dump's reading of a DATE, as the reader has always read one:
// - the century and year bytes are taken less 100 as unsigned bytes, so a
//   byte below 100 puts the year beyond 9999: `beyond_9999`, a value the
//   reader leaves empty;
// - an hour, minute or second byte of 0 or from 0x80 up reads as 0;
// - the day is checked against 29 February whatever the year, and year 0
//   passes;
// - else `invalid` for a month outside 1-12, a day its month lacks, an hour
//   above 23, a minute or second above 59.
// REQUIRES: 7 bytes.
enum class dump_date { ok, beyond_9999, invalid };
dump_date read_dump_date(const std::uint8_t* b, date_time* out);

// Oracle's 7-byte DATE of `t` (the fraction left out), as OCI carries a
// DATE. REQUIRES: a year from 1 to 9999.
std::array<std::uint8_t, 7> date_bytes(const date_time& t);

// --- TIMESTAMP ---

// The nanoseconds of an 11- or 13-byte TIMESTAMP (bytes 7 to 10); a valid
// one is below 10^9. REQUIRES: 11 bytes.
std::uint32_t fraction_of(const std::uint8_t* b);

// A TIMESTAMP's bytes: 7 when the fraction is 0, else 11; returns how many
// it wrote. REQUIRES: a year from 1 to 9999.
std::size_t timestamp_bytes(const date_time& t, std::uint8_t out[timestamp_size]);

// The zone bytes (bytes 11 and 12) of a TIMESTAMP WITH TIME ZONE.
struct zone {
  bool region = false;  // a time zone region: no offset in the bytes
  int offset_minutes = 0;
  bool valid = true;  // an offset from −14:59 to +14:59 (always, for a region)
};
zone zone_of(std::uint8_t hour_byte, std::uint8_t minute_byte);

// 13 bytes of the UTC time `utc` and its offset in minutes east.
// REQUIRES: a year from 1 to 9999, an offset within ±14:59.
std::array<std::uint8_t, timestamp_tz_size> timestamp_tz_bytes(const date_time& utc, int offset_minutes);

// --- INTERVAL ---

enum class interval_fault { none, month_out_of_range, field_out_of_range, mixed_signs };
// The words a message uses for a fault ("mixes signs").
const char* fault_text(interval_fault fault);

struct year_month {
  std::int64_t years = 0;
  int months = 0;
  bool negative() const { return years < 0 || months < 0; }
};
// REQUIRES: 5 bytes. A month is within ±11 and shares the years' sign.
interval_fault year_month_of(const std::uint8_t* b, year_month* out);
std::array<std::uint8_t, interval_ym_size> interval_ym_bytes(const year_month& v);

struct day_second {
  std::int64_t days = 0;
  int hours = 0, minutes = 0, seconds = 0;
  std::int64_t nanoseconds = 0;
  bool negative() const { return days < 0 || hours < 0 || minutes < 0 || seconds < 0 || nanoseconds < 0; }
};
// REQUIRES: 11 bytes. Hours within ±23, minutes and seconds ±59,
// nanoseconds below a second, all of one sign.
interval_fault day_second_of(const std::uint8_t* b, day_second* out);
std::array<std::uint8_t, interval_ds_size> interval_ds_bytes(const day_second& v);

}  // namespace oracle_datetime
