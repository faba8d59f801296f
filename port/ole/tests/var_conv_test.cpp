// Number conversions: currency, integers, doubles, booleans, locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>

#include "port/ole/oleauto.h"
#include "testsupport/test_names.h"

namespace {

// One row of the currency table. int64 is the expected raw value in ten-thousandths, so 1.5 is
// 15000. Rows with a failing hr hold 0 there as a filler that the test does not compare.
struct cy_case {
  const char* text;
  HRESULT hr;
  std::int64_t int64;
};

// A failing case names itself by its text and results, not by its bytes.
void PrintTo(const cy_case& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.text) << " gives HRESULT 0x" << std::hex << static_cast<std::uint32_t>(c.hr)
      << std::dec << ", " << c.int64;
}

class cy_from_str : public ::testing::TestWithParam<cy_case> {};

TEST_P(cy_from_str, converts_as_the_table_says) {
  // Starts at -1, a value that no row expects. A failed conversion must leave it as it is, and a
  // success that wrote nothing would show up as a wrong result.
  CY cy{-1};
  EXPECT_EQ(VarCyFromStr(std::string_view(GetParam().text), LOCALE_US_ENGLISH, 0, &cy), GetParam().hr)
      << GetParam().text;
  EXPECT_EQ(cy.int64, GetParam().hr == S_OK ? GetParam().int64 : -1) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(table, cy_from_str,
                         ::testing::Values(cy_case{"1.5", S_OK, 15000}, cy_case{"-1.5", S_OK, -15000},
                                           cy_case{"0", S_OK, 0},
                                           cy_case{"1.23455", S_OK, 12346},  // half to even: ...5|5 → 6
                                           cy_case{"1.23445", S_OK, 12344},  // ...4|5 → 4
                                           cy_case{"1.234451", S_OK, 12345}, cy_case{"0.00005", S_OK, 0},
                                           cy_case{"0.00015", S_OK, 2}, cy_case{"1e3", S_OK, 10000000},
                                           cy_case{"922337203685477.5807", S_OK, INT64_MAX},
                                           cy_case{"-922337203685477.5808", S_OK, INT64_MIN},
                                           cy_case{"922337203685477.5808", DISP_E_OVERFLOW, 0},
                                           cy_case{"-922337203685477.5809", DISP_E_OVERFLOW, 0},
                                           cy_case{"1e20", DISP_E_OVERFLOW, 0}, cy_case{"1,5", DISP_E_TYPEMISMATCH, 0},
                                           cy_case{"", DISP_E_TYPEMISMATCH, 0}, cy_case{"$1", DISP_E_TYPEMISMATCH, 0}),
                         [](const auto& info) { return test_names::spelt(info.param.text); });

// Text drops trailing zeros, so 10000 units print as 1. INT64_MIN is included because its
// magnitude does not fit in a signed 64-bit integer, which a plain negation would need.
TEST(currency, text_and_doubles) {
  EXPECT_EQ(cy_to_string(CY{15000}), "1.5");
  EXPECT_EQ(cy_to_string(CY{10000}), "1");
  EXPECT_EQ(cy_to_string(CY{-1}), "-0.0001");
  EXPECT_EQ(cy_to_string(CY{0}), "0");
  EXPECT_EQ(cy_to_string(CY{INT64_MIN}), "-922337203685477.5808");
  EXPECT_EQ(cy_to_string(CY{INT64_MAX}), "922337203685477.5807");
  BSTR b;
  ASSERT_EQ(VarBstrFromCy(CY{-15000}, LOCALE_US_ENGLISH, 0, &b), S_OK);
  EXPECT_EQ(b, u"-1.5");
  double d = 0;
  ASSERT_EQ(VarR8FromCy(CY{15000}, &d), S_OK);
  EXPECT_EQ(d, 1.5);
  // Exact equality is intended: one unit must give the same double as the literal 0.0001, with no
  // extra rounding error from the conversion.
  ASSERT_EQ(VarR8FromCy(CY{1}, &d), S_OK);
  EXPECT_EQ(d, 0.0001);
  CY cy;
  // The double is rounded as its shortest text (2.00005), half to even.
  ASSERT_EQ(VarCyFromR8(2.00005, &cy), S_OK);
  // 2.00005 is 20000.5 units, a tie that goes to the even 20000. Below, 2.00015 is 20001.5 units
  // and goes to 20002, and 0.00025 is 2.5 units and goes to 2.
  EXPECT_EQ(cy.int64, 20000);
  ASSERT_EQ(VarCyFromR8(2.00015, &cy), S_OK);
  EXPECT_EQ(cy.int64, 20002);
  ASSERT_EQ(VarCyFromR8(0.00025, &cy), S_OK);
  EXPECT_EQ(cy.int64, 2);
  EXPECT_EQ(VarCyFromR8(1e300, &cy), DISP_E_OVERFLOW);
  DECIMAL dec;
  ASSERT_EQ(VarDecFromCy(CY{15000}, &dec), S_OK);
  // The DECIMAL takes over the four places of the currency as its scale, so the zeros that
  // cy_to_string drops are visible here.
  EXPECT_EQ(dec.to_string_with_scale(), "1.5000");
  ASSERT_EQ(VarCyFromDec(&dec, &cy), S_OK);
  EXPECT_EQ(cy.int64, 15000);
}

// One row of an integer table. value is compared only where hr is S_OK, so failing rows hold 0 as
// a filler.
template <class T>
struct int_case {
  const char* text;
  HRESULT hr;
  T value;
};

TEST(integers, overflow_is_an_error_never_a_wrap) {
  // 99 is a marker: 70000 wrapped to 16 bits would give 4464, and an error has to leave the marker
  // in place.
  std::int16_t i2 = 99;
  EXPECT_EQ(VarI2FromStr("70000", LOCALE_US_ENGLISH, 0, &i2), DISP_E_OVERFLOW);
  EXPECT_EQ(i2, 99);
  // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. An exponent is fine
  // as long as the result fits, so 1e4 passes and 1e5 overflows. Trailing letters spoil the whole
  // text; 12abc is not read as 12.
  const int_case<std::int16_t> i2_cases[] = {{"32767", S_OK, 32767},
                                             {"-32768", S_OK, -32768},
                                             {"32768", DISP_E_OVERFLOW, 0},
                                             {"-32769", DISP_E_OVERFLOW, 0},
                                             {"2.5", S_OK, 2},
                                             {"3.5", S_OK, 4},
                                             {"-2.5", S_OK, -2},
                                             {"1e4", S_OK, 10000},
                                             {"1e5", DISP_E_OVERFLOW, 0},
                                             {"abc", DISP_E_TYPEMISMATCH, 0},
                                             {"", DISP_E_TYPEMISMATCH, 0},
                                             {"12abc", DISP_E_TYPEMISMATCH, 0}};
  for (const auto& c : i2_cases) {
    std::int16_t v = 0;
    EXPECT_EQ(VarI2FromStr(c.text, LOCALE_US_ENGLISH, 0, &v), c.hr) << c.text;
    if (c.hr == S_OK) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  std::uint8_t ui1 = 0;
  EXPECT_EQ(VarUI1FromStr("255", LOCALE_US_ENGLISH, 0, &ui1), S_OK);
  EXPECT_EQ(ui1, 255);
  EXPECT_EQ(VarUI1FromStr("256", LOCALE_US_ENGLISH, 0, &ui1), DISP_E_OVERFLOW);
  // An unsigned target refuses a negative number only if it is still nonzero after rounding, so -1
  // overflows while the -0.4 below is accepted.
  EXPECT_EQ(VarUI1FromStr("-1", LOCALE_US_ENGLISH, 0, &ui1), DISP_E_OVERFLOW);
  EXPECT_EQ(VarUI1FromStr("-0.4", LOCALE_US_ENGLISH, 0, &ui1), S_OK);  // rounds to 0
  std::int8_t i1 = 0;
  EXPECT_EQ(VarI1FromStr("-128", LOCALE_US_ENGLISH, 0, &i1), S_OK);
  EXPECT_EQ(i1, -128);
  EXPECT_EQ(VarI1FromStr("128", LOCALE_US_ENGLISH, 0, &i1), DISP_E_OVERFLOW);
  std::uint16_t ui2 = 0;
  EXPECT_EQ(VarUI2FromStr("65536", LOCALE_US_ENGLISH, 0, &ui2), DISP_E_OVERFLOW);
  std::int32_t i4 = 0;
  // The negative limit is one larger in magnitude than the positive one, so 2147483648 fits with a
  // minus sign and overflows without it.
  EXPECT_EQ(VarI4FromStr("-2147483648", LOCALE_US_ENGLISH, 0, &i4), S_OK);
  EXPECT_EQ(i4, INT32_MIN);
  EXPECT_EQ(VarI4FromStr("2147483648", LOCALE_US_ENGLISH, 0, &i4), DISP_E_OVERFLOW);
  std::uint32_t ui4 = 0;
  EXPECT_EQ(VarUI4FromStr("4294967295", LOCALE_US_ENGLISH, 0, &ui4), S_OK);
  EXPECT_EQ(ui4, UINT32_MAX);
  EXPECT_EQ(VarUI4FromStr("4294967296", LOCALE_US_ENGLISH, 0, &ui4), DISP_E_OVERFLOW);
  std::int64_t i8 = 0;
  EXPECT_EQ(VarI8FromStr("-9223372036854775808", LOCALE_US_ENGLISH, 0, &i8), S_OK);
  EXPECT_EQ(i8, INT64_MIN);
  EXPECT_EQ(VarI8FromStr("9223372036854775808", LOCALE_US_ENGLISH, 0, &i8), DISP_E_OVERFLOW);
  std::uint64_t ui8 = 0;
  EXPECT_EQ(VarUI8FromStr("18446744073709551615", LOCALE_US_ENGLISH, 0, &ui8), S_OK);
  EXPECT_EQ(ui8, UINT64_MAX);
  EXPECT_EQ(VarUI8FromStr("18446744073709551616", LOCALE_US_ENGLISH, 0, &ui8), DISP_E_OVERFLOW);
  // This number does not fit in 128 bits either, so it covers the case where no wide intermediate
  // value exists to compare with the 64-bit limit.
  EXPECT_EQ(VarUI8FromStr("99999999999999999999999999999999999999999", LOCALE_US_ENGLISH, 0, &ui8), DISP_E_OVERFLOW);
}

TEST(doubles, from_text) {
  double d = 0;
  EXPECT_EQ(VarR8FromStr("1.5", LOCALE_US_ENGLISH, 0, &d), S_OK);
  EXPECT_EQ(d, 1.5);
  EXPECT_EQ(VarR8FromStr(" -2.5e-3 ", LOCALE_US_ENGLISH, 0, &d), S_OK);
  EXPECT_EQ(d, -0.0025);
  EXPECT_EQ(VarR8FromStr("0.1", LOCALE_US_ENGLISH, 0, &d), S_OK);
  EXPECT_EQ(d, 0.1);
  // Too large is an error, but too small is not: 1e-400 below succeeds and gives 0.
  EXPECT_EQ(VarR8FromStr("1e309", LOCALE_US_ENGLISH, 0, &d), DISP_E_OVERFLOW);
  EXPECT_EQ(VarR8FromStr("1e-400", LOCALE_US_ENGLISH, 0, &d), S_OK);
  EXPECT_EQ(d, 0.0);
  EXPECT_EQ(VarR8FromStr("1,5", LOCALE_US_ENGLISH, 0, &d), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(VarR8FromStr("inf", LOCALE_US_ENGLISH, 0, &d), DISP_E_TYPEMISMATCH);
  float f = 0;
  // 1e39 is a valid double but lies above the largest float, about 3.4e38, so the narrower type
  // needs a range check of its own.
  EXPECT_EQ(VarR4FromStr("1e39", LOCALE_US_ENGLISH, 0, &f), DISP_E_OVERFLOW);
  EXPECT_EQ(VarR4FromStr("1.5", LOCALE_US_ENGLISH, 0, &f), S_OK);
  EXPECT_EQ(f, 1.5f);
  // The text is valid and only the locale differs from US English, so the error is about the
  // argument and not a type mismatch.
  EXPECT_EQ(VarR8FromStr("1.5", 1031, 0, &d), E_INVALIDARG);
}

TEST(booleans, from_text) {
  // 5 is neither VARIANT_TRUE nor VARIANT_FALSE, so a call that succeeds without writing cannot
  // pass.
  VARIANT_BOOL b = 5;
  EXPECT_EQ(VarBoolFromStr("True", LOCALE_US_ENGLISH, 0, &b), S_OK);
  EXPECT_EQ(b, VARIANT_TRUE);
  EXPECT_EQ(VarBoolFromStr(" FALSE ", LOCALE_US_ENGLISH, 0, &b), S_OK);
  EXPECT_EQ(b, VARIANT_FALSE);
  EXPECT_EQ(VarBoolFromStr("2", LOCALE_US_ENGLISH, 0, &b), S_OK);
  EXPECT_EQ(b, VARIANT_TRUE);
  EXPECT_EQ(VarBoolFromStr("0.0", LOCALE_US_ENGLISH, 0, &b), S_OK);
  EXPECT_EQ(b, VARIANT_FALSE);
  EXPECT_EQ(VarBoolFromStr("maybe", LOCALE_US_ENGLISH, 0, &b), DISP_E_TYPEMISMATCH);
}

// The exponent has a sign and at least two digits, e+00 for zero too, and grows to three where
// needed, as in e-300.
TEST(format, exponent_forms_like_printf_in_the_c_locale) {
  EXPECT_EQ(format_exponent(1.5, 16), "1.5000000000000000e+00");
  EXPECT_EQ(format_exponent(1.5f, 6), "1.500000e+00");
  EXPECT_EQ(format_exponent(-1e-300, 16), "-1.0000000000000000e-300");
  EXPECT_EQ(format_exponent(123456.0, 6), "1.234560e+05");
  EXPECT_EQ(format_exponent(0.0, 16), "0.0000000000000000e+00");
}

// Every text form ignores LC_NUMERIC: a German locale (set by Qt in the
// wizard) must not turn '.' into ','.
TEST(locale, german_locale_changes_no_number_text) {
  // Copied into a string because the next setlocale call may overwrite the text that the returned
  // pointer refers to.
  const std::string old = std::setlocale(LC_ALL, nullptr);
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  double d = 0;
  EXPECT_EQ(VarR8FromStr("1.5", LOCALE_US_ENGLISH, 0, &d), S_OK);
  EXPECT_EQ(d, 1.5);
  EXPECT_EQ(VarR8FromStr("1,5", LOCALE_US_ENGLISH, 0, &d), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(format_exponent(1.5, 16), "1.5000000000000000e+00");
  DECIMAL dec;
  EXPECT_EQ(VarDecFromStr(std::string_view("123.45"), LOCALE_US_ENGLISH, 0, &dec), S_OK);
  EXPECT_EQ(dec.to_string(), "123.45");
  CY cy;
  EXPECT_EQ(VarCyFromStr(std::string_view("-1.5"), LOCALE_US_ENGLISH, 0, &cy), S_OK);
  EXPECT_EQ(cy_to_string(cy), "-1.5");
  VARIANT v, s;
  v.vt = VT_R8;
  v.dblVal = 2.5;
  EXPECT_EQ(VariantChangeType(&s, &v, 0, VT_BSTR), S_OK);
  EXPECT_EQ(s.bstrVal, u"2.5");
  // The locale belongs to the whole process, so later tests would inherit the German one. The
  // checks above are EXPECT and not ASSERT so that a failure still reaches this line.
  std::setlocale(LC_ALL, old.c_str());
}

}  // namespace
