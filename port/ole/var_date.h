// OLE dates: SYSTEMTIME ↔ DATE and the date text parser that stands in for
// VarDateFromStr. Stateless: any thread may call them.
//
// DATE is days since 1899-12-30 00:00 (ole_types.h); before that day the
// integer part counts days back and the fraction is the time of day taken
// positively (-1.25 is 1899-12-29 06:00). The range is 100-01-01
// (-657434) to 9999-12-31 23:59:59 (2958465.99999…).
#pragma once

#include <string_view>

#include "port/ole/ole_types.h"

// SYSTEMTIME → DATE, as SystemTimeToVariantTime: milliseconds are ignored;
// fails (returns 0, *out unchanged) for a year outside 100-9999, a month
// outside 1-12, a day outside 1-31, an hour above 23, a minute or second
// above 59. A day beyond the month's end rolls into the next month (Feb 30
// is Mar 1 or 2), as OLE does. Returns 1 on success.
int SystemTimeToVariantTime(const SYSTEMTIME* st, DATE* out);

// DATE → SYSTEMTIME, as VariantTimeToSystemTime: rounded to the nearest
// second (milliseconds 0), day of week filled in; fails (returns 0) outside
// the DATE range above or for a NaN. Returns 1 on success.
int VariantTimeToSystemTime(DATE in, SYSTEMTIME* out);

// Text → DATE, standing in for VarDateFromStr (lcid and flags are accepted
// for the call's shape; only the forms below, English month names in any
// letter case, exist). Blanks around the text and between the parts are
// allowed. The forms, exactly:
//   YYYY-MM-DD[ HH:MM[:SS]]
//   YYYY-MM-DDTHH:MM:SS
//   MM/DD/YYYY[ HH:MM[:SS]][ AM|PM]
//   DD-MON-YYYY
//   DD-MON-YY          (two-digit year: 00-29 → 2000-2029, 30-99 → 1930-1999,
//                       OLE's default two-digit-year window)
//   MON DD YYYY
//   HH:MM[:SS][ AM|PM] (a time alone: day 0, that is 1899-12-30)
// MON is a month's three-letter abbreviation or its full English name.
// YYYY is 1 to 4 digits (100-9999), MM and DD 1 or 2 digits, HH 0-23 (1-12
// with AM/PM; 12 AM is hour 0, 12 PM hour 12), MM and SS 0-59; the day must
// exist in its month. Anything else is DISP_E_TYPEMISMATCH; a date outside
// the DATE range DISP_E_OVERFLOW. *out is unchanged on failure.
HRESULT VarDateFromStr(std::u16string_view text, LCID lcid, ULONG flags, DATE* out);
HRESULT VarDateFromStr(std::string_view text, LCID lcid, ULONG flags, DATE* out);
