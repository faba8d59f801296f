// Oracle DATE and TIMESTAMP values.
//
// A DATE is seven bytes: century + 100, year + 100, month, day, hour + 1,
// minute + 1, second + 1. A TIMESTAMP adds the fraction of the second as a
// 4-byte big-endian count of nanoseconds (11 bytes); a TIMESTAMP WITH TIME
// ZONE adds two zone bytes (13), which a date value cannot carry: its date
// and time are read as stored and the zone is left out. Dates before the
// year 1 (a year above 9999 once taken as unsigned) give an empty value.
// Pure functions; any thread.
#pragma once

#include "KXR/kexo_byte_view.h"
#include "TK/ole_var.h"

// Exactly 7 bytes, else "Can't read record. Date error." (level 0).
ole_variant kexo_date_value(kexo_byte_view bytes);

// At least 7 bytes, else the same error; the milliseconds come from the
// fraction when it is there.
ole_variant kexo_timestamp_value(kexo_byte_view bytes);
