#include "KXR/kexo_number.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

#include "TK/tk_excep.h"

namespace {

constexpr std::uint8_t negative_terminator = 0x66;
constexpr int max_digit_bytes = 20;

[[noreturn]] void bad_number(const kexo_byte_view& bytes, const char* why) {
  throw tk_exception(
      fmt::format("Can't read record. Invalid NUMBER value at byte offset {}: {}", bytes.origin(), why), tk_level::recoverable);
}

constexpr std::array<uint128_t, DECIMAL::max_digits> powers_of_ten = [] {
  std::array<uint128_t, DECIMAL::max_digits> p{};
  uint128_t v = 1;
  for (auto& e : p) {
    e = v;
    v *= 10;
  }
  return p;
}();

// The exact value as ±mantissa × 10^exponent, the mantissa without leading
// zeros and with `digits` decimal digits; whole numbers at scale 0 when the
// 38 digits allow it (12300, not 123e2). Zero is mantissa 0, exponent 0.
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

// The base-100 digits (0 to 99) of the value, checked, and the exponent of
// the first in base-100 places.
struct base100_digits {
  std::uint8_t digit[max_digit_bytes];
  int count = 0;
  int exponent100 = 0;
  bool negative = false;
};

base100_digits read_digits(const kexo_byte_view& bytes) {
  const std::uint8_t* p = bytes.data();
  base100_digits d;
  d.negative = (p[0] & 0x80) == 0;
  std::size_t end = bytes.size();
  if (d.negative && end > 1 && p[end - 1] == negative_terminator) --end;
  if (end - 1 > max_digit_bytes) bad_number(bytes, "more than 20 digit bytes");
  for (std::size_t i = 1; i < end; ++i) {
    const int digit = d.negative ? 101 - p[i] : p[i] - 1;
    if (digit < 0 || digit > 99) bad_number(bytes, "a digit byte out of range");
    d.digit[d.count++] = static_cast<std::uint8_t>(digit);
  }
  d.exponent100 = d.negative ? (~p[0] & 0x7F) - 65 : (p[0] & 0x7F) - 65;
  return d;
}

// Base-100 digits first..last (neither zero) as one integer; the last
// digit's second decimal digit is left out when `drop_last_zero` (it is 0).
uint128_t mantissa_of(const base100_digits& d, int first, int last, bool drop_last_zero) {
  auto finish = [&](auto m) {
    return drop_last_zero ? m * 10 + d.digit[last] / 10 : m * 100 + d.digit[last];
  };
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
number_parts wide_parts(const base100_digits& d, int first, int last, bool drop_last_zero, int exponent,
                        int digits) {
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

// Whole numbers at scale 0 when the 38 digits allow it (12300, not 123e2).
void to_scale_zero(number_parts* parts) {
  if (parts->exponent > 0 && parts->digits < DECIMAL::max_digits) {
    const int shift = std::min(parts->exponent, DECIMAL::max_digits - parts->digits);
    parts->mantissa *= powers_of_ten[shift];
    parts->exponent -= shift;
    parts->digits += shift;
  }
}

// Any value, through the base-100 digits. REQUIRES: at least two bytes.
number_parts long_parts(const kexo_byte_view& bytes) {
  const base100_digits d = read_digits(bytes);
  int first = 0;
  while (first < d.count && d.digit[first] == 0) ++first;
  if (first == d.count) return {};
  int last = d.count - 1;
  while (d.digit[last] == 0) --last;
  // The value is digits first..last × 100^(exponent100 − last); a decimal
  // zero at either end is no digit of the mantissa.
  const bool drop_last_zero = d.digit[last] % 10 == 0;
  const int exponent = 2 * (d.exponent100 - last) + (drop_last_zero ? 1 : 0);
  const int digits = 2 * (last - first + 1) - (d.digit[first] < 10 ? 1 : 0) - (drop_last_zero ? 1 : 0);
  if (digits > DECIMAL::max_digits) return wide_parts(d, first, last, drop_last_zero, exponent, digits);
  number_parts parts{mantissa_of(d, first, last, drop_last_zero), exponent, digits, d.negative};
  to_scale_zero(&parts);
  return parts;
}

// Values of at most this many digit bytes (18 decimal digits), of either
// sign, are read straight into 64 bits: most values of most dumps.
constexpr std::size_t max_short_digit_bytes = 9;

constexpr std::array<std::uint64_t, 19> powers_of_ten64 = [] {
  std::array<std::uint64_t, 19> p{};
  std::uint64_t v = 1;
  for (auto& e : p) {
    e = v;
    v *= 10;
  }
  return p;
}();

// Decimal digits of v. REQUIRES: 0 < v < 10^18.
int decimal_digits(std::uint64_t v) {
  const int guess = (std::bit_width(v) * 1233) >> 12;  // digits − 1, or one less
  return guess + (v >= powers_of_ten64[guess] ? 1 : 0);
}

// A value of at most `max_short_digit_bytes` digit bytes, its digits checked:
// digits 0..last as one integer, `last` the last non-zero digit.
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
    const std::uint64_t magnitude = through_last * powers_of_ten64[2 * zeros100];
    *out = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
  }

  // The parts by the same rules as long_parts.
  number_parts parts() const {
    if (through_last == 0) return {};
    // A decimal zero at the end is no digit of the mantissa, and leading
    // zero digits add nothing to it.
    const bool drop_last_zero = through_last % 10 == 0;
    const std::uint64_t mantissa = drop_last_zero ? through_last / 10 : through_last;
    number_parts p{mantissa, 2 * (exponent100 - last) + (drop_last_zero ? 1 : 0), decimal_digits(mantissa), negative};
    to_scale_zero(&p);
    return p;
  }
};

// False for a value that is not short, and for one byte alone.
bool read_short(const kexo_byte_view& bytes, short_number* s) {
  if (bytes.size() < 2) return false;
  const std::uint8_t* p = bytes.data();
  const bool negative = (p[0] & 0x80) == 0;
  std::size_t end = bytes.size();
  if (negative && p[end - 1] == negative_terminator) --end;
  if (end - 1 > max_short_digit_bytes) return false;
  // A digit is its byte − 1, or 101 − its byte when negative: (byte ^ flip)
  // + add, as ~byte + 102 is 101 − byte. Out of range, either wraps above 99.
  const unsigned flip = negative ? ~0u : 0u;
  const unsigned add = negative ? 102u : ~0u;
  std::uint64_t m = 0;
  for (std::size_t i = 1; i < end; ++i) {
    const unsigned digit = (p[i] ^ flip) + add;
    if (digit > 99) bad_number(bytes, "a digit byte out of range");
    m = m * 100 + digit;
    if (digit != 0) {
      s->through_last = m;
      s->last = static_cast<int>(i) - 1;
    }
  }
  s->exponent100 = negative ? (~p[0] & 0x7F) - 65 : (p[0] & 0x7F) - 65;
  s->negative = negative;
  return true;
}

number_parts parts_of(const kexo_byte_view& bytes) {
  if (bytes.empty()) bad_number(bytes, "no bytes");
  // One byte alone holds no digits: 0x80 is zero. With digits behind it,
  // 0x80 is the exponent of the smallest values (1e-130 is 80 02).
  if (bytes.size() == 1) return {};
  short_number s;
  if (read_short(bytes, &s)) return s.parts();
  return long_parts(bytes);
}

DECIMAL decimal_of(const number_parts& parts, const kexo_byte_view& bytes) {
  auto value = parts.tail_digits == 0
                   ? DECIMAL::make(parts.mantissa, parts.exponent, parts.negative, parts.digits)
                   : DECIMAL::make_wide(parts.mantissa, parts.tail, parts.tail_digits, parts.exponent, parts.negative);
  if (!value) bad_number(bytes, "exponent out of range");
  return *value;
}

// The value as a 64-bit integer, when it is whole and fits.
bool whole_int64(const number_parts& parts, std::int64_t* out) {
  // 39 or 40 digits never fit 64 bits; a fraction ends in a digit other
  // than 0, and a positive exponent is left only on 38 digits.
  if (parts.tail_digits != 0) return false;
  if (parts.exponent != 0) return false;
  const uint128_t limit = static_cast<uint128_t>(std::numeric_limits<std::int64_t>::max()) + (parts.negative ? 1 : 0);
  if (parts.mantissa > limit) return false;
  const auto magnitude = static_cast<std::uint64_t>(parts.mantissa);
  *out = parts.negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  return true;
}

template <class T>
bool fits(std::int64_t v) {
  return v >= std::numeric_limits<T>::min() && v <= std::numeric_limits<T>::max();
}

// An integer column's own type when the value fits it, else VT_I8.
VARTYPE integer_type(VARTYPE column_vt, std::int64_t v) {
  if (column_vt == VT_I1 && fits<std::int8_t>(v)) return VT_I1;
  if (column_vt == VT_I2 && fits<std::int16_t>(v)) return VT_I2;
  if (column_vt == VT_I4 && fits<std::int32_t>(v)) return VT_I4;
  return VT_I8;
}

bool is_integer_type(VARTYPE vt) { return vt == VT_I1 || vt == VT_I2 || vt == VT_I4 || vt == VT_I8; }

// Any value into any column.
[[gnu::noinline]] void number_into(const kexo_byte_view& bytes, VARTYPE column_vt, bool floating, ole_variant* out) {
  const number_parts parts = parts_of(bytes);
  std::int64_t whole = 0;
  if (!floating && is_integer_type(column_vt) && whole_int64(parts, &whole)) {
    out->set_integer(integer_type(column_vt, whole), whole);
    return;
  }
  const DECIMAL exact = decimal_of(parts, bytes);
  if (floating) {
    out->set_double(exact.to_double());
  } else {
    out->set_decimal(exact);
  }
}

}  // namespace

DECIMAL kexo_number_decimal(kexo_byte_view bytes) { return decimal_of(parts_of(bytes), bytes); }

void kexo_number_into(kexo_byte_view bytes, VARTYPE column_vt, bool floating, ole_variant* out) {
  // Short values of integer and decimal columns are decoded here without a
  // call; every other value, and a fraction or a whole number of 10^18 or
  // more in an integer column, takes the general path.
  short_number s;
  if (floating || !read_short(bytes, &s)) return number_into(bytes, column_vt, floating, out);
  std::int64_t whole = 0;
  if (is_integer_type(column_vt)) {
    if (!s.small_whole(&whole)) return number_into(bytes, column_vt, floating, out);
    return out->set_integer(integer_type(column_vt, whole), whole);
  }
  out->set_decimal(decimal_of(s.parts(), bytes));
}

ole_variant kexo_number_value(kexo_byte_view bytes, VARTYPE column_vt, bool floating) {
  ole_variant v;
  kexo_number_into(bytes, column_vt, floating, &v);
  return v;
}
