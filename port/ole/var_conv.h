// The OLE Automation conversions between text and numbers that the values
// and dates use, with the results the OLE functions give for locale 1033
// (US English): '.' as the decimal separator whatever the C locale says
// (std::from_chars/to_chars, never atof/printf), rounding to the target's
// scale half to even (banker's rounding) as OLE does it, DISP_E_OVERFLOW for
// a value the target cannot hold and DISP_E_TYPEMISMATCH for bad text. On
// failure the output is left unchanged. Stateless: any thread may call them.
//
// Number text accepted (VarDecFromStr, VarCyFromStr, VarR8FromStr, the
// integer ones): optional blanks, an optional sign, digits with at most one
// '.', at least one digit, an optional exponent (e or E, optional sign,
// digits), optional blanks. No thousands separators, no currency symbol, no
// hexadecimal. Integer targets round a fraction half to even (as OLE does:
// "2.5" → 2, "3.5" → 4) and fail with DISP_E_OVERFLOW outside their range.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "port/ole/decimal.h"
#include "port/ole/ole_types.h"

// DECIMAL from text. More than 38 significant digits are rounded half to
// even to 38 (OLE: "no error if precision is lost"); a magnitude outside
// 1e-130 … 9.99…9e125 is DISP_E_OVERFLOW (a non-zero value that would round
// to below 1e-130 is DISP_E_OVERFLOW too, never a silent zero).
HRESULT VarDecFromStr(std::u16string_view text, LCID lcid, ULONG flags, DECIMAL* out);
HRESULT VarDecFromStr(std::string_view text, LCID lcid, ULONG flags, DECIMAL* out);

// CY from text: rounded half to even to 4 decimals; outside the 64-bit
// range of value × 10^4 is DISP_E_OVERFLOW.
HRESULT VarCyFromStr(std::u16string_view text, LCID lcid, ULONG flags, CY* out);
HRESULT VarCyFromStr(std::string_view text, LCID lcid, ULONG flags, CY* out);

// Text of a DECIMAL / CY: see DECIMAL::to_string (no trailing zeros, no
// exponent, "0." before a fraction, '-' for negatives).
HRESULT VarBstrFromDec(const DECIMAL* in, LCID lcid, ULONG flags, BSTR* out);
HRESULT VarBstrFromCy(CY in, LCID lcid, ULONG flags, BSTR* out);
std::string cy_to_string(CY in);

// Doubles from currency and decimals: the nearest double.
HRESULT VarR8FromCy(CY in, double* out);
HRESULT VarR8FromDec(const DECIMAL* in, double* out);

// Exact or rounded conversions between the number types.
HRESULT VarCyFromDec(const DECIMAL* in, CY* out);  // rounded half to even to 4 decimals
HRESULT VarDecFromCy(CY in, DECIMAL* out);         // exact, scale 4
HRESULT VarCyFromR8(double in, CY* out);           // its shortest text (to_chars), rounded half to even

// Numbers from text (locale 1033 rules above).
HRESULT VarR8FromStr(std::string_view text, LCID lcid, ULONG flags, double* out);
HRESULT VarR4FromStr(std::string_view text, LCID lcid, ULONG flags, float* out);
HRESULT VarI1FromStr(std::string_view text, LCID lcid, ULONG flags, std::int8_t* out);
HRESULT VarUI1FromStr(std::string_view text, LCID lcid, ULONG flags, std::uint8_t* out);
HRESULT VarI2FromStr(std::string_view text, LCID lcid, ULONG flags, std::int16_t* out);
HRESULT VarUI2FromStr(std::string_view text, LCID lcid, ULONG flags, std::uint16_t* out);
HRESULT VarI4FromStr(std::string_view text, LCID lcid, ULONG flags, std::int32_t* out);
HRESULT VarUI4FromStr(std::string_view text, LCID lcid, ULONG flags, std::uint32_t* out);
HRESULT VarI8FromStr(std::string_view text, LCID lcid, ULONG flags, std::int64_t* out);
HRESULT VarUI8FromStr(std::string_view text, LCID lcid, ULONG flags, std::uint64_t* out);
// "True"/"False" (any case; OLE's 1033 names) or a number (non-zero is true).
HRESULT VarBoolFromStr(std::string_view text, LCID lcid, ULONG flags, VARIANT_BOOL* out);

// Locale-independent number text helpers used by the value layer.
// Integers in decimal; doubles as printf's "%.<precision>e" would print them
// in the C locale ("1.5000000000000000e+00"), via std::to_chars.
std::string format_exponent(double v, int precision);
