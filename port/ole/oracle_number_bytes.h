// oracle_number_bytes: reading Oracle NUMBER's internal form into its exact
// parts, the one decoding that the dump reader and the embedded engine share
// (the way back, a DECIMAL into bytes, is oracle_number::to_bytes).
//
// The form is an exponent byte and up to 20 base-100 digits: a positive
// value has the sign bit of the exponent byte set and stores each digit plus
// one; a negative value stores 101 minus each digit and, when shorter than
// 20 digits, ends in 0x66. The exponent byte is 193 + k (positive) or 62 − k
// (negative) for the base-100 exponent k of the first digit.
//
// Decoding is as lenient as a dump needs: one byte alone is zero whatever
// it is, and a negative value's terminator with no digit before it is zero
// too. What each caller refuses beyond that, and how it says where, is the
// caller's: the decoder names only what is wrong (`byte_fault`).
//
// The short path (at most 9 digit bytes, 18 decimal digits: most values of
// most dumps) is inline, as the reader takes it for every value.
// Plain functions; any thread.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "port/ole/decimal.h"

namespace oracle_number {

// What makes bytes no NUMBER.
enum class byte_fault { none, no_bytes, too_many_digits, digit_out_of_range, exponent_out_of_range };

// The words a message uses for a fault ("a digit byte out of range").
const char* fault_text(byte_fault fault);

// The exact value as ±mantissa × 10^exponent, the mantissa with `digits`
// decimal digits and no zero at either end (zero: mantissa 0, exponent 0).
// A value of 39 or 40 digits keeps its first 38 in the mantissa and the
// rest in the tail (see DECIMAL::make_wide).
struct number_parts {
  uint128_t mantissa = 0;
  int exponent = 0;
  int digits = 1;
  bool negative = false;
  unsigned tail = 0;
  int tail_digits = 0;  // 1 or 2 for a value of 39 or 40 digits
};

// The DECIMAL of the parts; nothing when the value lies below DECIMAL's
// range (leading zero digits at the smallest exponents can put it there).
inline std::optional<DECIMAL> decimal_of(const number_parts& p) {
  return p.tail_digits == 0 ? DECIMAL::make(p.mantissa, p.exponent, p.negative, p.digits)
                            : DECIMAL::make_wide(p.mantissa, p.tail, p.tail_digits, p.exponent, p.negative);
}

namespace detail {

inline constexpr std::uint8_t negative_terminator = 0x66;

inline constexpr std::array<std::uint64_t, 19> powers_of_ten64 = [] {
  std::array<std::uint64_t, 19> p{};
  std::uint64_t v = 1;
  for (auto& e : p) {
    e = v;
    v *= 10;
  }
  return p;
}();

// Decimal digits of v. REQUIRES: 0 < v < 10^18.
inline int decimal_digits(std::uint64_t v) {
  const int guess = (std::bit_width(v) * 1233) >> 12;  // digits − 1, or one less
  return guess + (v >= powers_of_ten64[guess] ? 1 : 0);
}

// The base-100 exponent of the first digit, from the exponent byte.
inline int exponent100_of(std::uint8_t head, bool negative) {
  return negative ? (~head & 0x7F) - 65 : (head & 0x7F) - 65;
}

}  // namespace detail

// Values of at most this many digit bytes are read straight into 64 bits.
inline constexpr std::size_t max_short_digit_bytes = 9;

// A value of at most `max_short_digit_bytes` digit bytes, its digits
// checked: digits 0..last as one integer, `last` the last non-zero digit.
struct short_number {
  std::uint64_t through_last = 0;  // 0: the value is 0
  int last = 0;
  int exponent100 = 0;  // of digit 0
  bool negative = false;

  // The value, when it is whole and below 10^18.
  bool small_whole(std::int64_t* out) const {
    if (through_last == 0) {
      *out = 0;
      return true;
    }
    const int zeros100 = exponent100 - last;  // base-100 zeros after the last digit
    if (zeros100 < 0 || exponent100 > 8) return false;
    const std::uint64_t magnitude = through_last * detail::powers_of_ten64[2 * zeros100];
    *out = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
  }

  // The exact parts, as decode gives them.
  number_parts parts() const {
    if (through_last == 0) return {};
    // A decimal zero at the end is no digit of the mantissa, and leading
    // zero digits add nothing to it.
    const bool drop_last_zero = through_last % 10 == 0;
    const std::uint64_t mantissa = drop_last_zero ? through_last / 10 : through_last;
    return {mantissa, 2 * (exponent100 - last) + (drop_last_zero ? 1 : 0), detail::decimal_digits(mantissa), negative};
  }
};

// Reads a short value into *s. False for bytes that are not one (fewer than
// two bytes, more than `max_short_digit_bytes` digit bytes) and for a digit
// out of range, which sets *fault; *s is then unspecified.
inline bool read_short(const std::uint8_t* p, std::size_t size, short_number* s, byte_fault* fault) {
  if (size < 2) return false;
  const bool negative = (p[0] & 0x80) == 0;
  std::size_t end = size;
  if (negative && p[end - 1] == detail::negative_terminator) --end;
  if (end - 1 > max_short_digit_bytes) return false;
  // A digit is its byte − 1, or 101 − its byte when negative: (byte ^ flip)
  // + add, as ~byte + 102 is 101 − byte. Out of range, either wraps above 99.
  const unsigned flip = negative ? ~0u : 0u;
  const unsigned add = negative ? 102u : ~0u;
  std::uint64_t m = 0;
  for (std::size_t i = 1; i < end; ++i) {
    const unsigned digit = (p[i] ^ flip) + add;
    if (digit > 99) {
      *fault = byte_fault::digit_out_of_range;
      return false;
    }
    m = m * 100 + digit;
    if (digit != 0) {
      s->through_last = m;
      s->last = static_cast<int>(i) - 1;
    }
  }
  s->exponent100 = detail::exponent100_of(p[0], negative);
  s->negative = negative;
  return true;
}

// The exact parts of any value; a fault for bytes that are none (no bytes,
// more than 20 digit bytes, a digit out of range). Leaves the range to
// decimal_of.
byte_fault decode(const std::uint8_t* p, std::size_t size, number_parts* out);

}  // namespace oracle_number
