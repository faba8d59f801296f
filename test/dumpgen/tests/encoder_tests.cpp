// The value encoders against the worked examples of Oracle's internal forms.
#include <gtest/gtest.h>

#include "port/sys/codepage.h"
#include "testsupport/oracle_charset_cases.h"

#include "test/dumpgen/cell_codec.h"
#include "test/dumpgen/charsets.h"
#include "test/dumpgen/oracle_float.h"
#include "test/dumpgen/oracle_number.h"
#include "test/dumpgen/oracle_time.h"

namespace dumpgen {
namespace {

// A decimal and its stored bytes in hex. 123.45 has the base-100 digits 1, 23 and 45, stored plus
// one as 02 18 2e behind the exponent byte c2. For -123.45 the exponent is inverted to 3d, digits
// are stored as 101 minus the digit (64 4e 38), and 66 closes the value.
struct number_case {
    const char* decimal;
    const char* hex;
};

TEST(oracle_number, encodes_worked_examples) {
    // Trailing zero digits are dropped: 100 is c202, differing from 1 in its exponent alone. 0.001
    // is 10 times 100 to the power -2, hence bf and 0b.
    const number_case cases[] = {
        {"123.45", "c202182e"},
        {"1", "c102"},
        {"100", "c202"},
        {"1.5", "c10233"},
        {"0.5", "c033"},
        {"-1", "3e6466"},
        {"-100", "3d6466"},
        {"-1.5", "3e643366"},
        {"0", "80"},
        {"-0.0", "80"},
        {"0.001", "bf0b"},
        {"12345", "c302182e"},
        {"1000000", "c402"},
        {"-123.45", "3d644e3866"},
    };
    for (const auto& c : cases) EXPECT_EQ(to_hex(encode_oracle_number(c.decimal)), c.hex) << c.decimal;
}

TEST(oracle_number, thirty_eight_digits_and_the_full_negative_mantissa) {
    std::string nines = encode_oracle_number("99999999999999999999999999999999999999");
    EXPECT_EQ(nines.size(), 20u);  // exponent + 19 digit bytes
    // 38 nines make 19 base-100 digits, so the first one has the weight 100 to the power 18.
    EXPECT_EQ(static_cast<unsigned char>(nines[0]), 0xC1 + 18);
    // 1.2345...8 with 38 digits needs 20 mantissa bytes: no 0x66 terminator.
    std::string full = encode_oracle_number("-1.2345678901234567890123456789012345678");
    EXPECT_EQ(full.size(), 21u);
    EXPECT_NE(static_cast<unsigned char>(full.back()), 0x66);
    EXPECT_EQ(static_cast<unsigned char>(full[0]), 0x3E);
    // 41 digits are refused rather than rounded, and so is exponent notation.
    EXPECT_THROW(encode_oracle_number("12345678901234567890123456789012345678901"), std::invalid_argument);
    EXPECT_THROW(encode_oracle_number("1e5"), std::invalid_argument);
}

TEST(oracle_number, canonical_text) {
    EXPECT_EQ(canonical_decimal("007.50"), "7.5");
    // Zero loses its sign along with its fraction, while -0.010 below keeps the sign.
    EXPECT_EQ(canonical_decimal("-0.000"), "0");
    EXPECT_EQ(canonical_decimal(".25"), "0.25");
    EXPECT_EQ(canonical_decimal("+1200"), "1200");
    EXPECT_EQ(canonical_decimal("-0.010"), "-0.01");
}

TEST(oracle_time, dates_and_timestamps) {
    // Century and year are stored plus 100 (78 is 120, 6e is 110), month and day as they are, and
    // hour, minute and second plus one, so midnight is 01 01 01.
    EXPECT_EQ(to_hex(encode_oracle_date(parse_date_time("2010-01-01 00:00:00"))), "786e0101010101");
    EXPECT_EQ(to_hex(encode_oracle_date(parse_date_time("1980-12-31 23:59:59"))), "77b40c1f183c3c");
    date_time t = parse_date_time("1980-12-31 23:59:59.123000000");
    EXPECT_EQ(to_hex(encode_oracle_timestamp(t)),
              "77b40c1f183c3c"
              "0754d4c0");
    // A zero fraction drops the four nanosecond bytes here, but the form with a time zone keeps
    // them.
    EXPECT_EQ(encode_oracle_timestamp(parse_date_time("2000-01-01 00:00:00.000000000")).size(), 7u);
    EXPECT_EQ(to_hex(encode_oracle_timestamp_tz("2000-01-01 00:00:00.000000000")),
              "786401010101010000000014"
              "3c");
    // The local time and its offset: the bytes hold UTC, then hour + 20 and minute + 60.
    EXPECT_EQ(to_hex(encode_oracle_timestamp_tz("2007-10-03 13:54:22.000000000 -06:00")),
              "786b0a03143717"
              "00000000"
              "0e3c");
    // 01:00 at +05:30 is 19:30 UTC on the day before, so even the year changes: 77 c7 is 1999. The
    // offset ends as 19 (5 + 20) and 5a (30 + 60).
    EXPECT_EQ(to_hex(encode_oracle_timestamp_tz("2000-01-01 01:00:00.000000000 +05:30")),
              "77c70c1f141f01"
              "00000000"
              "195a");
    EXPECT_EQ(format_timestamp(t), "1980-12-31 23:59:59.123000000");
    EXPECT_THROW(parse_date_time("1980-12-31"), std::invalid_argument);
}

TEST(oracle_time, intervals) {
    // Years are offset by 0x80000000 and months by 60, so 11 is 47. A negative interval has both
    // parts negative: -1 gives 7fffffff and -2 gives 3a.
    EXPECT_EQ(to_hex(encode_oracle_interval_ym("+99-11")),
              "80000063"
              "47");
    EXPECT_EQ(to_hex(encode_oracle_interval_ym("-01-02")),
              "7fffffff"
              "3a");
    EXPECT_EQ(to_hex(encode_oracle_interval_ds("+03 00:00:01.000000000")),
              "80000003"
              "3c3c3d"
              "80000000");
    // Hours, minutes and seconds are offset by 60, days and nanoseconds by 0x80000000. The sign
    // applies to every part: -4 is 38, and 0x80000000 minus 700000000 is 5646d900.
    EXPECT_EQ(to_hex(encode_oracle_interval_ds("-03 04:05:06.700000000")),
              "7ffffffd"
              "383736"
              "5646d900");
    EXPECT_THROW(encode_oracle_interval_ds("+3 04:05:06"), std::invalid_argument);
}

TEST(oracle_float, sortable_ieee_bytes) {
    // Positive values get the sign bit set and negative ones have all bits inverted, so that
    // comparing the bytes sorts the numbers. 1.5 goes from 3fc00000 to bfc00000, -1.5 from
    // bfc00000 to 403fffff.
    EXPECT_EQ(to_hex(encode_binary_float(1.5f)), "bfc00000");
    EXPECT_EQ(to_hex(encode_binary_float(-1.5f)), "403fffff");
    EXPECT_EQ(to_hex(encode_binary_float(0.0f)), "80000000");
    EXPECT_EQ(to_hex(encode_binary_double(-2.25)), "3ffdffffffffffff");
    EXPECT_EQ(canonical_float(-1249.875f), "-1249.875");
}

TEST(charsets, encodes_by_oracle_name) {
    // The lookup ignores case.
    EXPECT_EQ(find_charset("we8mswin1252").id, 178);
    EXPECT_EQ(to_hex(encode_text(find_charset("WE8MSWIN1252"), "€é")), "80e9");
    // The emoji lies above U+FFFF and so becomes the surrogate pair d83d de00, high byte first.
    EXPECT_EQ(to_hex(encode_text(find_charset("AL16UTF16"), "A😀")), "0041d83dde00");
    EXPECT_EQ(to_hex(utf8_to_utf16le("Aé")), "4100e900");
    EXPECT_EQ(to_hex(encode_text(find_charset("JA16SJIS"), "日本")), "93fa967b");
    EXPECT_FALSE(can_encode(find_charset("US7ASCII"), "é"));
    // The set named UTF8 refuses characters above U+FFFF, which AL32UTF8 accepts.
    EXPECT_FALSE(can_encode(find_charset("UTF8"), "😀"));
    EXPECT_TRUE(can_encode(find_charset("AL32UTF8"), "😀"));
    EXPECT_THROW(find_charset("KLINGON"), std::invalid_argument);
}

// The generator writes each Oracle set as Oracle does: the table of
// expected code points is shared with the reader's tests.
TEST(charsets, oracle_sets_encode_by_oracles_mapping) {
    for (const auto& c : testing_charsets::oracle_charset_cases) {
        // This test goes from text to bytes, so cases not marked for both directions do not apply.
        if (!c.both_ways) continue;
        SCOPED_TRACE(c.set);
        const oracle_charset& cs = find_charset(c.set);
        EXPECT_EQ(cs.id, c.id);
        // The shared table holds UTF-16 text, while encode_text takes UTF-8.
        std::string utf8 = port::utf16_to_utf8(c.text);
        EXPECT_EQ(to_hex(encode_text(cs, utf8)), to_hex(c.bytes));
    }
    // A character the set holds only in its other form is refused, not
    // written as bytes that read back as another character.
    EXPECT_FALSE(can_encode(find_charset("JA16SJIS"), "\uFF5E"));
    // The plain and TILDE sets differ in which of the two look-alike characters they hold:
    // JA16SJIS refuses U+FF5E, the TILDE sets refuse U+301C.
    EXPECT_FALSE(can_encode(find_charset("JA16SJISTILDE"), "\u301C"));
    EXPECT_FALSE(can_encode(find_charset("JA16EUCTILDE"), "\u301C"));
}

}  // namespace
}  // namespace dumpgen
