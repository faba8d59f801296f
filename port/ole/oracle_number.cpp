#include "port/ole/oracle_number.h"

#include <charconv>

#include "port/ole/number_text.h"
#include "port/ole/oracle_number_bytes.h"

using ole_detail::number_text;

namespace oracle_number {

namespace {

uint128_t pow10(long long n) {
  uint128_t v = 1;
  for (long long i = 0; i < n; ++i) v *= 10;
  return v;
}

result overflow() { return {DECIMAL(), fault::overflow}; }

long long floor_half(long long v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

// How many base-100 digits hold `count` decimal digits whose last has the
// power 10^exponent: each holds the powers 10^(2k+1) and 10^(2k).
long long base100_count(long long count, long long exponent) {
  return floor_half(exponent + count - 1) - floor_half(exponent) + 1;
}

// The NUMBER of a digit string: `max_digits` significant digits at most,
// rounded half away from zero; zero below NUMBER's smallest magnitude.
result from_number_text(number_text n, int max_digits) {
  const auto lead = n.digits.find_first_not_of('0');
  if (lead == std::string::npos) return {};
  n.digits.erase(0, lead);
  ole_detail::round_half_away_to_digits(n, max_digits);
  ole_detail::strip_trailing_zeros(n);
  if (n.digits.empty()) return {};
  // 40 digits fill 20 base-100 digits only when they pair up; else 39 do.
  if (max_digits > DECIMAL::max_digits && base100_count(static_cast<long long>(n.digits.size()), n.exponent) > 20) {
    ole_detail::round_half_away_to_digits(n, max_digits - 1);
    ole_detail::strip_trailing_zeros(n);
  }
  const long long adjusted = n.exponent + static_cast<long long>(n.digits.size()) - 1;
  if (adjusted < DECIMAL::min_adjusted_exponent) return {};
  if (adjusted > DECIMAL::max_adjusted_exponent) return overflow();
  if (n.digits.size() > static_cast<std::size_t>(DECIMAL::max_digits)) {
    const auto d = DECIMAL::make_digits(n.digits, static_cast<int>(n.exponent), n.negative);
    if (!d) return overflow();
    return {*d};
  }
  const auto m = ole_detail::to_u128(n.digits, 0);
  const auto d =
      m ? DECIMAL::make(*m, static_cast<int>(n.exponent), n.negative, static_cast<int>(n.digits.size())) : std::nullopt;
  if (!d) return overflow();
  return {*d};
}

// Drops the digits below 10^target, rounding half away from zero.
bool round_at(DECIMAL& d, long long target) {
  if (d.is_zero() || d.exponent() >= target) return true;
  if (d.is_wide()) {  // 39 or 40 digits: rare, through the digit text
    number_text n = ole_detail::from_decimal(d);
    ole_detail::round_half_away(n, target);
    ole_detail::strip_trailing_zeros(n);
    if (n.digits.empty()) {
      d = DECIMAL();
      return true;
    }
    const auto r = ole_detail::to_wide_decimal(n);
    if (!r) return false;
    d = *r;
    return true;
  }
  const long long drop = target - d.exponent();
  uint128_t q = 0;
  if (drop <= DECIMAL::max_digits) {  // else the whole mantissa is below half a unit
    const uint128_t unit = pow10(drop);
    q = d.mantissa() / unit;
    const uint128_t rest = d.mantissa() % unit;
    if (rest >= unit - rest) ++q;
  }
  if (q == 0) {
    d = DECIMAL();
    return true;
  }
  while (q % 10 == 0) q /= 10, ++target;
  const auto r = DECIMAL::make(q, static_cast<int>(target), d.is_negative());
  if (!r) return false;
  d = *r;
  return true;
}

std::string without_leading_zero(std::string s) {
  const std::size_t at = s[0] == '-' ? 1 : 0;
  if (s.compare(at, 2, "0.") == 0) s.erase(at, 1);
  return s;
}

// The internal form of a value given as its digits (no leading zero, at
// most 20 base-100 digits) and the power of ten of the last one.
std::size_t wide_to_bytes(std::string_view digits, long long exponent, bool negative, unsigned char out[max_bytes]) {
  while (digits.size() > 1 && digits.back() == '0') digits.remove_suffix(1), ++exponent;
  // Pair the digits around the point: an odd exponent gets a zero after the
  // last digit, an odd count one before the first.
  char paired[2 * 20 + 2];
  std::size_t length = 0;
  const bool lead_zero = (digits.size() + (exponent % 2 != 0 ? 1 : 0)) % 2 != 0;
  if (lead_zero) paired[length++] = '0';
  for (char c : digits) paired[length++] = c;
  if (exponent % 2 != 0) paired[length++] = '0', --exponent;
  const std::size_t pairs = length / 2;
  const long long k = exponent / 2 + static_cast<long long>(pairs) - 1;  // base-100 exponent of the first
  std::size_t size = 0;
  out[size++] = static_cast<unsigned char>(negative ? 62 - k : 193 + k);
  for (std::size_t i = 0; i < pairs; ++i) {
    const int v = (paired[2 * i] - '0') * 10 + (paired[2 * i + 1] - '0');
    out[size++] = static_cast<unsigned char>(negative ? 101 - v : v + 1);
  }
  if (negative && pairs < 20) out[size++] = 102;
  return size;
}

}  // namespace

// Oracle reads a literal into as many digits as a NUMBER holds: 40, or 39
// when they do not pair up into 20 base-100 digits.
result parse(std::string_view text) {
  auto n = ole_detail::parse_number_text(text);
  if (!n) return {DECIMAL(), fault::not_a_number};
  return from_number_text(std::move(*n), DECIMAL::max_wide_digits);
}

result parse_stored(std::string_view text) { return parse(text); }

result from_double(double value) {
  char buf[64];
  const auto written = std::to_chars(buf, buf + sizeof buf, value);
  return parse(std::string_view(buf, static_cast<std::size_t>(written.ptr - buf)));
}

DECIMAL negated(const DECIMAL& d) { return d.with_sign(!d.is_negative()); }

bool round_to_scale(DECIMAL& d, int scale) { return round_at(d, -static_cast<long long>(scale)); }

bool round_to_significant(DECIMAL& d, int count) {
  const int digits = d.digits();
  if (d.is_zero() || digits <= count) return true;
  return round_at(d, static_cast<long long>(d.exponent()) + digits - count);
}

int integer_digits(const DECIMAL& d) { return d.digits() + d.exponent(); }

std::string plain_text(const DECIMAL& d) { return d.to_string(); }

std::string oracle_text(const DECIMAL& d) { return without_leading_zero(d.to_string()); }

std::string oracle_text(double value) {
  char buf[64];
  const auto written = std::to_chars(buf, buf + sizeof buf, value);
  const auto n = ole_detail::parse_number_text(std::string_view(buf, static_cast<std::size_t>(written.ptr - buf)));
  return without_leading_zero(n ? ole_detail::plain_text(*n) : std::string("0"));
}

// The digits pair up around the decimal point: each base-100 digit holds
// the powers 10^(2k+1) and 10^(2k). A positive value's exponent byte is
// 193 + k of its first digit and its digits are stored plus one; a negative
// value's exponent byte is 62 − k, its digits 101 − digit, and fewer than
// 20 digits end in 102. Zero is the single byte 0x80. Both ways work on
// the mantissa itself: no text, no heap, one value after another.
std::size_t to_bytes(const DECIMAL& d, unsigned char out[max_bytes]) {
  if (d.is_zero()) {
    out[0] = 0x80;
    return 1;
  }
  unsigned char low_first[20];
  std::size_t pairs = 0;
  long long k = 0;  // base-100 exponent of the lowest digit
  // The same steps in 64 bits when the mantissa fits: no 128-bit division.
  auto split = [&](auto m) {
    long long e = d.exponent();
    while (m % 10 == 0) m /= 10, ++e;
    k = e / 2;
    if (e % 2 != 0) {  // the last decimal digit is the upper half of its pair
      k = (e - 1) / 2;
      low_first[pairs++] = static_cast<unsigned char>(m % 10 * 10);
      m /= 10;
    }
    for (; m != 0; m /= 100) low_first[pairs++] = static_cast<unsigned char>(m % 100);
  };
  if (d.is_wide()) {
    // The head's 38 digits and the tail's one or two: the tail joins the
    // head's digits one at a time, never beyond 128 bits as a whole.
    const std::string text = d.digit_text();
    if (base100_count(static_cast<long long>(text.size()), d.exponent()) <= 20)
      return wide_to_bytes(text, d.exponent(), d.is_negative(), out);
    // More than a NUMBER holds (a wide value made from text): Oracle's rounding.
    return to_bytes(from_number_text(ole_detail::from_decimal(d), DECIMAL::max_wide_digits).value, out);
  }
  if (d.mantissa() >> 64 == 0) split(static_cast<std::uint64_t>(d.mantissa()));
  else split(d.mantissa());
  k += static_cast<long long>(pairs) - 1;
  const bool negative = d.is_negative();
  std::size_t size = 0;
  out[size++] = static_cast<unsigned char>(negative ? 62 - k : 193 + k);
  for (std::size_t i = pairs; i-- > 0;)
    out[size++] = static_cast<unsigned char>(negative ? 101 - low_first[i] : low_first[i] + 1);
  if (negative && pairs < 20) out[size++] = 102;
  return size;
}

result from_bytes(const unsigned char* bytes, std::size_t size) {
  const result bad{DECIMAL(), fault::not_a_number};
  if (size == 0 || size > max_bytes) return bad;
  // Stricter than a dump's reading: one byte alone is zero only as 0x80
  // (the bare 0x00 is minus infinity), and a negative value needs a digit.
  if (size == 1) return bytes[0] == 0x80 ? result{} : bad;
  if ((bytes[0] & 0x80) == 0 && size == 2 && bytes[1] == detail::negative_terminator) return bad;
  number_parts parts;
  if (decode(bytes, size, &parts) != byte_fault::none) return bad;
  if (const auto d = decimal_of(parts)) return {*d};
  // Outside the range: below it is zero, above it an overflow.
  return parts.exponent < 0 ? result{} : overflow();
}

}  // namespace oracle_number
