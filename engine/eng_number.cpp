/*
 * Keeps exact decimal numbers as a string of digits with a power of ten and a sign, and converts
 * them from and to text, integers and doubles. The value is the digits times ten to the exponent,
 * so 12.5 is 125 with exponent -1. Parsing and rounding both end in normalize, and the other
 * functions count on its form: no zeros at either end, and zero as the default decimal without a
 * sign.
 */
#include "engine/eng_number.h"

#include <charconv>
#include <cstdlib>
#include <limits>

namespace engine {

namespace {

void normalize(decimal& d) {
  std::size_t lead = d.digits.find_first_not_of('0');
  if (lead == std::string::npos) {
    d = decimal{};
    return;
  }
  d.digits.erase(0, lead);
  std::size_t last = d.digits.find_last_not_of('0');
  // Each zero dropped from the end raises the exponent by one, so the value stays the same: 00120
  // becomes 12 with exponent 1.
  d.exponent += static_cast<int>(d.digits.size() - 1 - last);
  d.digits.erase(last + 1);
}

// Keeps the first `keep` digits, rounding half away from zero.
void round_digits(decimal& d, int keep) {
  int n = static_cast<int>(d.digits.size());
  if (keep >= n) return;
  // The cut lies above the place before the first digit, so the value is less than half a unit and
  // becomes zero.
  if (keep < 0) {
    d = decimal{};
    return;
  }
  bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
  d.exponent += n - keep;
  d.digits.resize(static_cast<std::size_t>(keep));
  if (up) {
    // Carries through trailing nines: 1995 kept to 3 digits goes from 199 to 200 with exponent 1,
    // normalized to 2 with exponent 3. If all kept digits were nines, or none was kept, a 1 goes
    // in front.
    int i = keep - 1;
    while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') d.digits[static_cast<std::size_t>(i--)] = '0';
    if (i < 0) d.digits.insert(d.digits.begin(), '1');
    else ++d.digits[static_cast<std::size_t>(i)];
  }
  bool negative = d.negative;
  normalize(d);
  if (!d.is_zero()) d.negative = negative;
}

}  // namespace

std::optional<decimal> parse_decimal(std::string_view text) {
  std::size_t i = 0, n = text.size();
  auto blank = [&](std::size_t k) { return text[k] == ' ' || text[k] == '\t'; };
  while (i < n && blank(i)) ++i;
  while (n > i && blank(n - 1)) --n;
  decimal d;
  if (i < n && (text[i] == '+' || text[i] == '-')) d.negative = text[i++] == '-';
  bool any = false;
  while (i < n && text[i] >= '0' && text[i] <= '9') d.digits += text[i++], any = true;
  if (i < n && text[i] == '.') {
    // Fraction digits join the same string and each lowers the exponent, so 1.25 is 125 with
    // exponent -2.
    ++i;
    while (i < n && text[i] >= '0' && text[i] <= '9') d.digits += text[i++], --d.exponent, any = true;
  }
  if (!any) return std::nullopt;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    int exp = 0;
    // from_chars accepts no plus sign, so it is stepped over first.
    auto [p, ec] = std::from_chars(text.data() + i + (i < n && text[i] == '+'), text.data() + n, exp);
    if (ec != std::errc{} || p != text.data() + n) return std::nullopt;
    if (exp > 100000 || exp < -100000) return std::nullopt;
    d.exponent += exp;
    i = n;
  }
  if (i != n) return std::nullopt;
  bool negative = d.negative;
  normalize(d);
  if (!d.is_zero()) d.negative = negative;
  return d;
}

decimal decimal_from_int(std::int64_t value) {
  char buf[32];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return *parse_decimal(std::string_view(buf, static_cast<std::size_t>(p - buf)));
}

decimal decimal_from_double(double value) {
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
  auto d = parse_decimal(std::string_view(buf, static_cast<std::size_t>(p - buf)));
  // Infinity and NaN print as words that parse_decimal refuses, and so give zero.
  return d ? *d : decimal{};
}

void round_to_scale(decimal& d, int scale) {
  if (d.is_zero() || d.exponent >= -scale) return;
  // For 12.345 at scale 2, one of five digits is dropped and 12.35 results. A negative scale
  // rounds left of the point: 1250 at -2 gives 1300.
  round_digits(d, static_cast<int>(d.digits.size()) - (-scale - d.exponent));
}

void round_to_significant(decimal& d, int count) { round_digits(d, count); }

std::optional<std::int64_t> to_int64(const decimal& d) {
  if (d.is_zero()) return 0;
  // In normalized form a negative exponent means a real fraction. Over 19 digits cannot fit, and
  // checking that first also bounds the zeros appended below; from_chars judges the 19-digit
  // cases.
  if (d.exponent < 0 || d.integer_digits() > 19) return std::nullopt;
  std::string text = d.negative ? "-" : "";
  text += d.digits;
  text.append(static_cast<std::size_t>(d.exponent), '0');
  std::int64_t v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc{}) return std::nullopt;
  return v;
}

double to_double(const decimal& d) {
  std::string text = to_plain_text(d);
  return std::strtod(text.c_str(), nullptr);
}

namespace {

std::string unsigned_text(const decimal& d, bool leading_zero) {
  if (d.is_zero()) return "0";
  int point = d.integer_digits();
  std::string out;
  // No digit stands before the point: 123 with exponent -5 needs two zeros after it, giving
  // .00123.
  if (point <= 0) {
    out = leading_zero ? "0." : ".";
    out.append(static_cast<std::size_t>(-point), '0');
    out += d.digits;
  } else if (d.exponent >= 0) {
    out = d.digits;
    out.append(static_cast<std::size_t>(d.exponent), '0');
  } else {
    out = d.digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += d.digits.substr(static_cast<std::size_t>(point));
  }
  return out;
}

}  // namespace

std::string to_plain_text(const decimal& d) {
  return (d.negative ? "-" : "") + unsigned_text(d, true);
}

std::string to_oracle_text(const decimal& d) {
  return (d.negative ? "-" : "") + unsigned_text(d, false);
}

}  // namespace engine
