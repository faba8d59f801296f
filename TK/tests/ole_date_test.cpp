// ole_date: the text forms in order, checking, printing, and
// the faults mended (milliseconds, bounded seconds, 12 AM, year pivot).
#include <gtest/gtest.h>

#include <string>

#include "TK/ole_date.h"
#include "testsupport/test_names.h"

namespace {

// Fields left out are zero, so st(2005, 12, 31) is a date at midnight. Nothing here checks ranges:
// cases below pass month 13 or hour 61 and expect them to arrive unchanged.
SYSTEMTIME st(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return make_systemtime(y, mo, d, h, mi, s, ms);
}

// One row: a text, the kind it must parse to and its two printed forms. As the rows show, 0 is an
// invalid text, 1 a date with a time, 2 a date alone and 3 a time alone.
struct text_case {
  std::string text;
  int kind;
  std::string with_ms;
  // Leaving out milliseconds affects dated values only: "10:20:30.040" is a time alone and keeps
  // ".040" in both columns.
  std::string without_ms;
};

// A failing case names itself by its texts, not by its bytes.
void PrintTo(const text_case& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.text) << " (kind " << c.kind << ") prints " << ::testing::PrintToString(c.with_ms)
      << " / " << ::testing::PrintToString(c.without_ms);
}

class ole_date_text : public ::testing::TestWithParam<text_case> {};

// Each row goes through the narrow and the wide constructor, and the results of both are compared
// with the same column, so the two ways of parsing cannot drift apart.
TEST_P(ole_date_text, parses_and_prints_as_the_table_says) {
  const text_case& c = GetParam();
  const ole_date d(c.text);
  EXPECT_EQ(d.get_kind(), c.kind) << c.text;
  // Validity is derived from the kind here, so a row cannot describe a text that has a kind and is
  // still invalid. "10:20:75" is such a text and has its own test below.
  EXPECT_EQ(d.is_valid(), c.kind != 0) << c.text;
  EXPECT_EQ(d.to_string(true), c.with_ms) << c.text;
  EXPECT_EQ(d.to_string(false), c.without_ms) << c.text;
  // Copying char by char into UTF-16 is right for ASCII only. A row with other characters would
  // need a real conversion, here and for the wide input below.
  const std::u16string wide(c.with_ms.begin(), c.with_ms.end());
  EXPECT_EQ(d.to_wstring(true), wide) << c.text;
  const ole_date w(std::u16string(c.text.begin(), c.text.end()));
  EXPECT_EQ(w.to_string(true), c.with_ms) << c.text;
}

// Neighbouring rows mark the edges of a rule. Year 49 gives 2049 and 50 gives 1950; a fraction is
// cut, not rounded, so .1239 gives 123 ms, while .5 gives 500 ms. The names come from the texts
// and must be unique within the suite, so the same text cannot stand in two rows.
INSTANTIATE_TEST_SUITE_P(
    forms, ole_date_text,
    ::testing::Values(
        // 14 and 8 digits.
        text_case{"20051231235959", 1, "2005-12-31 23:59:59", "2005-12-31 23:59:59"},
        text_case{"20051231", 2, "2005-12-31", "2005-12-31"}, text_case{"20051331", 0, "", ""},
        // The date-time forms.
        text_case{"2005-12-31 00:00:00", 2, "2005-12-31", "2005-12-31"},
        text_case{"2005-12-31 10:20:30", 1, "2005-12-31 10:20:30", "2005-12-31 10:20:30"},
        text_case{"2005-12-31 10:20:30.250", 1, "2005-12-31 10:20:30.250", "2005-12-31 10:20:30"},
        text_case{"2005/12/31 10:20:30", 1, "2005-12-31 10:20:30", "2005-12-31 10:20:30"},
        text_case{"2005.12.31", 2, "2005-12-31", "2005-12-31"},
        text_case{"  2005-12-31  ", 2, "2005-12-31", "2005-12-31"},
        // Milliseconds: three digits, parsed as an integer (fault mended).
        text_case{"2005-12-31 10:20:30.005", 1, "2005-12-31 10:20:30.005", "2005-12-31 10:20:30"},
        text_case{"2005-12-31 10:20:30.002", 1, "2005-12-31 10:20:30.002", "2005-12-31 10:20:30"},
        text_case{"2005-12-31 10:20:30.5", 1, "2005-12-31 10:20:30.500", "2005-12-31 10:20:30"},
        text_case{"2005-12-31 10:20:30.1239", 1, "2005-12-31 10:20:30.123", "2005-12-31 10:20:30"},
        text_case{"2005-12-31 00:00:00.500", 1, "2005-12-31 00:00:00.500", "2005-12-31 00:00:00"},
        // Day and year swapped; no day-per-month check (intended).
        text_case{"31-12-2005", 2, "2005-12-31", "2005-12-31"}, text_case{"2005-02-31", 2, "2005-02-31", "2005-02-31"},
        // Left to the VarDateFromStr stand-in.
        text_case{"12/31/2005", 2, "2005-12-31", "2005-12-31"}, text_case{"31-DEC-2005", 2, "2005-12-31", "2005-12-31"},
        text_case{"dec 31 2005", 2, "2005-12-31", "2005-12-31"},
        text_case{"2005-12-31 10:20", 1, "2005-12-31 10:20:00", "2005-12-31 10:20:00"},
        text_case{"2005-12-31T10:20:30", 1, "2005-12-31 10:20:30", "2005-12-31 10:20:30"},
        text_case{"12/31/2005 10:20 PM", 1, "2005-12-31 22:20:00", "2005-12-31 22:20:00"},
        // Times; AM and PM.
        text_case{"10:20 PM", 3, "0000-00-00 22:20:00", "0000-00-00 22:20:00"},
        text_case{"10:20:30", 3, "0000-00-00 10:20:30", "0000-00-00 10:20:30"},
        text_case{"10:20:30.040", 3, "0000-00-00 10:20:30.040", "0000-00-00 10:20:30.040"},
        text_case{"12:15 PM", 3, "0000-00-00 12:15:00", "0000-00-00 12:15:00"},
        text_case{"12:15 AM", 3, "0000-00-00 00:15:00", "0000-00-00 00:15:00"},  // fault mended
        text_case{"12/31/2005 12:15 AM", 1, "2005-12-31 00:15:00", "2005-12-31 00:15:00"},
        text_case{"24:60:60", 3, "0000-00-00 24:60:60", "0000-00-00 24:60:60"},  // up to 60 (intended)
        text_case{"25:61:00", 0, "", ""},
        // Two-digit years.
        text_case{"05-06-07", 2, "2005-06-07", "2005-06-07"}, text_case{"50-06-07", 2, "1950-06-07", "1950-06-07"},
        text_case{"49-06-07 10:20:30", 1, "2049-06-07 10:20:30", "2049-06-07 10:20:30"},
        text_case{"0050-06-07", 2, "0050-06-07", "0050-06-07"},  // four digits: a real year 50
        // Invalid texts.
        text_case{"2005", 0, "", ""}, text_case{"", 0, "", ""}, text_case{"garbage text", 0, "", ""},
        text_case{"2005-13-01", 0, "", ""}, text_case{"2005-00-10", 0, "", ""}, text_case{"0000-01-01", 0, "", ""},
        text_case{"2005-12-32", 0, "", ""}, text_case{"-1-01-01", 0, "", ""},  // no negative year
        text_case{"2005-12-31 10:20:xx", 0, "", ""}, text_case{"2005-12-31 10:20:30 trailing", 0, "", ""},
        text_case{"10:20:" + std::string(300, '9'), 0, "", ""},  // bounded seconds text
        text_case{"2005-12-31 10:20:" + std::string(300, '1'), 0, "", ""}),
    [](const auto& info) { return test_names::spelt(info.param.text); });

TEST(ole_date, seconds_above_sixty_from_the_seconds_text_pass_the_parse_but_not_is_valid) {
  // The form checks validity before it reads the seconds
  // text, so the parse keeps 75; a later is_valid (from_string's) refuses it.
  const ole_date d("10:20:75");
  // The kind alone does not prove a value good: it stays time_only while is_valid refuses the 75
  // seconds. A caller has to ask is_valid as well.
  EXPECT_EQ(d.get_kind(), ole_date::time_only);
  EXPECT_EQ(d.get_systemtime().wSecond, 75);
  EXPECT_FALSE(d.is_valid());
}

TEST(ole_date, milliseconds_are_parsed_as_an_integer) {
  // Floating point made 30.002 into 30 s and 1 ms; every fraction from .001
  // to .999 must give its own milliseconds.
  for (int ms = 0; ms < 1000; ++ms) {
    for (int sec : {10, 30, 59}) {
      // The longest text is 23 characters and a terminating zero, as in "2005-12-31 10:20:30.002".
      char text[40];
      std::snprintf(text, sizeof text, "2005-12-31 10:20:%02d.%03d", sec, ms);
      const ole_date d(text);
      // ASSERT ends the test at the first wrong value; with 3000 combinations, EXPECT could flood
      // the report.
      ASSERT_EQ(d.get_systemtime().wSecond, sec) << text;
      ASSERT_EQ(d.get_systemtime().wMilliseconds, ms) << text;
      // Zero milliseconds print no fraction at all, so "10:20:30.000" comes back as "10:20:30" and
      // cannot equal its source text.
      if (ms != 0) {
        ASSERT_EQ(d.to_string(true), text);
      }
    }
  }
}

// process_milliseconds takes the seconds part of a time, with or without a fraction, and stores it
// in the seconds and milliseconds of an existing value. The calls share one object, so each check
// also sees what the call before it left.
TEST(ole_date, process_milliseconds_is_bounded) {
  ole_date d(st(2005, 12, 31, 10, 20, 0));
  EXPECT_TRUE(d.process_milliseconds("30.002"));
  EXPECT_EQ(d.get_systemtime().wSecond, 30);
  EXPECT_EQ(d.get_systemtime().wMilliseconds, 2);
  // Text without a fraction must reset the milliseconds; otherwise the 2 from "30.002" would
  // remain.
  EXPECT_TRUE(d.process_milliseconds("7"));
  EXPECT_EQ(d.get_systemtime().wMilliseconds, 0);
  EXPECT_TRUE(d.process_milliseconds("30."));
  // Missing digits before the point count as 0 seconds, and the single fraction digit is tenths,
  // so .5 is 500 ms.
  EXPECT_TRUE(d.process_milliseconds(".5"));
  EXPECT_EQ(d.get_systemtime().wSecond, 0);
  EXPECT_EQ(d.get_systemtime().wMilliseconds, 500);
  EXPECT_FALSE(d.process_milliseconds(""));
  EXPECT_FALSE(d.process_milliseconds("x"));
  EXPECT_FALSE(d.process_milliseconds("30.1.2"));
  EXPECT_FALSE(d.process_milliseconds("123456"));
  // 65536 is one more than a 16-bit field holds. Narrowed without a check it would turn into 0 and
  // look like a valid second.
  EXPECT_FALSE(d.process_milliseconds("65536"));
  EXPECT_FALSE(d.process_milliseconds("-1"));
  // The value is only 1, but the text is 100001 characters long; leading zeros do not make a long
  // text acceptable.
  EXPECT_FALSE(d.process_milliseconds(std::string(100000, '0') + "1"));
}

TEST(ole_date, a_real_year_50_prints_as_0050) {
  // The pivot was applied while printing, to every year below 100.
  const ole_date d(st(50, 1, 2, 3, 4, 5));
  EXPECT_EQ(d.to_string(false), "0050-01-02 03:04:05");
  EXPECT_EQ(d.to_string(false), "0050-01-02 03:04:05");  // printing changes nothing
  EXPECT_EQ(d.to_wstring(false), u"0050-01-02 03:04:05");
  // A date without a time pads the year in the same way: 5 becomes "0005".
  EXPECT_EQ(ole_date(st(5, 6, 7)).to_string(true), "0005-06-07");
}

// Unlike text_case, this row holds the kind and the validity separately, because a value built
// from a SYSTEMTIME gets a kind even when its fields are out of range.
struct systemtime_case {
  SYSTEMTIME time;
  int kind;
  bool valid;
  const char* text;  // with milliseconds
};

TEST(ole_date, from_systemtime_table) {
  const systemtime_case cases[] = {
      {st(2005, 12, 31, 10, 20, 30, 5), 1, true, "2005-12-31 10:20:30.005"},
      {st(2005, 12, 31), 2, true, "2005-12-31"},
      {st(0, 0, 0, 10, 20, 30), 3, true, "0000-00-00 10:20:30"},
      {st(0, 0, 0, 0, 0, 0), 3, true, "0000-00-00 00:00:00"},
      {st(2005, 13, 1), 2, false, "2005-13-01"},
      {st(2005, 0, 1, 1), 1, false, "2005-00-01 01:00:00"},
      {st(2005, 1, 32), 2, false, "2005-01-32"},
      {st(31, 1, 2005), 2, true, "0031-01-2005"},  // day above 31 with a year of 31 or less: accepted
      {st(2005, 1, 1, 61), 1, false, "2005-01-01 61:00:00"},
      {st(2005, 1, 1, 60, 60, 60), 1, true, "2005-01-01 60:60:60"},
      {st(0, 1, 1), 1, false, "0000-01-01"},  // a year of 0: not "all non-zero", stays kind 1
  };
  for (const auto& c : cases) {
    const ole_date d(c.time);
    EXPECT_EQ(d.get_kind(), c.kind) << c.text;
    EXPECT_EQ(d.is_valid(), c.valid) << c.text;
    // An out-of-range value still prints its fields, as in "2005-13-01", whereas a text that fails
    // to parse prints as empty.
    EXPECT_EQ(d.to_string(true), c.text);
  }
}

TEST(ole_date, date_only_at_midnight_can_be_switched_off) {
  // The single millisecond makes this a date with a time; the same day without it has kind 2.
  ole_date d(st(2005, 12, 31, 0, 0, 0, 1));
  EXPECT_EQ(d.get_kind(), ole_date::date_time);
  d.date_only_at_midnight = false;
  EXPECT_EQ(d.to_string(false), "2005-12-31 00:00:00");
  d.date_only_at_midnight = true;
  EXPECT_EQ(d.to_string(false), "2005-12-31 00:00:00");  // 1 ms: not midnight
}

}  // namespace

namespace {

// Malformed texts never crash, and whatever prints re-reads to itself.
TEST(ole_date, random_texts_never_crash_and_printed_dates_read_back) {
  const std::string alphabet = "0123456789-/.: APMapmTDECdecJanx";
  // The fixed seed makes every run produce the same texts, so a failure can be repeated.
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    const std::size_t len = next() % 40;
    // The alphabet has 32 characters, so the modulo keeps just five bits. The lowest bits of this
    // generator repeat after 32 draws; the shift takes higher ones, which vary for longer.
    for (std::size_t i = 0; i < len; ++i) text += alphabet[(next() >> 8) % alphabet.size()];
    const ole_date d(text);
    const std::string printed = d.to_string(true);
    // Years below 100 are left out along with invalid values. That also skips times without a
    // date, which print with 0000-00-00 in front.
    if (!d.is_valid() || printed.empty() || d.get_systemtime().wYear < 100) continue;
    const ole_date again(printed);
    // The comparison is with the printed form, not the random text, since many spellings print
    // alike: "20051231" and "2005.12.31" both give "2005-12-31".
    EXPECT_EQ(again.to_string(true), printed) << "from '" << text << "'";
  }
}

}  // namespace
