/*
 * Converts float and double values to bytes that sort like the numbers, and to and from text. Both
 * encoders copy the IEEE bits into an unsigned integer and share sortable_bytes.
 */
#include "test/dumpgen/oracle_float.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace dumpgen {

namespace {

// As a float, 1.0 is 3F800000 and becomes BF 80 00 00; -1.0 is BF800000 and becomes 40 7F FF FF,
// which sorts lower. Shifting the bytes out makes the result independent of the host's byte order.
template <typename Bits>
std::string sortable_bytes(Bits bits) {
    constexpr Bits sign = Bits(1) << (sizeof(Bits) * 8 - 1);
    bits = (bits & sign) ? ~bits : (bits | sign);
    std::string out(sizeof(Bits), '\0');
    for (size_t i = 0; i < sizeof(Bits); ++i) out[sizeof(Bits) - 1 - i] = char(bits >> (8 * i));
    return out;
}

template <typename T>
std::string shortest(T v) {
    char b[64];
    auto r = std::to_chars(b, b + sizeof b, v);
    return std::string(b, r.ptr);
}

// The whole text must be used up, so "1.5x" throws.
template <typename T>
T parse(std::string_view text) {
    T v{};
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size())
        throw std::invalid_argument("not a number: " + std::string(text));
    return v;
}

}  // namespace

std::string encode_binary_float(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return sortable_bytes(bits);
}

std::string encode_binary_double(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return sortable_bytes(bits);
}

std::string canonical_float(float v) { return shortest(v); }
std::string canonical_double(double v) { return shortest(v); }
float parse_float(std::string_view text) { return parse<float>(text); }
double parse_double(std::string_view text) { return parse<double>(text); }

}  // namespace dumpgen
