// Oracle column types and SQL literals of the generic model's descriptions
// and values.
#include "ORA/ora_util.h"
#include "ORA/ora_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TK/tk_excep.h"
#include "TK/tk_utils.h"
#include "UDB/udb_db.h"

namespace {

// What a description says beyond type and size.
struct traits {
  // The case tables fill these fields by position: {10, 2} is a precision with its scale, {0, 0,
  // true} a timestamp and {0, 0, false, true} a LONG. Moving a field changes what those cases
  // describe.
  int precision = 0, scale = 0;
  bool is_timestamp = false, is_long = false;
};

// Builds the description that the type and default tests hand to the code under test. What the
// t_ftd constructor does not take is assigned afterwards, so an omitted trait is zero or false. An
// empty variant as def means that the column has no default.
t_ftd column(int vartype, int size, const traits& t = {}, ole_variant def = ole_variant()) {
  t_ftd described(size, u"C", vartype, false, false, def, u"");
  described.precision = t.precision;
  described.scale = t.scale;
  described.is_timestamp = t.is_timestamp;
  described.is_long = t.is_long;
  return described;
}

// Integers become a NUMBER wide enough for their digits, and UI1, UI2 and UI4 share the width of
// the next larger signed type. Floating types and currency get a NUMBER without precision, while a
// decimal keeps the precision and scale described, even 0,0. For text, the LONG flag wins over the
// size; for text and bytes alike, size 0 means unlimited and leads to a LOB.
TEST(ora_native_type, by_value_type_size_and_traits) {
  struct Case {
    int vartype, size;
    traits described;
    std::u16string full, bare;
  } cases[] = {
      {VT_I2, 0, {}, u"NUMBER(5,0)", u"NUMBER"},
      {VT_UI1, 0, {}, u"NUMBER(5,0)", u"NUMBER"},
      {VT_I4, 0, {}, u"NUMBER(11,0)", u"NUMBER"},
      {VT_UI2, 0, {}, u"NUMBER(11,0)", u"NUMBER"},
      {VT_INT, 0, {}, u"NUMBER(11,0)", u"NUMBER"},
      {VT_BOOL, 0, {}, u"NUMBER(3,0)", u"NUMBER"},
      {VT_I1, 0, {}, u"NUMBER(3,0)", u"NUMBER"},
      {VT_UI4, 0, {}, u"NUMBER(19,0)", u"NUMBER"},
      {VT_I8, 0, {}, u"NUMBER(19,0)", u"NUMBER"},
      {VT_UI8, 0, {}, u"NUMBER(19,0)", u"NUMBER"},
      {VT_UINT, 0, {}, u"NUMBER(19,0)", u"NUMBER"},
      {VT_R4, 0, {}, u"NUMBER", u"NUMBER"},
      {VT_R8, 0, {}, u"NUMBER", u"NUMBER"},
      {VT_CY, 0, {}, u"NUMBER", u"NUMBER"},
      {VT_DECIMAL, 0, {10, 2}, u"NUMBER(10,2)", u"NUMBER"},
      {VT_DECIMAL, 0, {18, 3}, u"NUMBER(18,3)", u"NUMBER"},
      {VT_DECIMAL, 0, {}, u"NUMBER(0,0)", u"NUMBER"},
      // Oracle allows a scale above the precision and a negative one.
      {VT_DECIMAL, 0, {3, 5}, u"NUMBER(3,5)", u"NUMBER"},
      {VT_DECIMAL, 0, {10, -2}, u"NUMBER(10,-2)", u"NUMBER"},
      // The timestamp flag, not the value type, tells TIMESTAMP from DATE.
      {VT_DATE, 0, {0, 0, true}, u"TIMESTAMP", u"TIMESTAMP"},
      {VT_DATE, 0, {}, u"DATE", u"DATE"},
      // Text is national, sized in characters, up to 2000; a CLOB beyond.
      {VT_BSTR, 1, {}, u"NVARCHAR2(1)", u"NVARCHAR2"},
      {VT_BSTR, 2000, {}, u"NVARCHAR2(2000)", u"NVARCHAR2"},
      {VT_BSTR, 2001, {}, u"CLOB", u"CLOB"},
      {VT_BSTR, 4000, {}, u"CLOB", u"CLOB"},
      {VT_BSTR, 0, {}, u"CLOB", u"CLOB"},
      {VT_BSTR, 0, {0, 0, false, true}, u"LONG", u"LONG"},
      {VT_BLOB, 16, {}, u"RAW(16)", u"RAW"},
      {VT_BLOB, 2000, {}, u"RAW(2000)", u"RAW"},
      {VT_BLOB, 0, {}, u"BLOB", u"BLOB"},
      {VT_BLOB, 2001, {}, u"BLOB", u"BLOB"},
  };
  for (const auto& c : cases) {
    const t_ftd col = column(c.vartype, c.size, c.described);
    EXPECT_EQ(get_ora_native_type(col, false), c.full) << c.vartype << " size " << c.size;
    // With true the same choice is made, but the part in parentheses is left off: NVARCHAR2(2000)
    // becomes NVARCHAR2, and 2001 is still a CLOB. The size therefore matters for the bare name
    // too.
    EXPECT_EQ(get_ora_native_type(col, true), c.bare) << c.vartype << " size " << c.size;
  }
}

TEST(ora_native_type, a_value_type_without_oracle_type_is_an_internal_error) {
  try {
    get_ora_native_type(column(VT_ERROR, 0), false);
    FAIL();
  } catch (const tk_mail_assertion& e) {
    EXPECT_EQ(e.level, tk_level::internal);
    // The text is compared whole, so the number passed to the assertion in ora_util and the one
    // here have to be changed together.
    EXPECT_EQ(std::string(e.what()), make_err_meggase("ora_util", 178));
  }
}

// The value type picks the form. Text is quoted with its single quotes doubled, so a leading quote
// shows up as three. A number is written bare once it has been checked from end to end. Byte data
// loses its 0x and is written as quoted hex digits. What fails its check becomes '', which Oracle
// takes as NULL. A text that is no date is different: it gives an empty string, with no literal at
// all, and the caller has to handle that.
TEST(ora_literal, text_forms) {
  struct Case {
    std::u16string text;
    VARTYPE type;
    std::u16string literal;
  } cases[] = {
      {u"", VT_BSTR, u"''"},
      {u"", VT_R8, u"''"},
      {u"O'Brien", VT_BSTR, u"'O''Brien'"},
      {u"'); DROP TABLE x; --", VT_BSTR, u"'''); DROP TABLE x; --'"},
      {u"12.5", VT_R8, u"12.5"},
      {u"1.2500000000000000e+01", VT_R8, u"1.2500000000000000e+01"},
      {u"-42", VT_I4, u"-42"},
      {u"1", VT_BOOL, u"1"},
      {u"12345678901234567890123456789012345678", VT_DECIMAL, u"12345678901234567890123456789012345678"},
      {u"-0.000000000000000000000000000000000001", VT_DECIMAL, u"-0.000000000000000000000000000000000001"},
      // Numbers are written bare, so anything that is no plain number is no value.
      {u"nan", VT_R8, u"''"},
      {u"inf", VT_R8, u"''"},
      {u"-inf", VT_R4, u"''"},
      {u"1 OR 1=1", VT_I4, u"''"},
      {u"1e", VT_R8, u"''"},
      // Byte data.
      {u"0x1A2B", VT_BLOB, u"'1A2B'"},
      {u"0X0a", VT_ARRAY_UI1, u"'0a'"},
      {u"0xZZ", VT_BLOB, u"''"},
      {u"0x", VT_BLOB, u"''"},
      {u"1x12", VT_BLOB, u"''"},
      {u"x1", VT_BLOB, u"''"},
      {u"1234", VT_BLOB_OBJECT, u"'34'"},
      {u"12a4", VT_BLOB, u"''"},
      {u"0x12'", VT_BLOB, u"''"},
      // Dates.
      {u"1999-12-31", VT_DATE, u"to_date('1999-12-31', 'YYYY-MM-DD')"},
      {u"2020-01-02 03:04:05", VT_DATE, u"to_date('2020-01-02 03:04:05', 'YYYY-MM-DD HH24:MI:SS')"},
      {u"03:04:05", VT_DATE, u"to_date('03:04:05', 'HH24-MI-SS')"},
      {u"not a date", VT_DATE, u""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(to_oracle_str(c.text, c.type), c.literal)
        << std::string(c.text.begin(), c.text.end()) << " type " << c.type;
}

// A fraction of a second used to be dropped: 03:04:05.250 was written as
// to_date('... 03:04:05'), losing the milliseconds of a TIMESTAMP value.
TEST(ora_literal, timestamp_fraction_is_kept) {
  // A fraction switches the function from to_date to to_timestamp, since a DATE mask has no
  // element for it. FF3 matches the three digits, and the same text without .250 still gives
  // to_date, as in the cases above.
  EXPECT_EQ(to_oracle_str(u"2020-01-02 03:04:05.250", VT_DATE),
            u"to_timestamp('2020-01-02 03:04:05.250', 'YYYY-MM-DD HH24:MI:SS.FF3')");
  // A time alone printed its milliseconds under a mask without them, which
  // Oracle refuses.
  EXPECT_EQ(to_oracle_str(u"03:04:05.007", VT_DATE), u"to_timestamp('03:04:05.007', 'HH24:MI:SS.FF3')");
}

TEST(ora_literal, field_values_use_their_own_type) {
  SYSTEMTIME time{};
  time.wYear = 2020;
  time.wMonth = 1;
  time.wDay = 2;
  time.wHour = 3;
  time.wMinute = 4;
  time.wSecond = 5;
  time.wMilliseconds = 250;
  // The column is text on purpose: the literal must follow the date held by the field and not the
  // type of the column.
  const t_ftd text_column = column(VT_BSTR, 100);
  const udb_field date(u"D", 0, ole_variant(time));
  EXPECT_EQ(to_oracle_str(&date, &text_column),
            u"to_timestamp('2020-01-02 03:04:05.250', 'YYYY-MM-DD HH24:MI:SS.FF3')");
  const udb_field number(u"N", 0, ole_variant(12.5));
  // A double is printed with 17 significant digits, enough to get the same double back when it is
  // read. No column is passed, which is allowed.
  EXPECT_EQ(to_oracle_str(&number, nullptr), u"1.2500000000000000e+01");
  const udb_field flag(u"B", 0, ole_variant(true));
  // A true value is written as 1, not as the -1 that a variant boolean holds internally.
  EXPECT_EQ(to_oracle_str(&flag, nullptr), u"1");
  const std::vector<std::uint8_t> bytes = {0x1A, 0x2B};
  const udb_field raw(u"R", 0, ole_variant(bytes));
  EXPECT_EQ(to_oracle_str(&raw, nullptr), u"'1A2B'");
}

// Decimal values travel as their exact text, all 38 digits.
TEST(ora_literal, decimals_travel_exactly) {
  // The number has 28 digits before the point and 10 after it, 38 together, the most that a NUMBER
  // is declared with. A double would keep about 16 of them.
  const udb_field value(u"N", 0, ole_variant::from_string("-1234567890123456789012345678.9012345678", VT_DECIMAL));
  EXPECT_EQ(to_oracle_str(&value, nullptr), u"-1234567890123456789012345678.9012345678");
}

// Written bare, nan or inf would be read by Oracle as a name. Such doubles end up as '' and so as
// NULL, whether they come from a field, as here, or as text, as in text_forms.
TEST(ora_literal, not_a_number_never_reaches_sql) {
  for (double d : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity()}) {
    const udb_field value(u"N", 0, ole_variant(d));
    EXPECT_EQ(to_oracle_str(&value, nullptr), u"''") << d;
  }
}

const std::u16string guid_text = u"record guid {00112233-4455-6677-8899-AABBCCDDEEFF} end";  // 55 characters

// Text that mentioned a GUID used to become HEXTORAW(...) whatever column
// it went to, corrupting ordinary text.
TEST(ora_literal, guid_rule_applies_to_byte_columns_only) {
  const udb_field value(u"G", 0, ole_variant(guid_text));
  const t_ftd raw = column(VT_BLOB, 16);
  const t_ftd text = column(VT_BSTR, 100);
  // The first three groups are stored with their low byte first, as a GUID lies in memory on
  // Windows: 00112233 turns into 33221100, 4455 into 5544 and 6677 into 7766. The last two groups
  // keep their order.
  EXPECT_EQ(to_oracle_str(&value, &raw), u"HEXTORAW('33221100554477668899AABBCCDDEEFF')");
  EXPECT_EQ(to_oracle_str(&value, &text), u"'" + guid_text + u"'");
  // Without a column there is no proof that the target holds bytes, so the value stays text.
  EXPECT_EQ(to_oracle_str(&value, nullptr), u"'" + guid_text + u"'");
}

TEST(ora_literal, incomplete_or_short_guid_stays_text) {
  const t_ftd raw = column(VT_BLOB, 16);
  // The first three texts are longer than 45 characters, so each is turned down for the defect
  // noted beside it. The last has a complete GUID but comes to 43 characters.
  const std::u16string cases[] = {
      u"a longer text that names a guid {00112233-4455-6677-8899",                // cut short
      u"a longer text that names a guid {0011223Z-4455-6677-8899-AABBCCDDEEFF}",  // not hex
      u"a longer text that names a gui {00112233-4455-6677-8899-AABBCCDDEEFF}",   // no "guid"
      u"guid {00112233-4455-6677-8899-AABBCCDDEEFF}",                             // under 45 characters
  };
  for (const auto& text : cases) {
    const udb_field value(u"G", 0, ole_variant(text));
    // A text that is turned down is written as an ordinary quoted literal even though the column
    // holds bytes; it is neither an error nor NULL.
    EXPECT_EQ(to_oracle_str(&value, &raw), u"'" + text + u"'") << std::string(text.begin(), text.end());
  }
}

TEST(ora_literal, null_field_is_an_internal_error) {
  // A missing column is accepted elsewhere in these tests, a missing field is not: there would be
  // no value and no type to write.
  EXPECT_THROW(to_oracle_str(static_cast<const udb_field*>(nullptr), nullptr), tk_mail_assertion);
}

// An empty result means that no default is written. Integers must parse completely and fit the
// type: 99999999999 is too large for VT_I4 but fine for VT_I8, and a minus sign rules out VT_UI8.
// Floating values that are not finite, or lie beyond what a NUMBER can hold, such as 1e200, become
// 0, whereas text that is no number is dropped. Text is cut to the column size, so abcdef in three
// characters gives 'abc'. A date default loses its fraction, unlike a field value.
TEST(ora_default, by_column_type) {
  struct Case {
    int vartype, size;
    ole_variant def;
    std::u16string literal;
  } cases[] = {
      {VT_I4, 0, ole_variant(u"42"), u"42"},
      {VT_I2, 0, ole_variant(u"-5"), u"-5"},
      {VT_I4, 0, ole_variant(u"42.0"), u""},
      {VT_I4, 0, ole_variant(u" 42"), u""},
      {VT_I4, 0, ole_variant(u"4a"), u""},
      {VT_I4, 0, ole_variant(u"99999999999"), u""},
      // NUMBER(10) to NUMBER(20) columns: their defaults were dropped.
      {VT_I8, 0, ole_variant(u"5"), u"5"},
      {VT_I8, 0, ole_variant(u"-99999999999"), u"-99999999999"},
      {VT_I8, 0, ole_variant(u"5.5"), u""},
      {VT_UI8, 0, ole_variant(u"5"), u"5"},
      {VT_UI8, 0, ole_variant(u"-5"), u""},
      {VT_R8, 0, ole_variant(u"1e200"), u"0"},
      {VT_R8, 0, ole_variant(u"-1e200"), u"0"},
      {VT_R8, 0, ole_variant(u"1e999"), u"0"},
      {VT_R8, 0, ole_variant(u"12.5"), u"12.5"},
      {VT_DECIMAL, 0, ole_variant(u"12345678901234567890123456789012345678"),
       u"12345678901234567890123456789012345678"},
      {VT_R8, 0, ole_variant(u"0.0"), u"0.0"},
      {VT_R8, 0, ole_variant(u"-0"), u"-0"},
      {VT_R8, 0, ole_variant(u"abc"), u""},
      {VT_R8, 0, ole_variant(u"nan"), u"0"},
      {VT_R8, 0, ole_variant(u"inf"), u"0"},
      {VT_BSTR, 10, ole_variant(u"it's"), u"'it''s'"},
      {VT_BSTR, 3, ole_variant(u"abcdef"), u"'abc'"},
      {VT_BSTR, 0, ole_variant(u"abc"), u"''"},
      {VT_DATE, 0, ole_variant(u"2020-01-02 03:04:05.250"), u"to_date('2020-01-02 03:04:05', 'YYYY-MM-DD HH24:MI:SS')"},
      {VT_DATE, 0, ole_variant(u"garbage"), u""},
      {VT_BLOB, 16, ole_variant(u"0x12"), u""},
      {VT_R8, 0, ole_variant(), u""},
  };
  // The default travels inside the column description, and default_is_expression is left alone, so
  // the texts here are treated as values.
  for (auto& c : cases) {
    const t_ftd col = column(c.vartype, c.size, {}, c.def);
    EXPECT_EQ(make_ora_def_val(&col), c.literal) << c.def.to_string() << " type " << c.vartype;
  }
}

// An expression default is written only in one known spelling and only on a
// column it fits: no text of the dump reaches the statement unchecked.
TEST(ora_default, expressions_by_column_type) {
  // Matching ignores case and blanks, and what comes back is the fixed spelling, never the input.
  // The column must fit as well: the date functions need a date column, USER a text column with a
  // size, EMPTY_CLOB() a text column without one that is not a LONG, and EMPTY_BLOB() a byte
  // column without a size. Anything added to a known expression, even + 1, makes it unknown and
  // drops the default.
  struct Case {
    int vartype, size;
    const char16_t* expression;
    const char16_t* literal;
    // Placed last with a default so that the one LONG case can name its traits and the other rows
    // can leave them out.
    traits t = {};
  } cases[] = {
      {VT_DATE, 0, u"sysdate", u"SYSDATE"},
      {VT_DATE, 0, u"SYSTIMESTAMP ", u"SYSTIMESTAMP"},
      {VT_DATE, 0, u"CURRENT_DATE", u"CURRENT_DATE"},
      {VT_BSTR, 30, u"SYSDATE", u""},
      {VT_BSTR, 30, u"user", u"USER"},
      {VT_DATE, 0, u"USER", u""},
      {VT_BSTR, 0, u"USER", u""},
      {VT_BSTR, 0, u"EMPTY_CLOB()", u"EMPTY_CLOB()"},
      {VT_BSTR, 0, u"empty_clob( )", u"EMPTY_CLOB()"},
      {VT_BSTR, 0, u"EMPTY_CLOB()", u"", {0, 0, false, true}},  // a LONG
      {VT_BSTR, 30, u"EMPTY_CLOB()", u""},
      {VT_BLOB, 0, u"EMPTY_BLOB()", u"EMPTY_BLOB()"},
      {VT_BLOB, 16, u"EMPTY_BLOB()", u""},
      {VT_BSTR, 36, u"SYS_GUID()", u""},
      {VT_DATE, 0, u"SYSDATE + 1", u""},
      {VT_DATE, 0, u"SYSDATE) , \"X\" CLOB", u""},
  };
  for (auto& c : cases) {
    t_ftd col = column(c.vartype, c.size, c.t, ole_variant(std::u16string(c.expression)));
    // Without this flag the same text would count as a value, and user on a text column would come
    // out as the quoted literal 'user'.
    col.default_is_expression = true;
    EXPECT_EQ(make_ora_def_val(&col), c.literal) << tk_ucs2_to_utf8(c.expression) << " type " << c.vartype;
  }
}

// A floating default that merely began with a number reached CREATE TABLE
// as it stood, so its text could change the statement.
TEST(ora_default, floating_default_must_be_a_number_throughout) {
  // The text starts with a valid 1, so a parser that stops at the first character it cannot use
  // would accept it. The whole default is dropped, not shortened to 1.
  const t_ftd col = column(VT_R8, 0, {}, ole_variant(u"1 NOT NULL, \"X\" CLOB"));
  EXPECT_EQ(make_ora_def_val(&col), u"");
}

// A precision of 0 or above 38 gives a double, whatever the scale. Any other number with a scale
// is a decimal. Whole numbers get a type by their digits: up to 2 fit VT_I1 (99 is below 127), up
// to 4 fit VT_I2 and up to 9 fit VT_I4; from 10 to 20 it is VT_I8. The pairs of cases sit on both
// sides of these limits, so a shifted limit fails here.
TEST(ora_refined_num_type, by_precision_and_scale) {
  struct Case {
    int precision, scale;
    VARTYPE type;
    int refined_precision;
  } cases[] = {
      {0, 0, VT_R8, 0},   {0, 5, VT_R8, 0},        {39, 0, VT_R8, 39},    {1, 0, VT_I1, 1}, {2, 0, VT_I1, 2},
      {3, 0, VT_I2, 3},   {4, 0, VT_I2, 4},        {5, 0, VT_I4, 5},      {9, 0, VT_I4, 9}, {10, 0, VT_I8, 10},
      {20, 0, VT_I8, 20}, {12, 2, VT_DECIMAL, 12}, {3, 3, VT_DECIMAL, 4},
  };
  for (const auto& c : cases) {
    // The function takes the precision by reference and may change it, so it gets copies and the
    // case keeps its input for the message. With 3,3 the precision comes back as 4.
    int precision = c.precision, scale = c.scale;
    EXPECT_EQ(get_refined_num_type(precision, scale), c.type) << c.precision << "," << c.scale;
    EXPECT_EQ(precision, c.refined_precision);
  }
}

// NUMBER(21..38, 0) used to be handled as a double, which keeps only about
// 16 of its digits.
TEST(ora_refined_num_type, wide_integers_stay_exact) {
  // 21 and 38 are the two ends of the range that falls between VT_I8, which stops at 20, and the
  // double used from 39 on.
  for (int p : {21, 38}) {
    int precision = p, scale = 0;
    EXPECT_EQ(get_refined_num_type(precision, scale), VT_DECIMAL) << p;
    EXPECT_EQ(precision, p);
  }
}

}  // namespace

// A RAW value travels as the hex digits of its bytes, as the variant's own
// text writes them, at any length; an empty one is NULL.
TEST(ora_value_form, byte_arrays_become_their_hex_digits) {
  const t_ftd raw = column(VT_BLOB, 2000);
  std::vector<std::uint8_t> every_byte(256);
  // Every byte value occurs once, so all pairs of hex digits are covered, including those with a
  // leading zero.
  for (std::size_t i = 0; i < every_byte.size(); ++i) every_byte[i] = static_cast<std::uint8_t>(i);
  std::vector<std::uint8_t> long_raw(40000);
  // 40000 bytes are far more than the 2000 of the column, yet the value must be converted in full,
  // to 80000 digits. The conversion does not cut to the column's size.
  for (std::size_t i = 0; i < long_raw.size(); ++i) long_raw[i] = static_cast<std::uint8_t>(i * 7);
  const std::vector<std::uint8_t> cases[] = {{0x00}, {0x0A, 0xFF}, every_byte, long_raw};
  for (const auto& bytes : cases) {
    const udb_field value(u"R", 0, ole_variant(bytes));
    ora_value out;
    ora_value_of(ora_column_kind::plain, value, raw, out);
    ASSERT_EQ(out.kind, ora_value::form::text) << bytes.size() << " bytes";
    // The variant's text starts with 0x and the converted value does not, so two characters are
    // skipped before comparing: 0A FF has to come out as 0AFF.
    EXPECT_EQ(out.text, value.to_wstring().substr(2)) << bytes.size() << " bytes";
    EXPECT_EQ(out.text.size(), 2 * bytes.size());
  }
  ora_value out;
  // An ora_value can be reused from row to row. Filling it first proves that an empty byte array
  // sets the kind anew, so the old text is not taken for this row's value.
  out.text = u"left from the last row";
  ora_value_of(ora_column_kind::plain, udb_field(u"R", 0, ole_variant(std::vector<std::uint8_t>{})), raw, out);
  EXPECT_EQ(out.kind, ora_value::form::null);
}

// In a byte column only a text naming itself a GUID is read as one, with
// the word in either case and whatever characters come before it.
TEST(ora_value_form, a_guid_text_in_a_byte_column) {
  const t_ftd raw = column(VT_BLOB, 16);
  const std::u16string hex = u"HEXTORAW('33221100554477668899AABBCCDDEEFF')";
  const struct {
    // The word is accepted as guid or GUID but not as Guid. The third text puts a character
    // outside the basic plane, which takes two UTF-16 units, before the word, so the search must
    // not depend on plain ASCII in front. The last has a complete GUID but lacks the word.
    std::u16string text;
    bool is_guid;
  } cases[] = {
      {guid_text, true},
      {u"record GUID {00112233-4455-6677-8899-AABBCCDDEEFF} end", true},
      {u"\u4e2d\U0001F600 guid {00112233-4455-6677-8899-AABBCCDDEEFF}", true},
      {u"record Guid {00112233-4455-6677-8899-AABBCCDDEEFF} end", false},
      {u"record id {00112233-4455-6677-8899-AABBCCDDEEFF} at the end", false},
  };
  for (const auto& c : cases) {
    ora_value out;
    ora_value_of(ora_column_kind::plain, udb_field(u"G", 0, ole_variant(c.text)), raw, out);
    if (c.is_guid) {
      // The form tells how the text is to be used: here it is an SQL expression, the HEXTORAW call
      // with the first three groups reversed by bytes, and must not be treated as data.
      EXPECT_EQ(out.kind, ora_value::form::sql) << std::string(c.text.begin(), c.text.end());
      EXPECT_EQ(out.text, hex);
    } else {
      EXPECT_EQ(out.kind, ora_value::form::text);
      // In the text form the value is handed over unchanged, without the quotes that to_oracle_str
      // puts around it.
      EXPECT_EQ(out.text, c.text);
    }
  }
}
