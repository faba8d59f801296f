#pragma once
// The SQL literal forms of values, one function per kind of value (text,
// number, date, bytes, GUID). The pieces of to_oracle_str and
// make_ora_def_val; free functions without state.

#include <cstdint>
#include <optional>
#include <string>

#include "port/ole/date_time.h"
#include "port/ole/ole_types.h"

// 'text' with every single quote doubled. A NUL inside the text cannot
// travel in a literal: it is joined in as CHR(0) ('AB' || CHR(0) || 'CD').
// `national` writes N'...' (text beyond the database character set).
std::u16string quoted_literal(const std::u16string& text, bool national = false);

// The most bytes Oracle takes in one text literal (ORA-01704 beyond).
inline constexpr std::size_t largest_literal_bytes = 4000;
// The bytes the text between the quotes of quoted_literal(text, national)
// takes on its way to the server, counted so as never to be too few: UTF-8
// for a plain literal (no database character set needs more a character);
// for a national one, whose characters beyond ASCII the client sends as
// \XXXX escapes (OCI_NCHAR_LITERAL_REPLACE_ON), five for each such UTF-16
// unit. A doubled quote counts two.
std::size_t literal_bytes(const std::u16string& text, bool national);

// A text of any length as a CLOB expression: TO_CLOB('...') || TO_CLOB('...')
// in pieces that each stay within a literal's 4000 bytes.
std::u16string clob_literal(const std::u16string& text);

// The shortest decimal that reads back as the value, as a NUMBER literal.
std::u16string shortest_number_literal(double value, bool single);
// A BINARY_DOUBLE (or, `single`, BINARY_FLOAT) literal for every IEEE
// value: 1.5E+300d, BINARY_DOUBLE_NAN, -BINARY_DOUBLE_INFINITY ...
std::u16string binary_floating_literal(double value, bool single);

// The masks of the date and timestamp texts below, and the fraction digits
// a timestamp literal carries (its masks' FFn says the same).
inline constexpr const char16_t* date_mask = u"YYYY-MM-DD HH24:MI:SS";
inline constexpr int literal_fraction_digits = 9;
inline constexpr const char16_t* timestamp_mask = u"YYYY-MM-DD HH24:MI:SS.FF9";
inline constexpr const char16_t* timestamp_tz_mask = u"YYYY-MM-DD HH24:MI:SS.FF9 TZH:TZM";
static_assert(timestamp_mask[24] == u'0' + literal_fraction_digits &&
                  timestamp_tz_mask[24] == u'0' + literal_fraction_digits,
              "a timestamp literal's mask must name the digits its text has");
// "YYYY-MM-DD HH:MM:SS" of a date and time.
std::u16string date_time_text(const date_time& when);
// A UTC offset in minutes as "+HH:MM" or "-HH:MM".
std::u16string zone_offset_text(int minutes);
// The same with the whole fraction (nine digits) and, given a zone, " +HH:MM".
std::u16string timestamp_text(const date_time& when, std::optional<int> zone_minutes);

// to_date('YYYY-MM-DD HH24:MI:SS') of a date and time.
std::u16string date_value_literal(const date_time& when);
// TO_TIMESTAMP('... .fffffffff', '... FF9') with the whole fraction, or,
// given a zone, TO_TIMESTAMP_TZ('... +HH:MM', '... FF9 TZH:TZM').
std::u16string timestamp_value_literal(const date_time& when, std::optional<int> zone_minutes);

// Integer, floating, currency, decimal and boolean value types, written as
// bare numbers.
bool is_numeric_literal_type(VARTYPE type);
// The text itself when it is a plain decimal number (sign, digits, point,
// exponent), else "''" (so NaN, infinity or stray text never reach SQL).
std::u16string number_literal(const std::u16string& text);

// to_date(...) or, for a value with a fraction of a second,
// to_timestamp(... '.FF3'); empty when the text is no valid date.
std::u16string date_literal(const std::u16string& text);

// '1A2B' for the text "0x1A2B" (or decimal digits after a leading digit);
// "''" for anything else.
std::u16string hex_literal(const std::u16string& text);

// HEXTORAW('...') with the GUID's bytes in storage order, when the narrow
// text holds "guid" (or "GUID"), is at least 45 characters long and a
// complete GUID follows in braces; else empty.
std::u16string guid_literal(const std::string& text);
