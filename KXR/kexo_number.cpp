#include "KXR/kexo_number.h"

#include <fmt/format.h>

#include <limits>
#include <string>

#include "TK/tk_excep.h"

namespace {

constexpr std::uint8_t zero_byte = 0x80;
constexpr std::uint8_t negative_terminator = 0x66;

[[noreturn]] void bad_number(const kexo_byte_view& bytes, const char* why) {
  throw tk_exception(
      fmt::format("Can't read record. Invalid NUMBER value at byte offset {}: {}", bytes.origin(), why), tk_level::recoverable);
}

// Decimal digits of the base-100 digits, two per digit; the value is
// digits × 10^exponent.
struct digit_text {
  char text[48];
  int length = 0;
  int exponent = 0;
};

digit_text base100_digits(const kexo_byte_view& bytes, bool negative) {
  std::size_t end = bytes.size();
  if (negative && end > 1 && bytes.back() == negative_terminator) --end;
  if (end - 1 > 20) bad_number(bytes, "more than 20 digit bytes");
  digit_text d;
  for (std::size_t i = 1; i < end; ++i) {
    int b = bytes[i];
    int digit = negative ? 101 - b : b - 1;
    if (digit < 0 || digit > 99) bad_number(bytes, "a digit byte out of range");
    d.text[d.length++] = static_cast<char>('0' + digit / 10);
    d.text[d.length++] = static_cast<char>('0' + digit % 10);
  }
  // The exponent byte counts base-100 places; its own digit is the first.
  int exponent100 = negative ? (~bytes[0] & 0x7F) - 65 : (bytes[0] & 0x7F) - 65;
  d.exponent = 2 * (exponent100 - static_cast<int>(end - 1) + 1);
  return d;
}

// Rounds the digit text to `keep` digits, half away from zero.
void round_digits(digit_text* d, int keep) {
  bool up = d->text[keep] >= '5';
  d->exponent += d->length - keep;
  d->length = keep;
  for (int i = keep - 1; up && i >= 0; --i) {
    if (d->text[i] == '9') {
      d->text[i] = '0';
    } else {
      ++d->text[i];
      up = false;
    }
  }
  if (up) {  // 99…9 became 100…0
    d->text[0] = '1';
    d->exponent += 1;
  }
}

}  // namespace

DECIMAL kexo_number_decimal(kexo_byte_view bytes) {
  if (bytes.empty()) bad_number(bytes, "no bytes");
  if (bytes.size() == 1) return DECIMAL();  // 0x80 is zero; one byte alone holds no digits
  if (bytes[0] == zero_byte) return DECIMAL();
  bool negative = (bytes[0] & 0x80) == 0;
  digit_text d = base100_digits(bytes, negative);
  int first = 0;
  while (first < d.length && d.text[first] == '0') ++first;
  if (first == d.length) return DECIMAL();
  std::string_view digits(d.text + first, d.length - first);
  while (digits.size() > 1 && digits.back() == '0') {
    digits.remove_suffix(1);
    ++d.exponent;
  }
  digit_text kept;
  kept.length = static_cast<int>(digits.size());
  kept.exponent = d.exponent;
  std::copy(digits.begin(), digits.end(), kept.text);
  if (kept.length > DECIMAL::max_digits) round_digits(&kept, DECIMAL::max_digits);
  uint128_t mantissa = 0;
  for (int i = 0; i < kept.length; ++i) mantissa = mantissa * 10 + (kept.text[i] - '0');
  // Whole numbers keep scale 0 when the digits allow it: 12300, not 123e2.
  while (kept.exponent > 0 && kept.length < DECIMAL::max_digits) {
    mantissa *= 10;
    --kept.exponent;
    ++kept.length;
  }
  auto value = DECIMAL::make(mantissa, kept.exponent, negative);
  if (!value) bad_number(bytes, "exponent out of range");
  return *value;
}

namespace {

template <class T>
bool fits(std::int64_t v) {
  return v >= std::numeric_limits<T>::min() && v <= std::numeric_limits<T>::max();
}

ole_variant integer_value(const DECIMAL& exact, VARTYPE column_vt) {
  auto whole = exact.to_int64();
  if (!whole) return ole_variant(exact);
  std::int64_t v = *whole;
  if (column_vt == VT_I1 && fits<std::int8_t>(v)) return ole_variant(static_cast<signed char>(v));
  if (column_vt == VT_I2 && fits<std::int16_t>(v)) return ole_variant(static_cast<short>(v));
  if (column_vt == VT_I4 && fits<std::int32_t>(v)) return ole_variant(static_cast<int>(v));
  return ole_variant(static_cast<long long>(v));
}

}  // namespace

ole_variant kexo_number_value(kexo_byte_view bytes, VARTYPE column_vt, bool floating) {
  DECIMAL exact = kexo_number_decimal(bytes);
  if (floating) return ole_variant(exact.to_double());
  if (column_vt == VT_I1 || column_vt == VT_I2 || column_vt == VT_I4 || column_vt == VT_I8)
    return integer_value(exact, column_vt);
  return ole_variant(exact);
}
