/*
 * Parses, rounds and prints decimal numbers held as a sign, a string of digits and a power of ten,
 * and converts them to and from DECIMAL, double and 128-bit integers. Parsing stores no leading
 * zeros, and an empty digit string stands for zero, which the other functions test for. The
 * rounding functions share one routine that drops digits up to a target exponent; limiting the
 * digit count is turned into such a target. Conversions to DECIMAL round first and check the range
 * afterwards, so that a carry is counted.
 */
#include "port/ole/number_text.h"

#include <charconv>
#include <cstdint>
#include <system_error>

namespace ole_detail {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// Reads the exponent digits after 'e'; clamps its magnitude.
bool read_exponent(std::string_view s, std::size_t& i, long long& out) {
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  if (i >= s.size() || !is_digit(s[i])) return false;
  long long v = 0;
  for (; i < s.size() && is_digit(s[i]); ++i) {
    // Past the clamp, digits are still consumed but no longer added, so a long exponent cannot
    // overflow v, and the caller still finds the end of the number.
    if (v < kExponentClamp) v = v * 10 + (s[i] - '0');
  }
  out = neg ? -v : v;
  return true;
}

// Adds one to the last digit: "129" becomes "130" and "99" becomes "100". An empty string becomes
// "1", which round_digits needs when it drops every digit and rounds up, as for 0.7 to a whole
// number.
void increment(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
}

}  // namespace

std::optional<number_text> parse_number_text(std::string_view text) {
  const std::string_view s = trim_blanks(text);
  number_text n;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) n.negative = s[i++] == '-';
  bool any_digit = false, point = false;
  long long fraction_digits = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (is_digit(c)) {
      any_digit = true;
      // Leading zeros are not stored, but those after the point still count as fraction digits:
      // "0.05" gives digits "5" and exponent -2.
      if (!(n.digits.empty() && c == '0')) n.digits += c;
      if (point) ++fraction_digits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // Accepts "5." and ".5", but not a lone sign or point.
  if (!any_digit) return std::nullopt;
  long long exp = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (!read_exponent(s, i, exp)) return std::nullopt;
  }
  // Anything left over, such as a second point or a letter, refuses the whole text.
  if (i != s.size()) return std::nullopt;
  // "1.25e3" has digits "125" and exponent 3 - 2 = 1, which is 1250.
  n.exponent = exp - fraction_digits;
  // "-0" loses its sign, so a parsed zero is never negative.
  if (n.digits.empty()) n.negative = false;
  return n;
}

namespace {

// Drops digits so that exponent >= target; a dropped half rounds up when
// `half_away` or when the kept digits are odd.
void round_digits(number_text& n, long long target, bool half_away) {
  if (n.exponent >= target) return;
  const long long k = target - n.exponent;  // digits to drop
  const long long len = static_cast<long long>(n.digits.size());
  std::string kept;
  bool up = false;
  // When more digits are dropped than there are, the value is below a tenth of the target unit, so
  // kept stays empty and the result is zero.
  if (k <= len) {
    kept = n.digits.substr(0, static_cast<std::size_t>(len - k));
    const char first = n.digits[static_cast<std::size_t>(len - k)];
    const bool rest_nonzero =
        n.digits.find_first_not_of('0', static_cast<std::size_t>(len - k + 1)) != std::string::npos;
    const bool kept_odd = !kept.empty() && ((kept.back() - '0') % 2 == 1);
    // To whole numbers, half to even takes 2.5 to 2, 3.5 to 4 and 2.51 to 3, since a non-zero
    // digit after the 5 puts it above half. With `half_away`, 2.5 gives 3.
    up = first > '5' || (first == '5' && (half_away || rest_nonzero || kept_odd));
  }
  if (up) increment(kept);
  const auto nz = kept.find_first_not_of('0');
  n.digits = nz == std::string::npos ? std::string() : kept.substr(nz);
  n.exponent = target;
  if (n.digits.empty()) n.negative = false;
}

void to_digits(number_text& n, int max_digits, bool half_away) {
  const long long len = static_cast<long long>(n.digits.size());
  if (len <= max_digits) return;
  round_digits(n, n.exponent + (len - max_digits), half_away);
  if (static_cast<long long>(n.digits.size()) > max_digits) {  // 99…9 carried to 100…0
    // The digit removed is a zero from the carry, so raising the exponent by one keeps the value
    // exact.
    n.digits.pop_back();
    ++n.exponent;
  }
}

}  // namespace

void round_half_even(number_text& n, long long target) { round_digits(n, target, false); }

void round_half_away(number_text& n, long long target) { round_digits(n, target, true); }

void round_to_digits(number_text& n, int max_digits) { to_digits(n, max_digits, false); }

void round_half_away_to_digits(number_text& n, int max_digits) { to_digits(n, max_digits, true); }

void strip_trailing_zeros(number_text& n) {
  while (!n.digits.empty() && n.digits.back() == '0') {
    n.digits.pop_back();
    ++n.exponent;
  }
}

std::optional<double> to_double(const number_text& n) {
  if (n.digits.empty()) return n.negative ? -0.0 : 0.0;
  std::string s = n.digits + "e" + std::to_string(n.exponent);
  double v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    // from_chars reports overflow and underflow with the same error; the adjusted exponent tells
    // them apart. 1e400 gives nothing, 1e-400 gives zero with its sign.
    const long long adjusted = n.exponent + static_cast<long long>(n.digits.size()) - 1;
    if (adjusted > 0) return std::nullopt;
    v = 0;
  } else if (r.ec != std::errc()) {
    return std::nullopt;
  }
  return n.negative ? -v : v;
}

std::optional<uint128_t> to_u128(const std::string& digits, long long shift) {
  if (digits.empty()) return uint128_t{0};
  // `shift` is the number of zeros to append. At most 38 digits in total stay below 10^38, which
  // fits 128 bits, so the loops below cannot overflow.
  if (static_cast<long long>(digits.size()) + shift > DECIMAL::max_digits) return std::nullopt;
  uint128_t v = 0;
  for (char c : digits) v = v * 10 + static_cast<unsigned>(c - '0');
  for (long long k = 0; k < shift; ++k) v *= 10;
  return v;
}

std::string u128_to_string(uint128_t v) {
  constexpr std::uint64_t max64 = ~std::uint64_t{0};
  char buf[40];
  if (v <= max64) {
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint64_t>(v));
    return std::string(buf, r.ptr);
  }
  // Blocks of 19 digits from the right: two 128-bit divisions at most.
  constexpr std::uint64_t block = 10'000'000'000'000'000'000ull;
  char* end = buf + sizeof buf;
  char* at = end;
  while (v > max64) {
    std::uint64_t low = static_cast<std::uint64_t>(v % block);
    v /= block;
    // Writes all 19 digits of a block, including its leading zeros. For 10^20 the block is 0 and v
    // becomes 10, giving "10" followed by 19 zeros.
    for (int i = 0; i < 19; ++i, low /= 10) *--at = static_cast<char>('0' + low % 10);
  }
  char head[20];
  const auto r = std::to_chars(head, head + sizeof head, static_cast<std::uint64_t>(v));
  std::string s(head, r.ptr);
  s.append(at, end);
  return s;
}

number_text from_decimal(const DECIMAL& d) {
  number_text n;
  n.negative = d.is_negative();
  n.exponent = d.exponent();
  // Zero gets an empty digit string instead of "0", while its exponent, and so its scale, is kept.
  if (!d.is_zero()) n.digits = d.digit_text();
  return n;
}

std::optional<DECIMAL> to_decimal(number_text n) {
  round_to_digits(n, DECIMAL::max_digits);
  if (n.digits.empty()) {
    // A zero is never refused: its exponent is moved into the range make accepts, -167 to 125, so
    // "0e500" becomes a zero with exponent 125.
    long long e = n.exponent;
    if (e < DECIMAL::min_adjusted_exponent - (DECIMAL::max_digits - 1))
      e = DECIMAL::min_adjusted_exponent - (DECIMAL::max_digits - 1);
    if (e > DECIMAL::max_adjusted_exponent) e = DECIMAL::max_adjusted_exponent;
    return DECIMAL::make(0, static_cast<int>(e), false);
  }
  const long long adjusted = n.exponent + static_cast<long long>(n.digits.size()) - 1;
  // Tested while the exponent is still a long long, so the cast to int below loses nothing.
  if (adjusted < DECIMAL::min_adjusted_exponent || adjusted > DECIMAL::max_adjusted_exponent) return std::nullopt;
  const auto m = to_u128(n.digits, 0);
  if (!m) return std::nullopt;
  return DECIMAL::make(*m, static_cast<int>(n.exponent), n.negative);
}

std::optional<DECIMAL> to_wide_decimal(number_text n) {
  round_to_digits(n, DECIMAL::max_wide_digits);
  // A wide value needs a full 38-digit head and a tail, so shorter results take the ordinary path.
  if (n.digits.size() <= static_cast<std::size_t>(DECIMAL::max_digits)) return to_decimal(std::move(n));
  // Bounds the exponent before it is cast to int; make_digits applies the exact range.
  if (n.exponent < -kExponentClamp || n.exponent > kExponentClamp) return std::nullopt;
  return DECIMAL::make_digits(n.digits, static_cast<int>(n.exponent), n.negative);
}

std::string plain_text(const number_text& in) {
  number_text n = in;
  strip_trailing_zeros(n);
  if (n.digits.empty()) return "0";
  std::string s = n.negative ? "-" : "";
  if (n.exponent >= 0) {
    s += n.digits;
    s.append(static_cast<std::size_t>(n.exponent), '0');
    return s;
  }
  const long long len = static_cast<long long>(n.digits.size());
  // 125 with exponent -2 gives 1 and "1.25"; 5 with exponent -3 gives -2, so two zeros follow "0."
  // and the text is "0.005".
  const long long point = len + n.exponent;  // digits before the point
  if (point <= 0) {
    s += "0.";
    s.append(static_cast<std::size_t>(-point), '0');
    s += n.digits;
  } else {
    s += n.digits.substr(0, static_cast<std::size_t>(point));
    s += '.';
    s += n.digits.substr(static_cast<std::size_t>(point));
  }
  return s;
}

}  // namespace ole_detail
