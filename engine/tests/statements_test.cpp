// Every statement shape the Oracle writer sends, replayed in the order a
// conversion sends them, through the engine's OCI functions: each case gives
// the statement, how it is executed, and the Oracle error or rows expected.
#include "engine/tests/oci_client.h"

#include <gtest/gtest.h>

namespace engine_test {
namespace {

enum class how { exec, commit_exec, insert, query };

struct statement_case {
  statement_case(std::string sql, how run, int error = 0, std::vector<std::string> rows = {})
      : sql(std::move(sql)), run(run), error(error), rows(std::move(rows)) {}
  std::string sql;
  how run;
  int error;                      // expected ORA number, 0 for success
  std::vector<std::string> rows;  // query rows, columns joined by "|", NULL as "~"
};

std::string joined(const row& r) {
  std::string out;
  for (std::size_t i = 0; i < r.size(); ++i) out += (i ? "|" : "") + r[i].value_or("~");
  return out;
}

const char* const index_query =
    "SELECT user_indexes.index_name, user_indexes.uniqueness, user_ind_columns.column_name FROM "
    "user_ind_columns, user_indexes where user_ind_columns.table_name = 'EMP' AND user_indexes.generated='N' "
    "AND user_ind_columns.index_name = user_indexes.index_name AND user_ind_columns.table_name = "
    "user_indexes.table_name ORDER BY user_indexes.index_name, user_ind_columns.column_position";

const std::vector<statement_case>& writer_session() {
  static const std::vector<statement_case> cases = {
      {"select VIEW_NAME, TEXT from SYS.USER_VIEWS", how::query, 0, {}},
      {"SELECT a.constraint_name FROM user_cons_columns a, user_constraints b WHERE "
       "a.constraint_name=b.constraint_name AND b.constraint_type='P'",
       how::query,
       0,
       {}},
      {"select index_name FROM user_indexes", how::query, 0, {}},
      {"select TABLE_NAME, IOT_TYPE from user_tables where TEMPORARY='N' and NESTED='NO' and "
       "IOT_TYPE IS NULL OR IOT_TYPE='IOT'",
       how::query,
       0,
       {}},
      {"CREATE TABLE \"EMP\" (\"EMPNO\" NUMBER(4,0) NOT NULL, \"ENAME\" NVARCHAR2(10)  DEFAULT 'x', "
       "\"SAL\" NUMBER(7, 2) DEFAULT 0 NOT NULL, \"HIRED\" DATE, \"STAMP\" TIMESTAMP, \"CODE\" RAW(4), "
       "\"RATE\" NUMBER, \"NOTE\" LONG, \"CV\" CLOB, \"PHOTO\" BLOB, \"ROUNDED\" NUMBER(5, -2))",
       how::exec},
      {"CREATE TABLE \"EMP\" (\"A\" NUMBER)", how::exec, 955},
      {"ALTER TABLE \"EMP\" ADD CONSTRAINT \"PK_EMP\" PRIMARY KEY (\"EMPNO\")", how::exec},
      {"ALTER TABLE \"EMP\" ADD CONSTRAINT \"UQ_EMP\" UNIQUE (\"ENAME\", \"HIRED\")", how::exec},
      {"ALTER TABLE \"EMP\" ADD CONSTRAINT \"UQ_AGAIN\" UNIQUE (\"EMPNO\")", how::exec, 2261},
      // One key per set of columns, whatever their order; a unique index
      // over them in another order is an index of its own, over the same
      // list it is refused.
      {"ALTER TABLE \"EMP\" ADD CONSTRAINT \"UQ_TURNED\" UNIQUE (\"HIRED\", \"ENAME\")", how::exec, 2261},
      {"CREATE UNIQUE INDEX \"UQ_REV\" ON \"EMP\" (\"HIRED\", \"ENAME\")", how::exec},
      {"CREATE UNIQUE INDEX \"UQ_SAME\" ON \"EMP\" (\"ENAME\", \"HIRED\")", how::exec, 1408},
      {"CREATE INDEX \"IX_SAL\" ON \"EMP\" (\"SAL\", \"RATE\")", how::exec},
      {"CREATE INDEX \"IX_SAL2\" ON \"EMP\" (\"SAL\", \"RATE\")", how::exec, 1408},
      {"CREATE INDEX \"IX_NOTE\" ON \"EMP\" (\"NOTE\")", how::exec, 2327},
      {"select TABLE_NAME, IOT_TYPE from user_tables where TEMPORARY='N' and NESTED='NO' and "
       "IOT_TYPE IS NULL OR IOT_TYPE='IOT'",
       how::query,
       0,
       {"EMP|~"}},
      {"select TABLE_NAME from user_tables", how::query, 0, {"EMP"}},
      {"SELECT COUNT(*) FROM USER_TAB_COLUMNS WHERE table_name = 'EMP'", how::query, 0, {"11"}},
      {"SELECT COLUMN_NAME, DATA_TYPE FROM USER_TAB_COLUMNS WHERE table_name = 'EMP'",
       how::query,
       0,
       {"EMPNO|NUMBER", "ENAME|NVARCHAR2", "SAL|NUMBER", "HIRED|DATE", "STAMP|TIMESTAMP(6)", "CODE|RAW", "RATE|NUMBER",
        "NOTE|LONG", "CV|CLOB", "PHOTO|BLOB", "ROUNDED|NUMBER"}},
      {"select COLUMN_NAME, DATA_DEFAULT, DATA_TYPE from USER_TAB_COLUMNS where table_name = 'EMP' "
       "and DATA_DEFAULT is not null",
       how::query,
       0,
       {"ENAME|'x'|NVARCHAR2", "SAL|0|NUMBER"}},
      {"SELECT count(*) FROM user_constraints WHERE table_name='EMP' AND constraint_type='P'", how::query, 0, {"1"}},
      {"SELECT a.constraint_name, a.column_name FROM user_cons_columns a, user_constraints b WHERE "
       "a.table_name='EMP' AND a.constraint_name=b.constraint_name AND b.constraint_type='P' ORDER BY "
       "a.constraint_name, a.position",
       how::query,
       0,
       {"PK_EMP|EMPNO"}},
      {index_query,
       how::query,
       0,
       {"IX_SAL|NONUNIQUE|SAL", "IX_SAL|NONUNIQUE|RATE", "PK_EMP|UNIQUE|EMPNO", "UQ_EMP|UNIQUE|ENAME",
        "UQ_EMP|UNIQUE|HIRED", "UQ_REV|UNIQUE|HIRED", "UQ_REV|UNIQUE|ENAME"}},
      {"select count(*) from USER_CONSTRAINTS where R_CONSTRAINT_NAME='PK_EMP' and CONSTRAINT_TYPE='R'",
       how::query,
       0,
       {"0"}},
      {"select a.TABLE_NAME,a.CONSTRAINT_NAME,a.DELETE_RULE,b.COLUMN_NAME FROM USER_CONSTRAINTS a, "
       "USER_CONS_COLUMNS b WHERE a.CONSTRAINT_NAME=b.CONSTRAINT_NAME and a.CONSTRAINT_TYPE='R' and "
       "a.R_CONSTRAINT_NAME='PK_EMP'",
       how::query,
       0,
       {}},
      {"SELECT COUNT(*) FROM \"EMP\"", how::query, 0, {"0"}},
      {"INSERT /*+ APPEND */ INTO \"EMP\" (\"EMPNO\", \"ENAME\", \"SAL\", \"HIRED\", \"STAMP\", \"CODE\", "
       "\"RATE\", \"NOTE\", \"CV\", \"PHOTO\", \"ROUNDED\") VALUES(7369, 'O''Brien', 8.005e+02, "
       "to_date('1980-12-17 03:04:05', 'YYYY-MM-DD HH24:MI:SS'), to_timestamp('2020-01-02 03:04:05.250', "
       "'YYYY-MM-DD HH24:MI:SS.FF3'), '1A2B', 1.2500000000000000e+01, 'long text', EMPTY_CLOB(), "
       "EMPTY_BLOB(), 12351) RETURNING ROWID INTO :1",
       how::insert},
      {"INSERT /*+ APPEND */ INTO \"EMP\" (\"EMPNO\", \"HIRED\", \"CODE\") VALUES(7499, "
       "to_date('1999-12-31', 'YYYY-MM-DD'), HEXTORAW('00FF')) RETURNING ROWID INTO :1",
       how::insert},
      {"INSERT /*+ APPEND */ INTO \"EMP\" (\"EMPNO\") VALUES(7369) RETURNING ROWID INTO :1", how::insert, 1},
      {"INSERT /*+ APPEND */ INTO \"EMP\" (\"EMPNO\", \"SAL\") VALUES(1, 123456) RETURNING ROWID INTO :1", how::insert,
       1438},
      {"INSERT /*+ APPEND */ INTO \"EMP\" (\"EMPNO\", \"ENAME\") VALUES(2, 'eleven char') RETURNING ROWID "
       "INTO :1",
       how::insert, 12899},
      {"INSERT /*+ APPEND */ INTO \"EMP\" (\"EMPNO\", \"SAL\") VALUES(3, 'abc') RETURNING ROWID INTO :1", how::insert,
       1722},
      {"INSERT /*+ APPEND */ INTO \"EMP\" (\"ENAME\") VALUES('x') RETURNING ROWID INTO :1", how::insert, 1400},
      {"INSERT /*+ APPEND */ INTO \"EMP\" (\"EMPNO\", \"HIRED\") VALUES(4, to_date('1999-13-01', "
       "'YYYY-MM-DD')) RETURNING ROWID INTO :1",
       how::insert, 1843},
      {"INSERT /*+ APPEND */ INTO \"EMP\" (\"EMPNO\", \"HIRED\") VALUES(5, to_date('1999-12-01 10', "
       "'YYYY-MM-DD')) RETURNING ROWID INTO :1",
       how::insert, 1830},
      {"INSERT /*+ APPEND */ INTO \"EMP\" (\"EMPNO\", \"NOPE\") VALUES(6, 1) RETURNING ROWID INTO :1", how::insert,
       904},
      {"INSERT /*+ APPEND */ INTO \"NOPE\" (\"A\") VALUES(1) RETURNING ROWID INTO :1", how::insert, 942},
      {"SELECT COUNT(*) FROM \"EMP\"", how::query, 0, {"2"}},
      {"SELECT \"EMPNO\",\"ENAME\",\"SAL\",\"HIRED\",\"STAMP\",\"CODE\",\"RATE\",\"NOTE\",\"ROUNDED\" FROM "
       "\"EMP\" ORDER BY \"EMPNO\"",
       how::query,
       0,
       {"7369|O'Brien|800.5|1980-12-17 03:04:05|2020-01-02 03:04:05.250000|1A2B|12.5|long text|12400",
        "7499|x|0|1999-12-31 00:00:00|~|00FF|~|~|~"}},
      {"SELECT COUNT(*) FROM (SELECT * FROM \"EMP\")", how::query, 0, {"2"}},
      {"UPDATE \"EMP\" SET \"ENAME\"='Smith', \"RATE\"=1.5 WHERE \"EMPNO\"=7369 AND \"HIRED\"="
       "to_date('1980-12-17 03:04:05', 'YYYY-MM-DD HH24:MI:SS')",
       how::commit_exec},
      {"UPDATE \"EMP\" SET \"SAL\"=NULL WHERE \"EMPNO\"=7369", how::commit_exec, 1407},
      {"UPDATE \"EMP\" SET \"EMPNO\"=7499 WHERE \"EMPNO\"=7369", how::commit_exec, 1},
      {"SELECT \"ENAME\", \"RATE\" FROM \"EMP\" WHERE \"EMPNO\" = 7369", how::query, 0, {"Smith|1.5"}},
      {"ALTER TABLE \"EMP\" MODIFY \"SAL\" NULL", how::commit_exec},
      {"ALTER TABLE \"EMP\" MODIFY \"SAL\" NULL", how::commit_exec, 1451},
      {"ALTER TABLE \"EMP\" MODIFY \"EMPNO\" NULL", how::commit_exec, 1451},
      {"ALTER TABLE \"EMP\" MODIFY \"HIRED\" NVARCHAR2(20)  NULL", how::commit_exec, 1439},
      {"CREATE VIEW \"EMP_V\" (\"NO\", \"NAME\") AS\nselect EMPNO, ENAME from EMP where EMPNO > 7000", how::exec},
      {"select VIEW_NAME, TEXT from SYS.USER_VIEWS",
       how::query,
       0,
       {"EMP_V|select EMPNO, ENAME from EMP where EMPNO > 7000"}},
      {"SELECT * FROM \"EMP_V\"", how::query, 0, {"7369|Smith", "7499|x"}},
      {"COMMENT ON TABLE \"EMP\" IS 'people'", how::exec},
      {"COMMENT ON COLUMN \"EMP\".\"ENAME\" IS 'the name'", how::exec},
      {"COMMENT ON COLUMN \"EMP\".\"NOPE\" IS 'x'", how::exec, 904},
      {"GRANT SELECT ON \"EMP\" TO \"PUBLIC\"", how::exec, 900},
      {"CREATE TRIGGER \"T1\" BEFORE UPDATE ON \"EMP\" FOR EACH ROW BEGIN NULL; END;", how::exec, 900},
      {"CREATE PROCEDURE P AS BEGIN NULL; END;", how::exec, 900},
      {"DELETE FROM \"EMP\" WHERE \"EMPNO\"=7499", how::commit_exec},
      {"SELECT COUNT(*) FROM \"EMP\"", how::query, 0, {"1"}},
      {"DROP TABLE \"EMP\" CASCADE CONSTRAINTS", how::exec},
      {"DROP TABLE \"EMP\" CASCADE CONSTRAINTS", how::exec, 942},
      {"select TABLE_NAME from user_tables", how::query, 0, {}},
      {"select index_name FROM user_indexes", how::query, 0, {}},
  };
  return cases;
}

TEST(writer_statements, every_shape_in_the_order_a_conversion_sends_it) {
  oci_client c;
  ASSERT_EQ(c.connect(new_database_path("shapes")), OCI_SUCCESS) << c.error_text();
  for (const statement_case& k : writer_session()) {
    SCOPED_TRACE(k.sql);
    std::vector<row> rows;
    switch (k.run) {
      case how::exec: c.exec(k.sql); break;
      case how::commit_exec: c.exec(k.sql, OCI_COMMIT_ON_SUCCESS); break;
      case how::insert: c.insert(k.sql); break;
      case how::query: rows = c.query(k.sql); break;
    }
    EXPECT_EQ(c.error_code(), k.error) << c.error_text();
    if (k.error != 0) {
      char head[16];
      std::snprintf(head, sizeof head, "ORA-%05d: ", k.error);
      EXPECT_EQ(c.error_text().rfind(head, 0), 0u) << c.error_text();
    }
    if (k.run != how::query) continue;
    std::vector<std::string> got;
    for (const row& r : rows) got.push_back(joined(r));
    EXPECT_EQ(got, k.rows);
  }
}

TEST(writer_statements, version_banner_gives_release_11_2_0) {
  oci_client c;
  ASSERT_EQ(c.connect(new_database_path("banner")), OCI_SUCCESS);
  auto rows = c.query("select * from v$version");
  ASSERT_FALSE(rows.empty());
  const std::string banner = *rows.front().front();
  std::size_t at = banner.find(' ');
  std::string first_dotted;
  for (std::size_t start = 0; start < banner.size(); start = at + 1) {
    at = banner.find(' ', start);
    if (at == std::string::npos) at = banner.size();
    std::string piece = banner.substr(start, at - start);
    int a, b, d;
    if (!piece.empty() && std::isdigit(static_cast<unsigned char>(piece[0])) &&
        std::sscanf(piece.c_str(), "%d.%d.%d", &a, &b, &d) == 3) {
      first_dotted = piece;
      break;
    }
  }
  EXPECT_EQ(first_dotted, "11.2.0.4.0") << banner;
}

// A CREATE TABLE of 65,535 columns was read whole, each name compared with
// every earlier one, before the count was checked. The count now stops the
// statement at the 1001st column; 1000 columns are a table.
TEST(writer_statements, a_table_of_more_than_1000_columns_is_refused_before_its_columns_are_read) {
  oci_client c;
  ASSERT_EQ(c.connect(new_database_path("columns")), OCI_SUCCESS);
  auto create = [](const std::string& table, int columns) {
    std::string sql = "CREATE TABLE \"" + table + "\" (";
    for (int i = 1; i <= columns; ++i) sql += (i > 1 ? ", \"C" : "\"C") + std::to_string(i) + "\" NUMBER";
    return sql + ")";
  };
  EXPECT_EQ(c.exec(create("WIDEST", 65535)), OCI_ERROR);
  EXPECT_EQ(c.error_code(), 1792) << c.error_text();
  EXPECT_NE(c.error_text().find("WIDEST"), std::string::npos) << c.error_text();
  EXPECT_TRUE(c.query("SELECT TABLE_NAME FROM USER_TABLES WHERE TABLE_NAME = 'WIDEST'").empty());
  EXPECT_EQ(c.exec(create("WIDE", 1000)), OCI_SUCCESS) << c.error_text();
  EXPECT_EQ(*c.query("SELECT COUNT(*) FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'WIDE'")[0][0], "1000");
  // Names are still told apart: a repeated one is refused.
  EXPECT_EQ(c.exec("CREATE TABLE \"TWICE\" (\"A\" NUMBER, \"B\" NUMBER, \"A\" NUMBER)"), OCI_ERROR);
  EXPECT_EQ(c.error_code(), 957) << c.error_text();
}

}  // namespace
}  // namespace engine_test
