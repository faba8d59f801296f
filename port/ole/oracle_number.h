// oracle_number: Oracle NUMBER's own rules over DECIMAL, for the code that
// stores and sends numbers as Oracle does (the embedded engine and the
// writer's binds). Where the OLE conversions round half to even, Oracle
// rounds half away from zero; a value is normalized (no trailing zeros in
// the mantissa) so that its digit count is its count of significant digits.
//
// - `parse`: a numeric literal ([+|-]digits[.digits][(e|E)[+|-]digits],
//   blanks around), kept to every digit a NUMBER holds (20 base-100
//   digits: 40 decimal digits, or 39 when they do not pair up; computed
//   values have them), rounded half away from zero beyond; a value below
//   1e-130 becomes zero, one beyond NUMBER's largest is an overflow. A
//   stored value's text (`parse_stored`) and the internal byte form are
//   read the same way.
// - `from_double`: the shortest decimal that reads back as a double, by the
//   same rules.
// - Rounding to a scale (negative scales too) and to significant digits.
// - Oracle's text (".5", "-12.25"), also of any double (BINARY_DOUBLE
//   values lie beyond NUMBER's range).
// - The internal byte form (exponent byte and base-100 digits), as OCI binds
//   it (SQLT_NUM; SQLT_VNU puts its length first).
// Plain functions; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "port/ole/decimal.h"

namespace oracle_number {

// Why a value did not become a NUMBER.
enum class fault { none, not_a_number, overflow };

struct result {
  DECIMAL value;
  fault error = fault::none;
  bool ok() const { return error == fault::none; }
};

result parse(std::string_view text);
// A NUMBER's text as stored (the engine's exact text of a value), read as
// `parse` reads a literal.
result parse_stored(std::string_view text);
// REQUIRES: `value` is finite.
result from_double(double value);

// The same value with the opposite sign (zero stays zero).
DECIMAL negated(const DECIMAL& d);

// Rounds half away from zero to `scale` digits after the point (-2 rounds
// to hundreds). False, value unchanged, when the result leaves the range.
bool round_to_scale(DECIMAL& d, int scale);
// Rounds half away from zero to at most `count` significant digits.
bool round_to_significant(DECIMAL& d, int count);

// Digits before the point; 0 or less for a magnitude below one (0.05 has
// -1). Meaningless for zero.
int integer_digits(const DECIMAL& d);

// Plain text with "0." before a fraction ("0.5", "-12.25", "1000").
std::string plain_text(const DECIMAL& d);
// Oracle's text of a NUMBER: the same without the leading zero (".5").
std::string oracle_text(const DECIMAL& d);
// Oracle's text of the shortest decimal of a finite double, whatever its
// magnitude (1.5e300 is "15" and 299 zeros).
std::string oracle_text(double value);

// The internal form has at most 21 bytes: an exponent byte and up to 20
// base-100 digits (a negative value's shorter digits end in byte 102).
inline constexpr std::size_t max_bytes = 21;
// Writes the internal form of `d` into `out`; returns its length.
std::size_t to_bytes(const DECIMAL& d, unsigned char out[max_bytes]);
// The value of an internal form, decoded as oracle_number_bytes does;
// `not_a_number` for bytes that are none (a digit out of range, the
// infinities, more than 20 digits, a negative value without a digit).
result from_bytes(const unsigned char* bytes, std::size_t size);

}  // namespace oracle_number
