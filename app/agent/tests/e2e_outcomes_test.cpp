// End to end: every outcome told as it is. A table skipped in skip mode is
// weighed against the dump; a run into the file an earlier run made finds
// the columns that run renamed; a table list's entry finds the dump's table
// whatever its letter case, and the table keeps the dump's name.
#include <sqlite3.h>

#include "app/agent/tests/e2e_fixture.h"

namespace {

const std::vector<std::string> formats{"--format=classic", "--format=datapump"};

// Leaves the first `kept` rows of `table`, as a run stopped half-way does.
void keep_first_rows(const std::string& db, const std::string& table, int kept) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  const std::string sql = "DELETE FROM \"" + table + "\" WHERE rowid > " + std::to_string(kept);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(h);
}

std::string write_list(const std::string& path, const std::string& lines) {
  e2e::write_file(path, lines);
  return "--tab_file=" + path;
}

}  // namespace

TEST_F(agent_e2e, skip_mode_after_an_interrupted_run_names_the_table_short_of_rows_and_ends_with_status_2) {
  for (const auto& format : formats) {
    SCOPED_TRACE(format);
    const std::string source = dump({"--preset=big", "--rows=300", format});
    const std::string db = dir + "/skip" + format.substr(9) + ".db";
    ASSERT_EQ(convert(source, db).status, 0);
    // Complete: left as it is, and the result claims no more than it knows.
    auto r = convert(source, db, {"--mode=2"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Converting table BIG (skipped: it exists in the target, holding 300 rows; the dump "
                         "holds 300)\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Tables: 0 converted, 0 failed, 1 skipped\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Result: everything converted arrived; 1 table was left as it was in the target "
                         "(skip mode).\n"),
              std::string::npos)
        << r.out;
    // An earlier run kept 92 of the 300 rows: skip mode leaves the table,
    // but says which rows of the dump are not in it.
    keep_first_rows(db, "BIG", 92);
    r = convert(source, db, {"--mode=2"});
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_NE(r.err.find("Error:\nBIG: the table exists in the target and is left as it is (skip mode), but it "
                         "holds 92 rows and the dump 300: 208 of the dump's rows are not in it\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("Table BIG (skipped: it exists in the target, holding 92 of the dump's 300 rows)\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Tables: 0 converted, 0 failed, 1 skipped (1 holding fewer rows than the dump)\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Result: not everything arrived (1 problem reported).\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("everything the dump held arrived"), std::string::npos) << r.out;
    EXPECT_EQ(e2e::row_count(db, "BIG"), 92);  // skip mode changes nothing
  }
}

TEST_F(agent_e2e, a_run_into_the_file_an_earlier_run_made_finds_the_columns_it_renamed) {
  for (const auto& format : formats) {
    SCOPED_TRACE(format);
    const std::string source = dump({"--preset=names", format});
    const std::string db = dir + "/again" + format.substr(9) + ".db";
    const std::string list = write_list(dir + "/odd.txt", "ODD_COLUMNS\n");
    // The first run creates the table; five of its columns get other names.
    auto r = convert(source, db, {list, "--tab_def"});
    ASSERT_EQ(r.status, 2) << r.err;
    ASSERT_NE(r.err.find("Column \"R&D\" is created as \"R_D\""), std::string::npos) << r.err;
    // The second adds the rows: each column is found under its new name.
    r = convert(source, db, {list, "--mode=1"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err.find("is not in the existing table"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("Converting table ODD_COLUMNS (added to the existing table; column Id as Id00000, R&D as "
                         "R_D, O'NEIL as O_NEIL, 2ND as A2ND, COLUMN_012345678901234567890123 as "
                         "COLUMN_0123456789012345678901; 2 rows stored)\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(e2e::query(db,
                         "select ID, Id00000, R_D, O_NEIL, A2ND, COLUMN_0123456789012345678901 from "
                         "ODD_COLUMNS order by ID"),
              (std::vector<std::vector<std::string>>{{"1", "mixed", "lab", "quote", "second", "long"},
                                                     {"2", "\\N", "\\N", "\\N", "\\N", "\\N"}}));
  }
}

TEST_F(agent_e2e, a_note_made_while_a_table_is_read_names_its_own_table_not_the_one_before) {
  // The classic reader leaves out EMP's descending index, and says so when
  // it sets EMP up; the table before it (HR.ORDERS) had a report too.
  const std::string source = dump({"--preset=keys", "--format=classic"});
  const std::string db = dir + "/keys.db";
  const auto r = convert(source, db);
  ASSERT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("Error:\nHR.ORDERS: Column \"R&D\" is created as \"R_D\""), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Error:\nTable \"EMP\": index \"I_EMP_HIRE_DESC\" is left out"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(": Table \"EMP\": index"), std::string::npos) << r.err;
}

TEST_F(agent_e2e, a_table_list_in_other_letter_case_converts_the_dumps_tables_under_their_own_names) {
  const std::string source = dump({"--preset=sample"});
  const std::string db = dir + "/case.db";
  const auto r = convert(source, db, {write_list(dir + "/list.txt", "Emp\ndept\n")});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Converting table EMP (14 rows stored)\nConverting table DEPT (4 rows stored)\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(e2e::tables_of(db), (std::vector<std::string>{"DEPT", "EMP"}));
  EXPECT_EQ(joined(e2e::compare(db, manifest_of(source), {"EMP", "DEPT"})), "");
}

TEST_F(agent_e2e, a_table_list_entry_that_fits_two_tables_in_case_alone_is_refused_by_name) {
  // The dump holds EMP and emp.
  const std::string source = dump({"--preset=names"});
  const std::string db = dir + "/two.db";
  const auto r = convert(source, db, {write_list(dir + "/list.txt", "Emp\nemp\n")});
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_NE(r.err.find("Error:\nEmp: the name matches more than one table of the dump in letter case alone (EMP, "
                       "emp): write it in the table list exactly as the dump does\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("Tables: 1 converted, 1 failed, 0 skipped\n"), std::string::npos) << r.out;
  EXPECT_EQ(e2e::query(db, "select EMPNO, ENAME from emp"),
            (std::vector<std::vector<std::string>>{{"11", "lower one"}}));
}
