#include "KXR/values/kexo_number.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <limits>

#include "TK/tk_excep.h"
#include "port/ole/oracle_number_bytes.h"

using oracle_number::byte_fault;
using oracle_number::number_parts;
using oracle_number::short_number;

namespace {

[[noreturn]] void bad_number(const kexo_byte_view& bytes, byte_fault why) {
  throw tk_exception(fmt::format("Can't read record. Invalid NUMBER value at byte offset {}: {}", bytes.origin(),
                                 oracle_number::fault_text(why)),
                     tk_level::recoverable)
      .at_byte(bytes.origin());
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

// Whole numbers at scale 0 when the 38 digits allow it (12300, not 123e2).
number_parts at_scale_zero(number_parts parts) {
  if (parts.exponent > 0 && parts.digits < DECIMAL::max_digits) {
    const int shift = std::min(parts.exponent, DECIMAL::max_digits - parts.digits);
    parts.mantissa *= powers_of_ten[shift];
    parts.exponent -= shift;
    parts.digits += shift;
  }
  return parts;
}

// The short form's digits, read by the codec; a digit out of range is an
// error here, with the offset.
bool read_short(const kexo_byte_view& bytes, short_number* s) {
  byte_fault fault = byte_fault::none;
  if (oracle_number::read_short(bytes.data(), bytes.size(), s, &fault)) return true;
  if (fault != byte_fault::none) bad_number(bytes, fault);
  return false;
}

// The exact value as ±mantissa × 10^exponent, whole numbers at scale 0 when
// the 38 digits allow it. Zero is mantissa 0, exponent 0.
number_parts parts_of(const kexo_byte_view& bytes) {
  number_parts parts;
  if (const byte_fault f = oracle_number::decode(bytes.data(), bytes.size(), &parts); f != byte_fault::none)
    bad_number(bytes, f);
  return at_scale_zero(parts);
}

DECIMAL decimal_of(const number_parts& parts, const kexo_byte_view& bytes) {
  const auto value = oracle_number::decimal_of(parts);
  if (!value) bad_number(bytes, byte_fault::exponent_out_of_range);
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
  out->set_decimal(decimal_of(at_scale_zero(s.parts()), bytes));
}

ole_variant kexo_number_value(kexo_byte_view bytes, VARTYPE column_vt, bool floating) {
  ole_variant v;
  kexo_number_into(bytes, column_vt, floating, &v);
  return v;
}
