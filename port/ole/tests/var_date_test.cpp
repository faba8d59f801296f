// OLE dates: SYSTEMTIME ↔ DATE and the VarDateFromStr stand-in.
#include <gtest/gtest.h>

#include <string>

#include "port/ole/oleauto.h"
#include "testsupport/test_names.h"

namespace {

// The time defaults to midnight, so a table row can give a date alone.
SYSTEMTIME st(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return make_systemtime(y, mo, d, h, mi, s, ms);
}

// Milliseconds are left out, so times that differ only in them give the same text; a test that
// cares about them has to check wMilliseconds itself.
std::string text_of(const SYSTEMTIME& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond);
  return buf;
}

// ok is the return value of the function, 1 for success and 0 for failure, unlike the HRESULT of
// the other conversions. out counts only where ok is 1.
struct to_date_case {
  SYSTEMTIME in;
  int ok;
  DATE out;
};

TEST(system_time_to_variant_time, table) {
  // Day 0 is 1899-12-30. Before it the whole part counts backwards while the fraction still runs
  // forward through the day: 1899-12-29 06:00 is day -1 with a quarter, written -1.25, and 18:00
  // is -1.75. A day up to 31 is accepted for a shorter month and carried over, so 2005-02-30
  // becomes 38413, the number of March 2, but day 32, month 13 and hour 24 fail. Years run from
  // 100 to 9999.
  const to_date_case cases[] = {
      {st(1899, 12, 30), 1, 0.0},
      {st(1899, 12, 31), 1, 1.0},
      {st(1900, 1, 1), 1, 2.0},
      {st(2005, 12, 31), 1, 38717.0},
      {st(2000, 1, 1, 12), 1, 36526.5},
      {st(1899, 12, 30, 6), 1, 0.25},
      {st(1899, 12, 29, 6), 1, -1.25},  // the OLE rule before 1899-12-30
      {st(1899, 12, 29, 18), 1, -1.75},
      {st(1800, 1, 1), 1, -36522.0},
      {st(100, 1, 1), 1, -657434.0},
      {st(9999, 12, 31), 1, 2958465.0},
      {st(2005, 2, 30), 1, 38413.0},  // rolls into March 2, as OLE does
      {st(2005, 12, 31, 10, 20, 30, 999), 1, 38717.0 + (10 * 3600 + 20 * 60 + 30) / 86400.0},  // ms ignored
      {st(99, 12, 31), 0, 0},
      {st(10000, 1, 1), 0, 0},
      {st(2005, 13, 1), 0, 0},
      {st(2005, 0, 1), 0, 0},
      {st(2005, 1, 0), 0, 0},
      {st(2005, 1, 32), 0, 0},
      {st(2005, 1, 1, 24), 0, 0},
      {st(2005, 1, 1, 0, 60), 0, 0},
      {st(2005, 1, 1, 0, 0, 60), 0, 0},
  };
  for (const auto& c : cases) {
    // A marker value: a refused time must leave the output untouched, which the second check below
    // compares.
    DATE d = 12345.0;
    EXPECT_EQ(SystemTimeToVariantTime(&c.in, &d), c.ok) << text_of(c.in);
    EXPECT_DOUBLE_EQ(d, c.ok ? c.out : 12345.0) << text_of(c.in);
  }
}

struct from_date_case {
  DATE in;
  int ok;
  const char* text;
};

TEST(variant_time_to_system_time, table) {
  // The sign applies to the day only, so -0.25 is 06:00 on day 0, the same moment as 0.25.
  // Rounding to the second can carry into the next day: 0.99999999 is 86399.999 seconds, which
  // becomes 24:00 and so day 1. For -1.99999999 the day is 1899-12-29 and the same carry leads
  // forward to 1899-12-30. NaN and values outside the years 100 to 9999 are refused.
  const from_date_case cases[] = {
      {0.0, 1, "1899-12-30 00:00:00"},
      {1.0, 1, "1899-12-31 00:00:00"},
      {-1.25, 1, "1899-12-29 06:00:00"},
      {-0.25, 1, "1899-12-30 06:00:00"},
      {0.5, 1, "1899-12-30 12:00:00"},
      {38717.5, 1, "2005-12-31 12:00:00"},
      {0.99999999, 1, "1899-12-31 00:00:00"},   // rounded to the second
      {-1.99999999, 1, "1899-12-30 00:00:00"},  // 1899-12-29 24:00
      {-657434.0, 1, "0100-01-01 00:00:00"},
      {2958465.5, 1, "9999-12-31 12:00:00"},
      {-657435.0, 0, ""},
      {2958466.0, 0, ""},
      {1e300, 0, ""},
      {std::numeric_limits<double>::quiet_NaN(), 0, ""},
  };
  for (const auto& c : cases) {
    SYSTEMTIME t = st(1, 1, 1);
    EXPECT_EQ(VariantTimeToSystemTime(c.in, &t), c.ok) << c.in;
    if (c.ok) {
      EXPECT_EQ(text_of(t), c.text) << c.in;
      EXPECT_EQ(t.wMilliseconds, 0);
    }
  }
  SYSTEMTIME t;
  ASSERT_EQ(VariantTimeToSystemTime(38717.0, &t), 1);
  EXPECT_EQ(t.wDayOfWeek, 6);  // 2005-12-31 was a Saturday
}

TEST(dates, round_trip_over_the_range) {
  // Each value is a multiple of a quarter day, which a double holds exactly and which is a whole
  // number of seconds, so nothing is lost to rounding. The step goes from -246.25 to 751 and so
  // skips the range between -1 and 0, where a value such as -0.25 would come back as 0.25.
  for (double day = -657434; day <= 2958465; day += 997.25) {
    SYSTEMTIME t;
    ASSERT_EQ(VariantTimeToSystemTime(day, &t), 1) << day;
    DATE back = 0;
    ASSERT_EQ(SystemTimeToVariantTime(&t, &back), 1) << day;
    EXPECT_DOUBLE_EQ(back, day);
  }
}

// One row of the parser table. result is compared only where hr is S_OK and is empty in the other
// rows.
struct parse_case {
  const char* text;
  HRESULT hr;
  const char* result;  // the SYSTEMTIME of the DATE
};

// A failing case names itself by its texts, not by its bytes.
void PrintTo(const parse_case& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.text) << " gives HRESULT 0x" << std::hex << static_cast<std::uint32_t>(c.hr)
      << std::dec << ", " << ::testing::PrintToString(c.result);
}

class var_date_from_str : public ::testing::TestWithParam<parse_case> {};

TEST_P(var_date_from_str, accepts_exactly_the_listed_forms) {
  const parse_case& c = GetParam();
  // A marker that a failed parse must leave unchanged, checked in the else branch.
  DATE d = -5.0;
  EXPECT_EQ(VarDateFromStr(std::string_view(c.text), LOCALE_US_ENGLISH, 0, &d), c.hr) << c.text;
  if (c.hr == S_OK) {
    // The DATE is turned back into calendar parts, so a row can state its result as readable text.
    // This makes the test depend on VariantTimeToSystemTime as well as on the parser.
    SYSTEMTIME t;
    ASSERT_EQ(VariantTimeToSystemTime(d, &t), 1);
    EXPECT_EQ(text_of(t), c.result) << c.text;
  } else {
    EXPECT_EQ(d, -5.0) << c.text;
  }
}

// Two-digit years split at 30: 29 means 2029 and 30 means 1930. With AM or PM the hour must be 1
// to 12, so 12:15 AM is 00:15, and both 13:00 PM and 0:30 AM are refused. The form with T requires
// seconds, the one with a blank does not. Unlike SystemTimeToVariantTime, the parser does not
// carry 2005-02-30 into March. A well-formed date with a four-digit year below 100 reports an
// overflow, other bad input a type mismatch. Each text also supplies the test name, so it must be
// unique here.
INSTANTIATE_TEST_SUITE_P(
    forms, var_date_from_str,
    ::testing::Values(
        // YYYY-MM-DD[ HH:MM[:SS]]
        parse_case{"2005-12-31", S_OK, "2005-12-31 00:00:00"}, parse_case{"2005-1-2", S_OK, "2005-01-02 00:00:00"},
        parse_case{"2005-12-31 10:20", S_OK, "2005-12-31 10:20:00"},
        parse_case{"  2005-12-31   10:20:30  ", S_OK, "2005-12-31 10:20:30"},
        // YYYY-MM-DDTHH:MM:SS
        parse_case{"2005-12-31T10:20:30", S_OK, "2005-12-31 10:20:30"},
        parse_case{"2005-12-31T10:20", DISP_E_TYPEMISMATCH, ""},
        // MM/DD/YYYY[ HH:MM[:SS]][ AM|PM]
        parse_case{"12/31/2005", S_OK, "2005-12-31 00:00:00"}, parse_case{"1/2/2005", S_OK, "2005-01-02 00:00:00"},
        parse_case{"12/31/2005 10:20", S_OK, "2005-12-31 10:20:00"},
        parse_case{"12/31/2005 10:20:30 PM", S_OK, "2005-12-31 22:20:30"},
        parse_case{"12/31/2005 10:20pm", S_OK, "2005-12-31 22:20:00"},
        parse_case{"12/31/2005 12:15 AM", S_OK, "2005-12-31 00:15:00"},
        parse_case{"12/31/2005 12:15 PM", S_OK, "2005-12-31 12:15:00"},
        // DD-MON-YYYY and DD-MON-YY
        parse_case{"31-DEC-2005", S_OK, "2005-12-31 00:00:00"}, parse_case{"31-dec-2005", S_OK, "2005-12-31 00:00:00"},
        parse_case{"1-February-2004", S_OK, "2004-02-01 00:00:00"},
        parse_case{"31-Dec-05", S_OK, "2005-12-31 00:00:00"}, parse_case{"01-JAN-29", S_OK, "2029-01-01 00:00:00"},
        parse_case{"01-JAN-30", S_OK, "1930-01-01 00:00:00"},
        // MON DD YYYY
        parse_case{"DEC 31 2005", S_OK, "2005-12-31 00:00:00"},
        parse_case{"december 31 2005", S_OK, "2005-12-31 00:00:00"},
        parse_case{"Feb 29 2004", S_OK, "2004-02-29 00:00:00"},
        // HH:MM[:SS][ AM|PM]: day 0
        parse_case{"10:20", S_OK, "1899-12-30 10:20:00"}, parse_case{"10:20:30 pm", S_OK, "1899-12-30 22:20:30"},
        parse_case{"12:00 AM", S_OK, "1899-12-30 00:00:00"}, parse_case{"23:59:59", S_OK, "1899-12-30 23:59:59"},
        // Out of the list or out of range.
        parse_case{"", DISP_E_TYPEMISMATCH, ""}, parse_case{"abc", DISP_E_TYPEMISMATCH, ""},
        parse_case{"2005/12/31", DISP_E_TYPEMISMATCH, ""}, parse_case{"31.12.2005", DISP_E_TYPEMISMATCH, ""},
        parse_case{"2005-02-30", DISP_E_TYPEMISMATCH, ""}, parse_case{"Feb 29 2005", DISP_E_TYPEMISMATCH, ""},
        parse_case{"13/01/2005", DISP_E_TYPEMISMATCH, ""}, parse_case{"2005-13-01", DISP_E_TYPEMISMATCH, ""},
        parse_case{"25:00", DISP_E_TYPEMISMATCH, ""}, parse_case{"24:00", DISP_E_TYPEMISMATCH, ""},
        parse_case{"10:60", DISP_E_TYPEMISMATCH, ""}, parse_case{"10:20:60", DISP_E_TYPEMISMATCH, ""},
        parse_case{"13:00 PM", DISP_E_TYPEMISMATCH, ""}, parse_case{"0:30 AM", DISP_E_TYPEMISMATCH, ""},
        parse_case{"31-FOO-2005", DISP_E_TYPEMISMATCH, ""}, parse_case{"31-DEC-205", DISP_E_TYPEMISMATCH, ""},
        parse_case{"2005-12-31 10:20:30 x", DISP_E_TYPEMISMATCH, ""},
        parse_case{"2005-12-31 10", DISP_E_TYPEMISMATCH, ""}, parse_case{"05-12-31", DISP_E_TYPEMISMATCH, ""},
        parse_case{"-2005-12-31", DISP_E_TYPEMISMATCH, ""}, parse_case{"20051231", DISP_E_TYPEMISMATCH, ""},
        parse_case{"0050-01-01", DISP_E_OVERFLOW, ""}, parse_case{"01-JAN-0099", DISP_E_OVERFLOW, ""}),
    [](const auto& info) { return test_names::spelt(info.param.text); });

// The UTF-16 overload has to agree with the narrow one; the two texts differ in form and in a
// trailing blank, yet name the same day.
TEST(var_date_from_str, wide_text_gives_the_same) {
  DATE a = 0, b = 0;
  EXPECT_EQ(VarDateFromStr(std::u16string_view(u"31-Dec-2005 "), LOCALE_US_ENGLISH, 0, &a), S_OK);
  EXPECT_EQ(VarDateFromStr(std::string_view("2005-12-31"), LOCALE_US_ENGLISH, 0, &b), S_OK);
  EXPECT_EQ(a, b);
}

}  // namespace
