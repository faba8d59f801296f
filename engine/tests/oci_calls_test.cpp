// The OCI calls as the writer makes them: iterations 1 fetches the first row
// and reports OCI_NO_DATA when there is none, 0 only executes; defines of
// every external type the writer uses; indicators, truncation, errors and
// handles that are not (or no longer) handles.
#include "engine/tests/oci_client.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace engine_test {
namespace {

// Each test runs on its own fixture object, so it gets a new connected client, its own database
// path and one statement handle that prepare, define, execute and fetch share. These helpers pass
// every status through c.check, so after a failure the Oracle code and text can be read from c.
class oci_calls : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal assertion here makes gtest skip the test body, so no test runs its calls without a
    // connection.
    ASSERT_EQ(c.connect(new_database_path("calls")), OCI_SUCCESS) << c.error_text();
    OCIHandleAlloc(c.env(), reinterpret_cast<void**>(&stmt), OCI_HTYPE_STMT, 0, nullptr);
  }
  // Runs before the fixture's members are destroyed, so the statement goes while the environment
  // it was allocated from still exists.
  void TearDown() override { OCIHandleFree(stmt, OCI_HTYPE_STMT); }

  // Replaces whatever stmt held before, so one test can run several statements in turn. The length
  // is given in bytes: two for each UTF-16 code unit, without the terminator.
  sword prepare(const std::string& sql) {
    text = wide(sql);
    return c.check(OCIStmtPrepare(stmt, c.err(), reinterpret_cast<const OraText*>(text.c_str()),
                                  static_cast<ub4>(text.size() * 2), OCI_NTV_SYNTAX, OCI_DEFAULT));
  }
  // OCI allocates the define handle itself when given a null pointer, and it goes with the
  // statement, so nothing is freed here. Only addresses are registered: value, indicator and
  // length are written by a later execute or fetch and must still be alive then. The size is in
  // bytes.
  sword define(ub4 position, void* value, sb4 size, ub2 type, sb2* indicator, ub2* length = nullptr) {
    OCIDefine* d = nullptr;
    return c.check(OCIDefineByPos(stmt, &d, c.err(), position, value, size, type, indicator, length, nullptr, 0));
  }
  // For a query, iterations is the number of rows fetched into the defines, so they must be in
  // place before execute(1). For other statements it is how often they run, so an INSERT needs at
  // least 1.
  sword execute(ub4 iterations, ub4 mode = OCI_DEFAULT) {
    return c.check(OCIStmtExecute(c.svc(), stmt, c.err(), iterations, 0, nullptr, nullptr, mode));
  }
  sword fetch() { return c.check(OCIStmtFetch(stmt, c.err(), 1, OCI_FETCH_NEXT, OCI_DEFAULT)); }

  oci_client c;
  OCIStmt* stmt = nullptr;
  // A member and not a local of prepare, because OCI requires the statement text to stay in memory
  // while the statement is executed and fetched from.
  std::u16string text;
};

TEST_F(oci_calls, one_iteration_fetches_the_first_row_and_none_only_executes) {
  c.exec("CREATE TABLE \"T\" (\"N\" NUMBER(5))");
  sb4 value = -1;
  sb2 indicator = 0;
  // COUNT(*) over an empty table still gives one row, so execute(1) succeeds and replaces the -1
  // with 0. The plain select that follows has no row at all and ends in OCI_NO_DATA.
  ASSERT_EQ(prepare("SELECT COUNT(*) FROM \"T\""), OCI_SUCCESS);
  define(1, &value, 4, SQLT_INT, &indicator);
  EXPECT_EQ(execute(1), OCI_SUCCESS);
  EXPECT_EQ(value, 0);

  // Names without quotes are folded to upper case, so N and T here reach the quoted names of the
  // CREATE.
  ASSERT_EQ(prepare("select N from T"), OCI_SUCCESS);
  define(1, &value, 4, SQLT_INT, &indicator);
  EXPECT_EQ(execute(1), OCI_NO_DATA);

  c.insert("INSERT /*+ APPEND */ INTO \"T\" (\"N\") VALUES(7) RETURNING ROWID INTO :1");
  c.insert("INSERT /*+ APPEND */ INTO \"T\" (\"N\") VALUES(NULL) RETURNING ROWID INTO :1");
  // An ascending sort puts NULL last, which fixes the order checked below: first 7, then NULL.
  ASSERT_EQ(prepare("select N from T order by N"), OCI_SUCCESS);
  define(1, &value, 4, SQLT_INT, &indicator);
  // Value still holds 0 from the count above; resetting it to -1 makes a fetch during execute(0)
  // visible.
  value = -1;
  EXPECT_EQ(execute(0), OCI_SUCCESS);
  EXPECT_EQ(value, -1) << "no iterations: nothing fetched";
  EXPECT_EQ(fetch(), OCI_SUCCESS);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(indicator, 0);
  EXPECT_EQ(fetch(), OCI_SUCCESS);
  // A NULL is reported through the indicator alone, and the fetch still counts as a success. That
  // is why value is not checked for this row.
  EXPECT_EQ(indicator, -1);
  EXPECT_EQ(fetch(), OCI_NO_DATA);
  // Asking again after the end must repeat OCI_NO_DATA, not turn into an error or start over.
  EXPECT_EQ(fetch(), OCI_NO_DATA);
}

TEST_F(oci_calls, dates_timestamps_raw_and_long_raw_come_back_through_their_defines) {
  c.exec("CREATE TABLE \"T\" (\"D\" DATE, \"S\" TIMESTAMP, \"R\" RAW(3), \"L\" LONG RAW, \"F\" BINARY_DOUBLE)");
  ASSERT_TRUE(
      c.insert("INSERT /*+ APPEND */ INTO \"T\" (\"D\", \"S\", \"R\", \"L\", \"F\") VALUES("
               "to_date('2021-03-04 05:06:07', 'YYYY-MM-DD HH24:MI:SS'), to_timestamp('1999-12-31 "
               "23:59:58.5', 'YYYY-MM-DD HH24:MI:SS.FF'), 'ABCDEF', '0102', 2.5)"
               " RETURNING ROWID INTO :1"))
      << c.error_text();
  OCIDateTime* d = nullptr;
  OCIDateTime* s = nullptr;
  // The descriptors have to exist before the fetch, since a timestamp define takes the address of
  // the descriptor pointer and the fetch fills the descriptor behind it.
  OCIDescriptorAlloc(c.env(), reinterpret_cast<void**>(&d), OCI_DTYPE_TIMESTAMP, 0, nullptr);
  OCIDescriptorAlloc(c.env(), reinterpret_cast<void**>(&s), OCI_DTYPE_TIMESTAMP, 0, nullptr);
  unsigned char raw[8] = {};
  char16_t long_raw[32] = {};
  double f = 0;
  sb2 ind[5] = {};
  ub2 raw_length = 0;
  ASSERT_EQ(prepare("SELECT * FROM \"T\""), OCI_SUCCESS);
  // With no iterations nothing is fetched yet, so the defines may follow the execute, as they do
  // for a caller that must first learn the columns.
  ASSERT_EQ(execute(0), OCI_SUCCESS);
  define(1, &d, sizeof d, SQLT_TIMESTAMP, &ind[0]);
  define(2, &s, sizeof s, SQLT_TIMESTAMP, &ind[1]);
  // SQLT_BIN delivers the bytes themselves: the six hex digits ABCDEF become three bytes, and
  // raw_length receives that 3.
  define(3, raw, sizeof raw, SQLT_BIN, &ind[2], &raw_length);
  // The same kind of data asked for as SQLT_STR comes back as hex text instead: the two bytes 01
  // 02 become the four characters 0102, in UTF-16 like all text of this environment.
  define(4, long_raw, sizeof long_raw, SQLT_STR, &ind[3]);
  define(5, &f, sizeof f, SQLT_FLT, &ind[4]);
  ASSERT_EQ(fetch(), OCI_SUCCESS) << c.error_text();
  sb2 year = 0;
  ub1 month = 0, day = 0, hour = 0, minute = 0, second = 0;
  ub4 fraction = 0;
  OCIDateTimeGetDate(c.env(), c.err(), d, &year, &month, &day);
  OCIDateTimeGetTime(c.env(), c.err(), d, &hour, &minute, &second, &fraction);
  EXPECT_EQ((std::vector<int>{year, month, day, hour, minute, second}), (std::vector<int>{2021, 3, 4, 5, 6, 7}));
  // A DATE has whole seconds only, so its fraction is zero even when it is read through a
  // timestamp.
  EXPECT_EQ(fraction, 0u);
  OCIDateTimeGetTime(c.env(), c.err(), s, &hour, &minute, &second, &fraction);
  EXPECT_EQ(second, 58);
  // The fraction counts nanoseconds: .5 of a second is 500000000.
  EXPECT_EQ(fraction, 500000000u);
  EXPECT_EQ(raw_length, 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(raw), 3), "\xAB\xCD\xEF");
  EXPECT_EQ(narrow(long_raw), "0102");
  EXPECT_EQ(f, 2.5);
  OCIDescriptorFree(d, OCI_DTYPE_TIMESTAMP);
  OCIDescriptorFree(s, OCI_DTYPE_TIMESTAMP);
}

TEST_F(oci_calls, a_text_too_long_for_its_buffer_is_cut_with_a_warning) {
  c.exec("CREATE TABLE \"T\" (\"V\" VARCHAR2(20))");
  c.insert("INSERT /*+ APPEND */ INTO \"T\" (\"V\") VALUES('abcdef') RETURNING ROWID INTO :1");
  // Four code units are 8 bytes, which leaves room for three characters and the terminator, so
  // abcdef is cut to abc.
  char16_t buffer[4];
  sb2 indicator = 0;
  ASSERT_EQ(prepare("SELECT * FROM \"T\""), OCI_SUCCESS);
  define(1, buffer, sizeof buffer, SQLT_STR, &indicator);
  EXPECT_EQ(execute(1), OCI_SUCCESS_WITH_INFO);
  EXPECT_EQ(narrow(buffer), "abc");
  // The length is in bytes: six characters of two bytes each give 12.
  EXPECT_EQ(indicator, 12) << "the indicator holds the length before the cut";
}

TEST_F(oci_calls, statements_the_engine_does_not_run_are_oracle_errors) {
  // Each statement is paired with the number of its ORA error. No table T exists in this test, yet
  // GRANT and MERGE on it must answer 900 and not 942: the kind of statement is refused before its
  // table is looked up. An unknown schema, as in OTHER.T, answers like an unknown table.
  const std::pair<const char*, int> cases[] = {
      {"GRANT SELECT ON \"T\" TO \"PUBLIC\"", 900},
      {"CREATE OR REPLACE PACKAGE P AS END;", 900},
      {"ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY'", 900},
      {"MERGE INTO \"T\" USING DUAL ON (1 = 1) WHEN MATCHED THEN UPDATE SET \"A\" = 1", 900},
      {"UPDATE \"NOPE\" SET \"A\" = 1", 942},
      {"SELEC 1 FROM DUAL", 900},
      {"select * from dual;", 911},
      {"select 'open from dual", 1756},
      {"select \"open from dual", 1740},
      {"", 900},
      {"select * from \"NOPE\"", 942},
      {"select NOPE from dual", 904},
      {"select * from OTHER.T", 942},
  };
  for (const auto& [sql, error] : cases) {
    SCOPED_TRACE(sql);
    EXPECT_EQ(c.exec(sql), OCI_ERROR);
    EXPECT_EQ(c.error_code(), error) << c.error_text();
  }
  c.exec("GRANT SELECT ON \"T\" TO \"PUBLIC\"");
  // The number 900 is shared by many refusals, so the text has to name the statement that was
  // refused.
  EXPECT_NE(c.error_text().find("does not run GRANT"), std::string::npos) << c.error_text();
}

TEST_F(oci_calls, handles_that_are_not_handles_are_refused_without_a_crash) {
  char junk[64] = {};
  // Called without c.check, because the returned status is the whole answer: check reads error
  // details for OCI_ERROR only.
  EXPECT_EQ(OCIStmtExecute(c.svc(), reinterpret_cast<OCIStmt*>(junk), c.err(), 1, 0, nullptr, nullptr, 0),
            OCI_INVALID_HANDLE);
  EXPECT_EQ(OCIHandleFree(junk, OCI_HTYPE_STMT), OCI_INVALID_HANDLE);
  // The refusal must also leave the error handle intact, since the calls below still report
  // through it.
  EXPECT_EQ(OCIHandleFree(c.err(), OCI_HTYPE_STMT), OCI_INVALID_HANDLE) << "a handle of another type";
  OCIStmt* gone = nullptr;
  OCIHandleAlloc(c.env(), reinterpret_cast<void**>(&gone), OCI_HTYPE_STMT, 0, nullptr);
  OCIHandleFree(gone, OCI_HTYPE_STMT);
  EXPECT_EQ(OCIStmtFetch(gone, c.err(), 1, OCI_FETCH_NEXT, 0), OCI_INVALID_HANDLE);
  // This handle is live but was never prepared or executed, so the answer is an ordinary error
  // recorded in the error handle, and check can read its number.
  EXPECT_EQ(c.check(OCIStmtFetch(stmt, c.err(), 1, OCI_FETCH_NEXT, 0)), OCI_ERROR);
  EXPECT_EQ(c.error_code(), 24338) << "fetch before execute";
  sb4 code = 0;
  // Error records are numbered from 1 and the failed fetch left one, so asking for the second
  // finds nothing.
  EXPECT_EQ(OCIErrorGet(c.err(), 2, nullptr, &code, nullptr, 0, OCI_HTYPE_ERROR), OCI_NO_DATA);
}

// A handle the calls have just used, and found live, is refused once freed,
// in this thread or another, and the address of a freed handle taken by a
// new one of another type answers only as the new one. (Answering a freed
// handle as live reads freed memory: the sanitizer build reports it.)
TEST_F(oci_calls, a_freed_handle_is_refused_after_it_was_in_use) {
  c.exec("CREATE TABLE \"T\" (\"N\" NUMBER(5))");
  for (const bool other_thread : {false, true}) {
    SCOPED_TRACE(other_thread ? "freed by another thread" : "freed by this thread");
    OCIStmt* used = nullptr;
    OCIHandleAlloc(c.env(), reinterpret_cast<void**>(&used), OCI_HTYPE_STMT, 0, nullptr);
    const std::u16string sql = u"SELECT COUNT(*) FROM \"T\"";
    ASSERT_EQ(OCIStmtPrepare(used, c.err(), reinterpret_cast<const OraText*>(sql.c_str()),
                             static_cast<ub4>(sql.size() * 2), OCI_NTV_SYNTAX, OCI_DEFAULT),
              OCI_SUCCESS);
    // A successful execute shows that the library has accepted this handle as live just before it
    // is freed.
    ASSERT_EQ(OCIStmtExecute(c.svc(), used, c.err(), 0, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS);
    // The join makes sure that the other thread has finished freeing before this one uses the
    // pointer again.
    if (other_thread) std::thread([&] { OCIHandleFree(used, OCI_HTYPE_STMT); }).join();
    else OCIHandleFree(used, OCI_HTYPE_STMT);
    EXPECT_EQ(OCIStmtFetch(used, c.err(), 1, OCI_FETCH_NEXT, 0), OCI_INVALID_HANDLE);
    EXPECT_EQ(OCIStmtExecute(c.svc(), used, c.err(), 0, 0, nullptr, nullptr, OCI_DEFAULT), OCI_INVALID_HANDLE);
  }
  // Freed handles' addresses come back to new ones: each answers as what it is now.
  std::vector<OCIError*> errors;
  // The error handles are kept until the loop is over, so each round leaves one more address
  // occupied by a handle of the other type.
  for (int i = 0; i < 8; ++i) {
    OCIStmt* gone = nullptr;
    OCIHandleAlloc(c.env(), reinterpret_cast<void**>(&gone), OCI_HTYPE_STMT, 0, nullptr);
    // OCI_ERROR, for a fetch before execute, shows that the handle was recognised; a dead one
    // would give OCI_INVALID_HANDLE.
    EXPECT_EQ(OCIStmtFetch(gone, c.err(), 1, OCI_FETCH_NEXT, 0), OCI_ERROR) << "a live statement";
    OCIHandleFree(gone, OCI_HTYPE_STMT);
    OCIError* error = nullptr;
    OCIHandleAlloc(c.env(), reinterpret_cast<void**>(&error), OCI_HTYPE_ERROR, 0, nullptr);
    errors.push_back(error);
    // Whether the allocator hands the same address out again is its own choice, so the check
    // applies only in rounds where it does.
    if (static_cast<void*>(error) == static_cast<void*>(gone)) {
      EXPECT_EQ(OCIStmtFetch(reinterpret_cast<OCIStmt*>(error), c.err(), 1, OCI_FETCH_NEXT, 0), OCI_INVALID_HANDLE);
    }
  }
  for (OCIError* error : errors) EXPECT_EQ(OCIHandleFree(error, OCI_HTYPE_ERROR), OCI_SUCCESS);
}

TEST_F(oci_calls, describe_reports_count_names_and_statement_type) {
  c.exec("CREATE TABLE \"T\" (\"Mixed Case\" VARCHAR2(3), \"N\" NUMBER(3) NOT NULL)");
  // The unquoted n is reported as N, the quoted name keeps its case and its space, and the
  // expression is named by its upper-case text.
  auto columns = c.describe("select \"Mixed Case\", n, count(*) from \"T\" group by \"Mixed Case\", n");
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[0].name, "Mixed Case");
  EXPECT_EQ(columns[1].name, "N");
  EXPECT_EQ(columns[1].nullable, 0);
  EXPECT_EQ(columns[2].name, "COUNT(*)");
  EXPECT_EQ(columns[2].type, SQLT_NUM);
  ub2 type = 0;
  prepare("INSERT INTO \"T\" (\"N\") VALUES(1)");
  // The statement type is known from the prepare alone; the row count further down needs the
  // execute.
  OCIAttrGet(stmt, OCI_HTYPE_STMT, &type, nullptr, OCI_ATTR_STMT_TYPE, c.err());
  EXPECT_EQ(type, OCI_STMT_INSERT);
  ASSERT_EQ(execute(1, OCI_COMMIT_ON_SUCCESS), OCI_SUCCESS) << c.error_text();
  ub4 rows = 0;
  OCIAttrGet(stmt, OCI_HTYPE_STMT, &rows, nullptr, OCI_ATTR_ROW_COUNT, c.err());
  EXPECT_EQ(rows, 1u);
}

TEST_F(oci_calls, queries_over_one_table_keep_distinct_and_grouped_results) {
  c.exec("CREATE TABLE \"T\" (\"N\" NUMBER)");
  // The values 1, 1 and 2 make a lost or a kept duplicate show: DISTINCT, GROUP BY and UNION must
  // give two rows, the plain select all three.
  for (int n : {1, 1, 2})
    c.insert("INSERT /*+ APPEND */ INTO \"T\" (\"N\") VALUES(" + std::to_string(n) + ") RETURNING ROWID INTO :1");
  EXPECT_EQ(c.query("select distinct N from T order by N").size(), 2u);
  EXPECT_EQ(c.query("select N, count(*) from T group by N").size(), 2u);
  EXPECT_EQ(c.query("select N from T union select N from T").size(), 2u);
  auto rows = c.query("select N from T order by N desc");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(*rows[0][0], "2");
}

TEST_F(oci_calls, an_executed_query_that_was_never_fetched_does_not_hold_its_table) {
  c.exec("CREATE TABLE \"T\" (\"N\" NUMBER)");
  for (int i = 0; i < 3; ++i) c.insert("INSERT /*+ APPEND */ INTO \"T\" (\"N\") VALUES(1) RETURNING ROWID INTO :1");
  sb4 value = 0;
  sb2 indicator = 0;
  ASSERT_EQ(prepare("SELECT * FROM \"T\""), OCI_SUCCESS);
  define(1, &value, 4, SQLT_INT, &indicator);
  ASSERT_EQ(execute(0), OCI_SUCCESS);
  ASSERT_EQ(fetch(), OCI_SUCCESS);  // half read
  // Runs on a statement handle of its own, so stmt is still open with two of its three rows unread
  // when the table is dropped.
  EXPECT_EQ(c.exec("DROP TABLE \"T\" CASCADE CONSTRAINTS"), OCI_SUCCESS) << c.error_text();
  EXPECT_EQ(fetch(), OCI_NO_DATA) << "the dropped table's query has ended";
}

}  // namespace
}  // namespace engine_test

namespace engine_test {
namespace {

// Every prefix of the statements the writer sends is either run or refused
// with an Oracle error: the front end never reads past a statement's end.
TEST(bad_sql, every_prefix_of_a_statement_is_run_or_refused_cleanly) {
  oci_client c;
  ASSERT_EQ(c.connect(new_database_path("prefixes")), OCI_SUCCESS);
  // The order matters: the last prefix of each is the whole statement, so the table made by the
  // first is there for those that follow, and the DROP comes last.
  const std::string statements[] = {
      "CREATE TABLE \"T\" (\"A\" NUMBER(5, -2) DEFAULT 0 NOT NULL, \"B\" NVARCHAR2(10)  DEFAULT 'it''s', "
      "\"C\" TIMESTAMP(3), \"D\" CLOB)",
      "ALTER TABLE \"T\" ADD CONSTRAINT \"PK_T\" PRIMARY KEY (\"A\")",
      "CREATE INDEX \"IX\" ON \"T\" (\"B\", \"C\")",
      "INSERT /*+ APPEND */ INTO \"T\" (\"A\", \"B\", \"C\", \"D\") VALUES(-1.5e+02, N'x''y', "
      "to_timestamp('2020-01-02 03:04:05.250', 'YYYY-MM-DD HH24:MI:SS.FF3'), EMPTY_CLOB()) RETURNING ROWID INTO :1",
      "SELECT \"D\" FROM \"T\" WHERE ROWID='AAAAABAAAAAAAAAAAB' FOR UPDATE",
      "SELECT a.constraint_name, a.column_name FROM user_cons_columns a, user_constraints b WHERE "
      "a.table_name='T' AND a.constraint_name=b.constraint_name ORDER BY a.constraint_name, a.position",
      "ALTER TABLE \"T\" MODIFY \"B\" NVARCHAR2(20) DEFAULT 'z' NULL",
      "CREATE OR REPLACE VIEW V (X) AS select A from T where B = 'q'",
      "COMMENT ON COLUMN \"T\".\"B\" IS 'note'",
      "CREATE OR REPLACE TRIGGER T__TRIGGER BEFORE INSERT ON T FOR EACH ROW WHEN (new.A IS NULL) "
      "BEGIN select S.nextval into :new.A from dual; END;",
      "DROP TABLE \"T\" CASCADE CONSTRAINTS",
  };
  int refused = 0;
  for (const std::string& sql : statements) {
    // Starts at 0, the empty statement, and includes the full length. Some prefixes are complete
    // statements themselves, such as DROP TABLE "T", so a longer one can meet a changed database;
    // hence both success and refusal are accepted.
    for (std::size_t n = 0; n <= sql.size(); ++n) {
      sword s = c.exec(sql.substr(0, n), OCI_COMMIT_ON_SUCCESS);
      // OCI_NO_DATA is allowed because exec asks for one row, and a valid query may have none.
      ASSERT_TRUE(s == OCI_SUCCESS || s == OCI_ERROR || s == OCI_NO_DATA) << sql.substr(0, n);
      if (s == OCI_ERROR) {
        ++refused;
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // text begins with ORA-.
        ASSERT_EQ(c.error_text().rfind("ORA-", 0), 0u) << sql.substr(0, n) << ": " << c.error_text();
      }
    }
  }
  // Guards against a front end that accepts everything, with which the loop above would pass
  // without checking any error text.
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace engine_test
