// DECIMAL: an exact decimal number wide enough for Oracle NUMBER.
//
// Windows' DECIMAL holds a 96-bit mantissa with a scale of 0 to 28, which
// cannot carry every Oracle NUMBER. Ours is (-1)^negative × mantissa ×
// 10^exponent with a mantissa of at most 38 decimal digits (an unsigned
// 128-bit integer) and a signed exponent. A NUMBER read from a dump may hold
// 39 or 40 digits (20 base-100 digits); such a "wide" value keeps its first
// 38 digits in the 128-bit mantissa and the last one or two in a small tail
// beside it, so that it is carried exactly; only `make_wide` and the
// conversions that must keep every stored digit make one (text parsed by
// the OLE rules is still rounded to 38 digits). A non-zero value's magnitude lies
// between 1e-130 and 9.99…9e125 (38 nines), Oracle NUMBER's whole range: its
// "adjusted exponent" (exponent + digits − 1) is within [-130, 125]. Anything
// outside that is refused by every operation that would make it (a failed
// HRESULT or `false`), never silently changed.
//
// The value keeps the scale it was written with (1.50 has mantissa 150 and
// exponent -2), as Windows keeps a DECIMAL's scale; comparison is by value
// (1.50 == 1.5). Text forms never use an exponent and always use '.'.
// A plain value: copy freely; any thread may use its own values.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "port/ole/ole_types.h"

using uint128_t = unsigned __int128;

class DECIMAL {
 public:
  static constexpr int max_digits = 38;
  // The most digits a value carries: a dump's NUMBER of 20 base-100 digits.
  static constexpr int max_wide_digits = 40;
  static constexpr int min_adjusted_exponent = -130;
  static constexpr int max_adjusted_exponent = 125;

  // Zero (mantissa 0, exponent 0, not negative).
  constexpr DECIMAL() = default;

  // Exact values of integers.
  static DECIMAL from_int64(std::int64_t v);
  static DECIMAL from_uint64(std::uint64_t v);

  // ±mantissa × 10^exponent. Returns nothing when the mantissa has more than
  // 38 digits or the value lies outside the range above. A zero mantissa
  // gives zero with the given exponent (its scale), never negative.
  static std::optional<DECIMAL> make(uint128_t mantissa, int exponent, bool negative);
  // The same for a caller that knows the mantissa's digit count, which
  // saves counting it. REQUIRES: `digits` is the number of decimal digits of
  // `mantissa` (1 for zero).
  // Inline: the dump reader makes one per NUMBER value.
  static std::optional<DECIMAL> make(uint128_t mantissa, int exponent, bool negative, int digits) {
    if (mantissa > max_mantissa) return std::nullopt;
    if (mantissa == 0) {
      // A zero keeps its scale; only keep exponents a non-zero could have.
      if (exponent < min_adjusted_exponent - (max_digits - 1) || exponent > max_adjusted_exponent) return std::nullopt;
      return DECIMAL(0, exponent, false);
    }
    const long long adjusted = static_cast<long long>(exponent) + digits - 1;
    if (adjusted < min_adjusted_exponent || adjusted > max_adjusted_exponent) return std::nullopt;
    return DECIMAL(mantissa, exponent, negative);
  }

  // A value of 39 or 40 digits: ±(head × 10^tail_digits + tail) ×
  // 10^exponent, `head` of exactly 38 digits, `tail` below 10^tail_digits
  // (1 or 2). With tail_digits 0 this is `make`. Returns nothing outside the
  // range or for parts that break these rules.
  static std::optional<DECIMAL> make_wide(uint128_t head, unsigned tail, int tail_digits, int exponent, bool negative);
  // The same from decimal digits (1 to 40 of them, no leading zero).
  static std::optional<DECIMAL> make_digits(std::string_view digits, int exponent, bool negative);

  // As Windows' DECIMAL fields: scale = -exponent (may be negative here).
  // For a wide value the mantissa is its first 38 digits only: see tail().
  uint128_t mantissa() const { return mantissa_; }
  // The digits after the mantissa of a wide value (0 and 0 otherwise).
  unsigned tail() const { return tail_; }
  int tail_digits() const { return tail_digits_; }
  bool is_wide() const { return tail_digits_ != 0; }
  // The same value with the given sign (zero stays positive).
  DECIMAL with_sign(bool negative) const {
    DECIMAL d = *this;
    d.negative_ = negative && !is_zero();
    return d;
  }
  int exponent() const { return exponent_; }
  int scale() const { return -exponent_; }
  bool is_negative() const { return negative_; }
  bool is_zero() const { return mantissa_ == 0; }
  // Number of decimal digits of the mantissa and its tail (1 for zero).
  int digits() const;
  // All digits as text, without sign, point or exponent ("0" for zero).
  std::string digit_text() const;

  // Reinterprets the same mantissa with scale s (exponent -s), as writing a
  // Windows DECIMAL's scale field does: 12345 with scale 2 is 123.45.
  // Returns false (value unchanged) when the result is out of range.
  bool set_scale(int s);

  // Plain text: "-" for negatives, digits, '.' and the fraction without
  // trailing zeros, "0." before a fraction below one; never an exponent.
  // This is VarBstrFromDec's text (1.50 → "1.5", 100 with scale 2 → "1").
  std::string to_string() const;

  // The text with all scale digits kept (1.50 → "1.50"; 1e3 → "1000").
  std::string to_string_with_scale() const;

  // Exact integer value, when the value is integral and fits.
  std::optional<std::int64_t> to_int64() const;
  std::optional<std::uint64_t> to_uint64() const;

  // The nearest double (correctly rounded).
  double to_double() const;

  // Rounds to `decimals` digits after the point, half to even (banker's
  // rounding, as VarDecRound and the OLE conversions do). Never fails for
  // decimals ≥ scale (nothing to do) or a smaller result; returns false
  // when the result would leave the range (rounding 9.99e125 upward).
  bool round_to(int decimals);

  // Comparison by value; the representation (scale) does not matter.
  friend std::strong_ordering operator<=>(const DECIMAL& a, const DECIMAL& b);
  friend bool operator==(const DECIMAL& a, const DECIMAL& b) { return (a <=> b) == 0; }

  // Same value and same scale.
  bool identical(const DECIMAL& o) const {
    return mantissa_ == o.mantissa_ && exponent_ == o.exponent_ && negative_ == o.negative_ && tail_ == o.tail_ &&
           tail_digits_ == o.tail_digits_;
  }

 private:
  // 10^38 − 1.
  static constexpr uint128_t max_mantissa =
      static_cast<uint128_t>(10'000'000'000'000'000'000ull) * 10'000'000'000'000'000'000ull - 1;

  constexpr DECIMAL(uint128_t mantissa, int exponent, bool negative)
      : mantissa_(mantissa), exponent_(exponent), negative_(negative) {}

  // Digits of the head alone.
  int head_digits() const;

  uint128_t mantissa_ = 0;
  std::int32_t exponent_ = 0;
  bool negative_ = false;
  std::uint8_t tail_ = 0;         // wide values: the digits after the 38 of the mantissa
  std::uint8_t tail_digits_ = 0;  // how many: 0, 1 or 2
};
