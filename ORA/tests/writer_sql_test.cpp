// The statements the writer sends, as golden texts against the recording
// fake, one case per column type and literal kind; the same cases replayed
// on the embedded engine, which must accept every statement and give each
// value back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ORA/ora_create.h"
#include "ORA/ora_excep.h"
#include "ORA/ora_qres.h"
#include "ORA/tests/writer_fixture.h"
#include "TK/tk_errh.h"
#include "TK/tk_utils.h"
#include "port/oci/fake/oci_fake.h"

namespace {

using namespace writer_test;
using port::fake_oci;

// One column of a new table and one value for it.
struct value_case {
  // Goes to SCOPED_TRACE, so that a failure inside the loops names its case.
  const char* label;
  t_ftd column;               // as the dump describes it (named V)
  // The column definition alone; the fake test adds the table name and the parentheses around it.
  std::string create;         // CREATE TABLE "T" (...)
  // Used by the fake test, which works out nullable itself; the embedded engine describes its own
  // columns.
  fake_column read_back;      // as Oracle describes the new column
  ole_variant value;          // the field V of the row
  // A plain NULL here also tells the engine test to expect an empty field back.
  std::string insert_values;  // what follows VALUES(
};

// Returns the description by value, where the fixture's column() gives a unique_ptr, because
// value_case stores it inline and both tests copy it from there. Mind the argument order: traits
// come before not_null here and after it in column(). A case that sets just the native type has to
// spell out all the arguments before it.
t_ftd col(VARTYPE type, int size = 0, const column_traits& traits = {}, bool not_null = false,
          const ole_variant& def = ole_variant(), const std::u16string& native = u"") {
  t_ftd described(size, u"V", type, not_null, false, def, native);
  described.precision = traits.precision;
  described.scale = traits.scale;
  described.is_timestamp = traits.is_timestamp;
  described.is_long = traits.is_long;
  return described;
}

// Describes a nullable column V without a default. For NVARCHAR2 the size is in bytes, two for
// each unit of the declared length: NVARCHAR2(20) is described with 40.
fake_column described(ub2 type, const std::string& data_type, ub2 size = 0, sb2 precision = 0, sb1 scale = 0) {
  return fake_column{"V", type, size, precision, scale, true, data_type, std::nullopt};
}

// Repeats a whole string, which the fill constructor of std::string cannot do: a character such as
// U+4E2D takes three bytes in UTF-8.
std::string repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// The text cases pin how a length is chosen. Ten characters with no native type double to
// NVARCHAR2(20), and VARCHAR2(3 CHAR) becomes NVARCHAR2(6), while VARCHAR2(20) and NVARCHAR2(30)
// keep their numbers. The doubling stops at 2000: VARCHAR2(2000 CHAR) stays NVARCHAR2(2000), and
// 2001 characters make a CLOB. Both tests run this list, so a new case needs a create text the
// embedded engine accepts and a value that it can give back.
std::vector<value_case> value_cases() {
  // The same two bytes show three ways of writing binary data: as the hexadecimal text '1A2B' for
  // RAW, as EMPTY_BLOB() with the content sent apart for BLOB, and as a bound value for LONG RAW.
  const std::vector<std::uint8_t> bytes{0x1A, 0x2B};
  // The literal limit counts doubled quotes. For a LONG, 3998 letters and one quote make 3998 + 2
  // = 4000 bytes and still fit; 3999 letters and a quote make 4001 and turn into :L1. National
  // text turns between 800 and 801 characters of U+4E2D, which is 2400 and 2403 bytes of UTF-8, so
  // its limit is not a plain count of 4000 UTF-8 bytes. Numbers are chosen to expose rounding:
  // 9007199254740993 is 2^53 + 1, which a double cannot hold.
  return {
      {"short", col(VT_I2), "\"V\" NUMBER(5,0)", described(SQLT_NUM, "NUMBER", 22, 5), ole_variant(short{7}), "7"},
      {"int", col(VT_I4), "\"V\" NUMBER(11,0)", described(SQLT_NUM, "NUMBER", 22, 11), ole_variant(-42), "-42"},
      {"bool", col(VT_BOOL), "\"V\" NUMBER(3,0)", described(SQLT_NUM, "NUMBER", 22, 3), ole_variant(true), "1"},
      {"int64", col(VT_I8), "\"V\" NUMBER(19,0)", described(SQLT_NUM, "NUMBER", 22, 19),
       ole_variant(9007199254740993LL), "9007199254740993"},
      {"double", col(VT_R8), "\"V\" NUMBER", described(SQLT_NUM, "NUMBER", 22, 0, -127), ole_variant(12.5), "12.5"},
      {"double with no short binary form", col(VT_R8), "\"V\" NUMBER", described(SQLT_NUM, "NUMBER", 22, 0, -127),
       ole_variant(0.1), "0.1"},
      {"float", col(VT_R4), "\"V\" NUMBER", described(SQLT_NUM, "NUMBER", 22, 0, -127), ole_variant(0.5f), "0.5"},
      {"currency", col(VT_CY), "\"V\" NUMBER", described(SQLT_NUM, "NUMBER", 22, 0, -127),
       ole_variant::from_wstring(u"12.3456", VT_CY), "12.3456"},
      {"decimal 38 digits", col(VT_DECIMAL, 0, decimal_traits(38, 2)), "\"V\" NUMBER(38,2)",
       described(SQLT_NUM, "NUMBER", 22, 38, 2),
       ole_variant::from_wstring(u"123456789012345678901234567890123456.78", VT_DECIMAL),
       "123456789012345678901234567890123456.78"},
      {"date and time", col(VT_DATE), "\"V\" DATE", described(SQLT_DAT, "DATE", 7),
       ole_variant(when(2020, 1, 2, 3, 4, 5)), "to_date('2020-01-02 03:04:05', 'YYYY-MM-DD HH24:MI:SS')"},
      {"timestamp, date only", col(VT_DATE, 0, timestamp_traits()), "\"V\" TIMESTAMP",
       described(SQLT_TIMESTAMP, "TIMESTAMP(6)", 11), ole_variant(when(1999, 12, 31)),
       "TO_TIMESTAMP('1999-12-31 00:00:00.000000000', 'YYYY-MM-DD HH24:MI:SS.FF9')"},
      {"timestamp, nine digits", col(VT_DATE, 0, timestamp_traits(), false, ole_variant(), u"TIMESTAMP(9)"),
       "\"V\" TIMESTAMP(9)", described(SQLT_TIMESTAMP, "TIMESTAMP(9)", 11),
       ole_variant::make_timestamp(when(2038, 1, 19, 3, 14, 7), 999999999),
       "TO_TIMESTAMP('2038-01-19 03:14:07.999999999', 'YYYY-MM-DD HH24:MI:SS.FF9')"},
      {"timestamp with time zone",
       col(VT_DATE, 0, timestamp_traits(), false, ole_variant(), u"TIMESTAMP(6) WITH TIME ZONE"),
       "\"V\" TIMESTAMP(6) WITH TIME ZONE", described(SQLT_TIMESTAMP_TZ, "TIMESTAMP(6) WITH TIME ZONE", 13),
       ole_variant::make_timestamp(when(2007, 10, 3, 13, 54, 22), 123456000, -360),
       "TO_TIMESTAMP_TZ('2007-10-03 13:54:22.123456000 -06:00', "
       "'YYYY-MM-DD HH24:MI:SS.FF9 TZH:TZM')"},
      {"timestamp with local time zone",
       col(VT_DATE, 0, timestamp_traits(), false, ole_variant(), u"TIMESTAMP(3) WITH LOCAL TIME ZONE"),
       "\"V\" TIMESTAMP(3) WITH LOCAL TIME ZONE",
       described(SQLT_TIMESTAMP_LTZ, "TIMESTAMP(3) WITH LOCAL TIME ZONE", 11),
       ole_variant::make_timestamp(when(9999, 12, 31, 23, 59, 59), 123000000),
       "TO_TIMESTAMP('9999-12-31 23:59:59.123000000', 'YYYY-MM-DD HH24:MI:SS.FF9')"},
      {"interval day to second", col(VT_BSTR, 0, {}, false, ole_variant(), u"INTERVAL DAY(2) TO SECOND(6)"),
       "\"V\" INTERVAL DAY(2) TO SECOND(6)", described(SQLT_INTERVAL_DS, "INTERVAL DAY(2) TO SECOND(6)", 11),
       ole_variant(u"-01 02:03:04.500000"), "TO_DSINTERVAL('-01 02:03:04.500000')"},
      {"interval year to month", col(VT_BSTR, 0, {}, false, ole_variant(), u"INTERVAL YEAR(2) TO MONTH"),
       "\"V\" INTERVAL YEAR(2) TO MONTH", described(SQLT_INTERVAL_YM, "INTERVAL YEAR(2) TO MONTH", 5),
       ole_variant(u"+99-11"), "TO_YMINTERVAL('+99-11')"},
      {"binary double beyond NUMBER", col(VT_R8, 0, {}, false, ole_variant(), u"BINARY_DOUBLE"), "\"V\" BINARY_DOUBLE",
       described(SQLT_IBDOUBLE, "BINARY_DOUBLE", 8), ole_variant(-1.7976931348623157e308), "-1.7976931348623157e+308d"},
      {"binary double NaN", col(VT_R8, 0, {}, false, ole_variant(), u"BINARY_DOUBLE"), "\"V\" BINARY_DOUBLE",
       described(SQLT_IBDOUBLE, "BINARY_DOUBLE", 8), ole_variant(std::numeric_limits<double>::quiet_NaN()),
       "BINARY_DOUBLE_NAN"},
      {"binary double infinity", col(VT_R8, 0, {}, false, ole_variant(), u"BINARY_DOUBLE"), "\"V\" BINARY_DOUBLE",
       described(SQLT_IBDOUBLE, "BINARY_DOUBLE", 8), ole_variant(-std::numeric_limits<double>::infinity()),
       "-BINARY_DOUBLE_INFINITY"},
      {"binary float", col(VT_R4, 0, {}, false, ole_variant(), u"BINARY_FLOAT"), "\"V\" BINARY_FLOAT",
       described(SQLT_IBFLOAT, "BINARY_FLOAT", 4), ole_variant(3.4028235e38f), "3.4028235e+38f"},
      {"xmltype", col(VT_BSTR, 0, {}, false, ole_variant(), u"XMLTYPE"), "\"V\" XMLTYPE",
       described(SQLT_NTY, "XMLTYPE"), ole_variant(u"<a>it's</a>"), "XMLTYPE(TO_CLOB('<a>it''s</a>'))"},
      {"text with NULs", col(VT_BSTR, 10), "\"V\" NVARCHAR2(20)", described(SQLT_CHR, "NVARCHAR2", 40),
       ole_variant(std::u16string(u"\0AB\0\0CD\0", 8)), "CHR(0) || N'AB' || CHR(0) || CHR(0) || N'CD' || CHR(0)"},
      {"text with quotes", col(VT_BSTR, 30), "\"V\" NVARCHAR2(60)", described(SQLT_CHR, "NVARCHAR2", 120),
       ole_variant(u"O'Brien"), "N'O''Brien'"},
      {"text beyond one byte a character", col(VT_BSTR, 7), "\"V\" NVARCHAR2(14)", described(SQLT_CHR, "NVARCHAR2", 28),
       ole_variant(u"\u03a9\u03bc\u03ad\u03b3\u03b1 \u4e2d"),
       "N'\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1 \xe4\xb8\xad'"},
      {"national text", col(VT_BSTR, 30, {}, false, ole_variant(), u"NVARCHAR2(30)"), "\"V\" NVARCHAR2(30)",
       described(SQLT_CHR, "NVARCHAR2", 60), ole_variant(u"\u03a9\u03bc\u03ad\u03b3\u03b1 \u4e2d"),
       "N'\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1 \xe4\xb8\xad'"},
      // A length in characters (or not known) may need two UTF-16 units a
      // character; one in bytes or national units never needs more.
      {"characters beyond the BMP", col(VT_BSTR, 3, {}, false, ole_variant(), u"VARCHAR2(3 CHAR)"),
       "\"V\" NVARCHAR2(6)", described(SQLT_CHR, "NVARCHAR2", 12), ole_variant(u"\U0001F600\U0001F600\U0001F600"),
       "N'\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80'"},
      {"native VARCHAR2 in bytes", col(VT_BSTR, 20, {}, false, ole_variant(), u"VARCHAR2(20)"), "\"V\" NVARCHAR2(20)",
       described(SQLT_CHR, "NVARCHAR2", 40), ole_variant(u"x"), "N'x'"},
      {"VARCHAR2 of 2000 characters", col(VT_BSTR, 2000, {}, false, ole_variant(), u"VARCHAR2(2000 CHAR)"),
       "\"V\" NVARCHAR2(2000)", described(SQLT_CHR, "NVARCHAR2", 4000), ole_variant(std::u16string(2000, u'x')),
       "N'" + std::string(2000, 'x') + "'"},
      {"VARCHAR2(4000) becomes a CLOB", col(VT_BSTR, 4000, {}, false, ole_variant(), u"VARCHAR2(4000)"), "\"V\" CLOB",
       described(SQLT_CLOB, "CLOB", 4000), ole_variant(std::u16string(2500, u'x')), "EMPTY_CLOB()"},
      {"VARCHAR2 of 2001 characters becomes a CLOB",
       col(VT_BSTR, 2001, {}, true, ole_variant(u"d"), u"VARCHAR2(2001 CHAR)"), "\"V\" CLOB DEFAULT 'd' NOT NULL",
       described(SQLT_CLOB, "CLOB", 4000), ole_variant(u"y"), "EMPTY_CLOB()"},
      {"native CHAR", col(VT_BSTR, 3, {}, false, ole_variant(), u"CHAR(3 BYTE)"), "\"V\" NVARCHAR2(3)",
       described(SQLT_CHR, "NVARCHAR2", 6), ole_variant(u"\u4e2d\u6587\u5b57"),
       "N'\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97'"},
      {"native NCHAR", col(VT_BSTR, 4, {}, false, ole_variant(), u"NCHAR(4)"), "\"V\" NVARCHAR2(4)",
       described(SQLT_CHR, "NVARCHAR2", 8), ole_variant(u"\u4e2d  "), "N'\xe4\xb8\xad  '"},
      {"long", col(VT_BSTR, 0, long_traits()), "\"V\" LONG", described(SQLT_LNG, "LONG"), ole_variant(u"long text"),
       "'long text'"},
      // One literal holds 4000 bytes (ORA-01704 beyond): a longer value is
      // bound by name, whether LONG or national text.
      {"long of a whole literal", col(VT_BSTR, 0, long_traits()), "\"V\" LONG", described(SQLT_LNG, "LONG"),
       ole_variant(std::u16string(3998, u'x') + u"'"), "'" + std::string(3998, 'x') + "'''"},
      {"long past one literal", col(VT_BSTR, 0, long_traits()), "\"V\" LONG", described(SQLT_LNG, "LONG"),
       ole_variant(std::u16string(3999, u'x') + u"'"), ":L1"},
      {"national text past one literal", col(VT_BSTR, 2000, {}, false, ole_variant(), u"NVARCHAR2(2000)"),
       "\"V\" NVARCHAR2(2000)", described(SQLT_CHR, "NVARCHAR2", 4000), ole_variant(std::u16string(2000, u'\u4e2d')),
       ":L1"},
      {"national text of one literal", col(VT_BSTR, 1000, {}, false, ole_variant(), u"NCHAR(1000)"),
       "\"V\" NVARCHAR2(1000)", described(SQLT_CHR, "NVARCHAR2", 2000), ole_variant(std::u16string(800, u'\u4e2d')),
       "N'" + repeated("\xe4\xb8\xad", 800) + "'"},
      {"national text one character past", col(VT_BSTR, 1000, {}, false, ole_variant(), u"NCHAR(1000)"),
       "\"V\" NVARCHAR2(1000)", described(SQLT_CHR, "NVARCHAR2", 2000), ole_variant(std::u16string(801, u'\u4e2d')),
       ":L1"},
      {"clob", col(VT_BSTR, 0), "\"V\" CLOB", described(SQLT_CLOB, "CLOB", 4000), ole_variant(u"lob text"),
       "EMPTY_CLOB()"},
      {"raw", col(VT_BLOB, 16), "\"V\" RAW(16)", described(SQLT_BIN, "RAW", 16), ole_variant(bytes), "'1A2B'"},
      {"blob", col(VT_BLOB), "\"V\" BLOB", described(SQLT_BLOB, "BLOB", 4000), ole_variant(bytes), "EMPTY_BLOB()"},
      {"null clob", col(VT_BSTR, 0), "\"V\" CLOB", described(SQLT_CLOB, "CLOB", 4000), ole_variant::make_null(),
       "NULL"},
      {"null blob", col(VT_BLOB), "\"V\" BLOB", described(SQLT_BLOB, "BLOB", 4000), ole_variant::make_null(), "NULL"},
      {"long raw", col(VT_BLOB, 0, {}, false, ole_variant(), u"LONG RAW"), "\"V\" LONG RAW",
       described(SQLT_LBI, "LONG RAW"), ole_variant(bytes), ":L1"},
      {"null", col(VT_BSTR, 10), "\"V\" NVARCHAR2(20)", described(SQLT_CHR, "NVARCHAR2", 40), ole_variant::make_null(),
       "NULL"},
      {"empty text", col(VT_BSTR, 10), "\"V\" NVARCHAR2(20)", described(SQLT_CHR, "NVARCHAR2", 40), ole_variant(u""),
       "NULL"},
      {"default and not null", col(VT_I4, 0, {}, true, ole_variant(42)), "\"V\" NUMBER(11,0) DEFAULT 42 NOT NULL",
       described(SQLT_NUM, "NUMBER", 22, 11), ole_variant(1), "1"},
      {"text default", col(VT_BSTR, 10, {}, false, ole_variant(u"it's")), "\"V\" NVARCHAR2(20) DEFAULT 'it''s'",
       described(SQLT_CHR, "NVARCHAR2", 40), ole_variant(u"a"), "N'a'"},
      // A national column's default keeps what the database character set
      // may lack.
      {"national text default", col(VT_BSTR, 10, {}, false, ole_variant(u"\u4e2d'")),
       "\"V\" NVARCHAR2(20) DEFAULT N'\xe4\xb8\xad'''", described(SQLT_CHR, "NVARCHAR2", 40), ole_variant(u"x"),
       "N'x'"},
      {"large text loses its default, keeps not null", col(VT_BSTR, 0, {}, true, ole_variant(u"d")),
       "\"V\" CLOB NOT NULL", described(SQLT_CLOB, "CLOB", 4000), ole_variant(u""), "EMPTY_CLOB()"},
      {"blob keeps not null", col(VT_BLOB, 0, {}, true), "\"V\" BLOB NOT NULL", described(SQLT_BLOB, "BLOB", 4000),
       ole_variant(bytes), "EMPTY_BLOB()"},
  };
}

class writer_sql_fake_test : public WriterFakeTest {};

// Creates table T from each case, appends one row, compares both statements with the expected
// texts and drops T, so that the next case can use the name again. The LOB cases are checked here
// just for the empty locator in the INSERT; the geometry test below looks at the bytes written
// afterwards.
TEST_F(writer_sql_fake_test, create_table_and_insert_texts) {
  for (const auto& c : value_cases()) {
    SCOPED_TRACE(c.label);
    udb_schema schema(0);
    // The schema takes ownership of its columns, so it gets a copy and the case stays intact for
    // the later checks.
    schema.push_back(std::make_unique<t_ftd>(c.column));
    fake_column back = c.read_back;
    back.nullable = !c.column.b_not_null || (c.column.size > 2000);
    // Creating the table also opens it, which sends the dictionary queries, so their answers have
    // to be in place before create_table.
    script_table("T", {back});
    // Without this the first recorded statement could be one left from the previous case, and the
    // comparison with front() below would fail.
    clear();
    auto table = db().create_table(u"T", schema, udb_indexes());
    const auto statements = executed();
    ASSERT_FALSE(statements.empty());
    // Compares the first statement; those that follow, such as the queries that open the new
    // table, are not part of this check.
    EXPECT_EQ(statements.front(), "CREATE TABLE \"T\" (" + c.create + ")");
    // The CREATE runs without the commit flag, as Oracle commits DDL by itself; the INSERT below
    // must carry it.
    EXPECT_EQ(fake_oci::calls_of("OCIStmtExecute").front().mode, OCI_DEFAULT);

    clear();
    auto row = record({{u"V", c.value}});
    table->append_record(*row);
    // Reads the raw call records in place of executed(), because the execution mode is checked as
    // well as the text.
    const auto inserts = fake_oci::calls_of("OCIStmtExecute");
    ASSERT_FALSE(inserts.empty());
    // For the case "text with quotes" the middle part is N'O''Brien', so the whole text ends in
    // VALUES(N'O''Brien') RETURNING ROWID INTO :1.
    EXPECT_EQ(inserts.front().text,
              "INSERT /*+ APPEND */ INTO \"T\" (\"V\") VALUES(" + c.insert_values + ") RETURNING ROWID INTO :1");
    EXPECT_EQ(inserts.front().mode, OCI_COMMIT_ON_SUCCESS);
    db().delete_tab(u"T");
  }
}

// Oracle takes no bytes into an object type (ORA-00932): an SDO_GEOMETRY
// column is made a BLOB there, and each value's image, as the dump holds
// it, is written through the row's locator. The embedded engine keeps the
// type's name over the same bytes (writer_values_test).
TEST_F(writer_sql_fake_test, a_geometry_column_holds_its_bytes_in_a_blob) {
  EXPECT_FALSE(db().keeps_geometry_type());
  udb_schema schema(0);
  schema.push_back(column(u"ID", VT_I4, 0, true));
  // A binary column of size 0 whose native type names the object type; it is the native name that
  // the expected CREATE text replaces with BLOB.
  schema.push_back(column(u"GEOM", VT_BLOB, 0, false, {}, ole_variant(), u"SDO_GEOMETRY"));
  // GEOM is scripted as the BLOB it becomes, since this answers the queries sent after the table
  // is made. A description with the object type would not match the table that was created.
  script_table("SHAPES", {{"ID", SQLT_NUM, 22, 11, 0, false, "NUMBER"}, {"GEOM", SQLT_BLOB, 4000, 0, 0, true, "BLOB"}});
  clear();
  auto table = db().create_table(u"SHAPES", schema, udb_indexes());
  const auto statements = executed();
  ASSERT_FALSE(statements.empty());
  EXPECT_EQ(statements.front(), "CREATE TABLE \"SHAPES\" (\"ID\" NUMBER(11,0) NOT NULL, \"GEOM\" BLOB)");
  clear();
  // The zero bytes at the first and fourth places would cut the value short if it were handled as
  // a C string at some point.
  const std::vector<std::uint8_t> image = {0x00, 0xff, 0x10, 0x00, 0x27};
  table->append_record(*record({{u"ID", ole_variant(1)}, {u"GEOM", ole_variant(image)}}));
  const auto inserts = fake_oci::calls_of("OCIStmtExecute");
  ASSERT_FALSE(inserts.empty());
  EXPECT_EQ(inserts.front().text,
            "INSERT /*+ APPEND */ INTO \"SHAPES\" (\"ID\", \"GEOM\") VALUES(1, EMPTY_BLOB()) RETURNING ROWID INTO :1");
  const auto writes = fake_oci::calls_of("OCILobWrite");
  // The whole image must arrive in one write; the assertion also guards the subscript below.
  ASSERT_EQ(writes.size(), 1u);
  // The length 5 is needed, because a string built from the literal alone would end at its leading
  // zero byte.
  EXPECT_EQ(writes[0].text, std::string("\x00\xff\x10\x00\x27", 5));
}

// A value one literal cannot hold is bound by name as UTF-16 text: LONG as
// SQLT_LNG; national text as SQLT_CHR in the national form, so that it does
// not pass through the database character set. Other values of the row stay
// literals.
TEST_F(writer_sql_fake_test, values_past_one_literal_are_bound_in_their_form) {
  // Puts a small number beside two oversized texts in one row, so that a single INSERT mixes a
  // literal with both kinds of bound value.
  udb_schema schema(0);
  schema.push_back(column(u"ID", VT_I4, 0, true));
  schema.push_back(column(u"L", VT_BSTR, 0, false, long_traits()));
  schema.push_back(column(u"N", VT_BSTR, 2000, false, {}, ole_variant(), u"NVARCHAR2(2000)"));
  script_table("T", {{"ID", SQLT_NUM, 22, 11, 0, false, "NUMBER"},
                     {"L", SQLT_LNG, 0, 0, 0, true, "LONG"},
                     {"N", SQLT_CHR, 4000, 0, 0, true, "NVARCHAR2"}});
  auto table = db().create_table(u"T", schema, udb_indexes());
  // The closing quote tells a bind from a literal: a bound value keeps it single, where a literal
  // would have it doubled.
  const std::u16string long_text = std::u16string(5000, u'l') + u"'";
  // These 2000 characters fill the declared length and take 6000 bytes in UTF-8.
  const std::u16string national(2000, u'\u4e2d');
  clear();
  table->append_record(
      *record({{u"ID", ole_variant(1)}, {u"L", ole_variant(long_text)}, {u"N", ole_variant(national)}}));
  const auto inserts = fake_oci::calls_of("OCIStmtExecute");
  ASSERT_FALSE(inserts.empty());
  // The names count the bound values and not the columns: ID stays the literal 1, so L, the second
  // column, is :L1 and N, the third, is :L2.
  EXPECT_EQ(inserts.front().text,
            "INSERT /*+ APPEND */ INTO \"T\" (\"ID\", \"L\", \"N\") VALUES(1, :L1, :L2) RETURNING ROWID INTO :1");
  const auto binds = fake_oci::calls_of("OCIBindByName");
  // The statement has three placeholders, :L1, :L2 and the :1 that receives the ROWID; the first
  // two are checked below.
  ASSERT_EQ(binds.size(), 3u);
  EXPECT_EQ(binds[0].text, ":L1");
  EXPECT_EQ(binds[0].kind, SQLT_LNG);
  // The fake's record is compared in UTF-8. EXPECT_TRUE in place of EXPECT_EQ keeps thousands of
  // characters out of a failure message.
  EXPECT_TRUE(binds[0].bytes == utf8(long_text));
  EXPECT_EQ(binds[1].text, ":L2");
  EXPECT_EQ(binds[1].kind, SQLT_CHR);
  EXPECT_TRUE(binds[1].bytes == utf8(national));
  std::vector<ub4> forms;
  // In the fake's record of OCIAttrSet, kind is the attribute, count the handle type and mode the
  // value set. The filter keeps the character set form and skips handles that are not binds.
  for (const auto& c : fake_oci::calls_of("OCIAttrSet"))
    if (c.kind == OCI_ATTR_CHARSET_FORM && c.count == OCI_HTYPE_BIND) forms.push_back(c.mode);
  // Exactly one bind sets a form, and it is the national one. A second entry would mean that the
  // LONG, or the ROWID, was given a form too.
  EXPECT_EQ(forms, std::vector<ub4>{SQLCS_NCHAR});
}

// A global temporary table of the dump is made as one in Oracle, with how
// long its rows last.
TEST_F(writer_sql_fake_test, global_temporary_table_texts) {
  // Each clause starts with a space because it is appended straight after the closing parenthesis
  // of the column list.
  const std::pair<udb_table_kind, std::string> kinds[] = {
      {udb_table_kind::temporary_session, " ON COMMIT PRESERVE ROWS"},
      {udb_table_kind::temporary_transaction, " ON COMMIT DELETE ROWS"}};
  for (const auto& [kind, clause] : kinds) {
    SCOPED_TRACE(clause);
    udb_schema schema(0);
    // The kind belongs to the schema and not to a column, and it has to be set before create_table
    // reads it.
    schema.table_kind = kind;
    schema.push_back(column(u"ID", VT_I4, 0, true));
    script_table("T", {{"ID", SQLT_NUM, 22, 11, 0, false, "NUMBER"}});
    clear();
    db().create_table(u"T", schema, udb_indexes());
    const auto statements = executed();
    ASSERT_FALSE(statements.empty());
    EXPECT_EQ(statements.front(), "CREATE GLOBAL TEMPORARY TABLE \"T\" (\"ID\" NUMBER(11,0) NOT NULL)" + clause);
    // Frees the name T, which the second kind uses again.
    db().delete_tab(u"T");
  }
}

class writer_sql_engine_test : public WriterEngineTest {};

// The embedded engine keeps no session's rows past the run: a global
// temporary table is made an ordinary table there, with its keys.
TEST_F(writer_sql_engine_test, a_global_temporary_table_is_an_ordinary_table) {
  EXPECT_FALSE(db().makes_temporary_tables());
  udb_schema schema(0);
  schema.table_kind = udb_table_kind::temporary_session;
  schema.push_back(column(u"ID", VT_I4, 0, true));
  udb_indexes indexes;
  // The two flags are unique and primary, in that order: this is a unique index and not the
  // table's key.
  indexes.push_back(udb_index(u"OL$NAME", true, false, {u"ID"}));
  // The schema still says temporary_session; the checks below need the table to exist and its
  // unique index to be readable all the same.
  auto table = db().create_table(u"OL$", schema, indexes);
  ASSERT_TRUE(table);
  EXPECT_TRUE(db().is_table_exist(u"OL$"));
  EXPECT_TRUE(table->indexes.get_index(u"OL$NAME").unique);
}

// Writes each case to a table of its own, opens that table again and compares the field with the
// value put in. How they are compared depends on the variant's type, because some types come back
// in another form than they went in. A new case of a type with no branch here is compared as text.
TEST_F(writer_sql_engine_test, every_case_is_accepted_and_reads_back) {
  int n = 0;
  for (const auto& c : value_cases()) {
    SCOPED_TRACE(c.label);
    // Tables are named T1, T2 and so on, so that nothing has to be dropped between cases.
    const std::u16string name = u"T" + tk_utf8_to_ucs2(std::to_string(++n));
    udb_schema schema(0);
    schema.push_back(std::make_unique<t_ftd>(c.column));
    std::unique_ptr<udb_recordset> table;
    // A refused CREATE ends the test here, since table would be empty and the append would use it.
    ASSERT_NO_THROW(table = db().create_table(name, schema, udb_indexes()));
    auto row = record({{u"V", c.value}});
    ASSERT_NO_THROW(table->append_record(*row));
    EXPECT_EQ(table->record_count, 1);
    auto back = db().get_table(name, 2);
    ASSERT_FALSE(back->is_eof());
    const udb_record* read = back->get_item();
    ASSERT_NE(read, nullptr);
    // Each table has one column, so the field is at position 0.
    const udb_field& got = *(*read)[0];
    // The second half covers the case of empty text in a NOT NULL CLOB: its INSERT text is
    // EMPTY_CLOB(), not NULL, yet there is no text to read back.
    const bool null_expected = c.insert_values == "NULL" || (c.value.vt() == VT_BSTR && c.value.get_bstr().empty());
    if (null_expected) {
      // Oracle treats an empty string as null, so a missing value, a null and an empty text are
      // all taken as the same answer.
      EXPECT_TRUE(got.is_empty() || got.is_null() || (got.vt() == VT_BSTR && got.get_bstr().empty()));
    } else if (c.value.vt() == VT_ARRAY_UI1) {
      EXPECT_EQ(got.get_byte_array(), c.value.get_byte_array());
    } else if (c.value.vt() == VT_DATE) {
      EXPECT_EQ(got.to_string(), c.value.to_string());
    } else if (c.value.vt() == VT_BOOL) {
      // A boolean is stored in a NUMBER(3,0) column and comes back as a number; the one boolean
      // case holds true, hence 1.
      EXPECT_EQ(got.to_double(), 1.0);
    } else if ((c.value.vt() == VT_R4 || c.value.vt() == VT_R8) && std::isnan(c.value.to_double())) {
      // NaN is not equal to itself, so this branch must stand before the general one for
      // floating-point values, whose comparison would fail.
      EXPECT_TRUE(std::isnan(got.to_double())) << got.to_string();
    } else if (c.value.vt() == VT_R4 || c.value.vt() == VT_R8 || c.value.vt() == VT_CY) {
      // Allows a difference of a few units in the last place; equal infinities pass as well.
      // Currency is compared here too, as a number.
      EXPECT_DOUBLE_EQ(got.to_double(), c.value.to_double());
    } else {
      // Integers, decimals and text are compared as strings, which keeps every digit: the 38-digit
      // decimal would lose its tail if it went through a double.
      EXPECT_EQ(got.to_string(), c.value.to_string());
    }
  }
}

// Keys and indexes of a new table: one statement per kind, none for an
// index over a large column or one equal to the primary key.
struct index_case {
  udb_index index;
  std::string statement;  // empty: no statement
};

// The list fixes the order in which the statements are expected, so a case must stand where its
// statement is sent. Both tests create one table with all of these indexes together.
std::vector<index_case> index_cases() {
  // The flags are unique, then primary. The lower-case "b" must be matched to column B and written
  // in that spelling. IX_LOB gives no statement because C is a large column, UQ_ID because it
  // repeats the key, IX_GONE because the table has no column NOPE. The name "Primary" gets the
  // suffix 00000, and the column order of IX_BA is kept.
  return {
      {{u"PK_T", true, true, {u"ID"}}, "ALTER TABLE \"T\" ADD CONSTRAINT \"PK_T\" PRIMARY KEY (\"ID\")"},
      {{u"UQ_T", true, false, {u"A", u"B"}}, "ALTER TABLE \"T\" ADD CONSTRAINT \"UQ_T\" UNIQUE (\"A\", \"B\")"},
      {{u"IX_T", false, false, {u"b"}}, "CREATE INDEX \"IX_T\" ON \"T\" (\"B\")"},
      {{u"IX_BA", false, false, {u"B", u"ID"}}, "CREATE INDEX \"IX_BA\" ON \"T\" (\"B\", \"ID\")"},
      {{u"IX_LOB", false, false, {u"A", u"C"}}, ""},
      {{u"UQ_ID", true, false, {u"ID"}}, ""},
      {{u"IX_GONE", false, false, {u"NOPE"}}, ""},
      {{u"Primary", false, false, {u"A"}}, "CREATE INDEX \"Primary00000\" ON \"T\" (\"A\")"},
  };
}

// Fills the caller's schema and returns it, so that the call can stand inside the create_table
// argument list while the test keeps ownership.
udb_schema& index_schema(udb_schema& schema) {
  schema.push_back(column(u"ID", VT_I4, 0, true));
  schema.push_back(column(u"A", VT_BSTR, 10));
  schema.push_back(column(u"B", VT_BSTR, 10));
  // A length of 4000 is past the 2000 that an NVARCHAR2 gets in the value cases, which makes C the
  // large column that IX_LOB runs into.
  schema.push_back(column(u"C", VT_BSTR, 4000));
  return schema;
}

TEST_F(writer_sql_fake_test, key_and_index_texts) {
  udb_schema schema(0);
  udb_indexes indexes;
  std::vector<std::string> expected;
  for (const auto& c : index_cases()) {
    indexes.push_back(c.index);
    // Cases with an empty statement are still given to create_table but add nothing to the
    // expected list, so a statement sent for one of them shows up as a mismatch.
    if (!c.statement.empty()) expected.push_back(c.statement);
  }
  script_table("T", {{"ID", SQLT_NUM, 22, 11, 0, false, "NUMBER"}});
  db().create_table(u"T", index_schema(schema), indexes);
  auto statements = executed();
  // The first statement is the CREATE TABLE, so at least one more than the expected number is
  // needed. This also keeps the iterator range below inside the vector.
  ASSERT_GE(statements.size(), expected.size() + 1);
  // Drops the CREATE TABLE and whatever follows the index statements. With eight cases, three of
  // them without a statement, it keeps positions 1 to 5. An extra statement among them would shift
  // the rest and fail the comparison.
  statements = std::vector<std::string>(statements.begin() + 1, statements.begin() + 1 + expected.size());
  EXPECT_EQ(statements, expected);
}

TEST_F(writer_sql_engine_test, keys_and_indexes_are_accepted_and_read_back) {
  udb_schema schema(0);
  udb_indexes indexes;
  for (const auto& c : index_cases()) indexes.push_back(c.index);
  auto table = db().create_table(u"T", index_schema(schema), indexes);
  // The position is used as a subscript below, so a table without a key has to stop the test here.
  ASSERT_GE(table->key_index, 0);
  EXPECT_EQ(table->indexes[table->key_index].name, u"PK_T");
  EXPECT_TRUE(table->indexes[table->key_index].primary);
  std::vector<std::u16string> names;
  for (const auto& index : table->indexes) names.push_back(index.name);
  // Checks by name, not by position, because the order in which the engine lists its indexes does
  // not matter here.
  for (const char16_t* name : {u"UQ_T", u"IX_T", u"IX_BA", u"Primary00000"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << tk_ucs2_to_utf8(name);
  EXPECT_TRUE(table->indexes.get_index(u"UQ_T").unique);
  // The order of the columns is part of the index: B, ID is not the same as ID, B.
  EXPECT_EQ(table->indexes.get_index(u"IX_BA").columns, (std::vector<std::u16string>{u"B", u"ID"}));
}

}  // namespace

namespace {

// Keys over one set of columns, as Oracle takes them: a unique index over
// the columns of a key in another order is an index of its own; a second
// key over the same columns, or an index over the very same list, is
// refused by the target, and each refusal is reported with its answer.
class writer_key_duplicates_test : public WriterEngineTest {
 protected:
  // The handler and the front end are members, so they exist before SetUp runs and outlast
  // TearDown. The test does not pass them to the database; it just reads from them what was
  // reported.
  error_handler handler{ora_error_texts_count, ora_error_texts};
  recording_front_end front;

  // (name, uniqueness, columns in order) of every index the target holds.
  std::vector<std::string> target_indexes() {
    // The loop below relies on this ORDER BY: it puts the rows of one index next to each other,
    // with its columns in position order.
    ora_query_results rows(*engine, 3,
                           u"SELECT i.index_name, i.uniqueness, c.column_name FROM user_indexes i, user_ind_columns c "
                           u"WHERE i.index_name = c.index_name ORDER BY i.index_name, c.column_position");
    std::vector<std::string> got;
    while (const udb_record* row = rows.get_item()) {
      const std::string name = tk_ucs2_to_utf8((*row)[0]->to_wstring());
      const std::string column = tk_ucs2_to_utf8((*row)[2]->to_wstring());
      // Joins a further column to the entry of the same index. For PK_M the first row gives "PK_M
      // UNIQUE GROUP_ID" and the second extends it to "PK_M UNIQUE GROUP_ID,USER_ID". The space
      // after the name makes the match cover the whole name, so that an index whose name merely
      // begins the same is not taken for it.
      if (!got.empty() && got.back().starts_with(name + " ")) got.back() += "," + column;
      else got.push_back(name + " " + tk_ucs2_to_utf8((*row)[1]->to_wstring()) + " " + column);
    }
    return got;
  }
};

// Asks for eight indexes on one table. Five are created, two are refused by the target and
// reported, and one, IX_SAME_AS_PK, is left out without a report.
TEST_F(writer_key_duplicates_test, an_index_in_another_order_is_created_and_each_duplicate_is_reported) {
  udb_schema schema(0);
  for (const char16_t* name : {u"GROUP_ID", u"USER_ID", u"NOTE"}) schema.push_back(column(name, VT_I4, 0, true));
  udb_indexes indexes;
  // The unique index over the key's columns in another order comes first:
  // the key is still the key, the index an index.
  indexes.push_back({u"UQ_REVERSED", true, false, {u"USER_ID", u"GROUP_ID"}});
  indexes.push_back({u"PK_M", true, true, {u"GROUP_ID", u"USER_ID"}});
  indexes.push_back({u"UQ_NOTE_USER", true, false, {u"NOTE", u"USER_ID"}});
  // The columns of UQ_NOTE_USER the other way round, which the target accepts as a separate index.
  indexes.push_back({u"UQ_USER_NOTE", true, false, {u"USER_ID", u"NOTE"}});
  // Repeats the column list of UQ_NOTE_USER exactly, so the target refuses it with ORA-02261, its
  // answer to a second unique key over the same columns.
  indexes.push_back({u"UQ_AGAIN", true, false, {u"NOTE", u"USER_ID"}});
  indexes.push_back({u"IX_NOTE", false, false, {u"NOTE"}});
  // A plain index over a list that is already indexed gets ORA-01408, a different answer from the
  // one for unique keys.
  indexes.push_back({u"IX_NOTE_AGAIN", false, false, {u"NOTE"}});
  // Not unique, but over the same list as the primary key: it must appear neither among the
  // target's indexes nor among the reports.
  indexes.push_back({u"IX_SAME_AS_PK", false, false, {u"GROUP_ID", u"USER_ID"}});
  // A refused index must not stop the run: IX_NOTE comes after the refused UQ_AGAIN and is still
  // expected in the target.
  auto table = db().create_table(u"M", schema, indexes);
  ASSERT_TRUE(table);
  // The expected list is in name order, as the query sorts it, and not in the order of creation.
  EXPECT_EQ(target_indexes(), (std::vector<std::string>{
                                  "IX_NOTE NONUNIQUE NOTE",
                                  "PK_M UNIQUE GROUP_ID,USER_ID",
                                  "UQ_NOTE_USER UNIQUE NOTE,USER_ID",
                                  "UQ_REVERSED UNIQUE USER_ID,GROUP_ID",
                                  "UQ_USER_NOTE UNIQUE USER_ID,NOTE",
                              }));
  // An exact count, so a report for IX_SAME_AS_PK would fail here. The reports come in the order
  // in which the indexes were requested.
  ASSERT_EQ(front.reports.size(), 2u);
  EXPECT_TRUE(
      front.reports[0].starts_with("M: Index \"UQ_AGAIN\" of table \"M\" is not created: the target "
                                   "answers ORA-02261"))
      << front.reports[0];
  EXPECT_TRUE(
      front.reports[1].starts_with("M: Index \"IX_NOTE_AGAIN\" of table \"M\" is not created: the target "
                                   "answers ORA-01408"))
      << front.reports[1];
  // The handler's own count must agree with what reached the front end.
  EXPECT_EQ(handler.reports(), 2);
}

}  // namespace
