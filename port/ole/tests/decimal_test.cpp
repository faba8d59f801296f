// DECIMAL and VarDecFromStr: exact text, the Oracle NUMBER range, rounding
// half to even and comparison by value.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "port/ole/oleauto.h"
#include "port/ole/oracle_number.h"
#include "testsupport/test_names.h"

namespace {

// One text with the result it must give. The two expected strings count only when `hr` is S_OK,
// and the failing rows leave them empty. They differ in zeros at the end: "1.50" is "1.5" plain
// and "1.50" with its scale.
struct dec_case {
  std::string text;
  HRESULT hr;
  std::string plain;       // to_string (VarBstrFromDec)
  std::string with_scale;  // to_string_with_scale
};

// The largest mantissa of 38 digits. In the table it stands for 9.99…9e125, written out as these
// 38 nines and 88 zeros: 126 digits, the first at 10^125.
const std::string k38nines(38, '9');

// A failing case names itself by its texts and result, not by its bytes.
void PrintTo(const dec_case& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.text) << " gives HRESULT 0x" << std::hex << static_cast<std::uint32_t>(c.hr)
      << std::dec << ", " << ::testing::PrintToString(c.plain) << " / " << ::testing::PrintToString(c.with_scale);
}

class dec_from_str : public ::testing::TestWithParam<dec_case> {};

// Each row is parsed twice, from narrow and from UTF-16 text, and both must return the same
// HRESULT. On success the two values must be identical and not just equal, so that a difference in
// scale alone (1.50 against 1.5) is caught too.
TEST_P(dec_from_str, converts_as_the_table_says) {
  const dec_case& c = GetParam();
  // The output starts at 777, a value no row yields, so that a failed conversion that writes to it
  // shows up below.
  DECIMAL d = DECIMAL::from_int64(777);
  const HRESULT hr = VarDecFromStr(std::string_view(c.text), LOCALE_US_ENGLISH, 0, &d);
  // The wide form gives the same.
  DECIMAL w = DECIMAL::from_int64(777);
  // Copying char by char widens the text correctly only while the rows are plain ASCII.
  const std::u16string wide(c.text.begin(), c.text.end());
  EXPECT_EQ(VarDecFromStr(std::u16string_view(wide), LOCALE_US_ENGLISH, 0, &w), c.hr);
  EXPECT_TRUE(w.identical(d) || c.hr != S_OK);
  EXPECT_EQ(hr, c.hr) << c.text;
  if (c.hr == S_OK) {
    EXPECT_EQ(d.to_string(), c.plain) << c.text;
    EXPECT_EQ(d.to_string_with_scale(), c.with_scale) << c.text;
  } else {
    EXPECT_EQ(d.to_string(), "777") << "output unchanged on failure: " << c.text;
  }
}

// The range is judged by the leading digit: -1.5e-130 passes although its last digit stands at
// 10^-131, while 1e-131 overflows. A zero has no leading digit to judge, so 0e-99999 succeeds with
// its scale cut to 167. In the rounding rows, .85 is a tie and keeps the even 8, .75 is a tie and
// goes up to 8, and .851 is past the tie and gives 9.
INSTANTIATE_TEST_SUITE_P(
    table, dec_from_str,
    ::testing::Values(
        dec_case{"123.45", S_OK, "123.45", "123.45"}, dec_case{"1.50", S_OK, "1.5", "1.50"},
        dec_case{"100.00", S_OK, "100", "100.00"}, dec_case{"-0.5", S_OK, "-0.5", "-0.5"},
        dec_case{"0", S_OK, "0", "0"}, dec_case{"-0", S_OK, "0", "0"}, dec_case{"0.00", S_OK, "0", "0.00"},
        dec_case{"  42  ", S_OK, "42", "42"}, dec_case{"+7", S_OK, "7", "7"}, dec_case{".5", S_OK, "0.5", "0.5"},
        dec_case{"5.", S_OK, "5", "5"}, dec_case{"0009", S_OK, "9", "9"}, dec_case{"1e3", S_OK, "1000", "1000"},
        dec_case{"1.5E-3", S_OK, "0.0015", "0.0015"}, dec_case{"0.0009", S_OK, "0.0009", "0.0009"},
        // Beyond Windows' 96-bit DECIMAL (2^96), held exactly.
        dec_case{"79228162514264337593543950336", S_OK, "79228162514264337593543950336",
                 "79228162514264337593543950336"},
        dec_case{"12345678901234567890123456789012345678", S_OK, "12345678901234567890123456789012345678",
                 "12345678901234567890123456789012345678"},
        dec_case{"-1234567890123456789.0123456789012345678", S_OK, "-1234567890123456789.0123456789012345678",
                 "-1234567890123456789.0123456789012345678"},
        // A 39th digit is rounded half to even.
        dec_case{"123456789012345678901234567890123456789", S_OK, "123456789012345678901234567890123456790",
                 "123456789012345678901234567890123456790"},
        dec_case{"1234567890123456789012345678901234567.85", S_OK, "1234567890123456789012345678901234567.8",
                 "1234567890123456789012345678901234567.8"},
        dec_case{"1234567890123456789012345678901234567.75", S_OK, "1234567890123456789012345678901234567.8",
                 "1234567890123456789012345678901234567.8"},
        dec_case{"1234567890123456789012345678901234567.851", S_OK, "1234567890123456789012345678901234567.9",
                 "1234567890123456789012345678901234567.9"},
        // Oracle NUMBER's limits.
        dec_case{"1e125", S_OK, "1" + std::string(125, '0'), "1" + std::string(125, '0')},
        dec_case{"-9." + std::string(37, '9') + "e125", S_OK, "-" + k38nines + std::string(88, '0'),
                 "-" + k38nines + std::string(88, '0')},
        dec_case{"9." + std::string(38, '9') + "e125", DISP_E_OVERFLOW, "", ""},  // rounds up to 1e126
        dec_case{"1e-130", S_OK, "0." + std::string(129, '0') + "1", "0." + std::string(129, '0') + "1"},
        dec_case{"-1.5e-130", S_OK, "-0." + std::string(129, '0') + "15", "-0." + std::string(129, '0') + "15"},
        dec_case{"1e126", DISP_E_OVERFLOW, "", ""}, dec_case{"-1e126", DISP_E_OVERFLOW, "", ""},
        dec_case{"1e-131", DISP_E_OVERFLOW, "", ""}, dec_case{"1e99999999999999", DISP_E_OVERFLOW, "", ""},
        dec_case{"0e-99999", S_OK, "0", "0." + std::string(167, '0')},
        // Bad text.
        dec_case{"", DISP_E_TYPEMISMATCH, "", ""}, dec_case{"   ", DISP_E_TYPEMISMATCH, "", ""},
        dec_case{"abc", DISP_E_TYPEMISMATCH, "", ""}, dec_case{"1.2.3", DISP_E_TYPEMISMATCH, "", ""},
        dec_case{"1,5", DISP_E_TYPEMISMATCH, "", ""}, dec_case{"1.234,5", DISP_E_TYPEMISMATCH, "", ""},
        dec_case{"--1", DISP_E_TYPEMISMATCH, "", ""}, dec_case{"1e", DISP_E_TYPEMISMATCH, "", ""},
        dec_case{"e5", DISP_E_TYPEMISMATCH, "", ""}, dec_case{".", DISP_E_TYPEMISMATCH, "", ""},
        dec_case{"0x10", DISP_E_TYPEMISMATCH, "", ""}, dec_case{"1 2", DISP_E_TYPEMISMATCH, "", ""},
        dec_case{"inf", DISP_E_TYPEMISMATCH, "", ""}, dec_case{"nan", DISP_E_TYPEMISMATCH, "", ""},
        dec_case{"1.5x", DISP_E_TYPEMISMATCH, "", ""}),
    [](const auto& info) { return test_names::spelt(info.param.text); });

// Parses text that must be valid. A function returning a value cannot use ASSERT, so a bad text is
// reported and the test goes on with whatever `d` holds. Text of more than 38 digits comes back
// rounded.
DECIMAL dec(const char* text) {
  DECIMAL d;
  EXPECT_EQ(VarDecFromStr(std::string_view(text), LOCALE_US_ENGLISH, 0, &d), S_OK) << text;
  return d;
}

TEST(decimal, a_number_beyond_96_bits_is_held_exactly) {
  // The original parser gave up above about 7.9e28 and the value became
  // empty (a NULL in the target). 38 digits now travel exactly.
  const DECIMAL d = dec("98765432109876543210987654321098765432");
  // The value is about 9.9e37 and needs 127 bits, so it shows that no step on the way from text to
  // text falls back to 96 bits or to a double.
  EXPECT_EQ(d.to_string(), "98765432109876543210987654321098765432");
  EXPECT_EQ(d.digits(), 38);
  EXPECT_EQ(d.scale(), 0);
}

// With a mantissa of 1 the exponent is the place of the leading digit, so 125 and -130 are the
// last exponents accepted and their neighbours are refused. The digit limit is separate: 10^38 has
// 39 digits and fails even at exponent 0.
TEST(decimal, out_of_range_values_are_refused_by_make) {
  EXPECT_FALSE(DECIMAL::make(1, 126, false).has_value());
  EXPECT_FALSE(DECIMAL::make(1, -131, false).has_value());
  EXPECT_TRUE(DECIMAL::make(1, 125, false).has_value());
  EXPECT_TRUE(DECIMAL::make(1, -130, true).has_value());
  // Built by multiplying, as C++ has no literal for a 128-bit integer this large.
  uint128_t ten38 = 1;
  for (int i = 0; i < 38; ++i) ten38 *= 10;
  EXPECT_FALSE(DECIMAL::make(ten38, 0, false).has_value());  // 39 digits
  EXPECT_TRUE(DECIMAL::make(ten38 - 1, 0, false).has_value());
  // Zero has no sign: asking for a negative one succeeds and drops the minus.
  const auto z = DECIMAL::make(0, -2, true);
  ASSERT_TRUE(z.has_value());
  EXPECT_FALSE(z->is_negative());
}

// A dump's NUMBER may hold 39 or 40 digits: the first 38 in the mantissa,
// the rest in the tail beside it, every operation seeing all of them.
TEST(decimal, a_wide_value_of_40_digits_is_held_exactly) {
  const std::string forty = "1421.651162790697674418604651162790697674";
  // The exponent belongs to the last digit of the text: 40 digits at 10^-36 leave 4 before the
  // point. The first 38 digits become the mantissa and the final "74" the tail.
  const auto w = DECIMAL::make_digits("1421651162790697674418604651162790697674", -36, false);
  ASSERT_TRUE(w.has_value());
  EXPECT_TRUE(w->is_wide());
  EXPECT_EQ(w->digits(), 40);
  EXPECT_EQ(w->to_string(), forty);
  EXPECT_EQ(w->to_string_with_scale(), forty);
  EXPECT_EQ(w->digit_text(), "1421651162790697674418604651162790697674");
  EXPECT_DOUBLE_EQ(w->to_double(), 1421.651162790697674418604651162790697674);
  EXPECT_FALSE(w->to_int64().has_value());
  EXPECT_EQ(w->with_sign(true).to_string(), "-" + forty);
  // Comparison sees the tail: the 38-digit rounding is another value.
  EXPECT_NE(*w, dec(forty.c_str()));
  // The 38 digits kept end in 76 and the 74 cut off is more than half, so the rounded value ends
  // in 77 and is the greater one.
  EXPECT_GT(dec(forty.c_str()), *w);  // rounded up at the 38th digit
  // The same value with a tail of one digit (7) and of two (70). Comparison has to bring the tails
  // to the same place before it judges them, while `identical` still tells the two apart.
  const auto thirty_nine = DECIMAL::make_digits("142165116279069767441860465116279069767", -35, false);
  const auto with_a_zero = DECIMAL::make_digits("1421651162790697674418604651162790697670", -36, false);
  ASSERT_TRUE(thirty_nine && with_a_zero);
  EXPECT_EQ(*thirty_nine, *with_a_zero);
  EXPECT_FALSE(thirty_nine->identical(*with_a_zero));
  EXPECT_LT(*thirty_nine, *w);
  // A whole value whose tail digits are zeros still reads as an integer.
  const auto whole = DECIMAL::make_digits("1000000000000000000000000000000000000000", -39, true);
  // 10^39 × 10^-39 is 1, so the whole-number check must look at the digits' values and not refuse
  // a value just for being wide.
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(whole->to_int64(), -1);
  // Scale, rounding and the range.
  DECIMAL s = *w;
  // A new scale only moves the point, so all 40 digits survive the step from 36 to 37 decimals.
  // Rounding to 3 decimals then leaves six digits, and the tail must no longer count.
  ASSERT_TRUE(s.set_scale(37));
  EXPECT_EQ(s.to_string(), "142.1651162790697674418604651162790697674");
  ASSERT_TRUE(s.round_to(3));
  EXPECT_EQ(s.to_string(), "142.165");
  // With 40 digits the leading one stands 39 places above the exponent: 87 puts it at 10^126, one
  // too high, and 86 at 10^125.
  EXPECT_FALSE(DECIMAL::make_digits(std::string(40, '9'), 87, false).has_value());  // beyond 9.99…9e125
  EXPECT_TRUE(DECIMAL::make_digits(std::string(40, '9'), 86, false).has_value());
  EXPECT_FALSE(DECIMAL::make_digits(std::string(41, '9'), 0, false).has_value());
  EXPECT_FALSE(DECIMAL::make_wide(1, 5, 1, 0, false).has_value());  // the head must have 38 digits
  // Text by the OLE rules is still rounded to 38 digits.
  EXPECT_EQ(dec(forty.c_str()).digits(), 38);
}

// The mantissas alone would mislead: 15 is more than 2, yet 0.15 is less than 0.2, and 99 is more
// than 1, yet 9.9e124 is less than 1e125. Below zero the order turns round. The last pair differs
// only in its 38th digit, which a comparison through doubles would lose.
TEST(decimal, comparison_is_by_value) {
  EXPECT_EQ(dec("1.50"), dec("1.5"));
  EXPECT_FALSE(dec("1.50").identical(dec("1.5")));
  EXPECT_EQ(dec("0"), dec("-0.00"));
  EXPECT_LT(dec("-2"), dec("-1.5"));
  EXPECT_LT(dec("-1.5"), dec("0"));
  EXPECT_LT(dec("0"), dec("1e-130"));
  EXPECT_LT(dec("0.15"), dec("0.2"));
  EXPECT_LT(dec("9.9e124"), dec("1e125"));
  EXPECT_GT(dec("100"), dec("99.999"));
  EXPECT_LT(dec("-100"), dec("-99.999"));
  EXPECT_EQ(dec("1000"), dec("1e3"));
  EXPECT_LT(dec("12345678901234567890123456789012345677"), dec("12345678901234567890123456789012345678"));
}

// The digits 12345 stay as they are and only the point moves: scale 2 reads 123.45 and scale -3
// reads 12345000. A refused scale leaves the value as it was, which the repeated text check
// proves.
TEST(decimal, set_scale_reinterprets_the_mantissa) {
  DECIMAL d = dec("12345");
  ASSERT_TRUE(d.set_scale(2));
  EXPECT_EQ(d.to_string(), "123.45");
  EXPECT_EQ(d.scale(), 2);
  EXPECT_FALSE(d.set_scale(200));  // 1.2345e-196 is below Oracle's range
  EXPECT_EQ(d.to_string(), "123.45");
  ASSERT_TRUE(d.set_scale(-3));
  EXPECT_EQ(d.to_string(), "12345000");
}

struct round_case {
  const char* text;
  int decimals;
  const char* result;
};

void PrintTo(const round_case& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.text) << " to " << c.decimals << " decimals gives "
      << ::testing::PrintToString(c.result);
}

class decimal_round : public ::testing::TestWithParam<round_case> {};

// The text with its scale is compared, as the plain form would hide how many decimals rounding
// leaves: 1.005 to 2 decimals must read "1.00", not "1".
TEST_P(decimal_round, rounds_half_to_even) {
  DECIMAL d = dec(GetParam().text);
  ASSERT_TRUE(d.round_to(GetParam().decimals));
  EXPECT_EQ(d.to_string_with_scale(), GetParam().result) << GetParam().text;
}

// Ties look at the digit before them: 1.005 stays at 1.00 and 1.015 goes to 1.02. The carry may
// lengthen the number, as 9.995 becomes 10.00. Asking for more decimals than there are adds no
// zeros, so 1.5 stays 1.5. Negative counts round left of the point: 1250 to hundreds is a tie and
// gives 1200.
INSTANTIATE_TEST_SUITE_P(
    table, decimal_round,
    ::testing::Values(round_case{"2.5", 0, "2"}, round_case{"3.5", 0, "4"}, round_case{"-2.5", 0, "-2"},
                      round_case{"-3.5", 0, "-4"}, round_case{"2.51", 0, "3"}, round_case{"1.005", 2, "1.00"},
                      round_case{"1.015", 2, "1.02"}, round_case{"1.0151", 2, "1.02"}, round_case{"0.004", 2, "0.00"},
                      round_case{"9.995", 2, "10.00"}, round_case{"1.5", 3, "1.5"}, round_case{"1250", -2, "1200"},
                      round_case{"1350", -2, "1400"}),
    [](const auto& info) {
      return test_names::spelt(info.param.text) + "_to_" + test_names::spelt(std::to_string(info.param.decimals));
    });

TEST(decimal, integers_and_doubles) {
  EXPECT_EQ(DECIMAL::from_int64(INT64_MIN).to_string(), "-9223372036854775808");
  EXPECT_EQ(DECIMAL::from_uint64(UINT64_MAX).to_string(), "18446744073709551615");
  // The negative side of int64 reaches one further than the positive: 2^63 fits only with a minus,
  // and without one it is refused here but still fits uint64.
  EXPECT_EQ(dec("-9223372036854775808").to_int64(), INT64_MIN);
  EXPECT_FALSE(dec("9223372036854775808").to_int64().has_value());
  EXPECT_EQ(dec("9223372036854775808").to_uint64(), 9223372036854775808ull);
  EXPECT_EQ(dec("1.00").to_int64(), 1);
  EXPECT_EQ(dec("1e3").to_int64(), 1000);
  EXPECT_FALSE(dec("1.5").to_int64().has_value());
  EXPECT_FALSE(dec("-1").to_uint64().has_value());
  // Compared for exact equality: the conversion must give the very double the compiler picks for
  // the same literal, not one a last bit away.
  EXPECT_EQ(dec("0.1").to_double(), 0.1);
  EXPECT_EQ(dec("123.45").to_double(), 123.45);
  EXPECT_EQ(dec("-1e125").to_double(), -1e125);
  EXPECT_EQ(dec("1e-130").to_double(), 1e-130);
  double r = 0;
  const DECIMAL d = dec("2.5");
  EXPECT_EQ(VarR8FromDec(&d, &r), S_OK);
  EXPECT_EQ(r, 2.5);
}

// The OLE text drops the zeros at the end, although the parsed value keeps them in its scale.
TEST(decimal, text_of_var_bstr_from_dec) {
  BSTR out;
  const DECIMAL d = dec("-0.0009000");
  ASSERT_EQ(VarBstrFromDec(&d, LOCALE_US_ENGLISH, 0, &out), S_OK);
  EXPECT_EQ(out, u"-0.0009");
  EXPECT_EQ(VarBstrFromDec(&d, 1031, 0, &out), E_INVALIDARG);  // only US English or neutral
}

// The digit count, the whole and floating values and the text of a value
// are taken from its mantissa and exponent directly; each must agree with
// what its plain text says. Mantissas at the edges of 64 bits, of 2^53 and
// of powers of ten, and random ones, with exponents near and beyond the
// exact powers of ten a double holds.
TEST(decimal, values_agree_with_their_text) {
  // The loop runs once before it tests, so that 0 gives "0" and not an empty text.
  auto text_of = [](uint128_t v) {
    std::string s;
    do s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    while ((v /= 10) != 0);
    return s;
  };
  std::vector<uint128_t> mantissas = {0,
                                      1,
                                      9,
                                      10,
                                      11,
                                      99,
                                      100,
                                      1000,
                                      1024,
                                      (uint128_t{1} << 53) - 1,
                                      uint128_t{1} << 53,
                                      (uint128_t{1} << 53) + 1,
                                      ~std::uint64_t{0},
                                      uint128_t{~std::uint64_t{0}} + 1,
                                      9223372036854775807ull,
                                      9223372036854775808ull,
                                      9223372036854775809ull};
  // Each power of ten with its neighbours: the digit count changes between 10^i − 1 and 10^i,
  // where a count estimated from the bit width is most easily one off.
  uint128_t p = 1;
  for (int i = 0; i <= 38; ++i, p *= 10) {
    mantissas.push_back(p);
    mantissas.push_back(p - 1);
    if (i < 38) mantissas.push_back(p + 1);
  }
  // All bits set, for each width from 1 to 126. One bit more would be about 1.7e38, which has 39
  // digits.
  for (int b = 1; b < 127; ++b) mantissas.push_back((uint128_t{1} << b) - 1);
  // The fixed seed gives the same numbers on every run, so a failure can be repeated. Leading
  // zeros may make a number shorter than `digits`, which does no harm, as the expected count is
  // taken from its text.
  std::mt19937_64 random(7);
  for (int i = 0; i < 2000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 38);
    uint128_t m = 0;
    for (int d = 0; d < digits; ++d) m = m * 10 + random() % 10;
    mantissas.push_back(m);
  }
  // 10^22 is the largest power of ten a double holds exactly, hence 22 and 23 on both sides; 10^18
  // still fits int64, and 10^19 only uint64. With at most 38 digits the leading one lies between
  // 10^-40 and 10^77, so no exponent here leaves the NUMBER range.
  const int exponents[] = {-40, -23, -22, -21, -19, -5, -1, 0, 1, 2, 5, 18, 19, 22, 23, 40};
  for (const uint128_t m : mantissas) {
    if (m > (p / 10) * 10 - 1) continue;  // beyond 38 digits
    const std::string digits = text_of(m);
    for (const int e : exponents)
      for (const bool negative : {false, true}) {
        const auto d = DECIMAL::make(m, e, negative);
        if (!d) continue;
        const std::string text = d->to_string();
        SCOPED_TRACE(digits + "e" + std::to_string(e) + (negative ? " negative" : ""));
        EXPECT_EQ(d->digits(), m == 0 ? 1 : static_cast<int>(digits.size()));
        // At exponent 0 the text is the mantissa's own digits. The sign is asked of `d` and not of
        // `negative`, as a zero made negative has none.
        if (e == 0) {
          EXPECT_EQ(d->to_string_with_scale(), (d->is_negative() ? "-" : "") + digits);
        }
        std::optional<std::int64_t> whole;
        std::int64_t parsed = 0;
        // from_chars stops at the first character it cannot use and would read "1.5" as 1, so a
        // text with a point is ruled out first. A number too large for the type gives an error and
        // leaves the expectation empty. A mantissa with a negative exponent can still be whole:
        // 1000 at 10^-2 reads "10".
        if (text.find('.') == std::string::npos &&
            std::from_chars(text.data(), text.data() + text.size(), parsed).ec == std::errc())
          whole = parsed;
        EXPECT_EQ(d->to_int64(), whole);
        std::optional<std::uint64_t> unsigned_whole;
        std::uint64_t uparsed = 0;
        if (text.find_first_of(".-") == std::string::npos &&
            std::from_chars(text.data(), text.data() + text.size(), uparsed).ec == std::errc())
          unsigned_whole = uparsed;
        EXPECT_EQ(d->to_uint64(), unsigned_whole);
        // strtod reads the full exact text, so equality demands one correct rounding; a path that
        // rounds twice would differ for some of these mantissas.
        EXPECT_EQ(d->to_double(), std::strtod(text.c_str(), nullptr));
        unsigned char bytes[oracle_number::max_bytes];
        // The round trip through Oracle's bytes. `to_bytes` fills the buffer and returns its
        // length while the arguments are evaluated, so the bytes are in place before `from_bytes`
        // reads them. The result is compared by value, so a changed scale is no failure.
        const auto back = oracle_number::from_bytes(bytes, oracle_number::to_bytes(*d, bytes));
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(back.value, *d);
      }
  }
}

}  // namespace
