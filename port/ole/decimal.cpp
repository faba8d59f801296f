/*
 * Builds, rescales, rounds, converts and compares exact decimal values. Checked construction goes
 * through make or make_wide, which enforce the digit and exponent limits, while 64-bit integers
 * fit without a check. Rounding, comparison and plain text go through number_text, a digit string
 * with an exponent, and a rounded result comes back through the same checked construction. Integer
 * conversion, and doubles with a small mantissa, work on the mantissa directly. Operations that
 * change a value build the new one first and assign it only on success.
 */
#include "port/ole/decimal.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "port/ole/number_text.h"

using ole_detail::number_text;

namespace {

// 10^0 .. 10^38: a count of digits by comparison, not by division.
struct powers_of_ten {
  uint128_t at[DECIMAL::max_digits + 1];
  constexpr powers_of_ten() : at() {
    uint128_t v = 1;
    // The multiplication after the last entry exceeds 128 bits and wraps, which is defined for
    // unsigned values; that product is never stored.
    for (int i = 0; i <= DECIMAL::max_digits; ++i, v *= 10) at[i] = v;
  }
};
constexpr powers_of_ten kPow10;

// Powers of ten a double holds exactly.
constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactPow10 = 22;

constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();

// The integer a mantissa and exponent make when it is whole and at most
// `limit`.
std::optional<std::uint64_t> whole_value(uint128_t m, int e, std::uint64_t limit) {
  if (m == 0) return 0;
  if (e < 0) {
    // Whole only when the dropped digits are zeros: at most 38 of them.
    if (m <= kU64Max) {
      // 64-bit division is cheaper than 128-bit, so it is used whenever the mantissa fits. 1500
      // with exponent -2 becomes 15; 1505 with exponent -2 stops at its 5 with the exponent still
      // negative, so it is not whole.
      std::uint64_t m64 = static_cast<std::uint64_t>(m);
      for (; e < 0 && m64 % 10 == 0; ++e) m64 /= 10;
      m = m64;
    } else {
      for (; e < 0 && m % 10 == 0; ++e) m /= 10;
    }
    if (e < 0) return std::nullopt;
  }
  if (m > limit) return std::nullopt;
  std::uint64_t v = static_cast<std::uint64_t>(m);
  for (; e > 0; --e) {
    // Tested before multiplying, so v * 10 can neither overflow nor pass the limit. As v is not
    // zero here, the loop ends after about twenty rounds at most, whatever the exponent.
    if (v > limit / 10) return std::nullopt;
    v *= 10;
  }
  return v;
}

}  // namespace

DECIMAL DECIMAL::from_int64(std::int64_t v) {
  DECIMAL d;
  d.negative_ = v < 0;
  // Widened to 128 bits before negating, because the magnitude of the smallest int64, 2^63, does
  // not fit an int64.
  d.mantissa_ = v < 0 ? uint128_t(0) - static_cast<uint128_t>(static_cast<__int128>(v)) : static_cast<uint128_t>(v);
  return d;
}

DECIMAL DECIMAL::from_uint64(std::uint64_t v) {
  DECIMAL d;
  d.mantissa_ = v;
  return d;
}

std::optional<DECIMAL> DECIMAL::make(uint128_t mantissa, int exponent, bool negative) {
  if (mantissa > max_mantissa) return std::nullopt;
  DECIMAL counted;
  counted.mantissa_ = mantissa;
  return make(mantissa, exponent, negative, counted.digits());
}

std::optional<DECIMAL> DECIMAL::make_wide(uint128_t head, unsigned tail, int tail_digits, int exponent, bool negative) {
  if (tail_digits == 0) return tail == 0 ? make(head, exponent, negative) : std::nullopt;
  if (tail_digits > max_wide_digits - max_digits || tail >= (tail_digits == 1 ? 10u : 100u)) return std::nullopt;
  // The head must have exactly 38 digits, so it is never zero. That lets is_zero look at the
  // mantissa alone, and digits() simply add the tail's count.
  if (head < kPow10.at[max_digits - 1] || head > max_mantissa) return std::nullopt;
  // With 40 digits the largest exponent accepted is 86: 86 + 38 + 2 - 1 = 125.
  const long long adjusted = static_cast<long long>(exponent) + max_digits + tail_digits - 1;
  if (adjusted < min_adjusted_exponent || adjusted > max_adjusted_exponent) return std::nullopt;
  DECIMAL d(head, exponent, negative);
  d.tail_ = static_cast<std::uint8_t>(tail);
  d.tail_digits_ = static_cast<std::uint8_t>(tail_digits);
  return d;
}

std::optional<DECIMAL> DECIMAL::make_digits(std::string_view digits, int exponent, bool negative) {
  // A leading zero would make the string's length differ from the digit count, so only "0" itself
  // is let through, as a zero that keeps its exponent.
  if (digits.empty() || digits.size() > static_cast<std::size_t>(max_wide_digits) || digits[0] == '0')
    return digits == "0" ? make(0, exponent, false) : std::nullopt;
  const std::size_t head_count = std::min<std::size_t>(digits.size(), max_digits);
  uint128_t head = 0;
  for (std::size_t i = 0; i < head_count; ++i) {
    if (digits[i] < '0' || digits[i] > '9') return std::nullopt;
    head = head * 10 + static_cast<unsigned>(digits[i] - '0');
  }
  unsigned tail = 0;
  for (std::size_t i = head_count; i < digits.size(); ++i) {
    if (digits[i] < '0' || digits[i] > '9') return std::nullopt;
    tail = tail * 10 + static_cast<unsigned>(digits[i] - '0');
  }
  // With 38 digits or fewer the tail count is 0 and make_wide hands over to make; 40 digits give a
  // tail of two.
  return make_wide(head, tail, static_cast<int>(digits.size() - head_count), exponent, negative);
}

int DECIMAL::digits() const { return head_digits() + tail_digits_; }

std::string DECIMAL::digit_text() const {
  std::string s = ole_detail::u128_to_string(mantissa_);
  // The tens digit is written even when it is 0: a two-digit tail of 5 stands for "05", and
  // dropping the zero would change the value.
  if (tail_digits_ == 2) s += static_cast<char>('0' + tail_ / 10);
  if (tail_digits_ != 0) s += static_cast<char>('0' + tail_ % 10);
  return s;
}

int DECIMAL::head_digits() const {
  // __builtin_clzll is undefined for 0, so zero is answered first.
  if (mantissa_ == 0) return 1;
  const auto high = static_cast<std::uint64_t>(mantissa_ >> 64);
  const int bits =
      high != 0 ? 128 - __builtin_clzll(high) : 64 - __builtin_clzll(static_cast<std::uint64_t>(mantissa_));
  // bits × log10(2), rounded down, is the count of digits or one less.
  const int t = (bits * 1233) >> 12;
  // Both 99 and 100 have 7 bits, so t is 2 for each; comparing with 10^2 then gives 2 digits for
  // 99 and 3 for 100.
  return t + (mantissa_ >= kPow10.at[t] ? 1 : 0);
}

bool DECIMAL::set_scale(int s) {
  // A wide value must be rebuilt with its tail; make would keep only the first 38 digits.
  if (is_wide()) {
    const auto d = make_wide(mantissa_, tail_, tail_digits_, -s, negative_);
    if (!d) return false;
    *this = *d;
    return true;
  }
  const auto d = make(mantissa_, -s, negative_);
  if (!d) return false;
  *this = *d;
  return true;
}

std::string DECIMAL::to_string() const { return ole_detail::plain_text(ole_detail::from_decimal(*this)); }

std::string DECIMAL::to_string_with_scale() const {
  std::string s = negative_ ? "-" : "";
  const std::string m = digit_text();
  if (exponent_ >= 0) {
    s += m;
    // A zero with a positive exponent is written "0", not as a row of zeros.
    if (mantissa_ != 0) s.append(static_cast<std::size_t>(exponent_), '0');
    return s;
  }
  // Position of the point within the digits. 12345 with exponent -2 gives 3 and "123.45"; 5 with
  // exponent -3 gives -2 and "0.005".
  const long long point = static_cast<long long>(m.size()) + exponent_;
  if (point <= 0) {
    s += "0.";
    s.append(static_cast<std::size_t>(-point), '0');
    s += m;
  } else {
    s += m.substr(0, static_cast<std::size_t>(point)) + "." + m.substr(static_cast<std::size_t>(point));
  }
  return s;
}

// A wide value as a value of at most 38 digits when its last digits are
// zeros (a whole number of 39 or more digits fits no 64 bits).
static std::optional<DECIMAL> narrowed(const DECIMAL& d) {
  number_text n = ole_detail::from_decimal(d);
  ole_detail::strip_trailing_zeros(n);
  if (n.digits.size() > static_cast<std::size_t>(DECIMAL::max_digits)) return std::nullopt;
  return ole_detail::to_decimal(n);
}

std::optional<std::int64_t> DECIMAL::to_int64() const {
  if (is_wide()) {
    const auto d = narrowed(*this);
    // The narrowed value has no tail, so this call does not recurse again.
    return d ? d->to_int64() : std::nullopt;
  }
  // A negative value may reach 2^63, one more than a positive one, so that the smallest int64
  // converts.
  const std::uint64_t limit =
      static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative_ ? 1 : 0);
  const auto v = whole_value(mantissa_, exponent_, limit);
  if (!v) return std::nullopt;
  // Negated as unsigned, since 2^63 has no positive int64 form.
  return negative_ ? static_cast<std::int64_t>(std::uint64_t{0} - *v) : static_cast<std::int64_t>(*v);
}

std::optional<std::uint64_t> DECIMAL::to_uint64() const {
  if (negative_) return std::nullopt;
  if (is_wide()) {
    const auto d = narrowed(*this);
    return d ? d->to_uint64() : std::nullopt;
  }
  return whole_value(mantissa_, exponent_, kU64Max);
}

double DECIMAL::to_double() const {
  // A mantissa a double holds exactly, times or over a power of ten it holds
  // exactly, is one correctly rounded operation: the text path's result.
  if (mantissa_ != 0 && mantissa_ <= (uint128_t{1} << 53) && exponent_ >= -kMaxExactPow10 &&
      exponent_ <= kMaxExactPow10) {
    // A wide value never gets here, as its head is at least 10^37, far above 2^53; so no tail is
    // lost.
    const double m = static_cast<double>(static_cast<std::uint64_t>(mantissa_));
    const double v = exponent_ < 0 ? m / kExactPow10[-exponent_] : m * kExactPow10[exponent_];
    return negative_ ? -v : v;
  }
  // Always in range: |value| < 1e126 is far below DBL_MAX.
  return ole_detail::to_double(ole_detail::from_decimal(*this)).value_or(0.0);
}

bool DECIMAL::round_to(int decimals) {
  number_text n = ole_detail::from_decimal(*this);
  // Keeping `decimals` places means a last digit worth 10^-decimals. 2.345 to 2 places has target
  // -2 and becomes 2.34, as the 4 is even.
  ole_detail::round_half_even(n, -static_cast<long long>(decimals));
  if (n.digits.empty()) {
    // Zero keeps the requested scale when it can.
    const auto z = make(0, decimals > 0 ? -decimals : 0, false);
    *this = z ? *z : DECIMAL();
    return true;
  }
  // A value of 39 or 40 digits keeps the digits the rounding leaves.
  const auto d = is_wide() ? ole_detail::to_wide_decimal(n) : ole_detail::to_decimal(n);
  // A carry can push the value out of range: 9.9e125 rounded to -125 decimals becomes 10 with
  // exponent 125, adjusted exponent 126. The old value then stays.
  if (!d) return false;
  *this = *d;
  return true;
}

std::strong_ordering operator<=>(const DECIMAL& a, const DECIMAL& b) {
  const int sa = a.is_zero() ? 0 : (a.is_negative() ? -1 : 1);
  const int sb = b.is_zero() ? 0 : (b.is_negative() ? -1 : 1);
  if (sa != sb) return sa <=> sb;
  // Zeros of different scales are equal; past this point both values have digits.
  if (sa == 0) return std::strong_ordering::equal;
  number_text na = ole_detail::from_decimal(a), nb = ole_detail::from_decimal(b);
  // Without stripping, "150" would compare greater than "15" although 1.50 equals 1.5.
  ole_detail::strip_trailing_zeros(na);
  ole_detail::strip_trailing_zeros(nb);
  const long long ea = na.exponent + static_cast<long long>(na.digits.size());
  const long long eb = nb.exponent + static_cast<long long>(nb.digits.size());
  std::strong_ordering mag = std::strong_ordering::equal;
  if (ea != eb) {
    mag = ea <=> eb;
  } else {
    // The strings compare like fractions aligned at their first digit: for 1.5 and 2, "15" sorts
    // before "2".
    const int c = na.digits.compare(nb.digits);  // same adjusted exponent: digit strings compare
    mag = c <=> 0;
  }
  if (sa > 0) return mag;
  return 0 <=> mag;  // negative numbers: the larger magnitude is the smaller value
}
