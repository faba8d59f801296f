// oracle_number_bytes: what makes bytes no NUMBER (the words the reader's
// messages carry), the lenient forms a dump may hold, the short path and
// the general one giving the same parts, and values below the range.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/ole/oracle_number_bytes.h"

namespace {

using oracle_number::byte_fault;
using bytes_t = std::vector<std::uint8_t>;

byte_fault decode(const bytes_t& b, oracle_number::number_parts* parts) {
  return oracle_number::decode(b.data(), b.size(), parts);
}

TEST(oracle_number_bytes, names_what_makes_bytes_no_number) {
  struct row {
    bytes_t bytes;
    byte_fault fault;
    const char* text;
  };
  bytes_t positive21(22, 2);  // an exponent byte and 21 digits
  positive21[0] = 0xC1;
  bytes_t long_bad(15, 2);  // past the short path, a digit byte of 0 at the end
  long_bad[0] = 0xC1;
  long_bad.back() = 0;
  const row rows[] = {
      {{}, byte_fault::no_bytes, "no bytes"},
      {positive21, byte_fault::too_many_digits, "more than 20 digit bytes"},
      {{0xC1, 0x00}, byte_fault::digit_out_of_range, "a digit byte out of range"},
      {{0xC1, 0x65}, byte_fault::digit_out_of_range, "a digit byte out of range"},  // 100
      {{0x3E, 0x65, 0x66}, byte_fault::none, ""},                                   // -1: 101 − 100
      {{0x3E, 0x00, 0x66}, byte_fault::digit_out_of_range, "a digit byte out of range"},
      {long_bad, byte_fault::digit_out_of_range, "a digit byte out of range"},
  };
  for (const row& r : rows) {
    oracle_number::number_parts parts;
    EXPECT_EQ(decode(r.bytes, &parts), r.fault) << r.text;
    if (r.fault != byte_fault::none) {
      EXPECT_STREQ(oracle_number::fault_text(r.fault), r.text);
    }
  }
  EXPECT_STREQ(oracle_number::fault_text(byte_fault::exponent_out_of_range), "exponent out of range");
}

TEST(oracle_number_bytes, reads_a_lone_byte_and_a_bare_terminator_as_zero) {
  for (const bytes_t& b : {bytes_t{0x80}, bytes_t{0x00}, bytes_t{0xFF}, bytes_t{0x3E, 0x66}, bytes_t{0xC1, 0x01}}) {
    oracle_number::number_parts parts;
    parts.mantissa = 7;
    ASSERT_EQ(decode(b, &parts), byte_fault::none);
    EXPECT_EQ(parts.mantissa, 0u);
    EXPECT_EQ(parts.exponent, 0);
  }
}

// The same value through the short path (9 digit bytes at most) and the
// general one (trailing zero digits make it long): the same parts.
TEST(oracle_number_bytes, short_and_long_forms_of_a_value_give_the_same_parts) {
  const bytes_t shorts[] = {{0xC2, 0x02, 0x18, 0x2E},                              // 123.45
                            {0x3D, 0x64, 0x4E, 0x38, 0x66},                        // -123.45
                            {0xC5, 0x0B, 0x01, 0x01, 0x0B},                        // 1000001000
                            {0xBF, 0x0B},                                          // 0.001
                            {0xCA, 100, 100, 100, 100, 100, 100, 100, 100, 100}};  // 18 nines × 10^2
  for (const bytes_t& b : shorts) {
    bytes_t padded = b;
    const bool negative = (b[0] & 0x80) == 0;
    if (negative) padded.pop_back();
    while (padded.size() < 16) padded.push_back(negative ? 101 : 1);  // zero digits
    if (negative) padded.push_back(0x66);
    oracle_number::number_parts a, c;
    ASSERT_EQ(decode(b, &a), byte_fault::none);
    ASSERT_EQ(decode(padded, &c), byte_fault::none);
    EXPECT_TRUE(a.mantissa == c.mantissa && a.exponent == c.exponent && a.digits == c.digits &&
                a.negative == c.negative)
        << oracle_number::decimal_of(a)->to_string() << " vs " << oracle_number::decimal_of(c)->to_string();
  }
}

TEST(oracle_number_bytes, a_value_below_the_range_has_no_decimal) {
  oracle_number::number_parts parts;
  ASSERT_EQ(decode({0x80, 0x02}, &parts), byte_fault::none);  // 1e-130, the smallest
  EXPECT_EQ(oracle_number::decimal_of(parts)->to_string(), "0." + std::string(129, '0') + "1");
  ASSERT_EQ(decode({0x80, 0x01, 0x02}, &parts), byte_fault::none);  // 1e-132
  EXPECT_FALSE(oracle_number::decimal_of(parts));
}

}  // namespace
