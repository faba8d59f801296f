// Classic table definitions: columns and their types from the CREATE TABLE
// text, INSERT blocks as segments, indexes, keys and defaults, and walking
// the rows.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "KXR/kexo_msg.h"
#include "KXR/kexo_table.h"
#include "KXR/values/kexo_oratype.h"
#include "TK/tk_errh.h"
#include "classic_fixture.h"
#include "port/ole/oracle_number.h"
#include "port/sys/codepage.h"

using namespace classic_fixture;

namespace {

// A dump with table T defined by `columns` and the lines that follow.
std::string table_dump(const std::string& columns, const std::string& after = "") {
  // `after` goes in raw, between the CREATE TABLE line and EXIT, so the caller must end each of
  // its statements with a line feed. Left empty, the dump holds the table's definition and no
  // INSERT at all, which is enough for tests that look at the schema.
  dump d({.version = 7});
  d.line("TABLE \"T\"").line("CREATE TABLE \"T\" (" + columns + ") PCTFREE 10 TABLESPACE \"USERS\"").raw(after);
  return d.line("EXIT").bytes();
}

// The opened file comes back through `file`, so the test owns it next to the recordset and can
// look at what the file itself holds, such as its relationships. A second call with the same
// variable replaces the file held there. The dump has to define a table T, because that name is
// fixed here.
std::unique_ptr<udb_recordset> open_t(const std::string& bytes, std::unique_ptr<kexo_file>& file) {
  file = open_bytes(bytes);
  // This has to come before get_table: the tests that use this helper compare native_type, the
  // column's type as text, and the schema is built while the table is opened.
  file->set_store_native_type(true);
  return file->get_table(u"T", 1);
}

// The cast is unchecked: it holds because the schema of a table from these dumps is made of
// t_orcale_ftd columns. `i` must be a valid column index, so tests check the table or its column
// count first.
const t_orcale_ftd& column(const udb_recordset& t, int i) { return static_cast<const t_orcale_ftd&>(*t.schema[i]); }

// Runs each type through a one-column table of its own, so a type that fails to parse cannot hide
// the result of another. Both the decoded form (variant type, size, precision, scale) and the type
// text kept for writing the column again are compared.
TEST(classic_table, column_types) {
  kexo_reader reader;
  // One column definition and what must be read from it. `native` is the normalized type text; it
  // is empty for LONG and CLOB, where no type text is expected. `left_out` stands last with a
  // default, so the ordinary rows can omit it.
  struct type_case {
    const char* ddl;
    VARTYPE vt;
    int size;
    int precision, scale;
    bool is_timestamp;
    int oratype;
    const char16_t* native;
    bool left_out = false;  // a kind the reader cannot decode
  };
  // For NUMBER the digits choose the variant: NUMBER(2) fits VT_I1, NUMBER(9,0) VT_I4, NUMBER(10)
  // VT_I8, any scale other than 0 gives VT_DECIMAL, and a bare NUMBER gives VT_R8. In the type
  // text the blanks before a parenthesis go, while those inside stay: "NUMBER (10, 2)" becomes
  // "NUMBER(10, 2)". NOT NULL is never part of that text.
  const type_case cases[] = {
      {"\"N\" NUMBER(10)", VT_I8, 8, 10, 0, false, ORA_NUMBER, u"NUMBER(10)"},
      {"\"N\" NUMBER(2)", VT_I1, 1, 2, 0, false, ORA_NUMBER, u"NUMBER(2)"},
      {"\"N\" NUMBER(9,0)", VT_I4, 4, 9, 0, false, ORA_NUMBER, u"NUMBER(9,0)"},
      {"\"N\" NUMBER(10, 2)", VT_DECIMAL, 8, 10, 2, false, ORA_NUMBER, u"NUMBER(10, 2)"},
      {"\"N\" NUMBER", VT_R8, 8, 0, 0, false, ORA_NUMBER, u"NUMBER"},
      {"\"N\" NUMBER(*,0)", VT_I4, 4, 9, 0, false, ORA_NUMBER, u"NUMBER(*,0)"},
      // Text of the database's set keeps its length semantics, as a Data
      // Pump description gives them; a CHAR in bytes names no type there either.
      {"\"C\" VARCHAR2(20 CHAR)", VT_BSTR, 20, 0, 0, false, ORA_VARCHAR2, u"VARCHAR2(20 CHAR)"},
      {"\"C\" VARCHAR(10)", VT_BSTR, 10, 0, 0, false, ORA_VARCHAR2, u"VARCHAR2(10)"},
      {"\"C\" VARCHAR2(20 BYTE)", VT_BSTR, 20, 0, 0, false, ORA_VARCHAR2, u"VARCHAR2(20)"},
      {"\"C\" CHAR(6 CHAR)", VT_BSTR, 6, 0, 0, false, ORA_CHAR, u"CHAR(6 CHAR)"},
      {"\"C\" CHAR(6)", VT_BSTR, 6, 0, 0, false, ORA_CHAR, u"CHAR(6)"},
      {"\"R\" LONG RAW", VT_BLOB, 0, 0, 0, false, ORA_LONG_RAW, u"LONG RAW"},
      {"\"R\" LONG  RAW NOT NULL ENABLE", VT_BLOB, 0, 0, 0, false, ORA_LONG_RAW, u"LONG RAW"},
      // CHAR and NCHAR without a size are Oracle's one character.
      {"\"C\" CHAR", VT_BSTR, 1, 0, 0, false, ORA_CHAR, u"CHAR(1)"},
      {"\"C\" CHAR NOT NULL ENABLE", VT_BSTR, 1, 0, 0, false, ORA_CHAR, u"CHAR(1)"},
      {"\"X\" NCHAR", VT_BSTR, 1, 0, 0, false, ORA_NCHAR, u"NCHAR(1)"},
      {"\"L\" LONG", VT_BSTR, 0, 0, 0, false, ORA_LONG, u""},
      // National columns name their type, or they would be made in the database character set.
      {"\"X\" NCLOB", VT_BSTR, 0, 0, 0, false, ORA_CLOB, u"NCLOB"},
      {"\"X\" NVARCHAR2(30)", VT_BSTR, 30, 0, 0, false, ORA_NVARCHAR2, u"NVARCHAR2(30)"},
      {"\"X\" NCHAR(10)", VT_BSTR, 10, 0, 0, false, ORA_NCHAR, u"NCHAR(10)"},
      {"\"X\" CLOB", VT_BSTR, 0, 0, 0, false, ORA_CLOB, u""},
      {"\"D\" DATE", VT_DATE, 8, 0, 0, false, ORA_DATE, u"DATE"},
      {"\"T\" TIMESTAMP(6) WITH TIME ZONE", VT_DATE, 0, 0, 0, true, ORA_TIMESTAMP, u"TIMESTAMP(6) WITH TIME ZONE"},
      {"\"T\" TIMESTAMP(3) WITH LOCAL TIME ZONE NOT NULL", VT_DATE, 0, 0, 0, true, ORA_TIMESTAMP,
       u"TIMESTAMP(3) WITH LOCAL TIME ZONE"},
      {"\"T\" TIMESTAMP(9)", VT_DATE, 0, 0, 0, true, ORA_TIMESTAMP, u"TIMESTAMP(9)"},
      {"\"I\" INTERVAL DAY(2) TO SECOND(6)", VT_BSTR, 0, 0, 0, false, ORA_INTERVAL_DS, u"INTERVAL DAY(2) TO SECOND(6)"},
      {"\"I\" INTERVAL YEAR(2) TO MONTH", VT_BSTR, 0, 0, 0, false, ORA_INTERVAL_YM, u"INTERVAL YEAR(2) TO MONTH"},
      // Oracle's own spelling: a blank (or several) before each parenthesis.
      {"\"T\" TIMESTAMP (0) WITH TIME ZONE", VT_DATE, 0, 0, 0, true, ORA_TIMESTAMP, u"TIMESTAMP(0) WITH TIME ZONE"},
      {"\"T\" TIMESTAMP (6)", VT_DATE, 0, 0, 0, true, ORA_TIMESTAMP, u"TIMESTAMP(6)"},
      {"\"T\" TIMESTAMP   (6) NOT NULL ENABLE", VT_DATE, 0, 0, 0, true, ORA_TIMESTAMP, u"TIMESTAMP(6)"},
      {"\"T\" TIMESTAMP (9) WITH LOCAL TIME ZONE", VT_DATE, 0, 0, 0, true, ORA_TIMESTAMP,
       u"TIMESTAMP(9) WITH LOCAL TIME ZONE"},
      {"\"I\" INTERVAL DAY (2) TO SECOND (0)", VT_BSTR, 0, 0, 0, false, ORA_INTERVAL_DS,
       u"INTERVAL DAY(2) TO SECOND(0)"},
      {"\"I\" INTERVAL YEAR (4) TO MONTH", VT_BSTR, 0, 0, 0, false, ORA_INTERVAL_YM, u"INTERVAL YEAR(4) TO MONTH"},
      {"\"N\" NUMBER (10, 2)", VT_DECIMAL, 8, 10, 2, false, ORA_NUMBER, u"NUMBER(10, 2)"},
      {"\"N\" NUMBER(38, 0)", VT_I8, 8, 38, 0, false, ORA_NUMBER, u"NUMBER(38, 0)"},
      {"\"F\" FLOAT(126)", VT_R8, 4, 0, 0, false, ORA_FLOAT, u"FLOAT(126)"},
      {"\"C\" VARCHAR2 (20)", VT_BSTR, 20, 0, 0, false, ORA_VARCHAR2, u"VARCHAR2(20)"},
      {"\"U\" \"SCOTT\".\"MYDATE_T\"", VT_BLOB, 0, 0, 0, false, ORA_UNKNOWN_WORD, u"\"SCOTT\".\"MYDATE_T\"", true},
      // A name of several words is known whole: one damaged word makes no
      // shorter type of it (a CLOB of LONG RAW bytes, zones dropped).
      {"\"R\" LONG RAX NOT NULL ENABLE", VT_BLOB, 0, 0, 0, false, ORA_UNKNOWN_WORD, u"LONG RAX", true},
      {"\"T\" TIMESTAMP (6) WITH TIME ZQNE", VT_BLOB, 0, 0, 0, false, ORA_UNKNOWN_WORD, u"TIMESTAMP(6) WITH TIME ZQNE",
       true},
      {"\"T\" TIMESTAMP (6) WXTH TIME ZONE", VT_BLOB, 0, 0, 0, false, ORA_UNKNOWN_WORD, u"TIMESTAMP(6) WXTH", true},
      {"\"I\" INTERVAL DAY (2) TO SEC0ND (6)", VT_BLOB, 0, 0, 0, false, ORA_UNKNOWN_WORD, u"INTERVAL DAY(2) TO SEC0ND",
       true},
      // Oracle allows a scale above the precision: both are kept.
      {"\"N\" NUMBER(3,5)", VT_DECIMAL, 8, 3, 5, false, ORA_NUMBER, u"NUMBER(3,5)"},
      {"\"N\" NUMBER(10,-2)", VT_DECIMAL, 8, 10, -2, false, ORA_NUMBER, u"NUMBER(10,-2)"},
      {"\"F\" BINARY_FLOAT", VT_R4, 4, 0, 0, false, ORA_FLOAT, u"BINARY_FLOAT"},
      {"\"G\" BINARY_DOUBLE", VT_R8, 8, 0, 0, false, ORA_FLOAT, u"BINARY_DOUBLE"},
      {"\"R\" RAW(16)", VT_BLOB, 16, 0, 0, false, ORA_RAW, u"RAW(16)"},
  };
  for (const type_case& c : cases) {
    SCOPED_TRACE(c.ddl);
    std::unique_ptr<kexo_file> file;
    auto t = open_t(table_dump(c.ddl), file);
    ASSERT_TRUE(t);
    // A column of a kind that cannot be decoded does not fail the table; it is moved out of the
    // schema into left_out_columns(). The list to check therefore depends on the case, and its
    // size is asserted before the first element is used.
    const udb_schema& columns = c.left_out ? static_cast<kexo_table&>(*t).left_out_columns() : t->schema;
    ASSERT_EQ(columns.size(), 1u);
    // A column must be in one list and not in both: a left-out column still present in the schema
    // would be offered as one with values.
    EXPECT_EQ(t->schema.size(), c.left_out ? 0u : 1u);
    const auto& f = static_cast<const t_orcale_ftd&>(*columns[0]);
    EXPECT_EQ(f.vartype, c.vt);
    EXPECT_EQ(f.size, c.size);
    EXPECT_EQ(f.precision, c.precision);
    EXPECT_EQ(f.scale, c.scale);
    EXPECT_EQ(f.is_timestamp, c.is_timestamp);
    EXPECT_EQ(f.oratype, c.oratype);
    EXPECT_EQ(f.native_type, c.native);
  }
}

// The type code is what separates the datetime kinds, since variant type and oratype are the same
// for all three TIMESTAMP forms. Both spellings must give the same codes and the same NOT NULL
// flags.
TEST(classic_table, datetime_kinds_are_told_apart_by_type_code) {
  kexo_reader reader;
  // As earlier generated dumps spelt them, and as Oracle writes them.
  const char* spellings[] = {
      "\"A\" TIMESTAMP(9), \"B\" TIMESTAMP(0) WITH TIME ZONE, "
      "\"C\" TIMESTAMP(3) WITH LOCAL TIME ZONE NOT NULL, \"D\" INTERVAL YEAR(2) TO MONTH, "
      "\"E\" INTERVAL DAY(3) TO SECOND(2) NOT NULL",
      "\"A\" TIMESTAMP (9), \"B\" TIMESTAMP (0) WITH TIME ZONE, "
      "\"C\" TIMESTAMP (3) WITH LOCAL TIME ZONE NOT NULL ENABLE, \"D\" INTERVAL YEAR (2) TO MONTH, "
      "\"E\" INTERVAL DAY (3) TO SECOND (2) NOT NULL ENABLE",
  };
  for (const char* columns : spellings) {
    SCOPED_TRACE(columns);
    std::unique_ptr<kexo_file> file;
    auto t = open_t(table_dump(columns), file);
    ASSERT_TRUE(t);
    std::vector<int> codes;
    for (const auto& f : t->schema) codes.push_back(static_cast<const t_orcale_ftd&>(*f).type_code);
    // In column order: 180 for a plain TIMESTAMP, 181 with time zone, 231 with local time zone,
    // 182 for the year-month interval and 183 for the day-second one. If "WITH TIME ZONE" were
    // lost after "TIMESTAMP (0)", the second code would be 180.
    EXPECT_EQ(codes, (std::vector<int>{180, 181, 231, 182, 183}));
    // Were a spelling not understood, its column would land here and the codes above would be one
    // short.
    EXPECT_TRUE(static_cast<kexo_table&>(*t).left_out_columns().empty());
    EXPECT_FALSE(t->schema[0]->b_not_null);
    EXPECT_TRUE(t->schema[2]->b_not_null) << "NOT NULL after a type of several words";
    EXPECT_TRUE(t->schema[4]->b_not_null);
  }
}

// A zone-carrying column spelt as Oracle spells it used to be read as a
// plain TIMESTAMP, and its values lost their offset.
TEST(classic_table, oracle_spelt_zoned_timestamp_keeps_its_offset) {
  kexo_reader reader;
  dump d({.version = 7});
  d.line("TABLE \"T\"")
      .line(
          "CREATE TABLE \"T\" (\"LASTMODIFYTIME\" TIMESTAMP (0) WITH TIME ZONE, \"D\" INTERVAL DAY (2) TO "
          "SECOND (0))  PCTFREE 10");
  // Each pair in the description is a type code and a byte length, in the order of the INSERT's
  // column list: 13 bytes for the zoned timestamp and 11 for the interval.
  d.line("INSERT INTO \"T\" (\"LASTMODIFYTIME\", \"D\") VALUES (:1, :2)").description({{181, 13}, {183, 11}});
  // 2007-10-03 19:54:22 UTC at -06:00, and 3 days and 1 second.
  d.row({std::string("\x78\x6b\x0a\x03\x14\x37\x17\x00\x00\x00\x00\x0e\x3c", 13),
         std::string("\x80\x00\x00\x03\x3c\x3c\x3d\x80\x00\x00\x00", 11)});
  d.end_of_rows().raw("\n").line("EXIT");
  std::unique_ptr<kexo_file> file;
  auto t = open_t(d.bytes(), file);
  ASSERT_TRUE(t);
  EXPECT_EQ(column(*t, 0).native_type, u"TIMESTAMP(0) WITH TIME ZONE");
  EXPECT_EQ(column(*t, 1).native_type, u"INTERVAL DAY(2) TO SECOND(0)");
  t->reset();
  ASSERT_FALSE(t->is_eof());
  const udb_record* record = t->get_item();
  ASSERT_TRUE(record);
  // The stored time is UTC and the text shows local time with its offset: 19:54:22 less six hours
  // is 13:54:22. A reader that took the column for a plain TIMESTAMP would have no offset to show.
  EXPECT_EQ((*record)[0]->to_string(), "2007-10-03 13:54:22 -06:00");
  // The interval's text has a sign, two-digit days and nine digits of fraction, even though the
  // column is declared SECOND (0).
  EXPECT_EQ((*record)[1]->to_string(), "+03 00:00:01.000000000");
}

// A zoned value that names a region (its zone bytes flagged) arrives as its
// UTC time: classic dumps say so as Data Pump dumps do, once per column.
TEST(classic_table, zoned_value_naming_a_region_is_reported) {
  kexo_reader reader;
  dump d({.version = 7});
  d.line("TABLE \"T\"").line("CREATE TABLE \"T\" (\"Z\" TIMESTAMP (6) WITH TIME ZONE)  PCTFREE 10");
  d.line("INSERT INTO \"T\" (\"Z\") VALUES (:1)").description({{181, 13}});
  // The length is given because the value holds zero bytes; a string built from the literal alone
  // would end at the first of them.
  const std::string region("\x78\x6b\x0a\x03\x14\x37\x17\x00\x00\x00\x00\x85\x64", 13);
  d.row({region}).row({region});
  d.end_of_rows().raw("\n").line("EXIT");
  std::unique_ptr<kexo_file> file;
  // open_reporting runs the callable and gives back its recordset, the number of reports made
  // meanwhile and their text. Opening and reading are captured apart, because the report about a
  // region belongs to reading the values.
  auto [t, reports, said] = open_reporting([&] { return open_t(d.bytes(), file); });
  ASSERT_TRUE(t);
  udb_recordset* table = t.get();  // a structured binding cannot be captured by every compiler
  int rows = 0;
  auto [ignored, read_reports, read_said] = open_reporting([&] {
    for (table->reset(); !table->is_eof(); table->next()) {
      // With no numeric offset to apply, the UTC time is shown unchanged and marked +00:00, unlike
      // the -06:00 value of the test above.
      EXPECT_EQ((*table->get_item())[0]->to_string(), "2007-10-03 19:54:22 +00:00");
      ++rows;
    }
    // open_reporting expects a callable that returns a recordset. This one is called for its
    // reports alone, so it returns an empty pointer, which lands in `ignored`.
    return std::unique_ptr<udb_recordset>();
  });
  EXPECT_EQ(rows, 2);
  // Both rows hold the same region value, yet one report is expected: a long table must not repeat
  // it for every row.
  EXPECT_EQ(read_reports, 1) << read_said;
  // The text is compared up to the offset's digits, so the test does not depend on where the dump
  // builder places the row.
  EXPECT_NE(read_said.find("Column \"Z\": the TIMESTAMP WITH TIME ZONE value at byte offset "), std::string::npos)
      << read_said;
}

// The list must be split at commas outside parentheses: DECODE(MOD(7,3), 1, 2) has three commas
// that belong to column C's default. The CHECK constraint and the PRIMARY KEY entry are list items
// too, but make no columns, so five names remain from seven items.
TEST(classic_table, column_list_rules) {
  kexo_reader reader;
  std::unique_ptr<kexo_file> file;
  auto t = open_t(table_dump("\"A\" DATE DEFAULT SYSDATE NOT NULL, \"B\" DATE NOT  NULL, "
                             "\"C\" NUMBER DEFAULT DECODE(MOD(7,3), 1, 2), CONSTRAINT \"CK\" CHECK (A > 0), "
                             "\"a\" NUMBER, \"E\" VARCHAR2(5), PRIMARY KEY (\"A\")"),
                  file);
  ASSERT_TRUE(t);
  std::vector<std::u16string> names;
  for (const auto& f : t->schema) names.push_back(f->name);
  // "a" and "A" are two columns in Oracle.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"A", u"B", u"C", u"a", u"E"}));
  EXPECT_TRUE(t->schema[0]->b_not_null);
  EXPECT_FALSE(t->schema[1]->b_not_null) << "two blanks leave an empty word between NOT and NULL";
}

// Two ways a definition can fail, both thrown as recoverable errors that name the table.
// ADD_FAILURE after the call catches the case where nothing is thrown, which a bare try block
// would let pass.
TEST(classic_table, column_that_cannot_be_parsed_fails_the_table) {
  kexo_reader reader;
  std::unique_ptr<kexo_file> file;
  try {
    open_t(table_dump("\"A\" NUMBER, \"C\" VARCHAR2"), file);
    ADD_FAILURE();
  } catch (const tk_exception& e) {
    // The first column is readable, but VARCHAR2 needs a length. The message quotes the whole text
    // of the column that failed, so a user can find it in the table's DDL.
    EXPECT_EQ(e.message, "Cannot parse table description, [TABLE] T: \"C\" VARCHAR2");
    EXPECT_EQ(e.level, tk_level::recoverable);
  }
  // A column list that is never closed: the table cannot be set up.
  dump d({.version = 7});
  d.line("TABLE \"T\"").line("CREATE TABLE \"T\" (\"A\" NUMBER PCTFREE 10").line("EXIT");
  try {
    open_t(d.bytes(), file);
    ADD_FAILURE() << "a table that cannot be set up is named, not dropped";
  } catch (const tk_exception& e) {
    EXPECT_NE(e.message.find("Table \"T\" cannot be read"), std::string::npos) << e.message;
    EXPECT_EQ(e.level, tk_level::recoverable);
  }
}

TEST(classic_table, indexes_keys_and_foreign_keys) {
  // Statements after CREATE TABLE feed two places: indexes and primary keys go into the
  // recordset's index list, foreign keys into the file's relationships.
  kexo_reader reader;
  // I2 is descending and I3 is built on an expression, so neither can be given as a plain list of
  // column names. The two foreign keys cover the form without a name and the form with a name and
  // two columns.
  std::string after =
      "CREATE UNIQUE INDEX \"U1\" ON \"T\" (\"A\" , \"B\" ) PCTFREE 10\n"
      "CREATE INDEX \"I2\" ON \"T\" (\"A\" DESC) PCTFREE 10\n"
      "CREATE INDEX \"I3\" ON \"T\" (UPPER(\"B\")) PCTFREE 10\n"
      "CREATE INDEX \"I4\" ON \"T\" (\"B\" ) PCTFREE 10\n"
      "ALTER TABLE \"T\" ADD CONSTRAINT \"PK_T\" PRIMARY KEY (\"A\") ENABLE\n"
      "ALTER TABLE \"T\" ADD FOREIGN KEY (\"B\") REFERENCES \"P\" (\"ID\") ENABLE\n"
      "ALTER TABLE \"T\" ADD CONSTRAINT \"FK2\" FOREIGN KEY (\"A\", \"B\") REFERENCES \"Q\" (\"X\", \"Y\")\n";
  std::unique_ptr<kexo_file> file;
  auto [t, reports, said] =
      open_reporting([&] { return open_t(table_dump("\"A\" NUMBER, \"B\" NUMBER", after), file); });
  // The indexes the reader cannot read are named, each once.
  for (const char* index : {"I2", "I3"})
    EXPECT_NE(said.find(std::string("Table \"T\": index \"") + index +
                        "\" is left out: it is built on an expression or a descending column"),
              std::string::npos)
        << said;
  EXPECT_EQ(reports, 2);
  ASSERT_TRUE(t);
  // Seven statements leave three entries: U1, I4 and PK_T, in the dump's order. The left-out
  // indexes leave no gaps, and the primary key joins the same list with its flag set.
  ASSERT_EQ(t->indexes.size(), 3u);
  EXPECT_EQ(t->indexes[0].name, u"U1");
  EXPECT_TRUE(t->indexes[0].unique);
  EXPECT_EQ(t->indexes[0].columns, (std::vector<std::u16string>{u"A", u"B"}));
  EXPECT_EQ(t->indexes[1].name, u"I4");
  EXPECT_EQ(t->indexes[2].name, u"PK_T");
  EXPECT_TRUE(t->indexes[2].primary);
  ASSERT_EQ(file->relationships.size(), 2u);
  // A foreign key without a CONSTRAINT clause keeps an empty name; none is made up for it.
  EXPECT_EQ(file->relationships[0].name, u"");
  EXPECT_EQ(file->relationships[0].referencing_table, u"T");
  EXPECT_EQ(file->relationships[0].referenced_table, u"P");
  EXPECT_EQ(file->relationships[1].name, u"FK2");
  // The referenced columns keep their written order, because they pair by position with the
  // referencing ones: A with X and B with Y.
  EXPECT_EQ(file->relationships[1].referenced_columns, (std::vector<std::u16string>{u"X", u"Y"}));
}

// Each key as "PK name(A,B)", "UK ..." or "IX ...", in list order.
std::vector<std::string> keys_of(const udb_recordset& t) {
  std::vector<std::string> out;
  for (const udb_index& k : t.indexes) {
    std::string columns;
    for (const auto& c : k.columns) columns += (columns.empty() ? "" : ",") + port::utf16_to_utf8(c);
    // `primary` is tested first, so a key with both flags set reads as PK. An unnamed key leaves
    // nothing between the blank and the parenthesis: a primary key on A gives "PK (A)", and a
    // unique key UK_AB on two columns gives "UK UK_AB(A,B)".
    out.push_back(std::string(k.primary  ? "PK "
                              : k.unique ? "UK "
                                         : "IX ") +
                  port::utf16_to_utf8(k.name) + "(" + columns + ")");
  }
  return out;
}

// Keys come as exp writes them: ADD [CONSTRAINT "N"] PRIMARY KEY / UNIQUE in
// ALTER TABLE lines (unnamed when Oracle named the key itself), or inside
// the CREATE TABLE line (an index-organized table's primary key). Keys
// without a name are each a key of their own.
TEST(classic_table, keys_from_alter_table_and_create_table_lines) {
  kexo_reader reader;
  // The storage tail that follows a key in the ALTER TABLE lines. It ends in a line feed, so
  // clauses joined with `+` stay separate lines, and none of its words may be taken for part of
  // the key.
  const std::string using_index = " USING INDEX PCTFREE 10 INITRANS 2 MAXTRANS 255 TABLESPACE \"USERS\" ENABLE\n";
  // `definition` begins at the column list, so a case can also choose what follows the closing
  // parenthesis. `keys` is compared as a whole list, which makes order and duplicates count.
  struct key_case {
    const char* name;
    std::string definition;  // the CREATE TABLE line after the table's name
    std::string after;
    std::vector<std::string> keys;
  };
  // Which keys are merged is the point of these cases. An index and a constraint of the same name
  // are one key, and an unnamed key repeated on the same column is one. Unnamed keys on different
  // columns, such as UNIQUE on B and on C, must not be merged merely because both names are empty.
  const key_case cases[] = {
      {"unnamed primary and unique keys stay apart",
       "(\"A\" NUMBER, \"B\" VARCHAR2(9), \"C\" VARCHAR2(9)) PCTFREE 10",
       "ALTER TABLE \"T\" ADD  PRIMARY KEY (\"A\")" + using_index + "ALTER TABLE \"T\" ADD  UNIQUE (\"B\")" +
           using_index + "ALTER TABLE \"T\" ADD  UNIQUE (\"C\")" + using_index,
       {"PK (A)", "UK (B)", "UK (C)"}},
      {"a named unique key of two columns",
       "(\"A\" NUMBER, \"B\" NUMBER) PCTFREE 10",
       "ALTER TABLE \"T\" ADD  CONSTRAINT \"UK_AB\" UNIQUE (\"A\", \"B\")" + using_index,
       {"UK UK_AB(A,B)"}},
      {"a key and the index of its name are one",
       "(\"A\" NUMBER, \"B\" NUMBER) PCTFREE 10",
       "CREATE UNIQUE INDEX \"SYS_C1\" ON \"T\" (\"B\" ) PCTFREE 10\n"
       "ALTER TABLE \"T\" ADD  CONSTRAINT \"SYS_C1\" UNIQUE (\"B\")" +
           using_index,
       {"UK SYS_C1(B)"}},
      {"the same unnamed key read twice is one",
       "(\"A\" NUMBER) PCTFREE 10",
       "ALTER TABLE \"T\" ADD  UNIQUE (\"A\")" + using_index + "ALTER TABLE \"T\" ADD  UNIQUE (\"A\")" + using_index,
       {"UK (A)"}},
      {"an index-organized table's primary key",
       "(\"COUNTRY_ID\" CHAR(2) CONSTRAINT \"COUNTRY_ID_NN\" NOT NULL ENABLE, \"NAME\" VARCHAR2(40), "
       "\"REGION_ID\" NUMBER,  CONSTRAINT \"COUNTRY_C_ID_PK\" PRIMARY KEY (\"COUNTRY_ID\") ENABLE ) "
       "ORGANIZATION INDEX  PCTFREE 10 INITRANS 2 MAXTRANS 255 TABLESPACE \"USERS\" PCTTHRESHOLD 50",
       "",
       {"PK COUNTRY_C_ID_PK(COUNTRY_ID)"}},
      {"inline keys with and without names, checks passed over",
       "(\"A\" NUMBER, \"B\" NUMBER, \"C\" NUMBER, CONSTRAINT \"CK\" CHECK (A > 0) ENABLE, CHECK (B < 9) ENABLE, "
       "PRIMARY KEY (\"A\") ENABLE, CONSTRAINT \"U_BC\" UNIQUE (\"B\", \"C\") ENABLE) PCTFREE 10",
       "CREATE INDEX \"I_C\" ON \"T\" (\"C\" ) PCTFREE 10\n",
       {"PK (A)", "UK U_BC(B,C)", "IX I_C(C)"}},
  };
  for (const key_case& c : cases) {
    SCOPED_TRACE(c.name);
    dump d({.version = 10});
    d.line("TABLE \"T\"").line("CREATE TABLE \"T\" " + c.definition).raw(c.after);
    std::unique_ptr<kexo_file> file;
    auto [t, reports, said] = open_reporting([&] { return open_t(d.line("EXIT").bytes(), file); });
    ASSERT_TRUE(t);
    // CHECK constraints and storage clauses are passed over silently; a report here would mean
    // that ordinary DDL was taken for something unreadable.
    EXPECT_EQ(reports, 0) << said;
    EXPECT_EQ(keys_of(*t), c.keys);
  }
  // A column's own CONSTRAINT "N" NOT NULL is its NOT NULL, and no column
  // is made of a constraint.
  dump d({.version = 10});
  // Index 4 is the index-organized table. A case inserted before it would put another definition
  // under the checks below, so new cases belong at the end.
  d.line("TABLE \"T\"").line("CREATE TABLE \"T\" " + cases[4].definition);
  std::unique_ptr<kexo_file> file;
  auto t = open_t(d.line("EXIT").bytes(), file);
  ASSERT_TRUE(t);
  // COUNTRY_ID, NAME and REGION_ID: the table-level CONSTRAINT that ends the list must not count
  // as a fourth column.
  ASSERT_EQ(t->schema.size(), 3u);
  EXPECT_TRUE(t->schema[0]->b_not_null);
  EXPECT_FALSE(t->schema[1]->b_not_null);
  // Columns whose unquoted names begin with a keyword stay columns.
  dump plain({.version = 10});
  plain.line("TABLE \"T\"").line("CREATE TABLE \"T\" (UNIQUE_ID NUMBER, CHECKED CHAR(1), PRIMARY_NO NUMBER)");
  t = open_t(plain.line("EXIT").bytes(), file);
  ASSERT_TRUE(t);
  // A match on the first letters alone would take UNIQUE_ID for a UNIQUE key, CHECKED for a CHECK
  // and PRIMARY_NO for a PRIMARY KEY. All three must stay columns, and the index list must stay
  // empty.
  EXPECT_EQ(t->schema.size(), 3u);
  EXPECT_TRUE(t->indexes.empty());
}

// CREATE GLOBAL TEMPORARY TABLE: a table of the dump without rows, listed
// and set up with how long its rows last.
TEST(classic_table, global_temporary_tables_are_tables_of_the_dump) {
  kexo_reader reader;
  struct temporary_case {
    const char* tail;
    udb_table_kind kind;
  };
  // The tail after the column list decides the kind. With no ON COMMIT clause the rows last for
  // the transaction, which is also Oracle's default for such tables.
  const temporary_case cases[] = {{" ON COMMIT PRESERVE ROWS ", udb_table_kind::temporary_session},
                                  {" ON COMMIT DELETE ROWS ", udb_table_kind::temporary_transaction},
                                  {"", udb_table_kind::temporary_transaction}};
  for (const temporary_case& c : cases) {
    SCOPED_TRACE(c.tail);
    dump d({.version = 10});
    // The temporary table has an index but no INSERT, and an ordinary table with a row follows it.
    // This order shows whether the reader stops at the end of the first table's section.
    d.line("TABLE \"OL$\"")
        .line(std::string("CREATE GLOBAL TEMPORARY TABLE \"OL$\" (\"OL_NAME\" VARCHAR2(30), \"HINTCOUNT\" NUMBER)") +
              c.tail)
        .line("CREATE UNIQUE INDEX \"OL$NAME\" ON \"OL$\" (\"OL_NAME\" ) ")
        .line("TABLE \"T\"")
        .line("CREATE TABLE \"T\" (\"A\" NUMBER(2))")
        .line("INSERT INTO \"T\" (\"A\") VALUES (:1)");
    d.description8({{2, 22}});
    d.row({number(7)}).end_of_rows();
    auto file = open_bytes(d.line("EXIT").bytes());
    file->set_store_native_type(true);
    EXPECT_EQ(file->get_tables(), (std::vector<std::u16string>{u"OL$", u"T"}));
    auto gtt = file->get_table(u"OL$", 1);
    ASSERT_TRUE(gtt);
    EXPECT_EQ(gtt->schema.table_kind, c.kind);
    ASSERT_EQ(gtt->schema.size(), 2u);
    EXPECT_EQ(keys_of(*gtt), std::vector<std::string>{"UK OL$NAME(OL_NAME)"});
    // No rows and no borrowed ones: the next INSERT in the dump belongs to T and must not be read
    // as this table's.
    EXPECT_EQ(walk(*gtt).rows, std::vector<std::string>{});
    auto t = file->get_table(u"T", 1);
    ASSERT_TRUE(t);
    // The kind must not carry over from the temporary table opened just before from the same file.
    EXPECT_EQ(t->schema.table_kind, udb_table_kind::ordinary);
    EXPECT_EQ(walk(*t).rows, std::vector<std::string>{"7"});
  }
}

// Builds one default record: a heading line, a two-byte length with the low byte first, the
// statement and a line feed. The length is a parameter of its own, so a test can count a NUL or
// not, or claim too much: 400 is written as the bytes 0x90 and 0x01.
std::string default_clause(const std::string& text, std::uint16_t length) {
  std::string out = "ALTER TABLE \"T\" MODIFY DEFAULT\n";
  out.push_back(static_cast<char>(length & 0xFF));
  out.push_back(static_cast<char>(length >> 8));
  return out + text + "\n";
}

TEST(classic_table, defaults_from_modify_default_clauses) {
  kexo_reader reader;
  // In this form the length covers more than the statement. The texts passed in already end with a
  // NUL, which size() counts, and the 1 added is for the line feed that default_clause puts after
  // them.
  auto clause = [](const std::string& text) {
    return default_clause(text, static_cast<std::uint16_t>(text.size() + 1));
  };
  // The default of B has a line feed inside the statement, so the record's end has to come from
  // its length and not from the first line end. The clause for C has a blank before the closing
  // parenthesis, which must not become part of the value.
  std::string after = clause(std::string("ALTER TABLE \"T\" MODIFY (\"A\" DEFAULT 'abc')") + '\0') +
                      clause(std::string("ALTER TABLE \"T\" MODIFY (\"B\" DEFAULT sysdate\n)") + '\0') +
                      clause(std::string("ALTER TABLE \"T\" MODIFY (\"C\" DEFAULT 'it''s' )") + '\0') +
                      clause(std::string("ALTER TABLE \"T\" MODIFY (\"D\" DEFAULT NULL)") + '\0') +
                      clause(std::string("ALTER TABLE \"T\" MODIFY (\"E\" DEFAULT 42)") + '\0');
  std::unique_ptr<kexo_file> file;
  auto t =
      open_t(table_dump("\"A\" VARCHAR2(5), \"B\" DATE, \"C\" VARCHAR2(9), \"D\" NUMBER, \"E\" NUMBER", after), file);
  ASSERT_TRUE(t);
  // The quotes are the literal's delimiters and are removed. A value and an expression are told
  // apart by default_is_expression, not by quotes left in the text.
  EXPECT_EQ(t->schema[0]->default_value.to_wstring(), u"abc");
  // An expression is kept for the writer, as written.
  EXPECT_EQ(t->schema[1]->default_value.to_wstring(), u"sysdate");
  EXPECT_TRUE(t->schema[1]->default_is_expression);
  // The value of the literal: the writer doubles its quote again.
  EXPECT_EQ(t->schema[2]->default_value.to_wstring(), u"it's");
  EXPECT_FALSE(t->schema[2]->default_is_expression);
  // DEFAULT NULL is the same as having no default, so the value stays empty instead of holding the
  // word NULL.
  EXPECT_TRUE(t->schema[3]->default_value.is_empty());
  EXPECT_EQ(t->schema[4]->default_value.to_wstring(), u"42");
  EXPECT_FALSE(t->schema[4]->default_is_expression);
}

// Oracle writes most defaults in the CREATE TABLE line, its text as given
// (trailing blanks kept) before NOT NULL ENABLE. They were passed over, and
// the created table had no default.
TEST(classic_table, defaults_in_the_create_table_line_arrive) {
  kexo_reader reader;
  // Expected result for one column. The entries stand in the order of the column list, because the
  // loop pairs them with the schema by index.
  struct default_case {
    const char* name;
    const char16_t* value;  // nullptr: no default
    bool expression;
    bool not_null;
  };
  // Quoted strings and signed numbers are values; SYSDATE, USER and EMPTY_BLOB() are expressions.
  // X is the awkward one: 'a' || 'b' begins and ends with a quote, yet is no single literal, so
  // its text is kept whole with the quotes. Q holds a comma and parentheses inside quotes, which
  // must not end the column.
  const default_case cases[] = {
      {"C", u"N", false, true},
      {"D", u"SYSDATE", true, false},
      {"Q", u"it's, (x)", false, false},
      {"U", u"USER", true, false},
      {"E", u"0", false, true},
      {"Z", nullptr, false, false},
      {"X", u"'a' || 'b'", true, false},
      {"F", u"-1.5E3", false, false},
      {"W", u"cr\u00e8me d'\u00e9t\u00e9", false, false},
      {"B", u"EMPTY_BLOB()", true, true},
  };
  std::unique_ptr<kexo_file> file;
  auto [t, reports, said] = open_reporting([&] {
    // Column W is written with single-byte accented letters and must arrive as Unicode, so 0xE8
    // becomes U+00E8. Default text therefore goes through the same character conversion as other
    // text of the dump.
    return open_t(table_dump("\"C\" CHAR(1) DEFAULT 'N'  NOT NULL ENABLE, \"D\" DATE DEFAULT SYSDATE , "
                             "\"Q\" VARCHAR2(20) DEFAULT 'it''s, (x)'  , \"U\" VARCHAR2(30) DEFAULT USER, "
                             "\"E\" NUMBER(10) DEFAULT 0 NOT NULL ENABLE, \"Z\" NUMBER DEFAULT NULL, "
                             "\"X\" VARCHAR2(9) DEFAULT 'a' || 'b', \"F\" NUMBER DEFAULT -1.5E3, "
                             "\"W\" VARCHAR2(20) DEFAULT 'cr\xE8me d''\xE9t\xE9', "
                             "\"B\" BLOB DEFAULT EMPTY_BLOB() NOT NULL ENABLE"),
                  file);
  });
  ASSERT_TRUE(t);
  EXPECT_EQ(reports, 0) << said;
  // Asserted, not merely expected, because the loop indexes the schema by the number of cases. A
  // default split at its comma would show here as an extra column.
  ASSERT_EQ(t->schema.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const default_case& c = cases[i];
    const t_ftd& f = *t->schema[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(port::utf16_to_utf8(f.name), c.name);
    // A null `value` means that no default is expected, and must be tested before it is compared
    // as a string.
    if (c.value) {
      EXPECT_EQ(f.default_value.to_wstring(), c.value);
    } else {
      EXPECT_TRUE(f.default_value.is_empty());
    }
    EXPECT_EQ(f.default_is_expression, c.expression);
    EXPECT_EQ(f.b_not_null, c.not_null);
  }
}

// A MODIFY DEFAULT record after an inline default is the later word.
TEST(classic_table, default_record_overrides_the_inline_default) {
  kexo_reader reader;
  const std::string text = "ALTER TABLE \"T\" MODIFY (\"A\" DEFAULT 'new' )";
  std::unique_ptr<kexo_file> file;
  // The inline default is an expression and the later one a literal, so the record has to replace
  // the flag together with the value. If the flag stayed set, the text new would count as an
  // expression and be written without quotes.
  auto t = open_t(
      table_dump("\"A\" VARCHAR2(5) DEFAULT SYSDATE", default_clause(text, static_cast<std::uint16_t>(text.size()))),
      file);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->schema[0]->default_value.to_wstring(), u"new");
  EXPECT_FALSE(t->schema[0]->default_is_expression);
}

// Oracle's record: the length counts the statement alone (no NUL), a line
// feed follows. A column whose name holds the word DEFAULT used to be cut
// at it, and its default was reported for a column named '"'.
TEST(classic_table, default_of_a_column_named_with_default_arrives) {
  kexo_reader reader;
  // Here the length is exactly that of the statement, with no NUL and no line feed counted. The
  // reader has to accept this form as well as the longer count used in
  // defaults_from_modify_default_clauses.
  auto oracle_clause = [](const std::string& text) {
    return default_clause(text, static_cast<std::uint16_t>(text.size()));
  };
  // The third default is a string of two parentheses in the wrong order. Counting them without
  // regard to quotes would end the clause inside the literal.
  const std::string after = oracle_clause("ALTER TABLE \"T\" MODIFY (\"DEFAULT_VIEW_FLAG\" DEFAULT 'N' )") +
                            oracle_clause("ALTER TABLE \"T\" MODIFY (\"IMAGE\" DEFAULT EMPTY_BLOB())") +
                            oracle_clause("ALTER TABLE \"T\" MODIFY (\"P\" DEFAULT ')(' )");
  std::unique_ptr<kexo_file> file;
  auto [t, reports, said] = open_reporting([&] {
    return open_t(table_dump("\"DEFAULT_VIEW_FLAG\" CHAR(1), \"IMAGE\" BLOB NOT NULL ENABLE, \"P\" VARCHAR2(2)", after),
                  file);
  });
  ASSERT_TRUE(t);
  EXPECT_EQ(reports, 0) << said;
  EXPECT_EQ(t->schema[0]->default_value.to_wstring(), u"N");
  EXPECT_EQ(t->schema[1]->default_value.to_wstring(), u"EMPTY_BLOB()");
  EXPECT_TRUE(t->schema[1]->b_not_null) << "NOT NULL holds on a LOB column";
  EXPECT_EQ(t->schema[2]->default_value.to_wstring(), u")(");
}

// A record that names no column and default is named, not passed over.
TEST(classic_table, default_clause_without_a_default_is_reported) {
  kexo_reader reader;
  // A MODIFY clause of the right shape and length that carries no DEFAULT word, so the failure
  // lies in its content and not in its framing.
  const std::string text = "ALTER TABLE \"T\" MODIFY (\"A\" NOT NULL)";
  std::unique_ptr<kexo_file> file;
  auto [t, reports, said] = open_reporting([&] {
    return open_t(table_dump("\"A\" NUMBER", default_clause(text, static_cast<std::uint16_t>(text.size()))), file);
  });
  ASSERT_TRUE(t);
  // The message is checked in two pieces around the byte offset, whose digits are left open. The
  // count below makes sure that the record is reported once.
  EXPECT_NE(said.find("Table \"T\": the default clause at byte offset "), std::string::npos) << said;
  EXPECT_NE(said.find("is left out: it names no column and default"), std::string::npos) << said;
  EXPECT_EQ(reports, 1);
}

TEST(classic_table, default_clause_longer_than_its_table_is_left_out) {
  kexo_reader reader;
  // The length claims more bytes than the table's section holds: what
  // follows (the next table's DDL) must not become the default.
  dump d({.version = 7});
  d.line("TABLE \"T\"").line("CREATE TABLE \"T\" (\"A\" NUMBER) PCTFREE 10");
  // The statement is also left without its closing parenthesis. A reader that trusted the length
  // of 400 would run on into table U and could pick up text from there as the default of A.
  d.raw(default_clause("ALTER TABLE \"T\" MODIFY (\"A\" DEFAULT 7", 400));
  d.line("TABLE \"U\"").line("CREATE TABLE \"U\" (\"Y\" NUMBER DEFAULT 5) PCTFREE 10").line("EXIT");
  auto file = open_bytes(d.bytes());
  auto [t, reports, said] = open_reporting([&] { return file->get_table(u"T", 1); });
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->schema[0]->default_value.is_empty());
  // The search text ends in "MODIFY (", so it passes over the record's heading, which reads MODIFY
  // DEFAULT. The offset reported is thus that of the statement itself, behind the two length
  // bytes.
  const std::int64_t at = d.offset_of("ALTER TABLE \"T\" MODIFY (");
  EXPECT_NE(said.find("Table \"T\": the default clause at byte offset " + std::to_string(at) +
                      " is left out: its length runs past the table's section"),
            std::string::npos)
      << said;
  EXPECT_EQ(reports, 1);
}

// A default for a column the table does not have is named, not dropped.
TEST(classic_table, default_of_a_missing_column_is_reported) {
  kexo_reader reader;
  // The record is well formed and names a default; what is missing is column Z in the table, so it
  // gets a message of its own that names the column.
  const std::string text = std::string("ALTER TABLE \"T\" MODIFY (\"Z\" DEFAULT 7)") + '\0';
  std::unique_ptr<kexo_file> file;
  auto [t, reports, said] = open_reporting([&] {
    return open_t(table_dump("\"A\" NUMBER", default_clause(text, static_cast<std::uint16_t>(text.size() + 1))), file);
  });
  ASSERT_TRUE(t);
  EXPECT_NE(said.find("Table \"T\": the default of column \"Z\" is left out: the table has no such column"),
            std::string::npos)
      << said;
  EXPECT_EQ(reports, 1);
}

TEST(classic_table, columns_whose_names_differ_only_in_case_keep_their_own_values) {
  kexo_reader reader;
  dump d({.version = 7});
  d.line("TABLE \"T\"")
      .line("CREATE TABLE \"T\" (\"ID\" NUMBER(2), \"Id\" VARCHAR2(5), \"id\" VARCHAR2(5)) PCTFREE 10");
  // The INSERT lists the columns in another order than the table does, so each value must find its
  // column by exact name. A match that ignores case would give all three names to one column.
  d.line("INSERT INTO \"T\" (\"Id\", \"id\", \"ID\") VALUES (:1, :2, :3)").description({{1, 5}, {1, 5}, {2, 22}});
  d.row({std::string("mixed"), std::string("lower"), number(7)}).end_of_rows().raw("\n").line("EXIT");
  auto file = open_bytes(d.bytes());
  auto t = file->get_table(u"T", 1);
  ASSERT_TRUE(t);
  std::vector<std::u16string> names;
  for (const auto& f : t->schema) names.push_back(f->name);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"ID", u"Id", u"id"}));
  const walk_result w = walk(*t);
  // The streamed part is evaluated when the check fails, which is when the list has an element, so
  // front() is not called on an empty list.
  EXPECT_TRUE(w.errors.empty()) << w.errors.front();
  // Rows come in the table's column order, not the INSERT's: the values written as mixed, lower, 7
  // are read as 7, mixed, lower.
  EXPECT_EQ(w.rows, (std::vector<std::string>{"7|mixed|lower"}));
}

// Oracle's IEEE forms: the sign bit set on a positive value, every bit
// inverted on a negative one; big-endian.
template <class Float, class Bits>
std::string ieee_bytes(Float value) {
  // bit_cast compiles only when both types have the same size, so a float must be paired with a
  // 32-bit integer and a double with a 64-bit one.
  Bits bits = std::bit_cast<Bits>(value);
  constexpr Bits sign = Bits{1} << (sizeof(Bits) * 8 - 1);
  // For float 1.0, 0x3F800000 becomes 0xBF800000; for -1.0, 0xBF800000 becomes 0x407FFFFF.
  // Negative values thus end up with a clear top bit and sort below positive ones when compared
  // byte by byte.
  bits = (bits & sign) ? ~bits : bits | sign;
  std::string out;
  // The counter is signed so that it can pass below zero and end the loop; with an unsigned one
  // the condition would always hold.
  for (int i = sizeof(Bits) - 1; i >= 0; --i) out.push_back(static_cast<char>(bits >> (8 * i) & 0xFF));
  return out;
}

TEST(classic_table, binary_float_and_double_keep_their_width_and_range) {
  kexo_reader reader;
  dump d({.version = 7});
  d.line("TABLE \"T\"").line("CREATE TABLE \"T\" (\"F\" BINARY_FLOAT, \"D\" BINARY_DOUBLE) PCTFREE 10");
  d.line("INSERT INTO \"T\" (\"F\", \"D\") VALUES (:1, :2)").description({{100, 4}, {101, 8}});
  const float floats[] = {std::numeric_limits<float>::max(), -std::numeric_limits<float>::denorm_min(),
                          -std::numeric_limits<float>::infinity()};
  // Neither the largest double nor -1e-300 fits a float: narrowed on the way, the first would
  // become infinite and the second zero. The floats above likewise sit at the edges of their own
  // type.
  const double doubles[] = {std::numeric_limits<double>::max(), -1e-300, std::numeric_limits<double>::quiet_NaN()};
  for (int i = 0; i < 3; ++i)
    d.row({ieee_bytes<float, std::uint32_t>(floats[i]), ieee_bytes<double, std::uint64_t>(doubles[i])});
  d.end_of_rows().raw("\n").line("EXIT");
  std::unique_ptr<kexo_file> file;
  auto t = open_t(d.bytes(), file);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->schema[0]->vartype, VT_R4);
  EXPECT_EQ(t->schema[0]->native_type, u"BINARY_FLOAT");
  EXPECT_EQ(t->schema[1]->vartype, VT_R8);
  EXPECT_EQ(t->schema[1]->native_type, u"BINARY_DOUBLE");
  t->reset();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_FALSE(t->is_eof());
    const udb_record* row = t->get_item();
    ASSERT_TRUE(row);
    ASSERT_EQ((*row)[0]->vt(), VT_R4);
    ASSERT_EQ((*row)[1]->vt(), VT_R8);
    // Comparing bit patterns is stricter than comparing values: it also shows a lost sign.
    // Converting a float to double and back is exact, so the detour through to_double() changes
    // nothing.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>((*row)[0]->to_double())),
              std::bit_cast<std::uint32_t>(floats[i]));
    // NaN is unequal to itself, so it cannot go through EXPECT_EQ; it is enough that the value is
    // still a NaN.
    if (std::isnan(doubles[i])) EXPECT_TRUE(std::isnan((*row)[1]->to_double()));
    else EXPECT_EQ((*row)[1]->to_double(), doubles[i]);
    t->next();
  }
}

// A CHAR written without its size is read as CHAR(1): its values arrive,
// and the columns after it too.
TEST(classic_table, char_without_a_size_holds_one_character) {
  kexo_reader reader;
  dump d({.version = 7});
  d.line("TABLE \"T\"").line("CREATE TABLE \"T\" (\"F\" CHAR DEFAULT 'N' NOT NULL ENABLE, \"A\" NUMBER) PCTFREE 10");
  d.line("INSERT INTO \"T\" (\"F\", \"A\") VALUES (:1, :2)").description({{96, 1}, {2, 22}});
  // The second row has a NULL in a column declared NOT NULL with a default of 'N'. The reader must
  // hand over what the dump holds, so the field stays empty and does not take the default.
  d.row({"Y", number(7)}).row({std::nullopt, number(8)});
  d.end_of_rows().raw("\n").line("EXIT");
  std::unique_ptr<kexo_file> file;
  auto t = open_t(d.bytes(), file);
  ASSERT_TRUE(t);
  ASSERT_EQ(t->schema.size(), 2u);
  EXPECT_EQ(column(*t, 0).native_type, u"CHAR(1)");
  EXPECT_EQ(column(*t, 0).size, 1);
  EXPECT_TRUE(column(*t, 0).b_not_null);
  t->reset();
  const udb_record* row = t->get_item();
  ASSERT_TRUE(row);
  EXPECT_EQ((*row)[0]->to_string(), "Y");
  // If the missing size were read as 0 or the column were dropped, the number behind it would
  // suffer as well, which is why the following column is checked in both rows.
  EXPECT_EQ((*row)[1]->to_string(), "7");
  t->next();
  row = t->get_item();
  ASSERT_TRUE(row);
  EXPECT_EQ((*row)[0]->vt(), VT_EMPTY);  // NULL
  EXPECT_EQ((*row)[1]->to_string(), "8");
}

namespace {

// Oracle's NUMBER bytes of a number's decimal text.
std::string integer_number(const std::string& text) {
  // Goes through decimal text because the values have up to 38 digits, more than a 64-bit integer
  // holds. The buffer has the longest possible size, and the returned length says how much of it
  // was filled.
  unsigned char bytes[oracle_number::max_bytes];
  const std::size_t size = oracle_number::to_bytes(oracle_number::parse(text).value, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), size);
}

}  // namespace

// NUMBER(*,0) is typed as a 9-digit integer column, yet holds up to 38
// digits: each value arrives by its own width, as an integer of the
// column's type, a 64-bit integer or its exact decimal, at both edges of
// each width.
TEST(classic_table, number_star_0_values_arrive_by_their_own_width) {
  kexo_reader reader;
  // `text` serves twice, as the source of the bytes written and as the string expected back, so a
  // digit lost to rounding is seen. `vt` is the type of that single value, which may be wider than
  // the column's VT_I4.
  struct value_case {
    std::string text;
    VARTYPE vt;
  } values[] = {
      {"2147483647", VT_I4},
      {"-2147483648", VT_I4},
      {"2147483648", VT_I8},
      {"-2147483649", VT_I8},
      {"9223372036854775807", VT_I8},
      {"-9223372036854775808", VT_I8},
      {"9223372036854775808", VT_DECIMAL},
      {"-9223372036854775809", VT_DECIMAL},
      {"18446744073709551616", VT_DECIMAL},
      {"99999999999999999999999999999999999999", VT_DECIMAL},
      {"-99999999999999999999999999999999999999", VT_DECIMAL},
      {"10000000000000000000000000000000000000", VT_DECIMAL},
      {"0", VT_I4},
  };
  dump d({.version = 7});
  d.line("TABLE \"T\"").line("CREATE TABLE \"T\" (\"N\" NUMBER(*,0)) PCTFREE 10");
  d.line("INSERT INTO \"T\" (\"N\") VALUES (:1)").description({{2, 22}});
  for (const value_case& v : values) d.row({integer_number(v.text)});
  d.end_of_rows().raw("\n").line("EXIT");
  std::unique_ptr<kexo_file> file;
  auto t = open_t(d.bytes(), file);
  ASSERT_TRUE(t);
  EXPECT_EQ(column(*t, 0).native_type, u"NUMBER(*,0)");
  t->reset();
  for (const value_case& v : values) {
    SCOPED_TRACE(v.text);
    ASSERT_FALSE(t->is_eof());
    const udb_field& f = *(*t->get_item())[0];
    EXPECT_EQ(f.to_string(), v.text);
    // The type is chosen for each value: 2147483647 is the last to fit VT_I4, 2147483648 needs
    // VT_I8, and 9223372036854775808 is one too many for that and becomes VT_DECIMAL.
    EXPECT_EQ(f.vt(), v.vt);
    t->next();
  }
  EXPECT_TRUE(t->is_eof());
}

TEST(classic_table, insert_blocks_are_segments_with_their_own_column_lists) {
  kexo_reader reader;
  dump d({.version = 7});
  d.line("TABLE \"T\"").line("CREATE TABLE \"T\" (\"A\" NUMBER(2), \"B\" VARCHAR2(5)) PCTFREE 10");
  d.line("INSERT INTO \"T\" (\"A\", \"B\") VALUES (:1, :2)").description({{2, 22}, {1, 5}});
  // The digit is built by adding to '0', which works up to 9; more rows in this block would need a
  // real conversion.
  for (int i = 1; i <= 8; ++i) d.row({number(i), std::string("r") + char('0' + i)});
  d.end_of_rows();
  d.line("INSERT INTO \"T\" (\"B\", \"A\") VALUES (:1, :2)").description({{1, 5}, {2, 22}});
  d.row({std::string("x"), number(50)}).end_of_rows();
  d.line("INSERT INTO \"T\" (\"B\") VALUES (:1)").description({{1, 5}}).end_of_rows();  // no rows
  d.raw("\n").line("EXIT");
  auto file = open_bytes(d.bytes());
  auto t = file->get_table(u"T", 1);
  ASSERT_TRUE(t);
  auto& table = static_cast<kexo_table&>(*t);
  // Three INSERT blocks, two segments: the last block has no rows and leaves none. Each segment
  // keeps its own column list, since the second one is in reverse order.
  EXPECT_EQ(table.segments().size(), 2u);
  EXPECT_EQ(table.segments()[1].column_names, (std::vector<std::u16string>{u"B", u"A"}));
  // The count is not known when the table is opened; it is filled in as the rows are walked and
  // reads 9 afterwards.
  EXPECT_EQ(t->record_count, 0);

  walk_result w = walk(*t);
  EXPECT_TRUE(w.errors.empty());
  ASSERT_EQ(w.rows.size(), 9u);
  EXPECT_EQ(w.rows[7], "8|r8");
  // The first row of the second block. Its values are stored as B, A but come out in the table's
  // order, so the column lists must change when the walk crosses from one segment to the next.
  EXPECT_EQ(w.rows[8], "50|x");
  EXPECT_EQ(t->record_count, 9);

  // At most five positions are kept: after 8 rows of one block, four steps back.
  t->reset();
  // Seven steps from row 1 lead to row 8. get_item() is called before each next(), in the same
  // order as an ordinary walk.
  for (int i = 0; i < 7; ++i) {
    t->get_item();
    t->next();
  }
  EXPECT_LE(table.record_positions().size(), 5u);
  for (int i = 0; i < 4; ++i) t->prev();
  EXPECT_EQ(field_text(*(*t->get_item())[0]), "4");
  // With five kept positions, rows 4 to 8 can be reached. Four steps back from row 8 stand on row
  // 4, the oldest one kept, so one more has nowhere to go and throws instead of giving a wrong
  // row.
  EXPECT_THROW(t->prev(), tk_exception);
}

TEST(classic_table, table_without_rows) {
  kexo_reader reader;
  dump d({.version = 7});
  d.line("TABLE \"T\"").line("CREATE TABLE \"T\" (\"A\" NUMBER(2)) PCTFREE 10");
  d.line("INSERT INTO \"T\" (\"A\") VALUES (:1)").description({{2, 22}}).end_of_rows().raw("\n").line("EXIT");
  auto file = open_bytes(d.bytes());
  auto t = file->get_table(u"T", 1);
  ASSERT_TRUE(t);
  // An INSERT block without rows is at its end straight after reset(). Asking for a row all the
  // same is an error with a fixed message, not a null record.
  t->reset();
  EXPECT_TRUE(t->is_eof());
  try {
    t->get_item();
    ADD_FAILURE();
  } catch (const tk_exception& e) {
    EXPECT_EQ(e.message, kexo_text(KXM_OUT_OF_RANGE));
  }
}

TEST(classic_table, insert_column_list_rules) {
  kexo_reader reader;
  // The second INSERT has an empty list: it reads with the first one's.
  dump d({.version = 7});
  d.line("TABLE \"T\"").line("CREATE TABLE \"T\" (\"A\" NUMBER(2)) PCTFREE 10");
  d.line("INSERT INTO \"T\" (\"A\") VALUES (:1)").description({{2, 22}}).row({number(1)}).end_of_rows();
  d.line("INSERT INTO \"T\" () VALUES (:1)").description({{2, 22}}).row({number(2)}).end_of_rows();
  d.raw("\n").line("EXIT");
  auto file = open_bytes(d.bytes());
  EXPECT_EQ(walk(*file->get_table(u"T", 1)).rows, (std::vector<std::string>{"1", "2"}));

  // An empty list in the first INSERT cannot be read.
  dump e({.version = 7});
  e.line("TABLE \"T\"").line("CREATE TABLE \"T\" (\"A\" NUMBER(2)) PCTFREE 10");
  e.line("INSERT INTO \"T\" () VALUES (:1)").description({{2, 22}}).row({number(2)}).end_of_rows();
  file = open_bytes(e.line("EXIT").bytes());
  try {
    file->get_table(u"T", 1);
    ADD_FAILURE();
  } catch (const tk_exception& x) {
    EXPECT_EQ(x.message, "Cannot parse the list of fields in the INSERT statement");
    // This level differs from the recoverable one used for a column that cannot be parsed: without
    // a first column list there is nothing to assign the values to.
    EXPECT_EQ(x.level, tk_level::ends_operation);
  }

  // An INSERT line without VALUES is not read into the next line.
  dump f({.version = 7});
  f.line("TABLE \"T\"").line("CREATE TABLE \"T\" (\"A\" NUMBER(2)) PCTFREE 10");
  f.line("INSERT INTO \"T\" (\"A\")").line("INSERT INTO \"T\" (\"A\") VALUES (:1)");
  file = open_bytes(f.line("EXIT").bytes());
  EXPECT_THROW(file->get_table(u"T", 1), tk_exception);
}

TEST(classic_table, a_row_that_ends_early_ends_the_table_with_the_count) {
  kexo_reader reader;
  dump d({.version = 7});
  d.line("TABLE \"T\"").line("CREATE TABLE \"T\" (\"A\" NUMBER(2), \"B\" VARCHAR2(5)) PCTFREE 10");
  d.line("INSERT INTO \"T\" (\"A\", \"B\") VALUES (:1, :2)").description({{2, 22}, {1, 5}});
  d.row({number(1), std::string("a")});
  // A row written by hand: 2 is the byte length of the number that follows, and the 0 stands where
  // the length of column B would come and ends the row instead.
  d.u16(2).raw(number(2)).u16(0);  // the second row stops after its first column
  d.end_of_rows();
  // A sound block after the broken row. Its row must not appear in the result, because reading
  // stops for the whole table and not just for the block.
  d.line("INSERT INTO \"T\" (\"A\", \"B\") VALUES (:1, :2)").description({{2, 22}, {1, 5}});
  d.row({number(3), std::string("c")}).end_of_rows().raw("\n").line("EXIT");
  auto file = open_bytes(d.bytes());
  walk_result w = walk(*file->get_table(u"T", 1));
  EXPECT_EQ(w.rows, (std::vector<std::string>{"1|a"}));
  ASSERT_EQ(w.errors.size(), 1u);
  // The message gives the number of rows that arrived before the break, here one, so a user can
  // tell how much of the table was saved.
  EXPECT_NE(w.errors[0].find("Table \"T\": 1 row was read; the rest of the table could not be read"), std::string::npos)
      << w.errors[0];
}

TEST(classic_table, opening_another_table_replaces_the_foreign_keys) {
  kexo_reader reader;
  dump d({.version = 7});
  d.line("TABLE \"A\"").line("CREATE TABLE \"A\" (\"X\" NUMBER) PCTFREE 10");
  d.line("ALTER TABLE \"A\" ADD FOREIGN KEY (\"X\") REFERENCES \"B\" (\"Y\") ENABLE");
  d.line("TABLE \"B\"").line("CREATE TABLE \"B\" (\"Y\" NUMBER) PCTFREE 10").line("EXIT");
  auto file = open_bytes(d.bytes());
  // The recordset is thrown away at once; opening the table is what fills the file's
  // relationships, and they stay after it is gone.
  file->get_table(u"A", 1);
  EXPECT_EQ(file->relationships.size(), 1u);
  // Table B has no foreign keys, so the list must be emptied and not added to. The lower-case name
  // also shows that a name not held exactly still finds its table.
  file->get_table(u"b", 1);
  EXPECT_TRUE(file->relationships.empty());
  // An unknown name gives an empty pointer and no exception, so callers have to test the result
  // before using it.
  EXPECT_FALSE(file->get_table(u"MISSING", 1));
}

}  // namespace

namespace {

// EMP and emp are two tables in Oracle: each name finds its own rows, and a
// name the dump does not hold in that case still finds the table.
TEST(classic_table_names, a_name_held_exactly_wins_over_one_differing_in_case) {
  kexo_reader reader;
  const std::string bytes =
      classic_fixture::generate_dump("--preset=names --version=12 --charset=AL32UTF8 --tables=EMP,emp");
  ASSERT_FALSE(bytes.empty());
  auto file = classic_fixture::open_bytes(bytes);
  // A name to ask for and the rows that identify the table found: the row texts differ between EMP
  // and emp, so a mix-up cannot pass unnoticed.
  struct lookup {
    std::u16string name;
    std::vector<std::string> rows;
  };
  const lookup cases[] = {
      {u"EMP", {"1|upper one", "2|upper two"}},
      {u"emp", {"11|lower one"}},
      {u"Emp", {"1|upper one", "2|upper two"}},  // the first in the dump's order
  };
  // All three lookups use the same open file, so finding one table must not change which one the
  // next name leads to.
  for (const lookup& c : cases) {
    auto table = file->get_table(c.name, 1);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(classic_fixture::walk(*table).rows, c.rows);
  }
}

}  // namespace
