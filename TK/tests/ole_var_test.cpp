// ole_variant: constructors, text forms both ways, to_double,
// bytes, copies, the GUID extractor, and the faults mended.
#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "TK/ole_var.h"
#include "testsupport/test_names.h"

namespace {

// Trailing fields default to zero. With year, month and day also zero, as in st(0, 0, 0, 22, 20,
// 0), the value is a time without a date.
SYSTEMTIME st(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return make_systemtime(y, mo, d, h, mi, s, ms);
}

// Parses with the US English locale, so the decimal mark is '.'. The check is an EXPECT because
// ASSERT cannot be used in a function that returns a value; a bad text marks the test as failed
// but does not stop it.
DECIMAL dec(const char* text) {
  DECIMAL d;
  EXPECT_EQ(VarDecFromStr(std::string_view(text), LOCALE_US_ENGLISH, 0, &d), S_OK);
  return d;
}

// A value whose VARIANT a test may set directly (udb_field derives the same way).
class raw_variant : public ole_variant {
 public:
  // The bool constructor can only produce 0 and -1, so other payloads have to be written into the
  // protected VARIANT. Only the type and the payload are set, nothing else is reset; call it on a
  // fresh value or one that is already VT_BOOL.
  void set_bool_payload(VARIANT_BOOL b) {
    value.vt = VT_BOOL;
    value.boolVal = b;
  }
};

// The value is kept as a function, so that each constructor runs inside the loop, next to the
// checks on its result.
struct ctor_case {
  std::function<ole_variant()> make;
  VARTYPE vt;
  std::string text;
};

// Covers the type that overload resolution picks as well as the text. The casts in the rows
// matter: a plain -7 would be an int and give VT_I4 instead of VT_I2.
TEST(ole_variant, constructors_give_the_part_s_types_and_texts) {
  const std::uint8_t bytes[] = {0x00, 0xFF};
  // CY counts ten-thousandths, so 15000 prints as 1.5 and -1 as -0.0001. Floats print six digits
  // after the point and doubles sixteen. Trailing zeros of a DECIMAL go, so 123.450 prints as
  // 123.45.
  const ctor_case cases[] = {
      {[] { return ole_variant(); }, VT_EMPTY, ""},
      {[] { return ole_variant(true); }, VT_BOOL, "1"},
      {[] { return ole_variant(false); }, VT_BOOL, "0"},
      {[] { return ole_variant(static_cast<char>(-5)); }, VT_I1, "-5"},
      {[] { return ole_variant(static_cast<unsigned char>(200)); }, VT_UI1, "200"},
      {[] { return ole_variant(static_cast<short>(-7)); }, VT_I2, "-7"},
      {[] { return ole_variant(static_cast<unsigned short>(65535)); }, VT_UI2, "65535"},
      {[] { return ole_variant(std::numeric_limits<int>::min()); }, VT_I4, "-2147483648"},
      {[] { return ole_variant(4294967295u); }, VT_UI4, "4294967295"},
      {[] { return ole_variant(static_cast<std::int64_t>(-5)); }, VT_I8, "-5"},
      {[] { return ole_variant(std::numeric_limits<long long>::min()); }, VT_I8, "-9223372036854775808"},
      {[] { return ole_variant(std::numeric_limits<std::uint64_t>::max()); }, VT_UI8, "18446744073709551615"},
      {[] { return ole_variant(1.5f); }, VT_R4, "1.500000e+00"},
      {[] { return ole_variant(1.5); }, VT_R8, "1.5000000000000000e+00"},
      {[] { return ole_variant(-1e-300); }, VT_R8, "-1.0000000000000000e-300"},
      {[] { return ole_variant(CY{15000}); }, VT_CY, "1.5"},
      {[] { return ole_variant(CY{-1}); }, VT_CY, "-0.0001"},
      {[] { return ole_variant(dec("123.450")); }, VT_DECIMAL, "123.45"},
      {[] { return ole_variant(dec("-0.001")); }, VT_DECIMAL, "-0.001"},
      {[] { return ole_variant(dec("98765432109876543210987654321098765432")); }, VT_DECIMAL,
       "98765432109876543210987654321098765432"},
      {[] { return ole_variant(u"abc"); }, VT_BSTR, "abc"},
      {[] { return ole_variant(static_cast<const char16_t*>(nullptr)); }, VT_BSTR, ""},
      {[] { return ole_variant("\xC3\xA4x"); }, VT_BSTR, "\xC3\xA4x"},
      {[] { return ole_variant(std::string("narrow")); }, VT_BSTR, "narrow"},
      {[] { return ole_variant(std::u16string(u"wide \u20ac")); }, VT_BSTR, "wide \xE2\x82\xAC"},
      {[] { return ole_variant(st(2005, 12, 31, 10, 20, 30, 5)); }, VT_DATE, "2005-12-31 10:20:30.005"},
      {[] { return ole_variant(st(2005, 12, 31)); }, VT_DATE, "2005-12-31"},
      {[] { return ole_variant(st(0, 0, 0, 22, 20, 0)); }, VT_DATE, "0000-00-00 22:20:00"},
      {[&] { return ole_variant(sizeof bytes, bytes); }, VT_ARRAY_UI1, "0x00FF"},
      {[] {
         return ole_variant(std::vector<std::uint8_t>{0x1A, 0x2B});
       },
       VT_ARRAY_UI1, "0x1A2B"},
      {[] { return ole_variant(std::vector<std::uint8_t>{}); }, VT_ARRAY_UI1, ""},
      {[] { return ole_variant::make_null(); }, VT_NULL, ""},
  };
  for (const auto& c : cases) {
    const ole_variant v = c.make();
    EXPECT_EQ(v.vt(), c.vt) << c.text;
    EXPECT_EQ(v.to_string(), c.text) << "vt " << c.vt;
    // The wide form is turned back into UTF-8, so one expected text serves both to_string and
    // to_wstring.
    EXPECT_EQ(ole_utf16_to_utf8(v.to_wstring()), c.text) << "vt " << c.vt;
  }
}

TEST(ole_variant, bool_text_maps_only_minus_one_to_1) {
  raw_variant v;
  // VARIANT_TRUE is -1, with all bits set. A payload of 1 is nonzero but is not that value, so it
  // prints as false.
  v.set_bool_payload(1);
  EXPECT_EQ(v.to_string(), "0");
  v.set_bool_payload(-1);
  EXPECT_EQ(v.to_string(), "1");
}

TEST(ole_variant, date_keeps_the_ole_date_number_beside_the_systemtime) {
  const ole_variant v(st(2005, 12, 31, 12, 0, 0, 250));
  // An OLE date counts days from 1899-12-30: 38717 is 2005-12-31 and .5 is noon. The 250 ms are
  // not part of the number; they live in the separate date field checked on the next line.
  EXPECT_DOUBLE_EQ(v.get_date(), 38717.5);
  EXPECT_EQ(v.get_systemtime().wMilliseconds, 250);
  const ole_variant early(st(50, 1, 1));  // outside OLE's range: the number is 0
  EXPECT_EQ(early.get_date(), 0.0);
  EXPECT_EQ(early.to_string(), "0050-01-01");
  // In a negative OLE date the whole part is the day and the fraction still counts forward from
  // midnight. So -1.25 is day -1, 1899-12-29, at a quarter of a day, 06:00, and not six hours
  // before that day.
  const ole_variant n = ole_variant::from_date_number(-1.25);
  EXPECT_EQ(n.to_string(), "1899-12-29 06:00:00");
  // The OLE range ends with the year 9999, a little under three million days, so 1e9 is no date
  // and gives VT_EMPTY instead of an exception.
  EXPECT_TRUE(ole_variant::from_date_number(1e9).is_empty());
}

struct from_case {
  std::string text;
  VARTYPE vt;
  // Kept apart from the requested type because the two can differ: empty text asked for as VT_I4
  // gives VT_EMPTY, and VT_BLOB gives VT_ARRAY_UI1.
  VARTYPE result_vt;  // 0xFFFF: ole_type_exception
  std::string result_text;
};

// Marks a row that must throw. No row may expect this number as a real result type.
constexpr VARTYPE kThrows = 0xFFFF;

// A failing case names itself by its texts and types, not by its bytes.
void PrintTo(const from_case& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.text) << " as VT " << c.vt;
  if (c.result_vt == kThrows) *os << " throws";
  else *os << " gives VT " << c.result_vt << " " << ::testing::PrintToString(c.result_text);
}

class ole_variant_from_string : public ::testing::TestWithParam<from_case> {};

// A case's name: its text and the type asked for, "minus_1_as_UI1".
std::string from_case_name(const ::testing::TestParamInfo<from_case>& info) {
  static const std::pair<VARTYPE, const char*> type_names[] = {
      {VT_NULL, "NULL"},       {VT_I2, "I2"},         {VT_I4, "I4"},
      {VT_R4, "R4"},           {VT_R8, "R8"},         {VT_CY, "CY"},
      {VT_DATE, "DATE"},       {VT_BSTR, "BSTR"},     {VT_DISPATCH, "DISPATCH"},
      {VT_ERROR, "ERROR"},     {VT_BOOL, "BOOL"},     {VT_UNKNOWN, "UNKNOWN"},
      {VT_DECIMAL, "DECIMAL"}, {VT_I1, "I1"},         {VT_UI1, "UI1"},
      {VT_UI2, "UI2"},         {VT_UI4, "UI4"},       {VT_I8, "I8"},
      {VT_UI8, "UI8"},         {VT_INT, "INT"},       {VT_UINT, "UINT"},
      {VT_BLOB, "BLOB"},       {VT_STREAM, "STREAM"}, {VT_ARRAY_UI1, "ARRAY_UI1"}};
  // The number is the fallback name; it stays when the loop below finds no entry, so a new type in
  // the table still gets a readable case name.
  std::string type = "VT" + std::to_string(info.param.vt);
  for (const auto& [vt, name] : type_names)
    if (vt == info.param.vt) type = name;
  // The type has to be in the name because texts repeat: "-1" is tried as VT_UI1, VT_UI4 and
  // VT_UI8, and case names must be unique within the suite.
  return test_names::spelt(info.param.text) + "_as_" + type;
}

// Runs every row through from_string and from_wstring. In a throwing row both must throw;
// otherwise the narrow result is checked against the row and the wide result against the narrow
// one.
TEST_P(ole_variant_from_string, converts_as_the_table_says) {
  const from_case& c = GetParam();
  if (c.result_vt == kThrows) {
    EXPECT_THROW(ole_variant::from_string(c.text, c.vt), ole_type_exception) << c.text << " as " << c.vt;
    const std::u16string wide = ole_utf8_to_utf16(c.text);
    EXPECT_THROW(ole_variant::from_wstring(wide, c.vt), ole_type_exception) << c.text;
    // A throwing row has no value to look at, and going on would call from_string again outside
    // EXPECT_THROW.
    return;
  }
  const ole_variant v = ole_variant::from_string(c.text, c.vt);
  EXPECT_EQ(v.vt(), c.result_vt) << c.text << " as " << c.vt;
  EXPECT_EQ(v.to_string(), c.result_text) << c.text << " as " << c.vt;
  const ole_variant w = ole_variant::from_wstring(ole_utf8_to_utf16(c.text), c.vt);
  // Equality covers the type and the value, so a difference that the printed text would hide still
  // fails here.
  EXPECT_TRUE(w == v) << c.text << " as " << c.vt;
}

INSTANTIATE_TEST_SUITE_P(
    table, ole_variant_from_string,
    ::testing::Values(
        // Empty text.
        from_case{"", VT_I4, VT_EMPTY, ""}, from_case{"", VT_BSTR, VT_BSTR, ""}, from_case{"", VT_DATE, VT_EMPTY, ""},
        from_case{"", VT_DECIMAL, VT_EMPTY, ""},
        // Integers: within the type or an error, never a wrap.
        from_case{"42", VT_I4, VT_I4, "42"}, from_case{" -42 ", VT_I4, VT_I4, "-42"},
        from_case{"+7", VT_I2, VT_I2, "7"}, from_case{"1.9", VT_I4, VT_I4, "1"},  // atoi drops the fraction
        from_case{"32767", VT_I2, VT_I2, "32767"}, from_case{"-32768", VT_I2, VT_I2, "-32768"},
        from_case{"70000", VT_I2, kThrows, ""}, from_case{"-32769", VT_I2, kThrows, ""},
        from_case{"127", VT_I1, VT_I1, "127"}, from_case{"-128", VT_I1, VT_I1, "-128"},
        from_case{"128", VT_I1, kThrows, ""}, from_case{"255", VT_UI1, VT_UI1, "255"},
        from_case{"256", VT_UI1, kThrows, ""}, from_case{"-1", VT_UI1, kThrows, ""},
        from_case{"65535", VT_UI2, VT_UI2, "65535"}, from_case{"65536", VT_UI2, kThrows, ""},
        from_case{"2147483647", VT_I4, VT_I4, "2147483647"}, from_case{"2147483648", VT_I4, kThrows, ""},
        from_case{"-2147483648", VT_I4, VT_I4, "-2147483648"}, from_case{"4294967295", VT_UI4, VT_UI4, "4294967295"},
        from_case{"4294967296", VT_UI4, kThrows, ""}, from_case{"-1", VT_UI4, kThrows, ""},
        from_case{"9223372036854775807", VT_I8, VT_I8, "9223372036854775807"},
        from_case{"-9223372036854775808", VT_I8, VT_I8, "-9223372036854775808"},
        from_case{"9223372036854775808", VT_I8, kThrows, ""},
        from_case{"18446744073709551615", VT_UI8, VT_UI8, "18446744073709551615"},
        from_case{"18446744073709551616", VT_UI8, kThrows, ""}, from_case{"-1", VT_UI8, kThrows, ""},
        from_case{"abc", VT_I4, kThrows, ""}, from_case{"12abc", VT_I4, kThrows, ""},
        from_case{"1.x", VT_I4, kThrows, ""}, from_case{"-", VT_I4, kThrows, ""},
        // Doubles: ',' read as '.'.
        from_case{"1,5", VT_R8, VT_R8, "1.5000000000000000e+00"}, from_case{"1.5", VT_R4, VT_R4, "1.500000e+00"},
        from_case{"-2e-3", VT_R8, VT_R8, "-2.0000000000000000e-03"}, from_case{"1.234,5", VT_R8, kThrows, ""},
        from_case{"1e309", VT_R8, kThrows, ""}, from_case{"1e39", VT_R4, kThrows, ""},
        from_case{"abc", VT_R8, kThrows, ""},
        // Currency and decimals.
        from_case{"1,5", VT_CY, VT_CY, "1.5"}, from_case{"1.23455", VT_CY, VT_CY, "1.2346"},
        from_case{"922337203685477.5807", VT_CY, VT_CY, "922337203685477.5807"},
        from_case{"922337203685477.5808", VT_CY, kThrows, ""}, from_case{"x", VT_CY, kThrows, ""},
        from_case{"123.45", VT_DECIMAL, VT_DECIMAL, "123.45"}, from_case{"1,5", VT_DECIMAL, VT_DECIMAL, "1.5"},
        from_case{"1.234,5", VT_DECIMAL, kThrows, ""},
        from_case{"79228162514264337593543950336", VT_DECIMAL, VT_DECIMAL, "79228162514264337593543950336"},
        from_case{"-1e125", VT_DECIMAL, VT_DECIMAL, "-1" + std::string(125, '0')},
        from_case{"1e126", VT_DECIMAL, kThrows, ""}, from_case{"1e-131", VT_DECIMAL, kThrows, ""},
        // Dates: invalid text is VT_EMPTY.
        from_case{"2005-12-31 10:20:30.250", VT_DATE, VT_DATE, "2005-12-31 10:20:30.250"},
        from_case{"20051231", VT_DATE, VT_DATE, "2005-12-31"},
        from_case{"12:15 AM", VT_DATE, VT_DATE, "0000-00-00 00:15:00"}, from_case{"not a date", VT_DATE, VT_EMPTY, ""},
        from_case{"10:20:75", VT_DATE, VT_EMPTY, ""},
        // Booleans.
        from_case{"TRUE", VT_BOOL, VT_BOOL, "1"}, from_case{"yes", VT_BOOL, VT_BOOL, "1"},
        from_case{"No", VT_BOOL, VT_BOOL, "0"}, from_case{"false", VT_BOOL, VT_BOOL, "0"},
        from_case{"2", VT_BOOL, VT_BOOL, "1"}, from_case{"0", VT_BOOL, VT_BOOL, "0"},
        from_case{"maybe", VT_BOOL, kThrows, ""},
        // Hexadecimal text.
        from_case{"0x", VT_ARRAY_UI1, VT_ARRAY_UI1, ""}, from_case{"0x123", VT_ARRAY_UI1, VT_EMPTY, ""},
        from_case{"0x1A2b", VT_ARRAY_UI1, VT_ARRAY_UI1, "0x1A2B"},
        from_case{"1A2B", VT_ARRAY_UI1, VT_ARRAY_UI1, "0x1A2B"}, from_case{"0X00ff", VT_BLOB, VT_ARRAY_UI1, "0x00FF"},
        from_case{"0xZZ", VT_ARRAY_UI1, kThrows, ""},
        // Any other type: VariantChangeType or ole_type_exception.
        from_case{"abc", VT_BSTR, VT_BSTR, "abc"}, from_case{"12", VT_INT, VT_INT, ""},
        from_case{"12", VT_UINT, VT_UINT, "12"}, from_case{"x", VT_INT, kThrows, ""},
        from_case{"a", VT_NULL, kThrows, ""}, from_case{"a", VT_ERROR, kThrows, ""},
        from_case{"a", VT_DISPATCH, kThrows, ""}, from_case{"a", VT_UNKNOWN, kThrows, ""},
        from_case{"a", VT_STREAM, kThrows, ""}),
    from_case_name);

TEST(ole_variant, byte_text_reads_as_one_byte_per_pair) {
  const ole_variant v = ole_variant::from_string("0x1A2b", VT_ARRAY_UI1);
  const unsigned char* data = nullptr;
  // ASSERT, because the next lines read two bytes through the pointer and must not run if there
  // are fewer.
  ASSERT_EQ(v.get_bytes(&data), 2u);
  // The first digit of a pair is the high half of the byte: "1A" is 0x1A, and the case of the
  // letters does not matter.
  EXPECT_EQ(data[0], 0x1A);
  EXPECT_EQ(data[1], 0x2B);
  EXPECT_TRUE(v == ole_variant::from_string("1A2B", VT_ARRAY_UI1));
  const ole_variant empty = ole_variant::from_string("0x", VT_ARRAY_UI1);
  // A prefix with no digits is a byte array of length zero. The type has to be checked separately,
  // since get_bytes also returns 0 for values that are not byte arrays.
  EXPECT_EQ(empty.vt(), VT_ARRAY_UI1);
  EXPECT_EQ(empty.get_bytes(&data), 0u);
}

// The 64-bit integers sit in members beside the VARIANT, so copying the VARIANT alone would lose
// them. Construction and assignment are checked separately because each has to carry these members
// over.
TEST(ole_variant, i8_and_ui8_live_in_their_own_fields) {
  const ole_variant v = ole_variant::from_string("-5", VT_I8);
  EXPECT_EQ(v.get_i8(), -5);
  EXPECT_EQ(v.to_string(), "-5");
  const ole_variant copy(v);
  EXPECT_EQ(copy.get_i8(), -5);
  // Declared first and assigned on the next line so that operator= runs; an initializer with '='
  // would call the copy constructor again.
  ole_variant assigned;
  assigned = v;
  EXPECT_EQ(assigned.get_i8(), -5);
  // The largest unsigned value shows a detour through a signed type, which would bring it back as
  // -1.
  const ole_variant u(std::numeric_limits<std::uint64_t>::max());
  ole_variant u2;
  u2 = u;
  EXPECT_EQ(u2.get_ui8(), std::numeric_limits<std::uint64_t>::max());
}

TEST(ole_variant, copies_keep_the_date_milliseconds) {
  const ole_variant v(st(2005, 12, 31, 10, 20, 30, 250));
  const ole_variant copy(v);
  EXPECT_EQ(copy.get_systemtime().wMilliseconds, 250);
  EXPECT_EQ(copy.to_string(), "2005-12-31 10:20:30.250");
  // Starts as an integer, so the assignment has to replace the type as well as fill in the date
  // and its milliseconds.
  ole_variant assigned(42);
  assigned = v;
  EXPECT_EQ(assigned.to_string(), "2005-12-31 10:20:30.250");
  ole_variant moved(std::move(assigned));
  EXPECT_EQ(moved.to_string(), "2005-12-31 10:20:30.250");
  EXPECT_TRUE(assigned.is_empty());  // NOLINT(bugprone-use-after-move): moved-from is empty
  // Through the reference the next line assigns the object to itself. An operator= that cleared
  // its target before reading the source would leave it empty.
  ole_variant& self = moved;
  moved = self;
  EXPECT_EQ(moved.to_string(), "2005-12-31 10:20:30.250");
}

TEST(ole_variant, timestamps_keep_nanoseconds_and_zone_through_copies) {
  struct fraction_case {
    std::uint32_t nanoseconds;
    std::optional<int> zone;
    const char* text;
  };
  // The fraction drops its trailing zeros but keeps at least three digits: 250,000,000 ns prints
  // as .250 and 500,000 ns as .0005. The zone is in minutes: -360 is -06:00, and 330 is 5 hours
  // and 30 minutes, +05:30.
  const fraction_case cases[] = {
      {346'906'000, std::nullopt, "2007-10-03 13:54:22.346906"},
      {1, std::nullopt, "2007-10-03 13:54:22.000000001"},
      {999'999'999, std::nullopt, "2007-10-03 13:54:22.999999999"},
      {250'000'000, std::nullopt, "2007-10-03 13:54:22.250"},
      {0, -360, "2007-10-03 13:54:22 -06:00"},
      {500'000, 330, "2007-10-03 13:54:22.0005 +05:30"},
  };
  for (const auto& c : cases) {
    const ole_variant v = ole_variant::make_timestamp(st(2007, 10, 3, 13, 54, 22), c.nanoseconds, c.zone);
    ole_variant copy;
    copy = v;
    // The value has passed through a copy assignment and a move construction by now, so the checks
    // below fail if either one drops the fraction or the zone.
    const ole_variant moved(std::move(copy));
    EXPECT_EQ(moved.to_string(), c.text);
    EXPECT_EQ(moved.get_nanoseconds(), c.nanoseconds);
    EXPECT_EQ(moved.get_zone_minutes(), c.zone);
    // Milliseconds are cut, not rounded: 999,999,999 ns gives 999, since rounding up would need a
    // carry into the next second.
    EXPECT_EQ(moved.get_systemtime().wMilliseconds, c.nanoseconds / 1'000'000);
    EXPECT_EQ(moved.get_date_time(), (date_time{2007, 10, 3, 13, 54, 22, c.nanoseconds}));
    EXPECT_EQ(moved, v);
    EXPECT_EQ(ole_variant::make_timestamp(date_time{2007, 10, 3, 13, 54, 22, c.nanoseconds}, c.zone), v);
  }
  const ole_variant micro = ole_variant::make_timestamp(st(2007, 10, 3, 13, 54, 22), 346'906'000);
  const ole_variant milli = ole_variant::make_timestamp(st(2007, 10, 3, 13, 54, 22), 346'000'000);
  // The two values differ only below the millisecond, 346.906 ms against 346 ms, so a comparison
  // by SYSTEMTIME would call them equal.
  EXPECT_NE(micro, milli);
  EXPECT_EQ(milli.compare(micro), std::partial_ordering::less);
  // An offset of 0 is a stated zone, UTC itself, and differs from having no zone. Testing the
  // offset for nonzero instead of asking whether it is present would merge the two.
  EXPECT_NE(ole_variant::make_timestamp(st(2007, 10, 3, 13, 54, 22), 0, 0),
            ole_variant::make_timestamp(st(2007, 10, 3, 13, 54, 22), 0));
  // A full second is the first fraction out of range; the largest allowed one, 999,999,999, is in
  // the table above.
  EXPECT_THROW(ole_variant::make_timestamp(st(2007, 10, 3, 13, 54, 22), 1'000'000'000), tk_mail_assertion);
}

// A slot refilled row after row must hold exactly what a fresh value
// holds, whatever it held before: no field of an earlier value may show.
TEST(ole_variant, refilled_in_place_equals_the_constructed_value) {
  const DECIMAL amount = dec("-123.45");
  // Pairs a way of refilling a slot with the value that the matching constructor gives. The
  // constructed value is the standard the slot is measured against.
  struct refill_case {
    const char* name;
    std::function<void(ole_variant&)> refill;
    ole_variant want;
  };
  const refill_case cases[] = {
      {"empty", [](ole_variant& v) { v.set_empty(); }, ole_variant()},
      {"i1", [](ole_variant& v) { v.set_integer(VT_I1, -7); }, ole_variant(static_cast<signed char>(-7))},
      {"i2", [](ole_variant& v) { v.set_integer(VT_I2, 7369); }, ole_variant(static_cast<short>(7369))},
      {"i4", [](ole_variant& v) { v.set_integer(VT_I4, -70000); }, ole_variant(-70000)},
      {"i8", [](ole_variant& v) { v.set_integer(VT_I8, 3000000000LL); }, ole_variant(3000000000LL)},
      {"r4", [](ole_variant& v) { v.set_float(1.5f); }, ole_variant(1.5f)},
      {"r8", [](ole_variant& v) { v.set_double(-2.25); }, ole_variant(-2.25)},
      {"decimal", [&](ole_variant& v) { v.set_decimal(amount); }, ole_variant(amount)},
      {"text", [](ole_variant& v) { v.set_text() = u"abc"; }, ole_variant(std::u16string(u"abc"))},
      {"empty text", [](ole_variant& v) { v.set_text(); }, ole_variant(std::u16string())},
      {"bytes",
       [](ole_variant& v) {
         // The array ends with the lambda, so this row also relies on set_bytes copying the bytes
         // instead of keeping the pointer.
         const unsigned char b[] = {1, 2, 3};
         v.set_bytes(b, 3);
       },
       ole_variant(std::vector<std::uint8_t>{1, 2, 3})},
      {"date", [](ole_variant& v) { v.set_timestamp(st(2007, 10, 3, 13, 54, 22), 0); },
       ole_variant(st(2007, 10, 3, 13, 54, 22))},
      {"timestamp", [](ole_variant& v) { v.set_timestamp(st(2007, 10, 3, 13, 54, 22), 346'906'000, 330); },
       ole_variant::make_timestamp(st(2007, 10, 3, 13, 54, 22), 346'906'000, 330)},
  };
  // Each earlier value dirties a different part of the slot: the text, the bytes, the DECIMAL, the
  // date with its fraction and zone, and the 64-bit integer. A new member of ole_variant needs an
  // entry here that sets it, or a forgotten reset would go unnoticed.
  std::vector<ole_variant> before = {ole_variant(),
                                     ole_variant(std::u16string(u"earlier text")),
                                     ole_variant(std::vector<std::uint8_t>{9, 9}),
                                     ole_variant(dec("9.5")),
                                     ole_variant::make_timestamp(st(1999, 1, 2), 5, -60),
                                     ole_variant(42LL)};
  for (const auto& c : cases) {
    for (const auto& old : before) {
      // A new copy for each pair, so the slot holds exactly one known earlier value and not the
      // leftovers of the previous refill.
      ole_variant slot(old);
      c.refill(slot);
      EXPECT_EQ(slot.vt(), c.want.vt()) << c.name;
      EXPECT_EQ(slot, c.want) << c.name;
      EXPECT_EQ(slot.to_string(), c.want.to_string()) << c.name;
      // Equality compares dates by their fields and would miss a wrong OLE date number. Reading
      // the raw 64-bit payload shows that, and also a leftover in types that do not use it.
      EXPECT_EQ(slot.variant().llVal, c.want.variant().llVal) << c.name;  // the OLE date number too
      const unsigned char* data = nullptr;
      EXPECT_EQ(slot.get_bytes(&data), c.want.get_bytes(&data)) << c.name;
    }
  }
  ole_variant i4;
  // set_integer resets the slot before it looks at the type, so after this exception the slot is
  // VT_EMPTY and its earlier value is gone.
  EXPECT_THROW(i4.set_integer(VT_R8, 1), tk_mail_assertion);
  EXPECT_THROW(i4.set_timestamp(st(2007, 10, 3), 1'000'000'000), tk_mail_assertion);
  EXPECT_THROW(i4.set_bytes(nullptr, 2), tk_mail_assertion);
}

// The point of refilling: a text slot that meets a NULL or a number keeps
// its buffer for the next text, so a row of text columns does not allocate.
TEST(ole_variant, refilled_text_keeps_its_buffer_across_other_kinds) {
  ole_variant slot;
  // A hundred characters are far more than a string keeps inside its own object, so the text sits
  // in an allocated buffer whose address can be followed.
  slot.set_text().assign(100, u'x');
  const char16_t* buffer = slot.get_bstr().data();
  // Both calls reset the slot to a value without text. They may empty the string but must not
  // replace it, or the buffer would be freed.
  slot.set_empty();
  slot.set_integer(VT_I4, 5);
  std::u16string& text = slot.set_text();
  EXPECT_TRUE(text.empty());
  // Eighty characters fit into the capacity left by the first hundred. A longer text could
  // reallocate and change the address even if the slot had kept its buffer.
  text.assign(80, u'y');
  EXPECT_EQ(slot.get_bstr().data(), buffer);
  EXPECT_EQ(slot.get_bstr(), std::u16string(80, u'y'));
}

TEST(ole_variant, byte_arrays_attach_and_redimension) {
  ole_variant v;
  v.attach_binary(std::vector<std::uint8_t>{1, 2, 3});
  // Taken before the resize; its three bytes must stay as they are while v grows, which shows that
  // the two do not share a buffer.
  ole_variant copy(v);
  v.allocate_safe_array(5);  // kept bytes, zero-filled tail
  EXPECT_EQ(v.get_byte_array(), (std::vector<std::uint8_t>{1, 2, 3, 0, 0}));
  EXPECT_EQ(copy.get_byte_array(), (std::vector<std::uint8_t>{1, 2, 3}));  // deep copy
  v.allocate_safe_array(2);
  EXPECT_EQ(v.get_byte_array(), (std::vector<std::uint8_t>{1, 2}));
  ole_variant s("text");
  // Resizing keeps bytes only if the value already is a byte array. Text is discarded, not
  // reinterpreted, so the result is three zeros.
  s.allocate_safe_array(3);
  EXPECT_EQ(s.vt(), VT_ARRAY_UI1);
  EXPECT_EQ(s.get_byte_array(), (std::vector<std::uint8_t>{0, 0, 0}));
  s = std::vector<std::uint8_t>{9};
  EXPECT_EQ(s.to_string(), "0x09");
  // A null pointer is allowed when the size is 0; the same pointer with size 3 below is an
  // internal error.
  s.attach_binary(0, nullptr);
  EXPECT_EQ(s.to_string(), "");
  // Written as try and catch because the level and message of the exception are checked too; FAIL
  // catches the case where nothing is thrown.
  try {
    s.attach_binary(3, nullptr);
    FAIL() << "no internal error";
  } catch (const tk_mail_assertion& e) {
    EXPECT_EQ(e.level, tk_level::internal);
    EXPECT_EQ(std::string(e.what()), make_err_meggase("ole_var", 829));
  }
}

TEST(ole_variant, text_attachment) {
  ole_variant v(42);
  v = std::string("\xC3\xA4");
  EXPECT_EQ(v.vt(), VT_BSTR);
  EXPECT_EQ(v.get_bstr(), u"\u00e4");
  // The length is given, so the zero in the middle counts as a character. The constructor from a
  // plain char16_t pointer would stop there and keep only "x".
  v = std::u16string(u"x\0y", 3);
  EXPECT_EQ(v.get_bstr().size(), 3u);  // the BSTR holds exactly the text's characters
  // The byte FF cannot occur in UTF-8. It becomes the replacement character U+FFFD, so attaching
  // malformed text does not throw.
  const ole_variant bad("\xFF");
  EXPECT_EQ(bad.get_bstr(), u"\uFFFD");
}

struct double_case {
  std::function<ole_variant()> make;
  double value;
};

TEST(ole_variant, to_double_table) {
  // True is -1 here although its text is "1", because to_double returns the VARIANT_BOOL number.
  // The last two rows are powers of two, 2 to the 40th with a minus sign and 2 to the 63rd, which
  // a double holds exactly.
  const double_case cases[] = {
      {[] { return ole_variant(); }, 0},
      {[] { return ole_variant::make_null(); }, 0},
      {[] { return ole_variant(static_cast<short>(-3)); }, -3},
      {[] { return ole_variant(true); }, -1},
      {[] { return ole_variant(7); }, 7},
      {[] { return ole_variant(1.5f); }, 1.5},
      {[] { return ole_variant(2.25); }, 2.25},
      {[] { return ole_variant(CY{15000}); }, 1.5},
      {[] { return ole_variant(dec("123.45")); }, 123.45},
      {[] { return ole_variant(static_cast<char>(-8)); }, -8},
      {[] { return ole_variant(static_cast<unsigned char>(250)); }, 250},
      {[] { return ole_variant(static_cast<unsigned short>(65000)); }, 65000},
      {[] { return ole_variant(4000000000u); }, 4e9},
      {[] { return ole_variant(static_cast<long long>(-1) << 40); }, -1099511627776.0},
      {[] { return ole_variant(static_cast<unsigned long long>(1) << 63); }, 9223372036854775808.0},
  };
  for (const auto& c : cases) {
    const ole_variant v = c.make();
    // Keeps the two functions in step: every type that to_double accepts must be reported as
    // numeric, and the loop below checks the opposite.
    EXPECT_TRUE(ole_variant::is_numeric_vartype(v.vt()));
    // An exact comparison on purpose: the DECIMAL 123.45 must become the very double that the
    // literal 123.45 gives, not a neighbour of it.
    EXPECT_EQ(v.to_double(), c.value) << "vt " << v.vt();
  }
  // The text "1" is refused although it reads as a number; to_double looks at the type and does
  // not parse.
  for (const ole_variant& v :
       {ole_variant("1"), ole_variant(st(2005, 1, 1)), ole_variant(std::vector<std::uint8_t>{1})}) {
    EXPECT_FALSE(ole_variant::is_numeric_vartype(v.vt()));
    try {
      (void)v.to_double();
      FAIL() << "no internal error for vt " << v.vt();
    } catch (const tk_mail_assertion& e) {
      EXPECT_EQ(std::string(e.what()), make_err_meggase("ole_var", 612));
    }
  }
}

TEST(ole_variant, get_bytes_of_other_types_is_zero) {
  // Starts as a non-null pointer, so that the null found afterwards can only have been written by
  // get_bytes.
  const unsigned char* data = reinterpret_cast<const unsigned char*>("x");
  EXPECT_EQ(ole_variant().get_bytes(&data), 0u);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(ole_variant::make_null().get_bytes(&data), 0u);
  // This is text that looks like hexadecimal bytes. get_bytes does not convert it; only
  // from_string with a byte type does.
  EXPECT_EQ(ole_variant("0x00").get_bytes(&data), 0u);
}

TEST(ole_variant, typed_access_checks_the_type) {
  const ole_variant v(42);
  EXPECT_EQ(v.get_i4(), 42);
  // The getters do not widen: 42 would fit 64 bits, but the value is VT_I4 and any other getter
  // throws. Code that accepts several integer types has to look at vt() first.
  EXPECT_THROW((void)v.get_i8(), ole_type_exception);
  EXPECT_THROW((void)v.get_bstr(), ole_type_exception);
  EXPECT_THROW((void)v.get_decimal(), ole_type_exception);
  EXPECT_EQ(ole_variant(dec("1.5")).get_decimal().to_string(), "1.5");
  EXPECT_EQ(ole_variant(CY{5}).get_cy().int64, 5);
  EXPECT_TRUE(ole_variant(true).get_bool());
  EXPECT_EQ(ole_variant(2.5).get_r8(), 2.5);
}

// Equality and compare answer different questions. == asks for the same type and value, so int 1
// and short 1 are not equal, while compare orders numbers across types and finds them equivalent.
TEST(ole_variant, equality_and_ordering) {
  EXPECT_TRUE(ole_variant(dec("1.50")) == ole_variant(dec("1.5")));
  EXPECT_FALSE(ole_variant(1) == ole_variant(static_cast<short>(1)));  // different types
  EXPECT_TRUE(ole_variant(1).compare(ole_variant(static_cast<short>(1))) == 0);
  EXPECT_TRUE(ole_variant(dec("2.5")).compare(ole_variant(2)) > 0);
  EXPECT_TRUE(ole_variant(CY{15000}).compare(ole_variant(dec("1.5"))) == 0);
  // Taken as signed, the largest unsigned value would be -1 and sort below the signed maximum;
  // compare has to respect the sign of each type.
  EXPECT_TRUE(ole_variant(std::numeric_limits<std::uint64_t>::max())
                  .compare(ole_variant(std::numeric_limits<std::int64_t>::max())) > 0);
  EXPECT_TRUE(ole_variant(1.5).compare(ole_variant(2)) < 0);
  EXPECT_TRUE(ole_variant("a").compare(ole_variant("b")) < 0);
  EXPECT_TRUE(ole_variant(st(2005, 1, 1, 0, 0, 0, 1)).compare(ole_variant(st(2005, 1, 1))) > 0);
  EXPECT_FALSE(ole_variant(st(2005, 1, 1, 0, 0, 0, 1)) == ole_variant(st(2005, 1, 1)));
  EXPECT_TRUE(ole_variant("1").compare(ole_variant(1)) == std::partial_ordering::unordered);
  // Two empty values are equal by == but unordered by compare, so a sort or search built on
  // compare needs its own rule for VT_EMPTY and VT_NULL.
  EXPECT_TRUE(ole_variant().compare(ole_variant()) == std::partial_ordering::unordered);
  EXPECT_TRUE(ole_variant() == ole_variant());
}

TEST(ole_variant, type_exception_is_a_level_1_tk_exception) {
  try {
    (void)ole_variant::from_string("70000", VT_I2);
    FAIL();
  } catch (const tk_exception& e) {
    EXPECT_EQ(e.level, tk_level::ends_operation);
    EXPECT_EQ(e.code, 0);
    EXPECT_STREQ(e.what(), "The operating type is not supported yet");
  }
  const ole_type_exception e;
  // Exceptions may be copied while they are thrown or stored, so a copy has to keep its message
  // and level.
  const ole_type_exception copy(e);
  EXPECT_EQ(copy.message, "The operating type is not supported yet");
  EXPECT_EQ(copy.level, tk_level::ends_operation);
}

TEST(ole_variant, quoted_types) {
  // Runs through the plain type numbers 0 to 79, of which exactly two are quoted. Array types
  // carry a flag far above that range, so the byte array is checked separately below.
  for (VARTYPE vt = 0; vt < 80; ++vt) EXPECT_EQ(is_quoted_vartype(vt), vt == VT_BSTR || vt == VT_DATE) << vt;
  EXPECT_FALSE(is_quoted_vartype(VT_ARRAY_UI1));
}

TEST(ole_variant, number_text_ignores_a_german_locale) {
  // Copied into a string at once, because the next setlocale call may overwrite the text that the
  // returned pointer refers to.
  const std::string old = std::setlocale(LC_ALL, nullptr);
  // The German locale uses ',' as its decimal mark, which would show up in any conversion that
  // follows the C locale. A system without this locale skips the test, and a failed setlocale
  // leaves the old one in force.
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  EXPECT_EQ(ole_variant(1.5).to_string(), "1.5000000000000000e+00");
  EXPECT_EQ(ole_variant(1.5f).to_string(), "1.500000e+00");
  EXPECT_EQ(ole_variant::from_string("1.5", VT_R8).get_r8(), 1.5);
  EXPECT_EQ(ole_variant::from_string("1,5", VT_R8).get_r8(), 1.5);
  EXPECT_EQ(ole_variant::from_string("-1,25", VT_CY).to_string(), "-1.25");
  EXPECT_EQ(ole_variant::from_string("123.45", VT_DECIMAL).to_string(), "123.45");
  EXPECT_EQ(ole_variant::from_string("2005-12-31 10:20:30.5", VT_DATE).to_string(), "2005-12-31 10:20:30.500");
  EXPECT_EQ(ole_variant(dec("0.5")).to_double(), 0.5);
  // The locale belongs to the whole process and would affect later tests. The checks above are
  // EXPECTs, so a failed one does not leave the test before this line.
  std::setlocale(LC_ALL, old.c_str());
}

// --- GUIDs ----------------------------------------------------------------

const std::string kGuid = "{12345678-9ABC-DEF0-1234-56789ABCDEF0}";

// The result is the 36 characters inside the braces without the four dashes, 32 digits. Other text
// may stand between the word and the brace, such as " = " or ":  ".
TEST(ole_guid_extractor, finds_the_guid_after_the_word) {
  const std::string text = "object guid = " + kGuid + " and more";
  EXPECT_EQ(ole_guid_extractor(text).get_guid(), u"123456789ABCDEF0123456789ABCDEF0");
  EXPECT_EQ(ole_guid_extractor(ole_utf8_to_utf16(text)).get_guid(), u"123456789ABCDEF0123456789ABCDEF0");
  EXPECT_EQ(ole_guid_extractor("GUID:  " + kGuid).get_guid(), u"123456789ABCDEF0123456789ABCDEF0");
}

TEST(ole_guid_extractor, short_texts_and_other_spellings_hold_none) {
  // Four letters, 38 characters of GUID with its braces and two more make 44. That is still too
  // short to be searched although the GUID is complete; one more character, 45, is enough.
  const std::string forty_four = "guid" + kGuid + "xx";
  ASSERT_EQ(forty_four.size(), 44u);
  EXPECT_EQ(ole_guid_extractor(forty_four).get_guid(), u"");
  EXPECT_EQ(ole_guid_extractor(forty_four + "x").get_guid(), u"123456789ABCDEF0123456789ABCDEF0");
  // The word is matched in two spellings only, "guid" and "GUID"; mixed case does not count.
  EXPECT_EQ(ole_guid_extractor("the Guid is " + kGuid).get_guid(), u"");
  EXPECT_EQ(ole_guid_extractor("a guid without any brace at all, long enough").get_guid(), u"");
}

TEST(ole_guid_extractor, a_short_tail_after_the_brace_gives_nothing) {
  // The original read 36 characters after '{' whatever the length.
  const std::string text = std::string(40, '-') + "guid {1234";
  // The forty dashes bring the text to 50 characters, past the length limit, so it is the tail
  // that decides: only four characters follow the brace.
  EXPECT_EQ(ole_guid_extractor(text).get_guid(), u"");
  const std::string exact = std::string(10, '-') + "guid " + kGuid;  // exactly 36 after '{' plus '}'
  EXPECT_EQ(ole_guid_extractor(exact).get_guid(), u"123456789ABCDEF0123456789ABCDEF0");
  // Removes the closing brace and the last digit. The text is still 51 characters long, so the
  // missing 36th character after the '{' is what makes the result empty.
  const std::string cut = exact.substr(0, exact.size() - 2);  // 35 characters follow the '{'
  EXPECT_EQ(ole_guid_extractor(cut + std::string()).get_guid(), u"");
}

}  // namespace

namespace {

// Malformed texts for every type either convert or throw ole_type_exception.
TEST(ole_variant, random_texts_convert_or_throw_the_type_exception) {
  // Mostly characters that occur in numbers, exponents and hexadecimal text, so that many texts
  // get some way into a parser before they fail.
  const std::string alphabet = "0123456789+-.,eExX aAfF";
  const VARTYPE types[] = {VT_I1, VT_UI1, VT_I2,      VT_UI2,  VT_I4,   VT_UI4,       VT_I8,  VT_UI8, VT_R4,
                           VT_R8, VT_CY,  VT_DECIMAL, VT_DATE, VT_BOOL, VT_ARRAY_UI1, VT_INT, VT_NULL};
  // With a fixed seed the sequence of texts and types is the same in every run, and a failing text
  // can be found again.
  std::uint32_t seed = 777;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    const std::size_t len = next() % 50;
    for (std::size_t i = 0; i < len; ++i) text += alphabet[(next() >> 8) % alphabet.size()];
    // Draws the type separately from the text, so the same kind of text meets every conversion,
    // including VT_NULL, for which the table expects an exception.
    const VARTYPE vt = types[(next() >> 8) % (sizeof types / sizeof types[0])];
    try {
      // Converting, printing and ole_type_exception are all accepted outcomes. Any other exception
      // passes the handler below and fails the test.
      const ole_variant v = ole_variant::from_string(text, vt);
      (void)v.to_string();
    } catch (const ole_type_exception&) {
    }
  }
}

}  // namespace
