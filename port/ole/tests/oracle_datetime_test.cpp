// oracle_datetime: DATE bytes under Oracle's rules and under a dump's
// lenient reading, the fraction and zone bytes, the INTERVAL forms, and
// every form written back from its fields.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "port/ole/oracle_datetime.h"

namespace {

namespace odt = oracle_datetime;
using bytes_t = std::vector<std::uint8_t>;

// One byte string with the verdicts of both readings, which may differ: a row can be a fault to
// check_date and still have a value for read_dump_date.
struct date_row {
  bytes_t bytes;
  odt::date_fault oracle;  // check_date
  odt::dump_date dump;     // read_dump_date
  // Rows with no Oracle fault need this filled in too: it is also what date_of must return and
  // what date_bytes is given to write.
  date_time dump_value;    // when the dump's reading is ok
};

TEST(oracle_datetime, dates_under_oracles_rules_and_a_dumps_reading) {
  using f = odt::date_fault;
  using d = odt::dump_date;
  // Century and year are stored plus 100, and hour, minute and second plus 1, so 120, 110 is 20 *
  // 100 + 10 = 2010. In the wrapping rows, 99 - 100 becomes 255 in a byte: 119, 99 gives 1900 +
  // 255 = 2155, and 99, 199 gives 25500 + 99, beyond 9999.
  const date_row rows[] = {
      {{120, 110, 1, 1, 1, 1, 1}, f::none, d::ok, {2010, 1, 1, 0, 0, 0, 0}},
      {{199, 199, 12, 31, 24, 60, 60}, f::none, d::ok, {9999, 12, 31, 23, 59, 59, 0}},
      {{100, 101, 1, 1, 1, 1, 1}, f::none, d::ok, {1, 1, 1, 0, 0, 0, 0}},
      // The year: bytes below 100 wrap for a dump (beyond 9999, or a year of
      // century above 99), year 0 passes it.
      {{99, 199, 1, 1, 1, 1, 1}, f::year, d::beyond_9999, {}},
      {{119, 99, 1, 1, 1, 1, 1}, f::year, d::ok, {2155, 1, 1, 0, 0, 0, 0}},
      {{100, 100, 1, 1, 1, 1, 1}, f::year, d::ok, {0, 1, 1, 0, 0, 0, 0}},
      {{200, 100, 1, 1, 1, 1, 1}, f::year, d::beyond_9999, {}},
      {{120, 110, 0, 1, 1, 1, 1}, f::month, d::invalid, {}},
      {{120, 110, 13, 1, 1, 1, 1}, f::month, d::invalid, {}},
      {{120, 110, 4, 31, 1, 1, 1}, f::day, d::invalid, {}},
      // 29 February: a dump's reading passes it in any year.
      {{119, 100, 2, 29, 1, 1, 1}, f::day, d::ok, {1900, 2, 29, 0, 0, 0, 0}},
      {{120, 100, 2, 29, 1, 1, 1}, f::none, d::ok, {2000, 2, 29, 0, 0, 0, 0}},
      // Time bytes of 0 or from 0x80 read as 0 in a dump.
      {{120, 110, 1, 1, 0, 1, 1}, f::hour, d::ok, {2010, 1, 1, 0, 0, 0, 0}},
      {{120, 110, 1, 1, 1, 0x80, 1}, f::minute, d::ok, {2010, 1, 1, 0, 0, 0, 0}},
      {{120, 110, 1, 1, 25, 1, 1}, f::hour, d::invalid, {}},
      {{120, 110, 1, 1, 1, 61, 1}, f::minute, d::invalid, {}},
      {{120, 110, 1, 1, 1, 1, 61}, f::second, d::invalid, {}},
  };
  for (const date_row& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.bytes));
    EXPECT_EQ(odt::check_date(r.bytes.data()), r.oracle);
    date_time t;
    EXPECT_EQ(odt::read_dump_date(r.bytes.data(), &t), r.dump);
    if (r.dump == d::ok) {
      EXPECT_EQ(t, r.dump_value);
    }
    if (r.oracle == f::none) {
      EXPECT_EQ(odt::date_of(r.bytes.data()), r.dump_value);
      const auto written = odt::date_bytes(r.dump_value);
      EXPECT_EQ(bytes_t(written.begin(), written.end()), r.bytes);
    }
  }
}

TEST(oracle_datetime, timestamps_carry_their_fraction_in_four_bytes_when_not_zero) {
  std::uint8_t out[odt::timestamp_size];
  date_time t{2010, 1, 1, 0, 0, 0, 0};
  EXPECT_EQ(odt::timestamp_bytes(t, out), odt::date_size);
  t.nanosecond = 999'999'999;
  // Stops the test on a wrong size, because the checks below read bytes 7 to 10, which the short
  // form does not fill.
  ASSERT_EQ(odt::timestamp_bytes(t, out), odt::timestamp_size);
  // The fraction follows the seven date bytes, high byte first: 999,999,999 is 0x3B9AC9FF.
  EXPECT_EQ(bytes_t(out + 7, out + 11), (bytes_t{0x3B, 0x9A, 0xC9, 0xFF}));
  // fraction_of takes the start of the whole timestamp, not of the fraction.
  EXPECT_EQ(odt::fraction_of(out), 999'999'999u);
}

TEST(oracle_datetime, zone_bytes_hold_an_offset_or_a_region) {
  struct row {
    std::uint8_t hour, minute;
    bool region, valid;
    int offset;
  };
  // The offset is (hour - 20) * 60 + (minute - 60): 25, 90 gives 300 + 30 = 330. Valid offsets
  // here reach 14:59 either way, and a minute byte of 0 or 120 is refused although the sum is
  // small. The high bit in 0x85 marks a region.
  const row rows[] = {
      {20, 60, false, true, 0},    {14, 60, false, true, -360}, {25, 90, false, true, 330},
      {34, 119, false, true, 899}, {6, 1, false, true, -899},   {35, 60, false, false, 900},
      {5, 60, false, false, -900}, {20, 0, false, false, -60},  {20, 120, false, false, 60},
      {0x85, 0x3C, true, true, 0},
  };
  for (const row& r : rows) {
    const odt::zone z = odt::zone_of(r.hour, r.minute);
    EXPECT_EQ(z.region, r.region) << int(r.hour) << ' ' << int(r.minute);
    EXPECT_EQ(z.valid, r.valid) << int(r.hour) << ' ' << int(r.minute);
    // The offset is compared for invalid rows as well, so zone_of must fill it in even when it
    // refuses the bytes.
    if (!r.region) {
      EXPECT_EQ(z.offset_minutes, r.offset) << int(r.hour) << ' ' << int(r.minute);
    }
  }
  // -06:00 written after the UTC time.
  const auto b = odt::timestamp_tz_bytes({2010, 1, 1, 18, 0, 0, 5}, -360);
  // Hour 18 is stored as 19, the nanosecond count 5 takes four bytes, and -360 minutes becomes 20
  // - 6 = 14 with a minute byte of 60.
  EXPECT_EQ(bytes_t(b.begin(), b.end()), (bytes_t{120, 110, 1, 1, 19, 1, 1, 0, 0, 0, 5, 14, 60}));
}

TEST(oracle_datetime, intervals_both_ways_and_their_faults) {
  using fault = odt::interval_fault;
  struct ym_row {
    bytes_t bytes;
    fault error;
    std::int64_t years;
    int months;
  };
  // Years are four bytes, high byte first, offset by 0x80000000, and months are offset by 60:
  // 0x7FFFFFFD is -3 and 56 is -4.
  const ym_row yms[] = {
      {{0x80, 0, 0, 1, 62}, fault::none, 1, 2},         {{0x7F, 0xFF, 0xFF, 0xFD, 56}, fault::none, -3, -4},
      {{0x80, 0, 0, 0, 49}, fault::none, 0, -11},       {{0x80, 0, 0, 0, 72}, fault::month_out_of_range, 0, 12},
      {{0x80, 0, 0, 1, 59}, fault::mixed_signs, 1, -1},
  };
  for (const ym_row& r : yms) {
    odt::year_month v;
    EXPECT_EQ(odt::year_month_of(r.bytes.data(), &v), r.error) << testing::PrintToString(r.bytes);
    // Both fields are checked on faulty rows too, so the decoder has to store them before it
    // reports a fault.
    EXPECT_EQ(v.years, r.years);
    EXPECT_EQ(v.months, r.months);
    if (r.error != fault::none) continue;
    const auto again = odt::interval_ym_bytes(v);
    EXPECT_EQ(bytes_t(again.begin(), again.end()), r.bytes);
  }
  // -3 04:05:06.7
  const bytes_t ds = {0x7F, 0xFF, 0xFF, 0xFD, 56, 55, 54, 0x56, 0x46, 0xD9, 0x00};
  odt::day_second v;
  // Each field carries its own sign. The last four bytes are offset like the days: 0x5646D900 -
  // 0x80000000 = -700,000,000.
  ASSERT_EQ(odt::day_second_of(ds.data(), &v), fault::none);
  EXPECT_EQ(v.days, -3);
  EXPECT_EQ(v.hours, -4);
  EXPECT_EQ(v.minutes, -5);
  EXPECT_EQ(v.seconds, -6);
  EXPECT_EQ(v.nanoseconds, -700'000'000);
  EXPECT_TRUE(v.negative());
  const auto again = odt::interval_ds_bytes(v);
  EXPECT_EQ(bytes_t(again.begin(), again.end()), ds);
  bytes_t mixed = ds;
  mixed[4] = 61;  // +1 hour among negative fields
  EXPECT_EQ(odt::day_second_of(mixed.data(), &v), fault::mixed_signs);
  bytes_t hour24 = ds;
  // 84 - 60 is +24, which is out of range and also opposite in sign to the -3 days, so this pins
  // the range fault as the one reported when both apply.
  hour24[4] = 84;
  EXPECT_EQ(odt::day_second_of(hour24.data(), &v), fault::field_out_of_range);
  EXPECT_STREQ(odt::fault_text(fault::mixed_signs), "mixes signs");
  EXPECT_STREQ(odt::fault_text(fault::field_out_of_range), "holds a field out of range");
  EXPECT_STREQ(odt::fault_text(fault::month_out_of_range), "holds a month out of range");
}

}  // namespace
