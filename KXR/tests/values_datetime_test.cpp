// DATE, TIMESTAMP and the IEEE floating types.
#include <gtest/gtest.h>

#include <vector>

#include "KXR/values/kexo_datetime.h"
#include "KXR/values/kexo_ieee.h"
#include "KXR/values/kexo_oratype.h"
#include "KXR/values/kexo_values.h"

namespace {

using bytes_t = std::vector<std::uint8_t>;

// Feeds hand-written Oracle byte sequences to the date, timestamp, interval and IEEE decoders and
// compares the resulting variants. Each sequence is wrapped in a view that carries 77 as its
// position, and the decoders are called directly or through kexo_decode_value with an encoding
// picked from the column type. Malformed dates go through expect_date_error, which also fixes the
// error's level and the start of its message. A vector written inline lives until the end of the
// full expression, which is long enough for the call that reads it.
kexo_byte_view view(const bytes_t& b) { return kexo_byte_view(b.data(), b.size(), 77); }

SYSTEMTIME st(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
  return make_systemtime(y, mo, d, h, mi, s, ms);
}

// timestamp picks the decoder under test. ADD_FAILURE records a missing exception without leaving
// the function.
void expect_date_error(const bytes_t& b, bool timestamp) {
  try {
    timestamp ? kexo_timestamp_value(view(b)) : kexo_date_value(view(b));
    ADD_FAILURE() << b.size() << " bytes accepted";
  } catch (const tk_exception& e) {
    EXPECT_EQ(e.level, tk_level::recoverable);
    // rfind from position 0 can match only at the start, so this is a prefix test and the rest of
    // the message stays free.
    EXPECT_EQ(e.message.rfind("Can't read record. Date error.", 0), 0u) << e.message;
  }
}

}  // namespace

TEST(values_datetime, dates_decode_field_by_field) {
  // Century and year carry an excess of 100, and hour, minute and second an excess of 1: 0x78 =
  // 120 gives 20, 0x6E = 110 gives 10, and the time bytes 1, 1, 1 give midnight.
  EXPECT_EQ(kexo_date_value(view({0x78, 0x6E, 1, 1, 1, 1, 1})).get_systemtime(), st(2010, 1, 1, 0, 0, 0));
  EXPECT_EQ(kexo_date_value(view({0x77, 0xB4, 12, 31, 24, 60, 60})).get_systemtime(), st(1980, 12, 31, 23, 59, 59));
  // 99 and 100 give century -1 and year 0. Such a date becomes an empty value, not an error.
  EXPECT_TRUE(kexo_date_value(view({0x63, 0x64, 1, 1, 1, 1, 1})).is_empty());  // before year 1
}

// A damaged byte used to become a date that does not exist.
TEST(values_datetime, a_date_that_cannot_exist_is_a_date_error) {
  // The three cases are month 13, 30 February, and an hour byte of 25, which means hour 24; the
  // last one goes through the timestamp decoder.
  expect_date_error({0x77, 0xB5, 13, 17, 1, 1, 1}, false);
  expect_date_error({0x77, 0xB5, 2, 30, 1, 1, 1}, false);
  expect_date_error({0x77, 0xB5, 2, 3, 25, 1, 1}, true);
}

TEST(values_datetime, a_date_must_have_seven_bytes) {
  expect_date_error({0x78, 0x6E, 1, 1, 1, 1}, false);
  expect_date_error({0x78, 0x6E, 1, 1, 1, 1, 1, 0}, false);
}

// The fraction used to be dropped; the date value holds milliseconds.
TEST(values_datetime, timestamp_keeps_its_milliseconds) {
  // The last four bytes are nanoseconds, high byte first: 0x1DCD6500 = 500,000,000, or 500 ms.
  // Without them, as in the last check, the seven date bytes are still a valid timestamp.
  bytes_t b{0x78, 0x6E, 6, 15, 13, 31, 46, 0x1D, 0xCD, 0x65, 0x00};  // .500000000
  EXPECT_EQ(kexo_timestamp_value(view(b)).get_systemtime(), st(2010, 6, 15, 12, 30, 45, 500));
  bytes_t c{0x78, 0x6E, 6, 15, 13, 31, 46, 0x07, 0x5B, 0xCD, 0x15};  // .123456789
  EXPECT_EQ(kexo_timestamp_value(view(c)).get_systemtime().wMilliseconds, 123);
  EXPECT_EQ(kexo_timestamp_value(view({0x78, 0x6E, 6, 15, 13, 31, 46})).get_systemtime(), st(2010, 6, 15, 12, 30, 45));
}

// 13-byte values of TIMESTAMP WITH TIME ZONE used to fail every record, and
// then lost their zone: read as zoned, the value is the local time with its
// offset; read for a column typed without zone, its UTC time.
TEST(values_datetime, timestamp_with_time_zone_reads_date_and_time) {
  // The stored time is UTC. The zone bytes have excess 20 for hours and 60 for minutes: 22 and 60
  // mean +2:00, so 12:30:45 is read as 14:30:45 local time.
  bytes_t b{0x78, 0x6E, 6, 15, 13, 31, 46, 0x00, 0x00, 0x00, 0x00, 22, 60};
  ole_variant v = kexo_timestamp_tz_value(view(b));
  EXPECT_EQ(v.get_systemtime(), st(2010, 6, 15, 14, 30, 45));
  EXPECT_EQ(v.get_zone_minutes(), 120);
  EXPECT_EQ(kexo_timestamp_value(view(b)).get_systemtime(), st(2010, 6, 15, 12, 30, 45));
  // 14 - 20 = -6 hours and 30 - 60 = -30 minutes make -390, which also moves the date back to the
  // previous year.
  bytes_t west{0x78, 0x6E, 1, 1, 3, 1, 1, 0, 0, 0, 0, 14, 30};  // 2010-01-01 02:00 UTC at -06:30
  v = kexo_timestamp_tz_value(view(west));
  EXPECT_EQ(v.get_systemtime(), st(2009, 12, 31, 19, 30, 0));
  EXPECT_EQ(v.get_zone_minutes(), -390);
  bool lost = false;
  // The high bit in the first zone byte marks a named region instead of an offset. The value then
  // stays in UTC with offset 0, and the caller learns of it through lost.
  bytes_t region{0x78, 0x6E, 1, 1, 3, 1, 1, 0, 0, 0, 0, 0x80 | 0x12, 0x5C};
  v = kexo_timestamp_tz_value(view(region), &lost);
  EXPECT_TRUE(lost);
  EXPECT_EQ(v.get_systemtime(), st(2010, 1, 1, 2, 0, 0));
  EXPECT_EQ(v.get_zone_minutes(), 0);
}

TEST(values_datetime, timestamps_keep_nine_digits_of_fraction) {
  bytes_t b{0x78, 0x6E, 6, 15, 13, 31, 46, 0x14, 0xAD, 0x5D, 0x90};  // .346906
  EXPECT_EQ(kexo_timestamp_value(view(b)).get_nanoseconds(), 346906000u);
  // 0x3B9ACA00 is 1,000,000,000, one more than the largest fraction.
  expect_date_error({0x78, 0x6E, 6, 15, 13, 31, 46, 0x3B, 0x9A, 0xCA, 0x00}, true);  // a whole second
}

TEST(values_interval, year_to_month_and_day_to_second_as_oracle_reads_them) {
  // Years, days and nanoseconds are stored with an excess of 0x80000000, the smaller fields with
  // 60. In a negative interval each nonzero part is negative: 59 is -1 second, and 0x62329AFF is
  // -500,000,001 ns, printed together as 1.500000001 behind one sign.
  struct {
    bytes_t bytes;
    bool day;
    const char* text;
  } cases[] = {
      {{0x80, 0, 0, 1, 62}, false, "+01-02"},
      {{0x7F, 0xFF, 0xFF, 0xFF, 60 - 6}, false, "-01-06"},
      {{0x80, 0, 0, 0, 60}, false, "+00-00"},
      {{0x80, 0x01, 0x86, 0xA0, 71}, false, "+100000-11"},
      {{0x80, 0, 0, 3, 64, 65, 66, 0x80, 0, 0, 7}, true, "+03 04:05:06.000000007"},
      {{0x7F, 0xFF, 0xFF, 0xFF, 60, 60, 59, 0x62, 0x32, 0x9A, 0xFF}, true, "-01 00:00:01.500000001"},
  };
  for (const auto& c : cases) {
    ole_variant v = c.day ? kexo_interval_ds_value(view(c.bytes)) : kexo_interval_ym_value(view(c.bytes));
    EXPECT_EQ(v.to_string(), c.text);
  }
  EXPECT_THROW(kexo_interval_ym_value(view({0x80, 0, 0, 1})), tk_exception);
  EXPECT_THROW(kexo_interval_ym_value(view({0x80, 0, 0, 1, 50})), tk_exception);  // +1 year, -10 months
  // 60 + 24 is hour 24, which should have been carried into the days.
  EXPECT_THROW(kexo_interval_ds_value(view({0x80, 0, 0, 0, 60 + 24, 60, 60, 0x80, 0, 0, 0})), tk_exception);
  kexo_charset charset;
  std::u16string text;
  EXPECT_EQ(kexo_decode_value(kexo_value_encoding_of(VT_BSTR, ORA_INTERVAL_YM, 182), VT_BSTR, view({0x80, 0, 0, 1, 62}),
                              charset, &text)
                .to_string(),
            "+01-02");
  // The native type code wins over the reader type: 183 gives a day-to-second interval even for a
  // VARCHAR2 column.
  EXPECT_EQ(kexo_value_encoding_of(VT_BSTR, ORA_VARCHAR2, 183), kexo_value_encoding::interval_ds);
  EXPECT_EQ(kexo_value_encoding_of(VT_DATE, ORA_TIMESTAMP, 181), kexo_value_encoding::timestamp_tz);
}

// A short timestamp used to be decoded from seven bytes regardless.
TEST(values_datetime, short_timestamp_is_a_date_error_not_an_over_read) {
  expect_date_error({0x78, 0x6E, 6}, true);
  expect_date_error({}, true);
}

TEST(values_ieee, binary_float_and_double_decode_as_ieee) {
  // Oracle stores these so that they sort as bytes: a positive value has its sign bit flipped, a
  // negative one all its bits. BF 80 00 00 is 3F800000 = 1.0, and 40 7F FF FF is BF800000 = -1.0.
  struct {
    bytes_t bytes;
    double value;
  } floats[] = {
      {{0xBF, 0x80, 0x00, 0x00}, 1.0}, {{0x40, 0x7F, 0xFF, 0xFF}, -1.0},     {{0xBF, 0x00, 0x00, 0x00}, 0.5},
      {{0x80, 0x00, 0x00, 0x00}, 0.0}, {{0xC2, 0xF6, 0xE9, 0x79}, 123.456f},
  };
  for (const auto& c : floats) EXPECT_EQ(kexo_binary_float_value(view(c.bytes)).get_r4(), c.value);
  EXPECT_EQ(kexo_binary_double_value(view({0xBF, 0xF0, 0, 0, 0, 0, 0, 0})).get_r8(), 1.0);
  EXPECT_EQ(kexo_binary_double_value(view({0x3F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})).get_r8(), -2.0);
  EXPECT_THROW(kexo_binary_float_value(view({0xBF, 0x80, 0x00})), tk_exception);
}

// A BINARY_FLOAT column used to be decoded as a NUMBER.
TEST(values_ieee, binary_float_column_is_not_decoded_as_number) {
  kexo_column_type type;
  ASSERT_TRUE(kexo_classic_type("BINARY_FLOAT", "", &type));
  kexo_charset charset;
  std::u16string text;
  // The type code from the type word has to reach this call, as the reader type is ORA_FLOAT for
  // other floating columns too.
  auto encoding = kexo_value_encoding_of(type.vartype, type.oratype, type.type_code);
  bytes_t one{0xBF, 0x80, 0x00, 0x00};
  EXPECT_EQ(kexo_decode_value(encoding, type.vartype, view(one), charset, &text).get_r4(), 1.0f);
}
