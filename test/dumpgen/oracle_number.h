// Oracle NUMBER: the base-100 internal form of a decimal value.
//
// A positive number is an exponent byte 0xC1 + E followed by its base-100
// digits, each stored plus one, so that 123.45 (digits 01 23 45, E = 1) is
// C2 02 18 2E. A negative number stores 0x3E - E and each digit as 101 minus
// the digit, ended by 0x66 unless the mantissa is 20 bytes long. Zero is the
// single byte 0x80. Trailing zero digits are not stored.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dumpgen {

// The internal form of a plain decimal text ("-123.45", "0.001", "7").
// Throws std::invalid_argument for other text or more than 40 digits.
std::string encode_oracle_number(std::string_view decimal);

// The internal form of a non-negative integer (the same bytes as
// encode_oracle_number of its decimal text, without parsing one).
std::string encode_oracle_integer(uint64_t v);

// The canonical text of a decimal: no leading '+', no leading zeros, no
// trailing fraction zeros, no trailing '.', "0" for zero, "0.5" not ".5".
std::string canonical_decimal(std::string_view decimal);

}  // namespace dumpgen
