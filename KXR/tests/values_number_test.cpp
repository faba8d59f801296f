// NUMBER values: the worked examples, exact integers and decimals of every
// width, and the faults of a double-based decoding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KXR/values/kexo_number.h"
#include "KXR/values/kexo_values.h"

namespace {

using bytes_t = std::vector<std::uint8_t>;

kexo_byte_view view(const bytes_t& b) { return kexo_byte_view(b.data(), b.size(), 1000); }

std::string exact(const bytes_t& b) { return kexo_number_decimal(view(b)).to_string(); }

// Oracle's NUMBER form of a decimal text such as "-123.45", written
// independently of the decoder: base-100 pairs around the decimal point.
bytes_t encode_number(std::string text) {
  bool negative = text[0] == '-';
  if (negative) text.erase(0, 1);
  auto dot = text.find('.');
  std::string whole = text.substr(0, dot);
  std::string frac = dot == std::string::npos ? "" : text.substr(dot + 1);
  if (whole.size() % 2) whole.insert(0, "0");
  if (frac.size() % 2) frac += "0";
  std::string all = whole + frac;
  int exponent = static_cast<int>(whole.size() / 2) - 1;
  std::vector<int> pairs;
  for (std::size_t i = 0; i < all.size(); i += 2) pairs.push_back(std::stoi(all.substr(i, 2)));
  while (!pairs.empty() && pairs.front() == 0) pairs.erase(pairs.begin()), --exponent;
  while (!pairs.empty() && pairs.back() == 0) pairs.pop_back();
  if (pairs.empty()) return {0x80};
  bytes_t out{static_cast<std::uint8_t>(negative ? 0x3E - exponent : 0xC1 + exponent)};
  for (int p : pairs) out.push_back(static_cast<std::uint8_t>(negative ? 101 - p : p + 1));
  if (negative && pairs.size() < 20) out.push_back(0x66);
  return out;
}

}  // namespace

TEST(values_number, worked_examples_decode_exactly) {
  struct {
    bytes_t bytes;
    const char* value;
  } cases[] = {
      {{0xC2, 0x02, 0x18, 0x2E}, "123.45"},
      {{0xC1, 0x02}, "1"},
      {{0xC2, 0x02}, "100"},
      {{0xC1, 0x02, 0x33}, "1.5"},
      {{0xC0, 0x33}, "0.5"},
      {{0x3E, 0x64, 0x66}, "-1"},
      {{0x3D, 0x64, 0x66}, "-100"},
      {{0x3E, 0x64, 0x33, 0x66}, "-1.5"},
      {{0x80}, "0"},
      {{0xC1}, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(exact(c.bytes), c.value) << c.value;
}

TEST(values_number, test_encoder_agrees_with_the_worked_examples) {
  EXPECT_EQ(encode_number("123.45"), (bytes_t{0xC2, 0x02, 0x18, 0x2E}));
  EXPECT_EQ(encode_number("-1.5"), (bytes_t{0x3E, 0x64, 0x33, 0x66}));
  EXPECT_EQ(encode_number("0.5"), (bytes_t{0xC0, 0x33}));
}

TEST(values_number, long_values_come_out_digit_for_digit) {
  const char* texts[] = {
      "1234567890123456789",  // a 19-digit identifier
      "9223372036854775807",
      "-9223372036854775808",
      "12345678901234567890",                    // beyond int64
      "12345678901234567890123456789012345678",  // 38 digits
      "-1234567890123.4567890123456789012345678",
      "0.000000000000000000000000000000000001",
      "-0.05",
      "99999999999999999999999999999999999999",
      "1.2345678901234567890123456789012345678",  // 20 digit bytes, the first below 10, the last ending in 0
  };
  for (std::string t : texts) EXPECT_EQ(exact(encode_number(t)), t) << t;
}

// An INTEGER column (precision 9, VT_I4) holding 3,000,000,000 used to pass
// through a double into a 32-bit integer and come out as 0.
TEST(values_number, integer_column_value_above_int32_is_kept_exactly) {
  ole_variant v = kexo_number_value(view(encode_number("3000000000")), VT_I4, false);
  ASSERT_EQ(v.vt(), VT_I8);
  EXPECT_EQ(v.get_i8(), 3000000000LL);
}

TEST(values_number, integer_columns_keep_their_width_when_the_value_fits) {
  struct {
    VARTYPE vt;
    const char* text;
    VARTYPE want;
  } cases[] = {
      {VT_I1, "99", VT_I1},
      {VT_I2, "-9999", VT_I2},
      {VT_I4, "99999", VT_I4},
      {VT_I8, "1234567890123456789", VT_I8},
      {VT_I8, "12345678901234567890", VT_DECIMAL},  // NUMBER(20) beyond int64
      {VT_I4, "1.5", VT_DECIMAL},                   // never rounded away
  };
  for (const auto& c : cases) {
    ole_variant v = kexo_number_value(view(encode_number(c.text)), c.vt, false);
    EXPECT_EQ(v.vt(), c.want) << c.text;
    EXPECT_EQ(v.to_string(), c.text) << c.text;
  }
  EXPECT_EQ(kexo_number_value(view(encode_number("99999")), VT_I4, false).get_i4(), 99999);
}

TEST(values_number, decimal_and_unsized_columns_get_exact_decimals) {
  for (VARTYPE vt : {VT_DECIMAL, VT_R8}) {
    ole_variant v = kexo_number_value(view({0xC2, 0x02, 0x18, 0x2E}), vt, false);
    ASSERT_EQ(v.vt(), VT_DECIMAL);
    EXPECT_EQ(v.get_decimal().to_string(), "123.45");
    EXPECT_EQ(kexo_number_value(view(encode_number("-123.45")), vt, false).to_string(), "-123.45");
  }
}

TEST(values_number, float_columns_get_doubles) {
  ole_variant v = kexo_number_value(view({0xC1, 0x02, 0x33}), VT_R8, true);
  ASSERT_EQ(v.vt(), VT_R8);
  EXPECT_DOUBLE_EQ(v.get_r8(), 1.5);
}

// A negative number with the full 20 digit bytes has no 0x66 terminator;
// its sign is in the exponent byte.
TEST(values_number, full_length_negative_without_terminator_stays_negative) {
  std::string forty = "-1234567890123456789012345678901234567.9";
  bytes_t b = encode_number(forty);
  ASSERT_EQ(b.size(), 21u);
  ASSERT_NE(b.back(), 0x66);
  EXPECT_EQ(exact(b), forty);
}

// A NUMBER holds 20 base-100 digits, and Oracle's computed values fill
// them: a real dump held 1,836 values of 39 and 40 digits, which arrived
// cut to 38 without a word.
TEST(values_number, numbers_of_39_and_40_digits_were_cut_to_38) {
  const std::string forty_nines(40, '9');
  const std::string texts[] = {
      "1421.651162790697674418604651162790697674",   // 40 digits, as in the real dump
      "-1421.651162790697674418604651162790697674",  // 20 digit bytes: no 0x66 terminator
      "123456789012345678901234567890123456789",     // 39 digits, whole
      "-123456789012345678901234567890.123456789",   // 39 digits, negative
      "0." + std::string(40, '3'),                   // Oracle's 1/3
      "-0." + std::string(39, '6') + "7",            // -2/3, rounded by Oracle at its 40th digit
      "0." + forty_nines,                            // not 1: every nine is kept
      forty_nines + std::string(86, '0'),            // the largest NUMBER: 9.99…9e125
      "-" + forty_nines + std::string(86, '0'),
      "0." + std::string(128, '0') + "1234567890123456789012345678901234567891",  // 1.2…e-129
      "-0." + std::string(128, '0') + "1234567890123456789012345678901234567891",
  };
  for (const std::string& t : texts) {
    const bytes_t b = encode_number(t);
    ASSERT_EQ(b.size(), 21u) << t;
    EXPECT_EQ(exact(b), t) << t;
    // Every column that is not floating keeps the digits; an integer column
    // gets the exact decimal when the value is no 64-bit integer.
    for (VARTYPE vt : {VT_DECIMAL, VT_R8, VT_I4, VT_I8}) {
      const ole_variant v = kexo_number_value(view(b), vt, false);
      ASSERT_EQ(v.vt(), VT_DECIMAL) << t;
      EXPECT_EQ(v.get_decimal().to_string(), t) << t;
    }
  }
  // The smallest exponent byte is 0x80 as zero's own byte: with digits
  // behind it, it is a value (1e-130 is 80 02), not zero.
  EXPECT_EQ(exact({0x80, 0x02}), "0." + std::string(129, '0') + "1");
  EXPECT_EQ(exact({0x80, 0x0D, 0x23}), "0." + std::string(128, '0') + "1234");
  // A full-length negative that still ends in 0x66 reads as the same value.
  bytes_t terminated_forty = encode_number(texts[1]);
  terminated_forty.push_back(0x66);
  EXPECT_EQ(exact(terminated_forty), texts[1]);
  // Shorter negatives keep their terminator and are read as before.
  const bytes_t terminated = encode_number("-12345678901234567890123456789012345678");
  ASSERT_EQ(terminated.back(), 0x66);
  EXPECT_EQ(exact(terminated), "-12345678901234567890123456789012345678");
  // A FLOAT column still gets the nearest double.
  EXPECT_DOUBLE_EQ(kexo_number_value(view(encode_number(texts[0])), VT_R8, true).get_r8(),
                   1421.651162790697674418604651162790697674);
}

// The wide digits hand over exactly: the 38 first ones, then the tail.
TEST(values_number, forty_digit_values_carry_their_last_two_digits_beside_the_mantissa) {
  const DECIMAL d = kexo_number_decimal(view(encode_number("1421.651162790697674418604651162790697674")));
  EXPECT_TRUE(d.is_wide());
  EXPECT_EQ(d.digits(), 40);
  EXPECT_EQ(d.tail_digits(), 2);
  EXPECT_EQ(d.tail(), 74u);
  EXPECT_EQ(d.scale(), 36);
  const DECIMAL odd = kexo_number_decimal(view(encode_number("123456789012345678901234567890123456789")));
  EXPECT_EQ(odd.digits(), 39);
  EXPECT_EQ(odd.tail_digits(), 1);
  EXPECT_EQ(odd.tail(), 9u);
  EXPECT_FALSE(kexo_number_decimal(view(encode_number("12345678901234567890123456789012345678"))).is_wide());
}

// The exact value's form: whole numbers at scale 0 up to 38 digits, the
// 64-bit edges of integer columns, and the ends of NUMBER's range.
TEST(values_number, decimal_form_and_integer_edges) {
  struct {
    const char* text;
    VARTYPE vt;
    VARTYPE want;
    int exponent;
  } cases[] = {
      {"12300", VT_DECIMAL, VT_DECIMAL, 0},
      {"100000000000000000000000000000000000000", VT_DECIMAL, VT_DECIMAL, 1},  // 1e38: 38 digits × 10
      {"9223372036854775807", VT_I8, VT_I8, 0},
      {"-9223372036854775808", VT_I8, VT_I8, 0},
      {"9223372036854775808", VT_I8, VT_DECIMAL, 0},
      {"-9223372036854775809", VT_I4, VT_DECIMAL, 0},
      {"127", VT_I1, VT_I1, 0},
      {"128", VT_I1, VT_I8, 0},
      {"-32768", VT_I2, VT_I2, 0},
      {"2147483648", VT_I4, VT_I8, 0},
      {"0.000001", VT_DECIMAL, VT_DECIMAL, -6},
      {"-1234567.000001", VT_I8, VT_DECIMAL, -6},
  };
  for (const auto& c : cases) {
    ole_variant v = kexo_number_value(view(encode_number(c.text)), c.vt, false);
    EXPECT_EQ(v.vt(), c.want) << c.text;
    EXPECT_EQ(v.to_string(), c.text) << c.text;
    if (v.vt() == VT_DECIMAL) {
      EXPECT_EQ(v.get_decimal().exponent(), c.exponent) << c.text;
    }
  }
  const DECIMAL largest = kexo_number_decimal(view({0xFF, 100}));  // 99 × 100^62
  EXPECT_EQ(largest.exponent() + largest.digits() - 1, 125);
  const DECIMAL smallest = kexo_number_decimal(view({0x81, 0x01, 0x02}));  // 1 × 100^-65
  EXPECT_EQ(smallest.exponent() + smallest.digits() - 1, -130);
  EXPECT_THROW(kexo_number_decimal(view({0x81, 0x01, 0x01, 0x0B})), tk_exception);  // 1e-131
}

// Values of up to nine digit bytes, of either sign, are read in 64 bits:
// their types and forms at the edges of that reading and of each column type.
TEST(values_number, short_values_of_either_sign_at_the_edges) {
  struct {
    const char* text;
    VARTYPE vt;
    VARTYPE want;
    int exponent;
  } cases[] = {
      {"-1", VT_I4, VT_I4, 0},
      {"-128", VT_I1, VT_I1, 0},
      {"-129", VT_I1, VT_I8, 0},
      {"-2147483648", VT_I4, VT_I4, 0},
      {"-2147483649", VT_I4, VT_I8, 0},
      {"999999999999999999", VT_I8, VT_I8, 0},  // 18 digits in nine digit bytes
      {"-999999999999999999", VT_I2, VT_I8, 0},
      {"100000000000000000", VT_I4, VT_I8, 0},    // one digit byte, then 8 base-100 zeros
      {"-1000000000000000000", VT_I8, VT_I8, 0},  // 10^18: beyond the 64-bit reading
      {"-0.5", VT_I4, VT_DECIMAL, -1},
      {"-12.5", VT_DECIMAL, VT_DECIMAL, -1},
      {"-1200", VT_DECIMAL, VT_DECIMAL, 0},
      {"100000000000000000000", VT_I8, VT_DECIMAL, 0},  // whole, at scale 0, beyond 64 bits
      {"-0.000000000000000001", VT_DECIMAL, VT_DECIMAL, -18},
  };
  for (const auto& c : cases) {
    ole_variant v = kexo_number_value(view(encode_number(c.text)), c.vt, false);
    EXPECT_EQ(v.vt(), c.want) << c.text;
    EXPECT_EQ(v.to_string(), c.text) << c.text;
    if (v.vt() == VT_DECIMAL) {
      EXPECT_EQ(v.get_decimal().exponent(), c.exponent) << c.text;
    }
  }
}

// Zero in its other forms is a plain zero, never negative; a bad digit
// byte or an exponent beyond NUMBER's range fails the value in every column.
TEST(values_number, zero_forms_and_faults_through_every_column) {
  const bytes_t zeros[] = {{0x3E, 0x65, 0x66}, {0x3E, 0x66}, {0xC1, 0x01, 0x01}};
  const bytes_t faults[] = {{0x3E, 0x01, 0x66},               // a negative digit byte of 100
                            {0xC1, 0x65},                     // a positive one of 100
                            {0x81, 0x01, 0x01, 0x0B},         // 1e-131
                            {0x7E, 0x65, 0x65, 0x5B, 0x66}};  // -1e-131
  for (VARTYPE vt : {VT_I4, VT_DECIMAL}) {
    for (const auto& b : zeros) {
      ole_variant v = kexo_number_value(view(b), vt, false);
      EXPECT_EQ(v.vt(), vt);
      EXPECT_EQ(v.to_string(), "0");
      if (vt == VT_DECIMAL) {
        EXPECT_FALSE(v.get_decimal().is_negative());
      }
    }
    for (const auto& b : faults) EXPECT_THROW(kexo_number_value(view(b), vt, false), tk_exception) << b.size();
  }
}

TEST(values_number, malformed_bytes_fail_the_value_with_its_offset) {
  bytes_t cases[] = {{}, {0xC1, 0x00}, {0xC1, 0x66}, {0x3E, 0x01, 0x66}};
  for (const auto& b : cases) {
    try {
      kexo_number_decimal(view(b));
      ADD_FAILURE() << "accepted " << b.size() << " bytes";
    } catch (const tk_exception& e) {
      EXPECT_EQ(e.level, tk_level::recoverable);
      EXPECT_NE(e.message.find("1000"), std::string::npos) << e.message;
    }
  }
}

TEST(values_number, encodings_are_chosen_by_column) {
  EXPECT_EQ(kexo_value_encoding_of(VT_I4, 1, 0), kexo_value_encoding::number);
  EXPECT_EQ(kexo_value_encoding_of(VT_R8, 1, 0), kexo_value_encoding::number);
  EXPECT_EQ(kexo_value_encoding_of(VT_R8, 12, 0), kexo_value_encoding::float_number);
  EXPECT_EQ(kexo_value_encoding_of(VT_R8, 12, 100), kexo_value_encoding::binary_float);
  EXPECT_EQ(kexo_value_encoding_of(VT_BLOB, 21, 101), kexo_value_encoding::binary_double);
  EXPECT_EQ(kexo_value_encoding_of(VT_DATE, 11, 0), kexo_value_encoding::date);
  EXPECT_EQ(kexo_value_encoding_of(VT_DATE, 15, 0), kexo_value_encoding::timestamp);
  EXPECT_EQ(kexo_value_encoding_of(VT_DATE, 9, 0), kexo_value_encoding::raw_bytes);
  EXPECT_EQ(kexo_value_encoding_of(VT_BSTR, 5, 0), kexo_value_encoding::national_text);
  EXPECT_EQ(kexo_value_encoding_of(VT_BLOB, 6, 0), kexo_value_encoding::blob);
  EXPECT_EQ(kexo_value_encoding_of(VT_BLOB, 21, 0), kexo_value_encoding::skip);
  EXPECT_EQ(kexo_value_encoding_of(VT_CY, 1, 0), kexo_value_encoding::skip);
}
