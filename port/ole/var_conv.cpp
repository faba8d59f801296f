/*
 * Implements the conversions between text, currency, DECIMAL, double and the integer types. Number
 * text is parsed into a number_text, a sign with decimal digits and a power of ten, and rounding
 * and range checks work on that form, so ties are decided on the decimal value and not on a binary
 * approximation. Integers go through integer_from, and the currency conversions that can round or
 * overflow go through cy_from_number. The functions that take a locale check it before they
 * convert, and an output is written only on success.
 */
#include "port/ole/var_conv.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "port/ole/number_text.h"
#include "port/ole/text.h"

using ole_detail::number_text;

namespace {

// Only the low 16 bits, the language part, are compared, so a sort order in the high bits is
// ignored.
bool locale_ok(LCID lcid) { return (lcid & 0xFFFF) == LOCALE_US_ENGLISH || (lcid & 0xFFFF) == LOCALE_NEUTRAL; }

// Text of wide input as UTF-8; a non-ASCII character can never be part of a
// number, so any replacement is harmless.
std::string narrow(std::u16string_view s) { return ole_utf16_to_utf8(s); }

// An integer from number text, rounded half to even, within [lo, hi].
template <class T>
HRESULT integer_from(std::string_view text, LCID lcid, T* out) {
  if (!locale_ok(lcid)) return E_INVALIDARG;
  auto n = ole_detail::parse_number_text(text);
  if (!n) return DISP_E_TYPEMISMATCH;
  // Rounding comes before the sign and range checks, so -0.4 is already 0 when an unsigned target
  // looks at it. Zero has no digits, and its exponent is then passed as 0.
  ole_detail::round_half_even(*n, 0);
  const auto m = ole_detail::to_u128(n->digits, n->digits.empty() ? 0 : n->exponent);
  if (!m) return DISP_E_OVERFLOW;
  using L = std::numeric_limits<T>;
  if (n->negative) {
    // The magnitude of the lowest value is computed in 128 bits, because negating it in T could
    // overflow. For int8_t the limit is 128, so -128 passes and -129 does not.
    const uint128_t limit = uint128_t(0) - static_cast<uint128_t>(static_cast<__int128>(L::min()));
    if (L::min() == 0 && *m != 0) return DISP_E_OVERFLOW;
    if (*m > limit) return DISP_E_OVERFLOW;
    *out = static_cast<T>(-static_cast<__int128>(*m));
  } else {
    if (*m > static_cast<uint128_t>(L::max())) return DISP_E_OVERFLOW;
    *out = static_cast<T>(*m);
  }
  return S_OK;
}

// Zero keeps an empty digit string. Otherwise the units become the digits and the exponent -4
// places the point: 15000 prints as 1.5. The 128-bit magnitude also covers INT64_MIN.
std::string cy_text(std::int64_t v) {
  number_text n;
  n.negative = v < 0;
  const uint128_t mag = v < 0 ? uint128_t(0) - static_cast<uint128_t>(static_cast<__int128>(v)) : uint128_t(v);
  if (mag != 0) n.digits = ole_detail::u128_to_string(mag);
  n.exponent = -4;
  return ole_detail::plain_text(n);
}

// Takes the number by value because rounding changes it. Adding 4 to the exponent turns it into
// currency units: 15 with exponent -1 becomes 15 times 1000, or 15000.
HRESULT cy_from_number(number_text n, CY* out) {
  ole_detail::round_half_even(n, -4);
  const auto m = ole_detail::to_u128(n.digits, n.digits.empty() ? 0 : n.exponent + 4);
  if (!m) return DISP_E_OVERFLOW;
  const uint128_t max = static_cast<uint128_t>(std::numeric_limits<std::int64_t>::max());
  // A negative amount may be one unit larger in magnitude, which admits INT64_MIN.
  if (*m > max + (n.negative ? 1 : 0)) return DISP_E_OVERFLOW;
  out->int64 = n.negative ? static_cast<std::int64_t>(-static_cast<__int128>(*m)) : static_cast<std::int64_t>(*m);
  return S_OK;
}

}  // namespace

HRESULT VarDecFromStr(std::string_view text, LCID lcid, ULONG, DECIMAL* out) {
  if (!locale_ok(lcid)) return E_INVALIDARG;
  const auto n = ole_detail::parse_number_text(text);
  if (!n) return DISP_E_TYPEMISMATCH;
  const auto d = ole_detail::to_decimal(*n);
  if (!d) return DISP_E_OVERFLOW;
  *out = *d;
  return S_OK;
}

HRESULT VarDecFromStr(std::u16string_view text, LCID lcid, ULONG flags, DECIMAL* out) {
  // The temporary string lives until the call has returned, so the view into it stays valid.
  return VarDecFromStr(std::string_view(narrow(text)), lcid, flags, out);
}

HRESULT VarCyFromStr(std::string_view text, LCID lcid, ULONG, CY* out) {
  if (!locale_ok(lcid)) return E_INVALIDARG;
  const auto n = ole_detail::parse_number_text(text);
  if (!n) return DISP_E_TYPEMISMATCH;
  return cy_from_number(*n, out);
}

HRESULT VarCyFromStr(std::u16string_view text, LCID lcid, ULONG flags, CY* out) {
  return VarCyFromStr(std::string_view(narrow(text)), lcid, flags, out);
}

HRESULT VarBstrFromDec(const DECIMAL* in, LCID lcid, ULONG, BSTR* out) {
  if (in == nullptr || out == nullptr) return E_INVALIDARG;
  if (!locale_ok(lcid)) return E_INVALIDARG;
  *out = ole_utf8_to_utf16(in->to_string());
  return S_OK;
}

std::string cy_to_string(CY in) { return cy_text(in.int64); }

HRESULT VarBstrFromCy(CY in, LCID lcid, ULONG, BSTR* out) {
  if (out == nullptr || !locale_ok(lcid)) return E_INVALIDARG;
  *out = ole_utf8_to_utf16(cy_text(in.int64));
  return S_OK;
}

// Goes through decimal digits instead of dividing by 10000, using the same number form as the text
// conversions.
HRESULT VarR8FromCy(CY in, double* out) {
  if (out == nullptr) return E_INVALIDARG;
  number_text n;
  n.negative = in.int64 < 0;
  const uint128_t mag =
      in.int64 < 0 ? uint128_t(0) - static_cast<uint128_t>(static_cast<__int128>(in.int64)) : uint128_t(in.int64);
  if (mag != 0) n.digits = ole_detail::u128_to_string(mag);
  n.exponent = -4;
  *out = ole_detail::to_double(n).value_or(0.0);
  return S_OK;
}

HRESULT VarR8FromDec(const DECIMAL* in, double* out) {
  if (in == nullptr || out == nullptr) return E_INVALIDARG;
  *out = in->to_double();
  return S_OK;
}

HRESULT VarCyFromDec(const DECIMAL* in, CY* out) {
  if (in == nullptr || out == nullptr) return E_INVALIDARG;
  return cy_from_number(ole_detail::from_decimal(*in), out);
}

HRESULT VarDecFromCy(CY in, DECIMAL* out) {
  if (out == nullptr) return E_INVALIDARG;
  // The raw units are loaded as an integer and then given four decimal places, so 15000 becomes
  // 1.5000 without any rounding.
  DECIMAL d = DECIMAL::from_int64(in.int64);
  d.set_scale(4);  // |int64| has at most 19 digits: always in range
  *out = d;
  return S_OK;
}

HRESULT VarCyFromR8(double in, CY* out) {
  if (out == nullptr) return E_INVALIDARG;
  // Infinity and NaN have no digits to round, so both are reported as an overflow.
  if (!std::isfinite(in)) return DISP_E_OVERFLOW;
  char buf[64];
  // The shortest text that reads back as the same double is what gets rounded. 2.00005 is
  // therefore an exact tie, although its binary value is not.
  const auto r = std::to_chars(buf, buf + sizeof buf, in);  // shortest exact text
  const auto n = ole_detail::parse_number_text(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
  if (!n) return DISP_E_TYPEMISMATCH;
  return cy_from_number(*n, out);
}

HRESULT VarR8FromStr(std::string_view text, LCID lcid, ULONG, double* out) {
  if (!locale_ok(lcid)) return E_INVALIDARG;
  const auto n = ole_detail::parse_number_text(text);
  if (!n) return DISP_E_TYPEMISMATCH;
  const auto d = ole_detail::to_double(*n);
  if (!d) return DISP_E_OVERFLOW;
  *out = *d;
  return S_OK;
}

HRESULT VarR4FromStr(std::string_view text, LCID lcid, ULONG flags, float* out) {
  double d = 0;
  const HRESULT hr = VarR8FromStr(text, lcid, flags, &d);
  if (FAILED(hr)) return hr;
  // The range is checked on the double, before the cast, because converting a value beyond the
  // range of float is undefined.
  if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return DISP_E_OVERFLOW;
  *out = static_cast<float>(d);
  return S_OK;
}

HRESULT VarI1FromStr(std::string_view t, LCID l, ULONG, std::int8_t* o) { return integer_from(t, l, o); }
HRESULT VarUI1FromStr(std::string_view t, LCID l, ULONG, std::uint8_t* o) { return integer_from(t, l, o); }
HRESULT VarI2FromStr(std::string_view t, LCID l, ULONG, std::int16_t* o) { return integer_from(t, l, o); }
HRESULT VarUI2FromStr(std::string_view t, LCID l, ULONG, std::uint16_t* o) { return integer_from(t, l, o); }
HRESULT VarI4FromStr(std::string_view t, LCID l, ULONG, std::int32_t* o) { return integer_from(t, l, o); }
HRESULT VarUI4FromStr(std::string_view t, LCID l, ULONG, std::uint32_t* o) { return integer_from(t, l, o); }
HRESULT VarI8FromStr(std::string_view t, LCID l, ULONG, std::int64_t* o) { return integer_from(t, l, o); }
HRESULT VarUI8FromStr(std::string_view t, LCID l, ULONG, std::uint64_t* o) { return integer_from(t, l, o); }

HRESULT VarBoolFromStr(std::string_view text, LCID lcid, ULONG flags, VARIANT_BOOL* out) {
  if (!locale_ok(lcid)) return E_INVALIDARG;
  std::string_view t = text;
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  std::string lower;
  // Only ASCII letters are lowered, by arithmetic, so the C locale has no influence.
  for (char c : t) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  if (lower == "true" || lower == "false") {
    *out = lower == "true" ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  double d = 0;
  // Anything other than the two words has to be a number. The original text is passed on, as the
  // number parser accepts blanks around it itself.
  const HRESULT hr = VarR8FromStr(text, lcid, flags, &d);
  if (hr == DISP_E_OVERFLOW) d = 1;  // too large for a double, but certainly not zero
  else if (FAILED(hr)) return hr;
  *out = d != 0 ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

std::string format_exponent(double v, int precision) {
  char buf[512];
  // to_chars ignores the C locale, so the point stays a point. precision counts the digits after
  // it: 123456 with 6 gives 1.234560e+05.
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, precision);
  return std::string(buf, r.ptr);
}
