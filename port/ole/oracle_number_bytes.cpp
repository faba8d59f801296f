#include "port/ole/oracle_number_bytes.h"

#include <algorithm>

namespace oracle_number {

namespace {

constexpr int max_digit_bytes = 20;

// The base-100 digits (0 to 99) of a value, checked, and the exponent of
// the first in base-100 places.
struct base100_digits {
  std::uint8_t digit[max_digit_bytes];
  int count = 0;
  int exponent100 = 0;
  bool negative = false;
};

byte_fault read_digits(const std::uint8_t* p, std::size_t size, base100_digits* d) {
  d->negative = (p[0] & 0x80) == 0;
  std::size_t end = size;
  if (d->negative && end > 1 && p[end - 1] == detail::negative_terminator) --end;
  if (end - 1 > max_digit_bytes) return byte_fault::too_many_digits;
  for (std::size_t i = 1; i < end; ++i) {
    const int digit = d->negative ? 101 - p[i] : p[i] - 1;
    if (digit < 0 || digit > 99) return byte_fault::digit_out_of_range;
    d->digit[d->count++] = static_cast<std::uint8_t>(digit);
  }
  d->exponent100 = detail::exponent100_of(p[0], d->negative);
  return byte_fault::none;
}

// Base-100 digits first..last (neither zero) as one integer; the last
// digit's second decimal digit is left out when `drop_last_zero` (it is 0).
uint128_t mantissa_of(const base100_digits& d, int first, int last, bool drop_last_zero) {
  auto finish = [&](auto m) { return drop_last_zero ? m * 10 + d.digit[last] / 10 : m * 100 + d.digit[last]; };
  if (last - first < 9) {  // at most 9 base-100 digits: 64 bits are enough
    std::uint64_t m = 0;
    for (int i = first; i < last; ++i) m = m * 100 + d.digit[i];
    return finish(m);
  }
  // Two 64-bit parts joined with one wide multiply: the 9 digits before the
  // last, and those before them (10 at most, and then the first is below
  // 10, as 38 decimal digits are the most: below 10^19).
  const int split = last - 9;
  std::uint64_t high = 0, low = 0;
  for (int i = first; i < split; ++i) high = high * 100 + d.digit[i];
  for (int i = split; i < last; ++i) low = low * 100 + d.digit[i];
  constexpr std::uint64_t hundred_to_the_9th = 1'000'000'000'000'000'000;
  return finish(static_cast<uint128_t>(high) * hundred_to_the_9th + low);
}

// 39 or 40 significant digits, every one kept: a NUMBER holds up to 20
// base-100 digits, and a value computed in Oracle may fill them.
number_parts wide_parts(const base100_digits& d, int first, int last, bool drop_last_zero, int exponent, int digits) {
  number_parts parts{0, exponent, digits, d.negative};
  int decimal = 0;  // decimal digits taken so far
  auto take = [&](unsigned v) {
    if (decimal == 0 && v == 0) return;  // the leading zero of the first base-100 digit
    if (decimal < DECIMAL::max_digits) {
      parts.mantissa = parts.mantissa * 10 + v;
    } else {
      parts.tail = parts.tail * 10 + v;
      ++parts.tail_digits;
    }
    ++decimal;
  };
  for (int i = first; i <= last; ++i) {
    take(d.digit[i] / 10u);
    if (i < last || !drop_last_zero) take(d.digit[i] % 10u);
  }
  return parts;
}

// Any value of two bytes or more, through its base-100 digits.
byte_fault long_parts(const std::uint8_t* p, std::size_t size, number_parts* out) {
  base100_digits d;
  if (const byte_fault f = read_digits(p, size, &d); f != byte_fault::none) return f;
  int first = 0;
  while (first < d.count && d.digit[first] == 0) ++first;
  if (first == d.count) {
    *out = {};
    return byte_fault::none;
  }
  int last = d.count - 1;
  while (d.digit[last] == 0) --last;
  // The value is digits first..last × 100^(exponent100 − last); a decimal
  // zero at either end is no digit of the mantissa.
  const bool drop_last_zero = d.digit[last] % 10 == 0;
  const int exponent = 2 * (d.exponent100 - last) + (drop_last_zero ? 1 : 0);
  const int digits = 2 * (last - first + 1) - (d.digit[first] < 10 ? 1 : 0) - (drop_last_zero ? 1 : 0);
  if (digits > DECIMAL::max_digits) {
    *out = wide_parts(d, first, last, drop_last_zero, exponent, digits);
  } else {
    *out = {mantissa_of(d, first, last, drop_last_zero), exponent, digits, d.negative};
  }
  return byte_fault::none;
}

}  // namespace

const char* fault_text(byte_fault fault) {
  switch (fault) {
    case byte_fault::none: return "no fault";
    case byte_fault::no_bytes: return "no bytes";
    case byte_fault::too_many_digits: return "more than 20 digit bytes";
    case byte_fault::digit_out_of_range: return "a digit byte out of range";
    case byte_fault::exponent_out_of_range: return "exponent out of range";
  }
  return "unknown fault";
}

byte_fault decode(const std::uint8_t* p, std::size_t size, number_parts* out) {
  if (size == 0) return byte_fault::no_bytes;
  // One byte alone holds no digits: 0x80 is zero. With digits behind it,
  // 0x80 is the exponent of the smallest values (1e-130 is 80 02).
  if (size == 1) {
    *out = {};
    return byte_fault::none;
  }
  short_number s;
  byte_fault fault = byte_fault::none;
  if (read_short(p, size, &s, &fault)) {
    *out = s.parts();
    return byte_fault::none;
  }
  if (fault != byte_fault::none) return fault;
  return long_parts(p, size, out);
}

}  // namespace oracle_number
