#include "port/ole/decimal.h"

#include <limits>

#include "port/ole/number_text.h"

using ole_detail::number_text;

DECIMAL DECIMAL::from_int64(std::int64_t v) {
  DECIMAL d;
  d.negative_ = v < 0;
  d.mantissa_ = v < 0 ? uint128_t(0) - static_cast<uint128_t>(static_cast<__int128>(v))
                      : static_cast<uint128_t>(v);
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

int DECIMAL::digits() const {
  int n = 1;
  for (uint128_t v = mantissa_ / 10; v != 0; v /= 10) ++n;
  return n;
}

bool DECIMAL::set_scale(int s) {
  const auto d = make(mantissa_, -s, negative_);
  if (!d) return false;
  *this = *d;
  return true;
}

std::string DECIMAL::to_string() const { return ole_detail::plain_text(ole_detail::from_decimal(*this)); }

std::string DECIMAL::to_string_with_scale() const {
  std::string s = negative_ ? "-" : "";
  const std::string m = ole_detail::u128_to_string(mantissa_);
  if (exponent_ >= 0) {
    s += m;
    if (mantissa_ != 0) s.append(static_cast<std::size_t>(exponent_), '0');
    return s;
  }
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

std::optional<std::int64_t> DECIMAL::to_int64() const {
  number_text n = ole_detail::from_decimal(*this);
  ole_detail::strip_trailing_zeros(n);
  if (n.exponent < 0 && !n.digits.empty()) return std::nullopt;
  const auto m = ole_detail::to_u128(n.digits, n.digits.empty() ? 0 : n.exponent);
  if (!m) return std::nullopt;
  const uint128_t limit = static_cast<uint128_t>(std::numeric_limits<std::int64_t>::max()) + (negative_ ? 1 : 0);
  if (*m > limit) return std::nullopt;
  return negative_ ? static_cast<std::int64_t>(uint128_t(0) - *m) : static_cast<std::int64_t>(*m);
}

std::optional<std::uint64_t> DECIMAL::to_uint64() const {
  if (negative_) return std::nullopt;
  number_text n = ole_detail::from_decimal(*this);
  ole_detail::strip_trailing_zeros(n);
  if (n.exponent < 0 && !n.digits.empty()) return std::nullopt;
  const auto m = ole_detail::to_u128(n.digits, n.digits.empty() ? 0 : n.exponent);
  if (!m || *m > std::numeric_limits<std::uint64_t>::max()) return std::nullopt;
  return static_cast<std::uint64_t>(*m);
}

double DECIMAL::to_double() const {
  // Always in range: |value| < 1e126 is far below DBL_MAX.
  return ole_detail::to_double(ole_detail::from_decimal(*this)).value_or(0.0);
}

bool DECIMAL::round_to(int decimals) {
  number_text n = ole_detail::from_decimal(*this);
  ole_detail::round_half_even(n, -static_cast<long long>(decimals));
  if (n.digits.empty()) {
    // Zero keeps the requested scale when it can.
    const auto z = make(0, decimals > 0 ? -decimals : 0, false);
    *this = z ? *z : DECIMAL();
    return true;
  }
  const auto d = ole_detail::to_decimal(n);
  if (!d) return false;
  *this = *d;
  return true;
}

std::strong_ordering operator<=>(const DECIMAL& a, const DECIMAL& b) {
  const int sa = a.is_zero() ? 0 : (a.is_negative() ? -1 : 1);
  const int sb = b.is_zero() ? 0 : (b.is_negative() ? -1 : 1);
  if (sa != sb) return sa <=> sb;
  if (sa == 0) return std::strong_ordering::equal;
  number_text na = ole_detail::from_decimal(a), nb = ole_detail::from_decimal(b);
  ole_detail::strip_trailing_zeros(na);
  ole_detail::strip_trailing_zeros(nb);
  const long long ea = na.exponent + static_cast<long long>(na.digits.size());
  const long long eb = nb.exponent + static_cast<long long>(nb.digits.size());
  std::strong_ordering mag = std::strong_ordering::equal;
  if (ea != eb) {
    mag = ea <=> eb;
  } else {
    const int c = na.digits.compare(nb.digits);  // same adjusted exponent: digit strings compare
    mag = c <=> 0;
  }
  if (sa > 0) return mag;
  return 0 <=> mag;  // negative numbers: the larger magnitude is the smaller value
}
