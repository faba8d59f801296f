// Column types: Oracle type numbers, value types, type texts and the type
// words of classic CREATE TABLE statements.
#include <gtest/gtest.h>

#include <string>

#include "KXR/values/kexo_oratype.h"
#include "TK/tk_excep.h"

// Pins the tables that turn a column's declared type into what the value decoders need. One path
// starts from Oracle's type numbers, giving a reader type, then a value type, or the text of the
// type. The other starts from the type words of a CREATE TABLE statement and fills a
// kexo_column_type in one step. The tests are tables of inputs and expected results, with the
// failing input printed so that a broken row can be found.
TEST(values_oratype, native_type_numbers_map_to_oratypes) {
  // Character set 2000 turns types 1 and 96 into their national forms, 5 and 3. Several numbers
  // share a reader type: 4, 100 and 101 all give 12, so the mapping cannot be reversed and the
  // IEEE types need their code kept separately. 208 gives 0.
  struct {
    int type;
    std::uint16_t charset;
    int oratype;
  } cases[] = {
      {1, 2000, 5}, {1, 871, 4},  {9, 0, 4},    {96, 2000, 3}, {96, 0, 2},   {2, 0, 1},    {100, 0, 12},
      {4, 0, 12},   {8, 0, 13},   {69, 0, 14},  {184, 0, 11},  {181, 0, 15}, {24, 0, 10},  {58, 0, 17},
      {115, 0, 8},  {113, 0, 6},  {114, 0, 7},  {121, 0, 18},  {122, 0, 19}, {123, 0, 20}, {231, 0, 15},
      {101, 0, 12}, {182, 0, 22}, {183, 0, 23}, {208, 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(t_orcale_ftd::native2oratype(c.type, c.charset), c.oratype) << c.type;
}

TEST(values_oratype, oratypes_map_to_value_types) {
  // Columns are reader type, size, precision, scale, character set. NUMBER with 9 digits fits 32
  // bits and 10 digits need 64, while any scale, even -5, gives DECIMAL.
  struct {
    int oratype, size, precision, scale;
    std::uint16_t charset;
    VARTYPE vt;
  } cases[] = {
      {1, 22, 0, 0, 0, VT_R8},        {1, 22, 10, 0, 0, VT_I8},  {1, 22, 9, 0, 0, VT_I4},
      {1, 22, 2, 0, 0, VT_I1},        {1, 22, 4, 0, 0, VT_I2},   {1, 22, 10, 2, 0, VT_DECIMAL},
      {1, 22, 38, -5, 0, VT_DECIMAL}, {1, 22, 20, 0, 0, VT_I8},  {1, 22, 21, 0, 0, VT_R8},
      {21, 0, 0, 0, 0, VT_NULL},      {17, 0, 0, 0, 0, VT_BLOB}, {17, 0, 0, 0, 871, VT_BSTR},
      {12, 0, 0, 0, 0, VT_R8},        {9, 0, 0, 0, 0, VT_BLOB},  {15, 0, 0, 0, 0, VT_DATE},
      {14, 0, 0, 0, 0, VT_BSTR},
  };
  for (const auto& c : cases)
    EXPECT_EQ(t_orcale_ftd::ora2oletype(c.oratype, c.size, c.precision, c.scale, c.charset), c.vt)
        << c.oratype << " p" << c.precision << " s" << c.scale;
}

// Every reader type, in and out of range, gives the value type it always
// has: NUMBER by its precision and scale (the size standing in for a
// missing precision), XMLTYPE as text only where a character set is known,
// and nothing for a type the reader cannot decode.
TEST(values_oratype, every_reader_type_gives_its_value_type) {
  // NUMBER is left out here because its result depends on the shape; it has its own table below.
  // XMLTYPE is the one row whose two results differ. The values -1, 99 and 1000 lie outside the
  // known types and must give VT_NULL.
  struct {
    int oratype;
    VARTYPE without_charset, with_charset;
  } types[] = {
      {-1, VT_NULL, VT_NULL},
      {ORA_UNMAPPED, VT_NULL, VT_NULL},
      {ORA_CHAR, VT_BSTR, VT_BSTR},
      {ORA_NCHAR, VT_BSTR, VT_BSTR},
      {ORA_VARCHAR2, VT_BSTR, VT_BSTR},
      {ORA_NVARCHAR2, VT_BSTR, VT_BSTR},
      {ORA_BLOB, VT_BLOB, VT_BLOB},
      {ORA_BFILE, VT_BLOB, VT_BLOB},
      {ORA_CLOB, VT_BSTR, VT_BSTR},
      {ORA_RAW, VT_BLOB, VT_BLOB},
      {ORA_LONG_RAW, VT_BLOB, VT_BLOB},
      {ORA_DATE, VT_DATE, VT_DATE},
      {ORA_FLOAT, VT_R8, VT_R8},
      {ORA_LONG, VT_BSTR, VT_BSTR},
      {ORA_ROWID, VT_BSTR, VT_BSTR},
      {ORA_TIMESTAMP, VT_DATE, VT_DATE},
      {ORA_KEY, VT_BSTR, VT_BSTR},
      {ORA_XMLTYPE, VT_BLOB, VT_BSTR},
      {ORA_OBJECT, VT_BLOB, VT_BLOB},
      {ORA_NESTED_TABLE, VT_BLOB, VT_BLOB},
      {ORA_VARRAY, VT_BLOB, VT_BLOB},
      {ORA_UNKNOWN_WORD, VT_NULL, VT_NULL},
      {ORA_INTERVAL_YM, VT_BSTR, VT_BSTR},
      {ORA_INTERVAL_DS, VT_BSTR, VT_BSTR},
      {99, VT_NULL, VT_NULL},
      {1000, VT_NULL, VT_NULL},
  };
  // These sizes, precisions and scales would change the result for a NUMBER. For the types above
  // they must have no effect, so each type is tried with every shape and character set.
  struct {
    int size, precision, scale;
  } shapes[] = {{0, 0, 0}, {22, 10, 2}, {4000, 0, 0}, {8, 38, -3}};
  for (const auto& t : types)
    for (const auto& s : shapes)
      for (std::uint16_t charset : {std::uint16_t{0}, std::uint16_t{871}, std::uint16_t{2000}})
        EXPECT_EQ(t_orcale_ftd::ora2oletype(t.oratype, s.size, s.precision, s.scale, charset),
                  charset != 0 ? t.with_charset : t.without_charset)
            << t.oratype << " size " << s.size << " p" << s.precision << " s" << s.scale << " cs" << charset;

  // NUMBER: the narrowest integer that holds its precision, DECIMAL with a
  // scale, a double past 20 digits or for a precision that is no count.
  struct {
    // With precision and scale both 0 the size is taken as the precision: size 3 gives VT_I2, size
    // 22 gives VT_R8. The limits are 2 digits for VT_I1, 4 for VT_I2, 9 for VT_I4 and 20 for
    // VT_I8. A nonzero scale decides first, so size 0 with scale -1 is DECIMAL.
    int size, precision, scale;
    VARTYPE vt;
  } numbers[] = {
      {0, 0, 0, VT_I1},   {2, 0, 0, VT_I1},   {3, 0, 0, VT_I2},       {5, 0, 0, VT_I4},         {22, 0, 0, VT_R8},
      {20, 0, 0, VT_I8},  {22, 1, 0, VT_I1},  {22, 2, 0, VT_I1},      {22, 3, 0, VT_I2},        {22, 4, 0, VT_I2},
      {22, 5, 0, VT_I4},  {22, 9, 0, VT_I4},  {22, 10, 0, VT_I8},     {22, 20, 0, VT_I8},       {22, 21, 0, VT_R8},
      {22, 38, 0, VT_R8}, {22, -1, 0, VT_R8}, {22, 0, 2, VT_DECIMAL}, {22, 10, -2, VT_DECIMAL}, {0, 0, -1, VT_DECIMAL},
  };
  // A character set must not influence a NUMBER, so each row runs with and without one.
  for (const auto& n : numbers)
    for (std::uint16_t charset : {std::uint16_t{0}, std::uint16_t{871}})
      EXPECT_EQ(t_orcale_ftd::ora2oletype(ORA_NUMBER, n.size, n.precision, n.scale, charset), n.vt)
          << "size " << n.size << " p" << n.precision << " s" << n.scale;
}

TEST(values_oratype, type_numbers_give_type_texts) {
  // The arguments are type number, size, character set, precision and scale. Precision 126 with
  // scale 0 is written as FLOAT, and precision 0 leaves out the parentheses.
  EXPECT_EQ(native2text(2, 22, 0, 10, 2), u"NUMBER(10, 2)");
  EXPECT_EQ(native2text(2, 22, 0, 126, 0), u"FLOAT");
  EXPECT_EQ(native2text(2, 22, 0, 0, 0), u"NUMBER");
  EXPECT_EQ(native2text(2, 22, 0, 10, -2), u"NUMBER(10, -2)");
  // Character set 2000 selects the national name, as it does in the reader type mapping.
  EXPECT_EQ(native2text(1, 100, 2000, 0, 0), u"NVARCHAR2(100)");
  EXPECT_EQ(native2text(96, 1, 0, 0, 0), u"CHAR(1)");
  EXPECT_EQ(native2text(8, 0, 0, 0, 0), u"CLOB");
  EXPECT_EQ(native2text(123, 16, 0, 0, 0), u"RAW(16)");
  EXPECT_EQ(native2text(121, 0, 0, 0, 0), u"SDO_GEOMETRY");
  try {
    // 122 has a reader type but no type text, so asking for one throws. FAIL ends the test if it
    // does not.
    native2text(122, 0, 0, 0, 0);
    FAIL();
  } catch (const tk_exception& e) {
    EXPECT_EQ(e.level, tk_level::recoverable);
    EXPECT_EQ(e.message, "Unknown field type");
  }
}

TEST(values_oratype, classic_type_words) {
  // next is the word after the type in the statement. It matters for LONG: followed by RAW it is a
  // LONG RAW, followed by NOT it stays text. For a NUMBER with an integer type the size is that
  // integer's width in bytes, so NUMBER(10) has 8; NUMBER(*,0) is treated as precision 9. For
  // character and RAW types the size is the declared one.
  struct {
    const char* text;
    const char* next;
    VARTYPE vt;
    int size, precision, scale, oratype;
  } cases[] = {
      {"NUMBER(10)", "", VT_I8, 8, 10, 0, 1},
      {"NUMBER(2)", "", VT_I1, 1, 2, 0, 1},
      {"NUMBER(9,0)", "", VT_I4, 4, 9, 0, 1},
      {"NUMBER(10, 2)", "", VT_DECIMAL, 8, 10, 2, 1},
      {"NUMBER", "", VT_R8, 8, 0, 0, 1},
      {"NUMBER(*,0)", "", VT_I4, 4, 9, 0, 1},
      {"VARCHAR2(20 CHAR)", "", VT_BSTR, 20, 0, 0, 4},
      {"NVARCHAR2(5)", "", VT_BSTR, 5, 0, 0, 5},
      {"CHAR(1)", "", VT_BSTR, 1, 0, 0, 2},
      {"NCHAR(3)", "", VT_BSTR, 3, 0, 0, 3},
      {"DATE", "", VT_DATE, 8, 0, 0, 11},
      {"FLOAT(126)", "", VT_R8, 4, 0, 0, 12},
      {"LONG", "RAW", VT_BLOB, 0, 0, 0, 10},
      {"LONG", "NOT", VT_BSTR, 0, 0, 0, 13},
      {"CLOB", "", VT_BSTR, 0, 0, 0, 8},
      {"NCLOB", "", VT_BSTR, 0, 0, 0, 8},
      {"BLOB", "", VT_BLOB, 0, 0, 0, 6},
      {"BFILE", "", VT_BLOB, 0, 0, 0, 7},
      {"ROWID", "", VT_BSTR, 0, 0, 0, 14},
      {"RAW(16)", "", VT_BLOB, 16, 0, 0, 9},
      {"TIMESTAMP(6)", "WITH", VT_DATE, 0, 0, 0, 15},
      {"XMLTYPE", "", VT_BSTR, 0, 0, 0, 17},
      {"\"SYS\".\"XMLTYPE\"", "", VT_BSTR, 0, 0, 0, 17},
      {"INTERVAL DAY(2) TO SECOND(6)", "", VT_BSTR, 0, 0, 0, ORA_INTERVAL_DS},
      {"varchar2(7)", "", VT_BSTR, 7, 0, 0, 4},
      {"LONG RAW", "NOT", VT_BLOB, 0, 0, 0, 10},
      {"TIMESTAMP (6) WITH TIME ZONE", "", VT_DATE, 0, 0, 0, 15},
      // Without a size, CHAR and NCHAR are one character.
      {"CHAR", "", VT_BSTR, 1, 0, 0, 2},
      {"NCHAR", "NOT", VT_BSTR, 1, 0, 0, 3},
  };
  for (const auto& c : cases) {
    // A fresh object for each row keeps a field left unset from passing on the previous row's
    // value. The parse is asserted because the checks below read its result.
    kexo_column_type t;
    ASSERT_TRUE(kexo_classic_type(c.text, c.next, &t)) << c.text;
    EXPECT_EQ(t.vartype, c.vt) << c.text;
    EXPECT_EQ(t.size, c.size) << c.text;
    EXPECT_EQ(t.precision, c.precision) << c.text;
    EXPECT_EQ(t.scale, c.scale) << c.text;
    EXPECT_EQ(t.oratype, c.oratype) << c.text;
  }
}

// Type words used to match anywhere in the text: a user type MYDATE_T was
// typed DATE and "VARCHAR" ended the process with an internal error.
TEST(values_oratype, type_words_match_whole_names_only) {
  kexo_column_type t;
  // An unfamiliar name is a success with ORA_UNKNOWN_WORD, not a failure, so the table can still
  // be read; a version 10 row description may later supply the real type.
  ASSERT_TRUE(kexo_classic_type("MYDATE_T", "", &t));
  EXPECT_EQ(t.oratype, ORA_UNKNOWN_WORD);
  // Neither the owner's name nor a known word at the start of the quoted name may decide the type.
  ASSERT_TRUE(kexo_classic_type("\"SCOTT\".\"NUMBER_LIST\"", "", &t));
  EXPECT_EQ(t.oratype, ORA_UNKNOWN_WORD);
  ASSERT_TRUE(kexo_classic_type("VARCHAR(10)", "", &t));
  EXPECT_EQ(t.oratype, ORA_VARCHAR2);
  EXPECT_EQ(t.size, 10);
  // The first words of a longer name are no type of their own.
  for (const char* part : {"INTERVAL", "TIMESTAMP(6) WITH TIME", "TIMESTAMP(6) WITH", "INTERVAL DAY(2) TO"}) {
    ASSERT_TRUE(kexo_classic_type(part, "", &t)) << part;
    EXPECT_EQ(t.oratype, ORA_UNKNOWN_WORD) << part;
  }
}

TEST(values_oratype, sized_types_need_exactly_one_size) {
  kexo_column_type t;
  // False means a known type with an unusable size, unlike the unknown names above. VARCHAR2 and
  // RAW have no default, whereas a bare CHAR counts as one character.
  EXPECT_FALSE(kexo_classic_type("VARCHAR2", "", &t));
  EXPECT_FALSE(kexo_classic_type("RAW", "", &t));
  EXPECT_FALSE(kexo_classic_type("CHAR(1,2)", "", &t));
  EXPECT_FALSE(kexo_classic_type("RAW(1,2)", "", &t));
  // The closing parenthesis is missing, so the 20 must not be accepted as a size.
  EXPECT_FALSE(kexo_classic_type("VARCHAR2(20", "", &t));
}

TEST(values_oratype, ieee_types_carry_their_type_code) {
  kexo_column_type t;
  ASSERT_TRUE(kexo_classic_type("BINARY_FLOAT", "", &t));
  EXPECT_EQ(t.oratype, ORA_FLOAT);
  // BINARY_FLOAT differs from BINARY_DOUBLE in its value type as well as its code. BINARY_DOUBLE
  // has the same reader type and value type as FLOAT(126), so there the type code is what keeps
  // its bytes from being decoded as a NUMBER.
  EXPECT_EQ(t.vartype, VT_R4);
  EXPECT_EQ(t.type_code, ORA_CODE_BINARY_FLOAT);
  ASSERT_TRUE(kexo_classic_type("BINARY_DOUBLE", "", &t));
  EXPECT_EQ(t.oratype, ORA_FLOAT);
  EXPECT_EQ(t.vartype, VT_R8);
  EXPECT_EQ(t.type_code, ORA_CODE_BINARY_DOUBLE);
}
