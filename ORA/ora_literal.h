#pragma once
// The SQL literal forms of values, one function per kind of value (text,
// number, date, bytes, GUID). The pieces of to_oracle_str and
// make_ora_def_val; free functions without state.

#include <string>

#include "port/ole/ole_types.h"

// 'text' with every single quote doubled.
std::u16string quoted_literal(const std::u16string& text);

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
