// The linter catches each fault it is for, planted in a statement, and
// passes the same statements written as Oracle takes them.
#include "test/oracle_limits/sql_lint.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using sql_lint::rule;

// A table of every kind of column the checks look at.
const char* const shapes =
    "CREATE TABLE \"T\" (\"ID\" NUMBER(10,0) DEFAULT 0 NOT NULL, \"N\" NVARCHAR2(2000), \"C\" CLOB, "
    "\"G\" \"MDSYS\".\"SDO_GEOMETRY\", \"D\" DATE, \"TS\" TIMESTAMP(6) WITH TIME ZONE, \"R\" RAW(16), "
    "\"L\" LONG, \"B\" BLOB)";

// Repeats a whole piece, since std::string(n, c) can fill only with a single char and a CJK
// character takes three.
std::string repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// One row of the table: a statement and the single finding it must give, or none if it is sound.
// Rows that leave out the last member get 30 bytes, so only those about longer names state 128.
struct planted {
  const char* label;
  std::string statement;         // checked after `shapes`
  std::optional<rule> expected;  // none: the statement is sound
  std::size_t identifier_bytes = 30;
};

// Many rows stand in pairs around a limit, so that a bound off by one fails one of them. The bare
// trigger name is 22 T's plus the nine characters of __TRIGGER, 31 in all. The literal of 4000
// bytes is 3998 x's and a doubled quote, so the checker must also read that pair as part of the
// literal and not as its end.
std::vector<planted> cases() {
  // Three bytes a character tell limits in bytes from limits in characters: 11 of these make 33
  // bytes and break the 30-byte name limit. As a national literal 800 (2400 bytes) pass and 801
  // fail, well below the 4000 bytes of a plain literal.
  const std::string han = "\xe4\xb8\xad";  // one CJK character, three UTF-8 bytes
  // Rows that use T rely on the columns declared in shapes, so a type changed there changes what
  // they test; rows that create S bring their own. The sound row fills all nine columns of T, with
  // 2021-02-28 as a date next to the planted 29 February.
  return {
      {"sound row",
       "INSERT /*+ APPEND */ INTO \"T\" (\"ID\", \"N\", \"C\", \"G\", \"D\", \"TS\", \"R\", \"L\", \"B\") "
       "VALUES(1, N'x', EMPTY_CLOB(), NULL, to_date('2021-02-28 23:59:59', 'YYYY-MM-DD HH24:MI:SS'), "
       "TO_TIMESTAMP_TZ('1999-12-31 00:00:00.000000000 +01:00', 'YYYY-MM-DD HH24:MI:SS.FF9 TZH:TZM'), "
       "'1A2B', :L1, EMPTY_BLOB()) RETURNING ROWID INTO :1",
       std::nullopt},
      {"literal of 4000 bytes", "INSERT INTO \"T\" (\"L\") VALUES('" + std::string(3998, 'x') + "''')", std::nullopt},
      {"literal of 4001 bytes", "INSERT INTO \"T\" (\"L\") VALUES('" + std::string(4001, 'x') + "')",
       rule::literal_too_long},
      {"national literal of 800 CJK characters", "INSERT INTO \"T\" (\"N\") VALUES(N'" + repeated(han, 800) + "')",
       std::nullopt},
      {"national literal of 801 CJK characters", "INSERT INTO \"T\" (\"N\") VALUES(N'" + repeated(han, 801) + "')",
       rule::literal_too_long},
      {"name of 30 bytes", "CREATE INDEX \"" + std::string(30, 'I') + "\" ON \"T\" (\"ID\")", std::nullopt},
      {"name of 31 bytes", "CREATE INDEX \"" + std::string(31, 'I') + "\" ON \"T\" (\"ID\")",
       rule::identifier_too_long},
      {"name of 31 bytes from 12.2 on", "CREATE INDEX \"" + std::string(31, 'I') + "\" ON \"T\" (\"ID\")", std::nullopt,
       128},
      {"name of 129 bytes from 12.2 on", "CREATE INDEX \"" + std::string(129, 'I') + "\" ON \"T\" (\"ID\")",
       rule::identifier_too_long, 128},
      {"name of 11 CJK characters", "CREATE TABLE \"" + repeated(han, 11) + "\" (\"A\" NUMBER)",
       rule::identifier_too_long},
      {"bare name of 31 bytes",
       "CREATE OR REPLACE TRIGGER " + std::string(22, 'T') +
           "__TRIGGER BEFORE INSERT ON "
           "\"T\" FOR EACH ROW BEGIN NULL; END;",
       rule::identifier_too_long},
      {"NUMBER(38,127)", "CREATE TABLE \"S\" (\"A\" NUMBER(38,127), \"B\" NUMBER(5,-84), \"C\" FLOAT(126))",
       std::nullopt},
      {"NUMBER(39)", "CREATE TABLE \"S\" (\"A\" NUMBER(39))", rule::size_out_of_range},
      {"scale 128", "CREATE TABLE \"S\" (\"A\" NUMBER(10,128))", rule::size_out_of_range},
      {"scale -85", "CREATE TABLE \"S\" (\"A\" NUMBER(10,-85))", rule::size_out_of_range},
      {"NVARCHAR2(2001)", "CREATE TABLE \"S\" (\"A\" NVARCHAR2(2001))", rule::size_out_of_range},
      {"RAW(0)", "CREATE TABLE \"S\" (\"A\" RAW(0))", rule::size_out_of_range},
      {"VARCHAR2(4001 CHAR)", "CREATE TABLE \"S\" (\"A\" VARCHAR2(4001 CHAR))", rule::size_out_of_range},
      {"TIMESTAMP(10)", "CREATE TABLE \"S\" (\"A\" TIMESTAMP(10))", rule::size_out_of_range},
      {"INTERVAL DAY(2) TO SECOND(10)", "CREATE TABLE \"S\" (\"A\" INTERVAL DAY(2) TO SECOND(10))",
       rule::size_out_of_range},
      {"a changed column's size", "ALTER TABLE \"T\" MODIFY (\"N\" NVARCHAR2(4000))", rule::size_out_of_range},
      {"DEFAULT after NOT NULL", "CREATE TABLE \"S\" (\"A\" NUMBER NOT NULL DEFAULT 1)", rule::default_after_not_null},
      {"NULL then DEFAULT", "ALTER TABLE \"T\" MODIFY \"ID\" NULL", std::nullopt},
      {"primary key over a CLOB", "ALTER TABLE \"T\" ADD CONSTRAINT \"PK_T\" PRIMARY KEY (\"ID\", \"C\")",
       rule::key_on_lob},
      {"unique key over a LONG", "ALTER TABLE \"T\" ADD CONSTRAINT \"UQ_T\" UNIQUE (\"L\")", rule::key_on_lob},
      {"index over a BLOB", "CREATE INDEX \"I_T\" ON \"T\" (\"B\" DESC)", rule::key_on_lob},
      {"index over a geometry", "CREATE UNIQUE INDEX \"I_T\" ON \"T\" (\"G\")", rule::key_on_lob},
      {"key in the table's own clause", "CREATE TABLE \"S\" (\"A\" CLOB, CONSTRAINT \"PK_S\" PRIMARY KEY (\"A\"))",
       rule::key_on_lob},
      {"key over a number", "ALTER TABLE \"T\" ADD CONSTRAINT \"PK_T\" PRIMARY KEY (\"ID\")", std::nullopt},
      {"raw into an object type", "INSERT INTO \"T\" (\"ID\", \"G\") VALUES(1, HEXTORAW('00FF'))", rule::value_form},
      {"text into a number", "INSERT INTO \"T\" (\"ID\") VALUES('12')", rule::value_form},
      {"number into a date", "INSERT INTO \"T\" (\"D\") VALUES(20210101)", rule::value_form},
      {"empty BLOB into a CLOB", "INSERT INTO \"T\" (\"C\") VALUES(EMPTY_BLOB())", rule::value_form},
      {"text default of a number", "CREATE TABLE \"S\" (\"A\" NUMBER DEFAULT 'x')", rule::value_form},
      {"29 February 2021", "INSERT INTO \"T\" (\"D\") VALUES(to_date('2021-02-29', 'YYYY-MM-DD'))",
       rule::date_out_of_range},
      {"year 0", "INSERT INTO \"T\" (\"D\") VALUES(to_date('0000-01-01 00:00:00', 'YYYY-MM-DD HH24:MI:SS'))",
       rule::date_out_of_range},
      {"year 10000", "INSERT INTO \"T\" (\"D\") VALUES(to_date('10000-01-01 00:00:00', 'YYYY-MM-DD HH24:MI:SS'))",
       rule::date_out_of_range},
      {"a year before 1",
       "INSERT INTO \"T\" (\"TS\") VALUES(TO_TIMESTAMP('-0044-03-15 00:00:00.000000000', "
       "'YYYY-MM-DD HH24:MI:SS.FF9'))",
       rule::date_out_of_range},
      {"hour 24", "INSERT INTO \"T\" (\"D\") VALUES(to_date('2000-01-01 24:00:00', 'YYYY-MM-DD HH24:MI:SS'))",
       rule::date_out_of_range},
      {"a terminator", "CREATE TABLE \"S\" (\"A\" NUMBER);", rule::terminator},
      {"a PL/SQL block ends with ';'", "CREATE OR REPLACE TRIGGER \"TR\" BEFORE INSERT ON \"T\" BEGIN NULL; END;",
       std::nullopt},
      {"a ';' inside a literal", "INSERT INTO \"T\" (\"N\") VALUES(N'a;')", std::nullopt},
  };
}

TEST(sql_lint, each_planted_fault_is_caught_and_each_sound_form_passes) {
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.label);
    // The checker remembers tables, so each row gets a new one: a row that alters T must not
    // change what the next is checked against.
    sql_lint::checker checker({c.identifier_bytes});
    // Teaches the checker the columns of T, and makes sure that a finding below comes from the
    // row's statement and not from shapes.
    ASSERT_TRUE(checker.check(shapes).empty());
    const auto found = checker.check(c.statement);
    if (!c.expected) {
      EXPECT_TRUE(found.empty()) << sql_lint::describe(found, {});
      continue;
    }
    // Guards found[0], which must not be read from an empty vector. A second finding fails too, so
    // a planted statement may break one rule only. A failure here also skips the remaining rows.
    ASSERT_EQ(found.size(), 1u) << sql_lint::describe(found, {});
    EXPECT_EQ(found[0].what, *c.expected) << sql_lint::describe(found, {});
  }
}

// What a CREATE TABLE declared holds for the statements after it, and
// only for its own table; findings are numbered by statement.
TEST(sql_lint, a_tables_columns_are_remembered_across_statements) {
  sql_lint::checker checker;
  // Both tables call their column V, so its type has to be looked up by table. The insert into B
  // lists no columns, so its value can be matched only through the declared order. UNKNOWN was
  // never created, and the same value gives no finding there.
  const std::vector<std::string> statements = {
      "CREATE TABLE \"A\" (\"V\" NUMBER)",
      "CREATE TABLE \"B\" (\"V\" SDO_GEOMETRY)",
      "INSERT INTO \"A\" (\"V\") VALUES(HEXTORAW('00'))",
      "INSERT INTO \"B\" VALUES(HEXTORAW('00'))",
      "INSERT INTO \"UNKNOWN\" (\"V\") VALUES(HEXTORAW('00'))",
  };
  const auto found = checker.check_all(statements);
  ASSERT_EQ(found.size(), 2u) << sql_lint::describe(found, statements);
  // Counted from zero: 2 is the insert into A, 3 the one into B.
  EXPECT_EQ(found[0].statement, 2u);
  EXPECT_EQ(found[1].statement, 3u);
  // NUMBER shows that A's own V was used; had B's later declaration replaced it, the text would
  // name another type.
  EXPECT_NE(sql_lint::describe(found, statements).find("value_form: raw bytes for column \"V\" of type NUMBER"),
            std::string::npos);
}

}  // namespace
