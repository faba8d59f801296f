// The dictionary views after each kind of data definition, compared with
// what Oracle's own dictionary shows for the same statements.
#include "engine/tests/oci_client.h"

#include <gtest/gtest.h>

namespace engine_test {
namespace {

// Runs data definitions through the OCI client and compares the dictionary views with expected
// rows, each flattened to one line of text. The fixture connects one client per test; run executes
// a statement and expects a given Oracle error number, 0 for success, while ask runs a query that
// must succeed and returns its lines. Columns are joined by a bar and a NULL becomes a tilde, so
// LOC, Y, NULL reads LOC|Y|~. Statements in a test build on each other's tables, so their order
// matters.
std::vector<std::string> lines(const std::vector<row>& rows) {
  std::vector<std::string> out;
  for (const row& r : rows) {
    std::string line;
    for (std::size_t i = 0; i < r.size(); ++i) line += (i ? "|" : "") + r[i].value_or("~");
    out.push_back(line);
  }
  return out;
}

class dictionary : public ::testing::Test {
 protected:
  // The tests reuse names such as T and P and count whole views, so each needs a database that
  // doesn't hold them yet. ASSERT stops the test here if the connection fails.
  void SetUp() override { ASSERT_EQ(c.connect(new_database_path("dict")), OCI_SUCCESS) << c.error_text(); }
  std::vector<std::string> ask(const std::string& sql) {
    auto rows = lines(c.query(sql));
    EXPECT_EQ(c.error_code(), 0) << sql << ": " << c.error_text();
    return rows;
  }
  // A mismatch is recorded but doesn't stop the test, so one wrong error number may bring further
  // failures from the statements that depend on it.
  void run(const std::string& sql, int error = 0) {
    c.exec(sql);
    EXPECT_EQ(c.error_code(), error) << sql << ": " << c.error_text();
  }
  oci_client c;
};

using V = std::vector<std::string>;

TEST_F(dictionary, inline_keys_get_generated_names_and_make_columns_not_null) {
  run("CREATE TABLE dept (deptno NUMBER(2) PRIMARY KEY, dname VARCHAR2(14) UNIQUE, loc VARCHAR2(13) DEFAULT 'x' )");
  EXPECT_EQ(ask("select TABLE_NAME from user_tables"), V{"DEPT"});
  EXPECT_EQ(ask("select COLUMN_NAME, NULLABLE, DATA_DEFAULT from user_tab_columns order by column_id"),
            (V{"DEPTNO|N|~", "DNAME|Y|~", "LOC|Y|'x'"}));
  // The comparison in the select list comes back as 1 when a key's index bears the key's own name,
  // which checks the pairing without knowing the generated names.
  auto constraints =
      ask("select CONSTRAINT_TYPE, GENERATED, INDEX_NAME = CONSTRAINT_NAME from user_constraints "
          "order by constraint_type");
  EXPECT_EQ(constraints, (V{"P|GENERATED NAME|1", "U|GENERATED NAME|1"}));
  auto names = ask("select CONSTRAINT_NAME from user_constraints");
  // Only the prefix is compared, since the rest of a generated name isn't fixed.
  for (const std::string& n : names) EXPECT_EQ(n.rfind("SYS_C", 0), 0u) << n;
  EXPECT_EQ(ask("select UNIQUENESS, GENERATED from user_indexes"), (V{"UNIQUE|Y", "UNIQUE|Y"}));
  EXPECT_EQ(ask("select count(*) from user_indexes where generated='N'"), V{"0"});
}

// A LOB or LONG column keeps its NOT NULL: the dictionary shows it and a
// NULL is refused, while an empty LOB is a value.
TEST_F(dictionary, lob_columns_keep_not_null) {
  run("CREATE TABLE \"PRODUCT_IMAGES\" (\"ID\" NUMBER, \"IMAGE\" BLOB NOT NULL, \"NOTE\" CLOB NOT NULL, "
      "\"OLD\" LONG NOT NULL)");
  EXPECT_EQ(ask("select COLUMN_NAME, NULLABLE from user_tab_columns order by column_id"),
            (V{"ID|Y", "IMAGE|N", "NOTE|N", "OLD|N"}));
  // Each refused row leaves a different NOT NULL column NULL, with the others filled, so error
  // 1400 can come from that column alone. The query at the end shows that no refused row was kept.
  run("INSERT INTO \"PRODUCT_IMAGES\" VALUES (1, NULL, EMPTY_CLOB(), 'x')", 1400);
  run("INSERT INTO \"PRODUCT_IMAGES\" VALUES (2, EMPTY_BLOB(), NULL, 'x')", 1400);
  run("INSERT INTO \"PRODUCT_IMAGES\" VALUES (3, EMPTY_BLOB(), EMPTY_CLOB(), NULL)", 1400);
  run("INSERT INTO \"PRODUCT_IMAGES\" VALUES (4, EMPTY_BLOB(), EMPTY_CLOB(), 'x')");
  EXPECT_EQ(ask("select ID from \"PRODUCT_IMAGES\""), V{"4"});
}

TEST_F(dictionary, named_keys_and_indexes_appear_with_their_columns_in_order) {
  run("CREATE TABLE \"Emp\" (\"Id\" NUMBER(10), \"B\" VARCHAR2(5), \"A\" DATE)");
  run("ALTER TABLE \"Emp\" ADD CONSTRAINT \"PK_Emp\" PRIMARY KEY (\"Id\")");
  run("ALTER TABLE \"Emp\" ADD CONSTRAINT \"UQ\" UNIQUE (\"B\", \"A\")");
  // The columns are named in the reverse of their table order, so the positions read back below
  // must come from the index definition and not from the table.
  run("CREATE INDEX \"IX\" ON \"Emp\" (\"A\", \"B\")");
  run("CREATE UNIQUE INDEX \"UX\" ON \"Emp\" (\"A\")");
  EXPECT_EQ(ask("select TABLE_NAME from user_tables"), V{"Emp"});
  EXPECT_EQ(ask("select CONSTRAINT_NAME, CONSTRAINT_TYPE, TABLE_NAME, GENERATED, INDEX_NAME from "
                "user_constraints order by constraint_name"),
            (V{"PK_Emp|P|Emp|USER NAME|PK_Emp", "UQ|U|Emp|USER NAME|UQ"}));
  EXPECT_EQ(
      ask("select CONSTRAINT_NAME, COLUMN_NAME, POSITION from user_cons_columns order by constraint_name, position"),
      (V{"PK_Emp|Id|1", "UQ|B|1", "UQ|A|2"}));
  // Four indexes from two CREATE INDEX statements: each named key brings a unique index of its own
  // name, and it counts as named by the user.
  EXPECT_EQ(ask("select INDEX_NAME, TABLE_NAME, UNIQUENESS, GENERATED from user_indexes order by index_name"),
            (V{"IX|Emp|NONUNIQUE|N", "PK_Emp|Emp|UNIQUE|N", "UQ|Emp|UNIQUE|N", "UX|Emp|UNIQUE|N"}));
  EXPECT_EQ(ask("select INDEX_NAME, COLUMN_NAME, COLUMN_POSITION from user_ind_columns where index_name = 'IX'"),
            (V{"IX|A|1", "IX|B|2"}));
  // Id was declared without NOT NULL; the primary key added later is what makes it N.
  EXPECT_EQ(ask("select NULLABLE from user_tab_columns where column_name = 'Id'"), V{"N"});
  // Index names and constraint names are their own namespace: a table may
  // share a name with an index.
  run("CREATE TABLE \"IX\" (\"C\" NUMBER)");
  // Both index names are taken, the second by the index behind a primary key (955). A constraint
  // name already in use gives 2264, and a second primary key on a table gives 2260 whatever its
  // name.
  run("CREATE INDEX \"IX\" ON \"IX\" (\"C\")", 955);
  run("CREATE INDEX \"PK_Emp\" ON \"IX\" (\"C\")", 955);
  run("ALTER TABLE \"IX\" ADD CONSTRAINT \"UQ\" UNIQUE (\"C\")", 2264);
  run("ALTER TABLE \"Emp\" ADD CONSTRAINT \"PK2\" PRIMARY KEY (\"B\")", 2260);
  // Case matters for quoted names; unquoted names are upper-cased.
  run("select * from emp", 942);
  run("select * from \"Emp\"");
}

TEST_F(dictionary, drop_removes_the_table_its_keys_and_the_foreign_keys_that_point_at_it) {
  run("CREATE TABLE \"P\" (\"ID\" NUMBER NOT NULL)");
  run("ALTER TABLE \"P\" ADD CONSTRAINT \"PK_P\" PRIMARY KEY (\"ID\")");
  run("CREATE TABLE \"C\" (\"PID\" NUMBER)");
  run("ALTER TABLE \"C\" ADD CONSTRAINT \"FK_C\" FOREIGN KEY (\"PID\") REFERENCES \"P\" (\"ID\") ON DELETE CASCADE");
  EXPECT_EQ(ask("select a.TABLE_NAME,a.CONSTRAINT_NAME,a.DELETE_RULE,b.COLUMN_NAME FROM USER_CONSTRAINTS a, "
                "USER_CONS_COLUMNS b WHERE a.CONSTRAINT_NAME=b.CONSTRAINT_NAME and a.CONSTRAINT_TYPE='R' and "
                "a.R_CONSTRAINT_NAME='PK_P'"),
            V{"C|FK_C|CASCADE|PID"});
  // A CHECK constraint is refused with 900 and must leave no trace: the count of constraints after
  // the drop is 0 although table C is still there.
  run("ALTER TABLE \"C\" ADD CONSTRAINT \"CK\" CHECK (\"PID\" > 0)", 900);
  run("DROP TABLE \"P\" CASCADE CONSTRAINTS");
  EXPECT_EQ(ask("select TABLE_NAME from user_tables"), V{"C"});
  // C survives but its foreign key doesn't, because the key it pointed at went with P.
  EXPECT_EQ(ask("select count(*) from user_constraints"), V{"0"});
  EXPECT_EQ(ask("select count(*) from user_indexes"), V{"0"});
  EXPECT_EQ(ask("select count(*) from user_tab_columns where table_name = 'P'"), V{"0"});
  // The name is free again, and so is the key's name.
  run("CREATE TABLE \"P\" (\"ID\" NUMBER)");
  run("ALTER TABLE \"P\" ADD CONSTRAINT \"PK_P\" PRIMARY KEY (\"ID\")");
}

TEST_F(dictionary, modify_changes_nullability_and_default_but_not_the_type_of_a_column_with_values) {
  run("CREATE TABLE \"T\" (\"K\" NUMBER(3) NOT NULL, \"V\" VARCHAR2(10) NOT NULL)");
  // The row matters: with a value in K, changing its type is refused with 1439 further down.
  c.insert("INSERT /*+ APPEND */ INTO \"T\" (\"K\", \"V\") VALUES(1, 'a') RETURNING ROWID INTO :1");
  run("ALTER TABLE \"T\" MODIFY \"V\" NULL");
  EXPECT_EQ(ask("select NULLABLE from user_tab_columns where column_name = 'V'"), V{"Y"});
  // V is already nullable, so repeating NULL gives 1451. The same change without NULL then passes,
  // and the length and default are read only after that.
  run("ALTER TABLE \"T\" MODIFY \"V\" VARCHAR2(20) DEFAULT 'z' NULL", 1451);
  run("ALTER TABLE \"T\" MODIFY \"V\" VARCHAR2(20) DEFAULT 'z'");
  EXPECT_EQ(ask("select DATA_LENGTH, DATA_DEFAULT from user_tab_columns where column_name = 'V'"), V{"20|'z'"});
  run("ALTER TABLE \"T\" MODIFY \"K\" DATE", 1439);
  // Allowed because the one row holds a value in V; repeating it gives 1442.
  run("ALTER TABLE \"T\" MODIFY \"V\" NOT NULL");
  run("ALTER TABLE \"T\" MODIFY \"V\" NOT NULL", 1442);
  run("ALTER TABLE \"T\" MODIFY \"NOPE\" NULL", 904);
  run("ALTER TABLE \"NOPE\" MODIFY \"V\" NULL", 942);
}

TEST_F(dictionary, views_comments_and_the_auto_increment_sequence_and_trigger) {
  run("CREATE TABLE \"T\" (\"ID\" NUMBER(10), \"NAME\" VARCHAR2(10))");
  run("CREATE SEQUENCE \"T_0\" INCREMENT BY 1 START WITH 1 MAXVALUE 1.0E28 MINVALUE 1 NOCYCLE NOCACHE ORDER");
  run("CREATE SEQUENCE \"T_0\" INCREMENT BY 1 START WITH 1 MAXVALUE 1.0E28 MINVALUE 1 NOCYCLE NOCACHE ORDER", 955);
  // The trigger draws from the sequence only when ID is NULL. Leaving the column out and giving
  // NULL both count, so the first two rows get 1 and 2, while the third keeps its 40.
  run("CREATE OR REPLACE TRIGGER T__TRIGGER BEFORE INSERT ON T FOR EACH ROW WHEN (new.ID IS NULL) "
      "BEGIN select T_0.nextval into :new.ID from dual; END;");
  c.insert("INSERT /*+ APPEND */ INTO \"T\" (\"NAME\") VALUES('a') RETURNING ROWID INTO :1");
  c.insert("INSERT /*+ APPEND */ INTO \"T\" (\"ID\", \"NAME\") VALUES(NULL, 'b') RETURNING ROWID INTO :1");
  c.insert("INSERT /*+ APPEND */ INTO \"T\" (\"ID\", \"NAME\") VALUES(40, 'c') RETURNING ROWID INTO :1");
  EXPECT_EQ(ask("select ID, NAME from T order by ID"), (V{"1|a", "2|b", "40|c"}));

  run("CREATE VIEW \"V\" (\"N\") AS select NAME from T where ID < 10");
  run("CREATE VIEW \"V\" AS select NAME from T", 955);
  // The unquoted V is the same view as "V". The replacement has no column list, so the old column
  // N gives way to NAME and ID, whose types come from the table.
  run("CREATE OR REPLACE VIEW V AS select NAME, ID from T");
  EXPECT_EQ(ask("select VIEW_NAME, TEXT from SYS.USER_VIEWS"), V{"V|select NAME, ID from T"});
  EXPECT_EQ(ask("select COLUMN_NAME, DATA_TYPE from USER_TAB_COLUMNS where table_name = 'V'"),
            (V{"NAME|VARCHAR2", "ID|NUMBER"}));
  run("CREATE VIEW \"W\" AS select NOPE from T", 904);
  run("CREATE VIEW \"W\" AS select * from NOPE", 942);
  run("COMMENT ON TABLE \"T\" IS 'it''s'");
  run("COMMENT ON COLUMN T.NAME IS 'name'");
  EXPECT_EQ(ask("select TABLE_NAME, COMMENTS from user_tab_comments"), V{"T|it's"});
  EXPECT_EQ(ask("select COLUMN_NAME, COMMENTS from user_col_comments"), V{"NAME|name"});
  run("COMMENT ON TABLE \"NOPE\" IS 'x'", 942);
}

// exp writes a view's query in parentheses, over several lines, and ends it
// with the view's clause; the engine's views take no writes, so the clause
// only has to be read, and USER_VIEWS shows the query without it.
TEST_F(dictionary, view_clauses_that_exp_writes_are_read_and_the_view_answers) {
  run("CREATE TABLE \"T\" (\"ID\" NUMBER(10), \"NAME\" VARCHAR2(10))");
  c.insert("INSERT /*+ APPEND */ INTO \"T\" (\"ID\", \"NAME\") VALUES(1, 'a') RETURNING ROWID INTO :1");
  // This row lies outside the views' ID < 10, so an answer of just a shows that the condition
  // survived the parsing.
  c.insert("INSERT /*+ APPEND */ INTO \"T\" (\"ID\", \"NAME\") VALUES(20, 'b') RETURNING ROWID INTO :1");
  struct view_case {
    std::string tail;  // after the query
    std::string query = "select NAME from T where ID < 10";
    int error = 0;
  };
  // The cases cover both clauses, with and without a constraint name, and queries whose own
  // parentheses or leading WITH must not be taken for the clause. The last five are malformed: a
  // missing keyword gives 905, a missing name 904 and text left over 933.
  const std::vector<view_case> cases = {
      {"WITH CHECK OPTION"},
      {"with read only"},
      {"WITH CHECK OPTION CONSTRAINT \"V_CHECK\""},
      {"\nWITH READ ONLY CONSTRAINT v_ro\n"},
      {"", "(select NAME from T\n  where ID < 10\n  )"},
      {"\nWITH CHECK OPTION", "((select NAME from T where ID < 10))"},
      {"WITH CHECK OPTION", "(select NAME from T where ID in (select ID from T where ID < 10))"},
      {"WITH CHECK OPTION", "with S as (select NAME, ID from T) select NAME from S where ID < 10"},
      {"WITH CHECK", "select NAME from T where ID < 10", 905},
      {"WITH READ CONSTRAINT C", "select NAME from T where ID < 10", 905},
      {"WITH READ ONLY CONSTRAINT", "select NAME from T where ID < 10", 904},
      {"WITH READ ONLY EXTRA", "select NAME from T where ID < 10", 933},
      {"WITH CHECK OPTION WITH READ ONLY", "select NAME from T where ID < 10", 933},
  };
  for (const view_case& v : cases) {
    SCOPED_TRACE(v.query + " " + v.tail);
    // The newline keeps query and clause apart. Each good case replaces the view of the one
    // before.
    run("CREATE OR REPLACE VIEW \"V\" (\"N\") AS \n" + v.query + "\n" + v.tail, v.error);
    if (v.error) continue;
    EXPECT_EQ(ask("select N from V"), V{"a"});
    // The text must match exactly, with its parentheses and inner line breaks but without the
    // clause or the line breaks around it.
    EXPECT_EQ(ask("select TEXT from USER_VIEWS where VIEW_NAME = 'V'"), V{v.query});
  }
}

// A view over NUMBERs answers as Oracle's does: a division never truncates,
// whatever its operands hold (a Northwind view's Sum(UnitPrice*Quantity*
// (1-Discount)/100*100) is 168 for a line of 14 x 12, not 100), and a
// quotient Oracle gives as an integer reads back as that integer.
TEST_F(dictionary, a_view_over_numbers_divides_as_oracle_does) {
  run("CREATE TABLE \"LINES\" (\"ID\" NUMBER(4), \"PRICE\" NUMBER, \"QTY\" NUMBER(5), \"DISCOUNT\" NUMBER)");
  for (const char* values : {"1, 14, 12, 0", "2, 42, 5, 0.25", "3, 7, 1, NULL"})
    c.insert(std::string("INSERT /*+ APPEND */ INTO \"LINES\" (\"ID\", \"PRICE\", \"QTY\", \"DISCOUNT\") VALUES(") +
             values + ") RETURNING ROWID INTO :1");
  run("CREATE VIEW \"ORDER_TOTAL\" (\"TOTAL\") AS\nSELECT Sum(PRICE*QTY*(1-DISCOUNT)/100*100) FROM LINES");
  // 14*12 is 168 and 42*5*0.75 is 157.5. The third line's NULL discount makes its product NULL,
  // which Sum skips, leaving 325.5.
  EXPECT_EQ(ask("select TOTAL from ORDER_TOTAL"), V{"325.5"});

  struct quotient {
    std::string expression;  // over LINES where ID = 1 (PRICE 14, QTY 12)
    std::string oracle;      // what Oracle answers
  };
  // Most of these would show a truncated step: PRICE/4/2 would give 1 instead of 1.75, and
  // 1+QTY/8*2 would give 3 instead of 4. PRICE/QTY*QTY must come back as exactly 14 although 14/12
  // has no finite decimal form.
  const std::vector<quotient> cases = {
      {"QTY/5", "2.4"}, {"-QTY/5", "-2.4"},    {"PRICE/QTY*QTY", "14"},  {"QTY/4", "3"},
      {"7/2", "3.5"},   {"PRICE/4/2", "1.75"}, {"(QTY+3)/(2*5)", "1.5"}, {"1+QTY/8*2", "4"},
  };
  for (const quotient& q : cases) {
    SCOPED_TRACE(q.expression);
    run("CREATE OR REPLACE VIEW \"Q\" (\"R\") AS SELECT " + q.expression + " FROM LINES WHERE ID = 1");
    EXPECT_EQ(ask("select R from Q"), V{q.oracle});
  }
  // NVL is answered where a NULL stands.
  EXPECT_EQ(ask("select NVL(DISCOUNT, 1)/4 from LINES where ID = 3"), V{".25"});
}

}  // namespace
}  // namespace engine_test
