// The dump reader and the engine read Oracle's NUMBER and DATE bytes through
// one codec (port/ole/oracle_number_bytes, oracle_datetime), each with its
// own rules on top. Over millions of random and edge byte strings: both give
// the same value or both refuse, except where their rules are known to part
// (named below, each a class of bytes). The byte forms the engine never
// reads (TIMESTAMP, zone bytes, INTERVAL) are checked both ways instead:
// what the reader accepts, the codec writes back to the same bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "KXR/values/kexo_datetime.h"
#include "KXR/values/kexo_number.h"
#include "TK/tk_excep.h"
#include "engine/eng_datetime.h"
#include "engine/eng_error.h"
#include "port/ole/oracle_datetime.h"
#include "port/ole/oracle_number.h"

namespace {

using bytes_t = std::vector<std::uint8_t>;

// Fewer strings under the sanitizers, which make each read many times slower.
constexpr std::size_t scaled(std::size_t n) {
#ifdef TESSALY_SANITIZED
  return n / 20;
#else
  return n;
#endif
}

std::string hex(const bytes_t& b) {
  std::string s;
  char two[4];
  for (std::uint8_t x : b) {
    std::snprintf(two, sizeof two, "%02X ", x);
    s += two;
  }
  return s.empty() ? "(no bytes)" : s;
}

kexo_byte_view view(const bytes_t& b) { return kexo_byte_view(b.data(), b.size(), 4096); }

// ---- NUMBER ----

struct number_outcome {
  std::optional<DECIMAL> value;  // nothing: refused
  std::string why;               // the reader's message, or the engine's fault
};

number_outcome reader_number(const bytes_t& b) {
  try {
    return {kexo_number_decimal(view(b)), {}};
  } catch (const tk_exception& e) {
    return {std::nullopt, e.what()};
  }
}

number_outcome engine_number(const bytes_t& b) {
  const auto r = oracle_number::from_bytes(b.data(), b.size());
  if (!r.ok()) return {std::nullopt, r.error == oracle_number::fault::overflow ? "overflow" : "not a number"};
  return {r.value, {}};
}

// Where the reader's rules and the engine's part, and how.
enum class number_difference {
  none,
  lone_byte,
  negative_without_digits,
  terminated_twenty_digits,
  below_range,
  unknown
};

number_difference classify(const bytes_t& b, const number_outcome& reader, const number_outcome& engine) {
  const bool reader_zero = reader.value && reader.value->is_zero();
  const bool engine_zero = engine.value && engine.value->is_zero();
  // A dump's lone byte is zero whatever it is; the engine takes only 0x80.
  if (b.size() == 1 && b[0] != 0x80 && reader_zero && !engine.value) return number_difference::lone_byte;
  // A negative exponent byte and its terminator with no digit between:
  // zero to the reader, no number to the engine.
  if (b.size() == 2 && (b[0] & 0x80) == 0 && b[1] == 0x66 && reader_zero && !engine.value)
    return number_difference::negative_without_digits;
  // A negative value of 20 digits and a terminator after them (22 bytes):
  // the reader reads the digits, the engine takes no more than 21 bytes.
  if (b.size() == 22 && (b[0] & 0x80) == 0 && b[21] == 0x66 && reader.value && !engine.value)
    return number_difference::terminated_twenty_digits;
  // Below 1e-130 (leading zero digits at the smallest exponents): an error
  // naming the offset to the reader, zero to the engine.
  if (!reader.value && reader.why.find("exponent out of range") != std::string::npos && engine_zero)
    return number_difference::below_range;
  return number_difference::unknown;
}

bool agree(const number_outcome& a, const number_outcome& b) {
  if (!a.value || !b.value) return !a.value && !b.value;
  return *a.value == *b.value;
}

// The reader's own paths into a column agree with its exact value: an
// integer column's integer (or the DECIMAL it falls back to), a decimal
// column's DECIMAL of the same scale, the same error.
void expect_reader_paths_agree(const bytes_t& b, const number_outcome& exact) {
  // A refused string is refused alike by each path: one is checked.
  const std::initializer_list<VARTYPE> all = {VT_I4, VT_I8, VT_DECIMAL}, one = {VT_I8};
  for (VARTYPE column : exact.value ? all : one) {
    ole_variant v;
    try {
      kexo_number_into(view(b), column, false, &v);
    } catch (const tk_exception& e) {
      ASSERT_FALSE(exact.value) << hex(b) << " column " << column;
      ASSERT_EQ(exact.why, e.what()) << hex(b);
      continue;
    }
    ASSERT_TRUE(exact.value) << hex(b) << " column " << column;
    switch (v.vt()) {
      case VT_I4: ASSERT_EQ(DECIMAL::from_int64(v.get_i4()), *exact.value) << hex(b); break;
      case VT_I8: ASSERT_EQ(DECIMAL::from_int64(v.get_i8()), *exact.value) << hex(b); break;
      case VT_DECIMAL: ASSERT_TRUE(v.get_decimal().identical(*exact.value)) << hex(b); break;
      default: FAIL() << hex(b) << " read as type " << v.vt();
    }
  }
}

// A digit byte of the sign `negative`: mostly in range, sometimes any byte.
std::uint8_t digit_byte(std::mt19937_64& random, bool negative) {
  if (random() % 64 == 0) return static_cast<std::uint8_t>(random());
  const int digit = static_cast<int>(random() % 100);
  return static_cast<std::uint8_t>(negative ? 101 - digit : digit + 1);
}

bytes_t random_number(std::mt19937_64& random) {
  bytes_t b(random() % 23);  // 0 to 22 bytes
  if (b.empty()) return b;
  // Exponent bytes near the ends of the range and around 0x80 often.
  static const std::uint8_t heads[] = {0x00, 0x01, 0x3E, 0x3F, 0x7E, 0x7F, 0x80, 0x81, 0xC0, 0xC1, 0xC2, 0xFE, 0xFF};
  b[0] = random() % 2 ? heads[random() % std::size(heads)] : static_cast<std::uint8_t>(random());
  const bool negative = (b[0] & 0x80) == 0;
  for (std::size_t i = 1; i < b.size(); ++i) b[i] = digit_byte(random, negative);
  if (negative && b.size() > 1 && random() % 2) b.back() = 0x66;
  return b;
}

// Every string of one and two bytes; every length to 22 with each edge
// exponent and each edge digit throughout, with and without terminator.
std::vector<bytes_t> edge_numbers() {
  std::vector<bytes_t> cases{{}};
  for (int x = 0; x < 256; ++x) cases.push_back({static_cast<std::uint8_t>(x)});
  for (int x = 0; x < 65536; ++x) cases.push_back({static_cast<std::uint8_t>(x >> 8), static_cast<std::uint8_t>(x)});
  const std::uint8_t heads[] = {0x00, 0x01, 0x3E, 0x3F, 0x7E, 0x7F, 0x80, 0x81, 0xBF, 0xC0, 0xC1, 0xFE, 0xFF};
  const std::uint8_t digits[] = {0, 1, 2, 10, 11, 91, 99, 100, 101, 102, 103, 255};
  for (std::size_t length = 2; length <= 22; ++length)
    for (std::uint8_t head : heads)
      for (std::uint8_t digit : digits)
        for (bool terminated : {false, true}) {
          bytes_t b(length, digit);
          b[0] = head;
          if (terminated) b.back() = 0x66;
          cases.push_back(b);
          b[1] = 2;  // a first digit of 1 (positive) or 99 (negative)
          cases.push_back(b);
        }
  return cases;
}

TEST(byte_forms_agreement, numbers_read_alike_by_reader_and_engine) {
  std::vector<bytes_t> cases = edge_numbers();
  std::mt19937_64 random(20261217);
  const std::size_t random_count = scaled(2'000'000);
  std::map<number_difference, std::size_t> seen;
  std::size_t values = 0, refusals = 0;
  auto check = [&](const bytes_t& b) {
    const number_outcome reader = reader_number(b);
    const number_outcome engine = engine_number(b);
    expect_reader_paths_agree(b, reader);
    if (agree(reader, engine)) {
      ++(reader.value ? values : refusals);
      // What the engine reads, it writes back in bytes both read alike.
      if (engine.value) {
        unsigned char again[oracle_number::max_bytes];
        const bytes_t written(again, again + oracle_number::to_bytes(*engine.value, again));
        const number_outcome reread = reader_number(written);
        ASSERT_TRUE(reread.value && *reread.value == *engine.value) << hex(b) << " written as " << hex(written);
      }
      return;
    }
    const number_difference d = classify(b, reader, engine);
    ASSERT_NE(d, number_difference::unknown)
        << hex(b) << ": reader " << (reader.value ? reader.value->to_string() : reader.why) << ", engine "
        << (engine.value ? engine.value->to_string() : engine.why);
    ++seen[d];
  };
  for (const bytes_t& b : cases) {
    check(b);
    if (HasFatalFailure()) return;
  }
  for (std::size_t i = 0; i < random_count; ++i) {
    check(random_number(random));
    if (HasFatalFailure()) return;
  }
  // The edge cases hold every known difference.
  EXPECT_GT(seen[number_difference::lone_byte], 0u);
  EXPECT_GT(seen[number_difference::negative_without_digits], 0u);
  EXPECT_GT(seen[number_difference::terminated_twenty_digits], 0u);
  EXPECT_GT(seen[number_difference::below_range], 0u);
  for (const auto& [difference, count] : seen)
    std::printf("NUMBER: reader and engine part on %zu strings of kind %d\n", count, static_cast<int>(difference));
  std::printf("NUMBER: %zu strings, %zu read alike, %zu refused by both\n", cases.size() + random_count, values,
              refusals);
}

// ---- DATE ----

struct date_outcome {
  enum { value, empty, refused } kind = refused;
  date_time when;
};

date_outcome reader_date(const bytes_t& b) {
  try {
    const ole_variant v = kexo_date_value(view(b));
    if (v.is_empty()) return {date_outcome::empty, {}};
    return {date_outcome::value, v.get_date_time()};
  } catch (const tk_exception&) {
    return {};
  }
}

date_outcome engine_date(const bytes_t& b) {
  try {
    return {date_outcome::value, engine::date_of_oracle_bytes(b.data())};
  } catch (const engine::ora_error&) {
    return {};
  }
}

// Where a dump's reading of a DATE is more lenient than Oracle's rules.
enum class date_difference { none, byte_below_100, year_0, beyond_9999, time_byte_0_or_high, leap_day, unknown };

date_difference classify(const bytes_t& b, const date_outcome& reader, const date_outcome& engine) {
  if (engine.kind != date_outcome::refused || reader.kind == date_outcome::refused) return date_difference::unknown;
  // The reader takes century and year bytes as unsigned: below 100 they
  // wrap, to a year beyond 9999 (left empty) or to a year of century
  // above 99 (2155 for 77 63).
  if (b[0] < 100 || b[1] < 100) return date_difference::byte_below_100;
  const int year = (b[0] - 100) * 100 + (b[1] - 100);
  if (year == 0) return date_difference::year_0;
  if (year > 9999 && reader.kind == date_outcome::empty) return date_difference::beyond_9999;
  // An hour, minute or second byte of 0 or from 0x80 reads as 0.
  for (std::size_t i = 4; i < 7; ++i)
    if (b[i] == 0 || b[i] >= 0x80) return date_difference::time_byte_0_or_high;
  // 29 February passes whatever the year.
  if (b[2] == 2 && b[3] == 29 && !is_leap_year(year)) return date_difference::leap_day;
  return date_difference::unknown;
}

bool agree(const date_outcome& a, const date_outcome& b) {
  return a.kind == b.kind && (a.kind != date_outcome::value || a.when == b.when);
}

bytes_t random_date(std::mt19937_64& random) {
  bytes_t b(7);
  // Each byte from its edges, its valid range or anywhere.
  static const std::vector<std::uint8_t> edges[7] = {{0, 99, 100, 101, 119, 120, 199, 200, 255},
                                                     {0, 99, 100, 101, 199, 200, 255},
                                                     {0, 1, 2, 12, 13, 255},
                                                     {0, 1, 28, 29, 30, 31, 32, 255},
                                                     {0, 1, 24, 25, 0x80, 255},
                                                     {0, 1, 60, 61, 0x80, 255},
                                                     {0, 1, 60, 61, 0x80, 255}};
  static const int lows[7] = {100, 100, 1, 1, 1, 1, 1}, spans[7] = {100, 100, 12, 31, 24, 60, 60};
  for (std::size_t i = 0; i < 7; ++i) {
    const auto pick = random() % 16;
    if (pick == 0) b[i] = edges[i][random() % edges[i].size()];
    else if (pick == 1) b[i] = static_cast<std::uint8_t>(random());
    else b[i] = static_cast<std::uint8_t>(lows[i] + static_cast<int>(random() % static_cast<unsigned>(spans[i])));
  }
  return b;
}

TEST(byte_forms_agreement, dates_read_alike_by_reader_and_engine) {
  std::mt19937_64 random(17122026);
  std::map<date_difference, std::size_t> seen;
  const std::size_t count = scaled(1'000'000);
  std::size_t values = 0, refusals = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const bytes_t b = random_date(random);
    const date_outcome reader = reader_date(b);
    const date_outcome engine = engine_date(b);
    if (agree(reader, engine)) {
      ++(engine.kind == date_outcome::value ? values : refusals);
      // An accepted DATE is written back to its own bytes, but for a year
      // byte from 200, which both take as a carry into the century (77 FA
      // is 2050, written 78 96).
      if (engine.kind == date_outcome::value && b[1] < 200) {
        const auto written = oracle_date_bytes(engine.when);
        ASSERT_EQ(bytes_t(written.begin(), written.end()), b);
      }
      continue;
    }
    const date_difference d = classify(b, reader, engine);
    ASSERT_NE(d, date_difference::unknown) << hex(b);
    ++seen[d];
  }
  for (date_difference d : {date_difference::byte_below_100, date_difference::year_0, date_difference::beyond_9999,
                            date_difference::time_byte_0_or_high, date_difference::leap_day})
    EXPECT_GT(seen[d], 0u) << static_cast<int>(d);
  for (const auto& [difference, n] : seen)
    std::printf("DATE: reader and engine part on %zu strings of kind %d\n", n, static_cast<int>(difference));
  std::printf("DATE: %zu strings, %zu read alike, %zu refused by both\n", count, values, refusals);
}

// ---- TIMESTAMP, zone bytes, INTERVAL: both ways through the codec ----

bytes_t as_bytes(const ole_variant& v, bool zoned) {
  const date_time& local = v.get_date_time();
  if (!zoned) {
    std::uint8_t out[oracle_datetime::timestamp_size];
    return bytes_t(out, out + oracle_datetime::timestamp_bytes(local, out));
  }
  const int offset = v.get_zone_minutes().value_or(0);
  const auto a = oracle_datetime::timestamp_tz_bytes(*add_minutes(local, -offset), offset);
  return bytes_t(a.begin(), a.end());
}

bytes_t valid_date_bytes(std::mt19937_64& random) {
  bytes_t b;
  do b = random_date(random);
  while (oracle_datetime::check_date(b.data()) != oracle_datetime::date_fault::none || b[1] >= 200);
  return b;
}

void put_u32be(bytes_t& b, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
}

TEST(byte_forms_agreement, timestamps_the_reader_accepts_are_written_back_alike) {
  std::mt19937_64 random(1712);
  const std::uint32_t fractions[] = {0, 1, 999'999'999, 1'000'000'000, 0xFFFFFFFF};
  const std::size_t count = scaled(300'000);
  std::size_t accepted = 0;
  for (std::size_t i = 0; i < count; ++i) {
    bytes_t b = valid_date_bytes(random);
    put_u32be(b, random() % 4 ? static_cast<std::uint32_t>(random() % 1'000'000'000)
                              : fractions[random() % std::size(fractions)]);
    const std::uint32_t fraction = oracle_datetime::fraction_of(b.data());
    ole_variant plain;
    try {
      kexo_timestamp_into(view(b), &plain);
    } catch (const tk_exception&) {
      ASSERT_GE(fraction, nanoseconds_per_second) << hex(b);
      continue;
    }
    ASSERT_LT(fraction, nanoseconds_per_second) << hex(b);
    bytes_t expected = b;
    if (fraction == 0) expected.resize(oracle_datetime::date_size);
    ASSERT_EQ(as_bytes(plain, false), expected) << hex(b);
    // With zone bytes: an offset from -14:59 to +14:59, or a region.
    const std::uint8_t hour = random() % 8 == 0 ? static_cast<std::uint8_t>(random()) : 6 + random() % 29;
    const std::uint8_t minute = random() % 8 == 0 ? static_cast<std::uint8_t>(random()) : 1 + random() % 119;
    b.push_back(hour);
    b.push_back(minute);
    bool lost = false;
    ole_variant zoned;
    try {
      zoned = kexo_timestamp_tz_value(view(b), &lost);
    } catch (const tk_exception&) {
      ASSERT_FALSE(oracle_datetime::zone_of(hour, minute).valid) << hex(b);
      continue;
    }
    const oracle_datetime::zone zone = oracle_datetime::zone_of(hour, minute);
    ASSERT_TRUE(zone.valid) << hex(b);
    ASSERT_EQ(lost, zone.region) << hex(b);
    if (zoned.is_empty()) continue;  // moved out of the years 1 to 9999 by its offset
    ++accepted;
    if (zone.region) {
      ASSERT_EQ(zoned.get_date_time(), plain.get_date_time()) << hex(b);  // the UTC time, kept
    } else {
      // Offsets cut to the hour's sign differ from their bytes (+01:-30);
      // each writes back to bytes that read alike.
      const bytes_t again = as_bytes(zoned, true);
      ASSERT_EQ(kexo_timestamp_tz_value(view(again)), zoned) << hex(b) << " written as " << hex(again);
      if ((hour >= 20) == (minute >= 60) || hour == 20 || minute == 60) {
        ASSERT_EQ(again, b) << hex(b);
      }
    }
  }
  EXPECT_GT(accepted, count / 2);
}

TEST(byte_forms_agreement, intervals_the_reader_accepts_are_written_back_alike) {
  std::mt19937_64 random(2412);
  const std::size_t count = scaled(300'000);
  const std::uint32_t bias = 0x80000000u;
  auto near_bias = [&](std::uint32_t spread) {
    return random() % 16 == 0 ? static_cast<std::uint32_t>(random())
                              : bias - spread + static_cast<std::uint32_t>(random() % (2 * spread + 1));
  };
  auto field_byte = [&](int spread) {
    return random() % 16 == 0 ? static_cast<std::uint8_t>(random())
                              : static_cast<std::uint8_t>(60 - spread + static_cast<int>(random() % (2 * spread + 1)));
  };
  std::size_t accepted_ym = 0, accepted_ds = 0;
  for (std::size_t i = 0; i < count; ++i) {
    bytes_t ym;
    put_u32be(ym, random() % 3 == 0 ? bias : near_bias(200));
    ym.push_back(field_byte(13));
    oracle_datetime::year_month parts;
    const auto ym_fault = oracle_datetime::year_month_of(ym.data(), &parts);
    try {
      kexo_interval_ym_value(view(ym));
      ASSERT_EQ(ym_fault, oracle_datetime::interval_fault::none) << hex(ym);
      const auto again = oracle_datetime::interval_ym_bytes(parts);
      ASSERT_EQ(bytes_t(again.begin(), again.end()), ym);
      ++accepted_ym;
    } catch (const tk_exception& e) {
      ASSERT_NE(ym_fault, oracle_datetime::interval_fault::none) << hex(ym);
      ASSERT_NE(std::string(e.what()).find(oracle_datetime::fault_text(ym_fault)), std::string::npos) << e.what();
    }

    bytes_t ds;
    put_u32be(ds, random() % 3 == 0 ? bias : near_bias(200));
    ds.push_back(field_byte(24));
    ds.push_back(field_byte(60));
    ds.push_back(field_byte(60));
    put_u32be(ds,
              random() % 4 == 0 ? bias + (random() % 2 ? 999'999'999u : 0u - 999'999'999u) : near_bias(1'000'000'000));
    oracle_datetime::day_second ds_parts;
    const auto ds_fault = oracle_datetime::day_second_of(ds.data(), &ds_parts);
    try {
      kexo_interval_ds_value(view(ds));
      ASSERT_EQ(ds_fault, oracle_datetime::interval_fault::none) << hex(ds);
      const auto again = oracle_datetime::interval_ds_bytes(ds_parts);
      ASSERT_EQ(bytes_t(again.begin(), again.end()), ds);
      ++accepted_ds;
    } catch (const tk_exception& e) {
      ASSERT_NE(ds_fault, oracle_datetime::interval_fault::none) << hex(ds);
      ASSERT_NE(std::string(e.what()).find(oracle_datetime::fault_text(ds_fault)), std::string::npos) << e.what();
    }
  }
  EXPECT_GT(accepted_ym, count / 10);
  EXPECT_GT(accepted_ds, count / 20);
}

}  // namespace
