/*
 * Decides whether a value read from SQLite equals the text expected for an Oracle column, and
 * words both sides for a report. same_cell settles NULL first, then sorts the declared type into a
 * kind and compares by that kind's rule. Numbers, times and intervals are brought to one canonical
 * spelling on both sides, so differences of form do not count. The functions share no state and
 * can be called in any order.
 */
#include "test/e2e/e2e_cells.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace e2e {

namespace {

enum class kind { number, binary_float, binary_double, date, timestamp, interval, bytes, text };

bool starts_with(const std::string& text, const char* head) { return text.rfind(head, 0) == 0; }

kind kind_of(const std::string& type) {
  // Types that carry a length or precision, such as RAW(16) or TIMESTAMP(6) WITH TIME ZONE, match
  // by prefix. A name that passes none of these tests is compared as plain text.
  if (type == "BINARY_FLOAT") return kind::binary_float;
  if (type == "BINARY_DOUBLE") return kind::binary_double;
  if (starts_with(type, "NUMBER") || starts_with(type, "FLOAT")) return kind::number;
  if (type == "DATE") return kind::date;
  if (starts_with(type, "TIMESTAMP")) return kind::timestamp;
  if (starts_with(type, "INTERVAL")) return kind::interval;
  if (starts_with(type, "RAW") || type == "LONG RAW" || type == "BLOB" || type == "SDO_GEOMETRY") return kind::bytes;
  return kind::text;
}

// "-007.50" -> "-7.5"; text that is no plain decimal comes back unchanged.
std::string canonical_decimal(const std::string& text) {
  std::size_t i = 0;
  std::string sign;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) sign = text[i++] == '-' ? "-" : "";
  std::string whole, fraction;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) point = true;
    else if (c >= '0' && c <= '9') (point ? fraction : whole) += c;
    else return text;
  }
  if (whole.empty() && fraction.empty()) return text;
  // With nothing but zeros the search returns npos and erase takes the whole part, hence the "0"
  // put back below. In the fraction npos + 1 wraps to 0, with the same effect.
  whole.erase(0, whole.find_first_not_of('0'));
  fraction.erase(fraction.find_last_not_of('0') + 1);
  if (whole.empty()) whole = "0";
  // Zero loses its sign: "-0.00" becomes "0".
  if (whole == "0" && fraction.empty()) return "0";
  return sign + whole + (fraction.empty() ? "" : "." + fraction);
}

// "2000-01-01 10:00:00.500000 +00:00" -> "2000-01-01 10:00:00.5"; a zone
// away from UTC stays: "... 13:54:22.000 -06:00" -> "... 13:54:22 -06:00".
std::string canonical_time(std::string text) {
  std::string zone;
  if (text.size() > 19 && text.compare(text.size() - 4, 4, " UTC") == 0) {
    text.resize(text.size() - 4);
  } else if (text.size() > 25 && text[text.size() - 3] == ':' &&
             (text[text.size() - 6] == '+' || text[text.size() - 6] == '-')) {
    // The zone is the last six characters, as in "-06:00". It has to come off before the fraction
    // is trimmed, because the trimming works from the end of the text.
    zone = text.substr(text.size() - 6);
    text.resize(text.size() - 6);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (zone == "+00:00" || zone == "-00:00") zone.clear();
  }
  // Nineteen is the length of "2000-01-01 10:00:00", so the search starts right after the seconds.
  const std::size_t point = text.find('.', 19);
  if (point != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  return zone.empty() ? text : text + " " + zone;
}

// "+03 04:05:06.700000000" -> "+03 04:05:06.7": the fraction's digits
// follow the column's declared precision.
std::string canonical_interval(std::string text) {
  // Without a point the trailing zeros belong to the seconds: "+03 04:05:00" has to stay whole.
  if (text.find('.') == std::string::npos) return text;
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

std::string hex_of(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : bytes) {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

std::string text_of(const stored_cell& got) {
  if (got.type == 1) return std::to_string(got.integer);
  if (got.type == 2) return decimal_of(got.real);
  return got.bytes;
}

bool same_number(const std::string& expected, const stored_cell& got) {
  // The expected text is not rounded, so a number with more than 15 significant digits, trailing
  // zeros aside, matches when stored as INTEGER or TEXT but not as REAL.
  if (got.type == 2) return decimal_of(got.real) == canonical_decimal(expected);
  return canonical_decimal(text_of(got)) == canonical_decimal(expected);
}

bool same_ieee(kind k, const std::string& expected, const stored_cell& got) {
  const double value = got.type == 2   ? got.real
                       : got.type == 1 ? double(got.integer)
                                       : std::strtod(got.bytes.c_str(), nullptr);
  // NaN equals nothing, itself included, so it needs a test of its own.
  if (expected == "NaN" || expected == "nan") return std::isnan(value);
  // SQLite keeps a REAL as a double, and the float 0.1 widened to a double is not the double 0.1;
  // both sides are therefore brought to float.
  if (k == kind::binary_float) return float(value) == std::strtof(expected.c_str(), nullptr);
  return value == std::strtod(expected.c_str(), nullptr);
}

}  // namespace

std::string decimal_of(double value) {
  if (!std::isfinite(value)) return value != value ? "NaN" : value > 0 ? "Inf" : "-Inf";
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.14e", value);  // d.dddddddddddddde±x
  const std::string text = digits;
  const std::size_t e = text.find('e');
  const bool negative = text[0] == '-';
  std::string mantissa;
  for (std::size_t i = negative ? 1 : 0; i < e; ++i)
    if (text[i] != '.') mantissa += text[i];
  const int exponent = std::atoi(text.c_str() + e + 1);
  std::string plain;
  // Places the point by the exponent. 0.0025 has exponent -3, so two zeros go before the digits;
  // 1234.5 has exponent 3, so the point falls after the fourth digit. From 1e15 up, zeros are
  // appended to the 15 digits.
  if (exponent < 0) plain = "0." + std::string(-exponent - 1, '0') + mantissa;
  else if (exponent + 1 >= int(mantissa.size())) plain = mantissa + std::string(exponent + 1 - mantissa.size(), '0');
  else plain = mantissa.substr(0, exponent + 1) + "." + mantissa.substr(exponent + 1);
  return canonical_decimal((negative ? "-" : "") + plain);
}

// An empty LOB (EMPTY_CLOB(), EMPTY_BLOB()) is a value of its own, not NULL.
static bool is_lob_type(const std::string& type) { return type == "CLOB" || type == "NCLOB" || type == "BLOB"; }

bool same_cell(const std::string& oracle_type, const cell& expected, const stored_cell& got) {
  const bool lob = is_lob_type(oracle_type);
  const bool got_null = got.type == 5 || (!lob && (got.type == 3 || got.type == 4) && got.bytes.empty());
  const bool expected_null = !expected || (!lob && expected->empty());
  // NULL against a value is a mismatch, NULL against NULL a match. Past this line expected holds a
  // value and may be dereferenced.
  if (got_null || expected_null) return got_null && expected_null;
  switch (kind_of(oracle_type)) {
    case kind::number: return same_number(*expected, got);
    case kind::binary_float:
    case kind::binary_double: return same_ieee(kind_of(oracle_type), *expected, got);
    case kind::date:
    case kind::timestamp: return canonical_time(text_of(got)) == canonical_time(*expected);
    case kind::interval: return canonical_interval(text_of(got)) == canonical_interval(*expected);
    // The stored value may be the raw bytes or hex text already. The second test is exact, so hex
    // text in uppercase does not match a lowercase field.
    case kind::bytes: return hex_of(got.bytes) == *expected || got.bytes == *expected;
    case kind::text: return text_of(got) == *expected;
  }
  return false;
}

namespace {

// Long values are cut for the difference line.
std::string clipped(const std::string& text) {
  return text.size() <= 60 ? text : text.substr(0, 60) + "...(" + std::to_string(text.size()) + " bytes)";
}

}  // namespace

std::string shown(const stored_cell& got) {
  switch (got.type) {
    case 1: return std::to_string(got.integer);
    // The mark separates REAL 5 from INTEGER 5, which would otherwise print alike.
    case 2: return decimal_of(got.real) + " (REAL)";
    case 3: return "'" + clipped(got.bytes) + "'";
    case 4: return "x'" + clipped(hex_of(got.bytes)) + "'";
    default: return "NULL";
  }
}

std::string shown(const cell& expected) { return expected ? "'" + clipped(*expected) + "'" : "NULL"; }

}  // namespace e2e
