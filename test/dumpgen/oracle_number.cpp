/*
 * Writes decimal text and integers as Oracle NUMBER bytes, and brings decimal text to one
 * canonical spelling. Text first passes through split_decimal, which reduces it to sign, digits
 * and point, so equal values written differently give the same result. The integer encoder skips
 * the text and must yield the same bytes.
 */
#include "test/dumpgen/oracle_number.h"

#include <stdexcept>

namespace dumpgen {

namespace {

struct decimal_parts {
    bool negative = false;
    std::string digits;  // significant digits, no leading or trailing zeros
    int point = 0;       // value = 0.digits * 10^point
};

// "-0012.50" gives negative, digits "125", point 2; "0.005" gives "5" and point -2. Exponents such
// as "1e5" are refused.
decimal_parts split_decimal(std::string_view text) {
    decimal_parts p;
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) p.negative = text[i++] == '-';
    std::string int_part, frac_part;
    bool seen_point = false, seen_digit = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.' && !seen_point) {
            seen_point = true;
        } else if (c >= '0' && c <= '9') {
            (seen_point ? frac_part : int_part).push_back(c);
            seen_digit = true;
        } else {
            throw std::invalid_argument("not a decimal: " + std::string(text));
        }
    }
    if (!seen_digit) throw std::invalid_argument("not a decimal: " + std::string(text));
    size_t lead = int_part.find_first_not_of('0');
    int_part = lead == std::string::npos ? "" : int_part.substr(lead);
    p.digits = int_part + frac_part;
    p.point = static_cast<int>(int_part.size());
    size_t first = p.digits.find_first_not_of('0');
    // Zero drops its sign here, so "-0" equals "0"; callers recognise it by its empty digits.
    if (first == std::string::npos) return decimal_parts{};
    p.digits.erase(0, first);
    p.point -= static_cast<int>(first);
    p.digits.erase(p.digits.find_last_not_of('0') + 1);
    return p;
}

}  // namespace

std::string encode_oracle_number(std::string_view decimal) {
    decimal_parts p = split_decimal(decimal);
    if (p.digits.empty()) return std::string(1, '\x80');
    std::string d = p.digits;
    int point = p.point;
    // 123.45 has point 3, so its digits become 01 23 45 and the bytes C2 02 18 2E.
    if (point % 2 != 0) {  // align the point on a base-100 digit boundary
        d.insert(d.begin(), '0');
        ++point;
    }
    if (d.size() % 2) d.push_back('0');
    size_t pairs = d.size() / 2;
    if (pairs > 20) throw std::invalid_argument("more than 40 digits: " + std::string(decimal));
    int exponent = point / 2 - 1;
    std::string out;
    out.push_back(static_cast<char>(p.negative ? 0x3E - exponent : 0xC1 + exponent));
    for (size_t k = 0; k < pairs; ++k) {
        int digit = (d[2 * k] - '0') * 10 + (d[2 * k + 1] - '0');
        out.push_back(static_cast<char>(p.negative ? 101 - digit : digit + 1));
    }
    // The closing 0x66 is above any negative digit byte, which makes -12 (3E 59 66) sort after
    // -12.5 (3E 59 33 66). With all 20 pairs in use it is left out.
    if (p.negative && pairs < 20) out.push_back(static_cast<char>(0x66));
    return out;
}

std::string encode_oracle_integer(uint64_t v) {
    if (v == 0) return std::string(1, '\x80');
    uint8_t digits[16];
    int n = 0, exponent = -1;
    while (v) {
        digits[n++] = uint8_t(v % 100);
        v /= 100;
        ++exponent;
    }
    // 1200 is stored as C2 0D. The scan stops because zero has already returned above.
    int low = 0;
    while (digits[low] == 0) ++low;  // trailing zero digits are not stored
    std::string out(1, char(0xC1 + exponent));
    for (int k = n - 1; k >= low; --k) out.push_back(char(digits[k] + 1));
    return out;
}

// "007.50" becomes "7.5", ".005" becomes "0.005", and "1200" gets back the zeros that splitting
// removed.
std::string canonical_decimal(std::string_view decimal) {
    decimal_parts p = split_decimal(decimal);
    if (p.digits.empty()) return "0";
    std::string out = p.negative ? "-" : "";
    int n = static_cast<int>(p.digits.size());
    if (p.point <= 0) {
        out += "0." + std::string(-p.point, '0') + p.digits;
    } else if (p.point >= n) {
        out += p.digits + std::string(p.point - n, '0');
    } else {
        out += p.digits.substr(0, p.point) + "." + p.digits.substr(p.point);
    }
    return out;
}

}  // namespace dumpgen
