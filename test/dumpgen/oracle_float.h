// Oracle BINARY_FLOAT and BINARY_DOUBLE internal forms, and their canonical
// text (the shortest decimal that reads back to the same value).
#pragma once

#include <string>
#include <string_view>

namespace dumpgen {

// guess: the IEEE bits big-endian, with the sign bit set for a positive
// value and every bit inverted for a negative one (a byte order that sorts
// like the values).
std::string encode_binary_float(float v);
std::string encode_binary_double(double v);

std::string canonical_float(float v);
std::string canonical_double(double v);

float parse_float(std::string_view text);
double parse_double(std::string_view text);

}  // namespace dumpgen
