// Oracle DATE, TIMESTAMP and INTERVAL values.
//
// A DATE is seven bytes: century + 100, year + 100, month, day, hour + 1,
// minute + 1, second + 1. A TIMESTAMP adds the fraction of the second as a
// 4-byte big-endian count of nanoseconds (11 bytes; 7 when the fraction is
// 0). A TIMESTAMP WITH TIME ZONE holds its UTC time so and two zone bytes
// (13): an offset as hour + 20 and minute + 60, or, with the high bit of the
// first set, a time zone region. Dates before the year 1 (a year above 9999
// once taken as unsigned) give an empty value.
//
// An INTERVAL YEAR TO MONTH is 5 bytes: years + 2^31 (4 bytes big-endian),
// months + 60. An INTERVAL DAY TO SECOND is 11: days + 2^31, hours + 60,
// minutes + 60, seconds + 60, nanoseconds + 2^31. Both become the text that
// TO_YMINTERVAL / TO_DSINTERVAL read back: "+01-02", "-03 04:05:06.700000000".
// The bytes are read by port/ole/oracle_datetime; here they become values
// and errors that name their offset. Pure functions; any thread.
#pragma once

#include "KXR/kexo_byte_view.h"
#include "TK/ole_var.h"

// Exactly 7 bytes, else "Can't read record. Date error." (level 0).
ole_variant kexo_date_value(kexo_byte_view bytes);

// 7 or 11 bytes (13: the UTC time of a zoned value, for a column typed
// without zone), else the same error; the whole fraction is kept.
ole_variant kexo_timestamp_value(kexo_byte_view bytes);

// The same two into *out, refilled in place.
void kexo_date_into(kexo_byte_view bytes, ole_variant* out);
void kexo_timestamp_into(kexo_byte_view bytes, ole_variant* out);

// 13 bytes (7 or 11: UTC without zone bytes): the local time with its
// offset. A region zone cannot become an offset here: the UTC time is kept
// with offset 0 and *zone_lost is set (when given).
ole_variant kexo_timestamp_tz_value(kexo_byte_view bytes, bool* zone_lost = nullptr);

// Interval texts; a value of another length, or whose fields disagree in
// sign or lie out of range, is a level-0 error naming the offset.
ole_variant kexo_interval_ym_value(kexo_byte_view bytes);
ole_variant kexo_interval_ds_value(kexo_byte_view bytes);
