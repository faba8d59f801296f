// oracle_number: literals kept to the 40 digits a NUMBER holds, the
// range (underflow to zero, overflow refused), rounding to a scale and to
// significant digits, Oracle's text, and the internal byte form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/ole/oracle_number.h"

namespace {

using oracle_number::fault;

const std::string nines38(38, '9');

DECIMAL value_of(const std::string& text) {
  const auto r = oracle_number::parse(text);
  EXPECT_TRUE(r.ok()) << text;
  return r.value;
}

struct parse_case {
  std::string text;
  fault error;
  std::string plain;  // when parsed
};

TEST(oracle_number, parses_literals_to_numbers_of_40_digits) {
  const std::vector<parse_case> cases = {
      {"42", fault::none, "42"},
      {" -1.2500000000000000e+01 ", fault::none, "-12.5"},
      {"-0", fault::none, "0"},
      {"0.000e500000", fault::none, "0"},
      {".5", fault::none, "0.5"},
      {"1.5E+20", fault::none, "150000000000000000000"},
      {"12345678901234567890123456789012345678", fault::none, "12345678901234567890123456789012345678"},
      // 39 and 40 digits that pair up into 20 base-100 digits are kept.
      {"1421.651162790697674418604651162790697674", fault::none, "1421.651162790697674418604651162790697674"},
      {"-123456789012345678901234567890123456785", fault::none, "-123456789012345678901234567890123456785"},
      {nines38 + "9", fault::none, nines38 + "9"},
      // A 41st digit rounds half away from zero, both signs; a carry adds a digit.
      {"123456789012345678901234567890123456789050", fault::none, "123456789012345678901234567890123456789100"},
      {"-123456789012345678901234567890123456789050", fault::none, "-123456789012345678901234567890123456789100"},
      {"123456789012345678901234567890123456789049", fault::none, "123456789012345678901234567890123456789000"},
      {nines38 + "9999", fault::none, "1" + std::string(42, '0')},
      // Digits that do not pair up fill a 21st base-100 digit at 40: 39 are kept.
      {"1.234567890123456789012345678901234567895", fault::none, "1.2345678901234567890123456789012345679"},
      {"12345678901234567890123456789012345678905", fault::none, "12345678901234567890123456789012345678900"},
      // The smallest magnitude stays; anything below it is zero.
      {"1e-130", fault::none, "0." + std::string(129, '0') + "1"},
      {"-1e-130", fault::none, "-0." + std::string(129, '0') + "1"},
      {"9.99e-131", fault::none, "0"},
      {"1e-100000000", fault::none, "0"},
      // The largest magnitude stays; beyond it, or rounded beyond it, is an overflow.
      {"9." + std::string(37, '9') + "e125", fault::none, nines38 + std::string(88, '0')},
      {"1e126", fault::overflow, ""},
      {"-9." + std::string(40, '9') + "e125", fault::overflow, ""},
      {"1e100000000", fault::overflow, ""},
      {"", fault::not_a_number, ""},
      {"1e", fault::not_a_number, ""},
      {"1,5", fault::not_a_number, ""},
      {"--1", fault::not_a_number, ""},
      {"inf", fault::not_a_number, ""},
  };
  for (const auto& c : cases) {
    const auto r = oracle_number::parse(c.text);
    EXPECT_EQ(r.error, c.error) << c.text;
    if (c.error == fault::none) {
      EXPECT_EQ(oracle_number::plain_text(r.value), c.plain) << c.text;
    }
  }
}

TEST(oracle_number, values_are_normalized_so_digits_count_significant_ones) {
  EXPECT_EQ(value_of("1.500").digits(), 2);
  EXPECT_EQ(value_of("1200").digits(), 2);
  EXPECT_EQ(oracle_number::integer_digits(value_of("1200")), 4);
  EXPECT_EQ(oracle_number::integer_digits(value_of("0.05")), -1);
}

struct round_case {
  std::string text;
  int places;
  bool ok;
  std::string plain;
};

TEST(oracle_number, rounds_half_away_from_zero_to_a_scale) {
  const std::vector<round_case> cases = {
      {"2.5", 0, true, "3"},
      {"-2.5", 0, true, "-3"},
      {"2.4999", 0, true, "2"},
      {"12351", -2, true, "12400"},
      {"-12350", -2, true, "-12400"},
      {"49", -2, true, "0"},
      {"50", -2, true, "100"},
      {"9999950", -2, true, "10000000"},
      {"0.005", 2, true, "0.01"},
      {"-0.004", 2, true, "0"},
      {"12345.678", 2, true, "12345.68"},
      {"1e-130", 129, true, "0"},
      {"1e-130", 130, true, "0." + std::string(129, '0') + "1"},
      {"1.5", 5, true, "1.5"},
      // Rounding past NUMBER's largest value is refused, the value kept.
      {"9." + std::string(37, '9') + "e125", -124, false, nines38 + std::string(88, '0')},
  };
  for (const auto& c : cases) {
    DECIMAL d = value_of(c.text);
    EXPECT_EQ(oracle_number::round_to_scale(d, c.places), c.ok) << c.text << " to " << c.places;
    EXPECT_EQ(oracle_number::plain_text(d), c.plain) << c.text << " to " << c.places;
  }
}

TEST(oracle_number, rounds_half_away_from_zero_to_significant_digits) {
  const std::vector<round_case> cases = {
      {"0.123456789", 3, true, "0.123"},
      {"-0.1235", 3, true, "-0.124"},
      {"9.99", 2, true, "10"},
      {"123456", 2, true, "120000"},
      {"1.5", 38, true, "1.5"},
      {"9." + std::string(37, '9') + "e125", 37, false, nines38 + std::string(88, '0')},
  };
  for (const auto& c : cases) {
    DECIMAL d = value_of(c.text);
    EXPECT_EQ(oracle_number::round_to_significant(d, c.places), c.ok) << c.text << " to " << c.places;
    EXPECT_EQ(oracle_number::plain_text(d), c.plain) << c.text << " to " << c.places;
  }
}

TEST(oracle_number, prints_oracle_text_without_the_leading_zero) {
  EXPECT_EQ(oracle_number::oracle_text(value_of("0.5")), ".5");
  EXPECT_EQ(oracle_number::oracle_text(value_of("-0.05")), "-.05");
  EXPECT_EQ(oracle_number::oracle_text(value_of("-12.25")), "-12.25");
  EXPECT_EQ(oracle_number::oracle_text(value_of("100")), "100");
  EXPECT_EQ(oracle_number::oracle_text(DECIMAL()), "0");
  // Doubles by their shortest decimal, NUMBER's range or not.
  EXPECT_EQ(oracle_number::oracle_text(0.1), ".1");
  EXPECT_EQ(oracle_number::oracle_text(-0.0), "0");
  EXPECT_EQ(oracle_number::oracle_text(1.5e300), "15" + std::string(299, '0'));
  EXPECT_EQ(oracle_number::plain_text(oracle_number::from_double(0.1).value), "0.1");
  EXPECT_EQ(oracle_number::from_double(1e126).error, fault::overflow);
  EXPECT_EQ(oracle_number::plain_text(oracle_number::from_double(1e-200).value), "0");
}

TEST(oracle_number, negation_keeps_zero_unsigned) {
  EXPECT_EQ(oracle_number::plain_text(oracle_number::negated(value_of("1.5"))), "-1.5");
  EXPECT_EQ(oracle_number::plain_text(oracle_number::negated(value_of("-1.5"))), "1.5");
  EXPECT_FALSE(oracle_number::negated(DECIMAL()).is_negative());
}

std::string hex(const unsigned char* bytes, std::size_t size) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    if (i) out += ' ';
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

std::vector<unsigned char> bytes_of(const std::string& hex_text) {
  std::vector<unsigned char> out;
  for (std::size_t i = 0; i + 1 < hex_text.size(); i += 3)
    out.push_back(static_cast<unsigned char>(std::stoi(hex_text.substr(i, 2), nullptr, 16)));
  return out;
}

struct bytes_case {
  std::string text;
  std::string bytes;
};

TEST(oracle_number, internal_form_both_ways) {
  std::string largest = "FF";
  for (int i = 0; i < 19; ++i) largest += " 64";
  std::string most_negative = "00";
  for (int i = 0; i < 19; ++i) most_negative += " 02";
  // 38 nines with one in the fraction: the last digit's decimal zero must
  // not outgrow the mantissa.
  std::string nines_with_a_fraction = "D3 0A";
  for (int i = 0; i < 18; ++i) nines_with_a_fraction += " 64";
  nines_with_a_fraction += " 5B";
  const std::vector<bytes_case> cases = {
      {"0", "80"},
      {"1", "C1 02"},
      {"100", "C2 02"},
      {"123.45", "C2 02 18 2E"},
      {"1.5", "C1 02 33"},
      {"0.5", "C0 33"},
      {"-1", "3E 64 66"},
      {"-100", "3D 64 66"},
      {"-1.5", "3E 64 33 66"},
      {"1e-130", "80 02"},
      {"-1e-130", "7F 64 66"},
      {"9." + std::string(37, '9') + "e125", largest},
      {"-9." + std::string(37, '9') + "e125", most_negative + " 66"},
      // 38 digits that straddle 20 base-100 digits: no end byte when negative.
      {nines38.substr(1) + ".9", nines_with_a_fraction},
      {"-1234567890123456789012345678901234567.8", "2C 64 4E 38 22 0C 64 4E 38 22 0C 64 4E 38 22 0C 64 4E 38 22 15"},
  };
  for (const auto& c : cases) {
    unsigned char out[oracle_number::max_bytes];
    const std::size_t n = oracle_number::to_bytes(value_of(c.text), out);
    EXPECT_EQ(hex(out, n), c.bytes) << c.text;
    const auto in = bytes_of(c.bytes + " ");
    const auto back = oracle_number::from_bytes(in.data(), in.size());
    ASSERT_TRUE(back.ok()) << c.bytes;
    EXPECT_EQ(oracle_number::plain_text(back.value), oracle_number::plain_text(value_of(c.text))) << c.bytes;
  }
}

TEST(oracle_number, refuses_bytes_that_are_no_number) {
  std::string too_long = "C1";
  for (int i = 0; i < 21; ++i) too_long += " 02";
  const std::vector<std::string> cases = {
      "",          // nothing
      "00",        // minus infinity
      "FF 65",     // plus infinity
      "C1 00",     // digit below 1
      "C1 66",     // digit above 100
      "3E 65 01",  // a negative digit out of range
      too_long,    // 21 digits
  };
  for (const auto& c : cases) {
    const auto in = bytes_of(c.empty() ? c : c + " ");
    EXPECT_EQ(oracle_number::from_bytes(in.data(), in.size()).error, fault::not_a_number) << c;
  }
}

TEST(oracle_number, reads_unusual_internal_forms_as_their_values) {
  const std::vector<bytes_case> cases = {
      {"1", "C2 01 02"},     // a leading zero digit
      {"1", "C1 02 01 01"},  // trailing zero digits
      {"0", "80 01 02"},     // 1e-132: below NUMBER's range
      {"-0.01", "3F 64 66"},
      // 40 digits: a NUMBER holds them all.
      {"12.34567890123456789012345678901234567895", "C1 0D 23 39 4F 5B 0D 23 39 4F 5B 0D 23 39 4F 5B 0D 23 39 4F 60"},
  };
  for (const auto& c : cases) {
    const auto in = bytes_of(c.bytes + " ");
    const auto r = oracle_number::from_bytes(in.data(), in.size());
    ASSERT_TRUE(r.ok()) << c.bytes;
    EXPECT_EQ(oracle_number::plain_text(r.value), c.text) << c.bytes;
  }
}

// A NUMBER of 20 base-100 digits holds 39 or 40 decimal digits; the bound
// and stored forms and a literal keep them.
TEST(oracle_number, values_of_39_and_40_digits_keep_every_digit_stored) {
  const std::string forty = "1421.651162790697674418604651162790697674";
  const std::vector<bytes_case> cases = {
      {forty, "C2 0F 16 42 0C 3F 50 07 62 44 2D 13 3D 2F 34 11 1C 5B 46 4D 4B"},
      {"-" + forty, "3D 57 50 24 5A 27 16 5F 04 22 39 53 29 37 32 55 4A 0B 20 19 1B"},
      {"123456789012345678901234567890123456789", "D4 02 18 2E 44 5A 02 18 2E 44 5A 02 18 2E 44 5A 02 18 2E 44 5A"},
      {"-0.1234567890123456789012345678901234567891", "3F 59 43 2D 17 0B 59 43 2D 17 0B 59 43 2D 17 0B 59 43 2D 17 0A"},
  };
  for (const auto& c : cases) {
    const auto in = bytes_of(c.bytes + " ");
    const auto r = oracle_number::from_bytes(in.data(), in.size());
    ASSERT_TRUE(r.ok()) << c.bytes;
    EXPECT_EQ(oracle_number::plain_text(r.value), c.text) << c.bytes;
    unsigned char out[oracle_number::max_bytes];
    EXPECT_EQ(hex(out, oracle_number::to_bytes(r.value, out)), c.bytes) << c.text;
    // The engine's stored text and a literal read back digit for digit.
    const auto stored = oracle_number::parse_stored(c.text);
    ASSERT_TRUE(stored.ok()) << c.text;
    EXPECT_TRUE(stored.value.identical(r.value)) << c.text;
    EXPECT_TRUE(oracle_number::parse(c.text).value.identical(r.value)) << c.text;
    EXPECT_EQ(oracle_number::negated(oracle_number::negated(r.value)), r.value);
  }
  // 40 digits that do not pair up fill 21 base-100 digits: 39 are kept.
  EXPECT_EQ(oracle_number::plain_text(oracle_number::parse_stored("1.234567890123456789012345678901234567891").value),
            "1.23456789012345678901234567890123456789");
  // Rounding a wide value to a scale or to significant digits.
  DECIMAL d = oracle_number::parse_stored(forty).value;
  ASSERT_TRUE(oracle_number::round_to_scale(d, 2));
  EXPECT_EQ(oracle_number::plain_text(d), "1421.65");
  d = oracle_number::parse_stored(forty).value;
  ASSERT_TRUE(oracle_number::round_to_significant(d, 39));
  EXPECT_EQ(oracle_number::plain_text(d), "1421.65116279069767441860465116279069767");
  EXPECT_EQ(oracle_number::integer_digits(d), 4);
}

}  // namespace
