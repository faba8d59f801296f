// Internal to port/ole: number text as a digit string and a decimal exponent,
// the common ground of every text ↔ number conversion here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "port/ole/decimal.h"

namespace ole_detail {

// value = (negative ? -1 : 1) × digits × 10^exponent. `digits` has no
// leading zeros; empty means zero. Trailing zeros (the written scale) stay.
struct number_text {
  bool negative = false;
  std::string digits;
  long long exponent = 0;
};

// Exponents beyond this are clamped while parsing (every such value is out
// of every range here, or zero).
inline constexpr long long kExponentClamp = 100000;

// Blanks, sign, digits with at most one '.', exponent, blanks (var_conv.h).
std::optional<number_text> parse_number_text(std::string_view text);

// Drops digits so that exponent >= target, rounding half to even.
void round_half_even(number_text& n, long long target_exponent);

// Drops digits so that exponent >= target, rounding half away from zero.
void round_half_away(number_text& n, long long target_exponent);

// Rounds to at most `max_digits` significant digits, half to even.
void round_to_digits(number_text& n, int max_digits);
// The same, half away from zero (Oracle's rounding).
void round_half_away_to_digits(number_text& n, int max_digits);

// Removes trailing zeros of the digits, raising the exponent.
void strip_trailing_zeros(number_text& n);

// The nearest double; nullopt on overflow (underflow gives ±0).
std::optional<double> to_double(const number_text& n);

// Magnitude digits × 10^shift as an unsigned 128-bit integer; nullopt when
// it has more than 38 digits. REQUIRES: shift >= 0.
std::optional<uint128_t> to_u128(const std::string& digits, long long shift);

std::string u128_to_string(uint128_t v);

// number_text of a DECIMAL and back (nullopt when out of the DECIMAL range;
// more than 38 digits are rounded first).
number_text from_decimal(const DECIMAL& d);
std::optional<DECIMAL> to_decimal(number_text n);
// The same keeping up to 40 digits (a wide DECIMAL); more are rounded.
std::optional<DECIMAL> to_wide_decimal(number_text n);

// Text of a value without exponent and without trailing fraction zeros.
std::string plain_text(const number_text& n);

}  // namespace ole_detail
