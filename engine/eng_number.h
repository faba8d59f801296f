#pragma once
// Exact decimal numbers for Oracle's NUMBER: parsing of numeric literals
// (exponents included), rounding to a column's scale (negative scales too) or
// to a count of significant digits, and the two text forms: the stored form
// ("0.5", "-12.25", plain digits, no exponent) and the form Oracle prints
// when a NUMBER is fetched as text (".5", "-12.25").
// Thread use: plain values; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct decimal {
  bool negative = false;
  std::string digits;  // significant digits, no leading or trailing zeros; empty = 0
  int exponent = 0;    // value = digits x 10^exponent

  bool is_zero() const { return digits.empty(); }
  // Digits before the decimal point (may be 0 or negative for |v| < 1).
  int integer_digits() const { return static_cast<int>(digits.size()) + exponent; }
};

// [+|-]digits[.digits][(e|E)[+|-]digits], blanks around allowed. Nothing
// else is a number.
std::optional<decimal> parse_decimal(std::string_view text);

decimal decimal_from_int(std::int64_t value);
// The shortest decimal that reads back as `value` (finite values only).
decimal decimal_from_double(double value);

// Rounds half away from zero to `scale` digits after the point (a negative
// scale rounds to tens, hundreds, ...).
void round_to_scale(decimal& d, int scale);
// Rounds half away from zero to at most `count` significant digits.
void round_to_significant(decimal& d, int count);

std::optional<std::int64_t> to_int64(const decimal& d);
double to_double(const decimal& d);
std::string to_plain_text(const decimal& d);
std::string to_oracle_text(const decimal& d);

}  // namespace engine
