// End to end: a run tells the whole truth. Statements from a dump never
// change what the dump did not create; a table's failure ends that table
// only; a target that cannot take more stops the run with what it stored
// kept; the summary and the exit status say what was lost.
#include <sys/stat.h>

#include "ORA/ora_engi.h"
#include "TK/tk_utils.h"
#include "UDB/udb_db.h"
#include "app/agent/tests/e2e_fixture.h"

namespace {

void run_in_target(const std::string& db, const std::vector<std::u16string>& statements) {
  ora_engine engine;
  auto target = engine.open_db(u"", u"scott", u"", u"", tk_utf8_to_ucs2(db));
  for (const auto& sql : statements) target->query(sql);
}

std::string at_line(const std::string& text, const std::string& start) {
  const auto at = text.find(start);
  if (at == std::string::npos) return {};
  return text.substr(at, text.find('\n', at) - at);
}

}  // namespace

TEST_F(agent_e2e, statements_that_change_or_remove_data_or_objects_are_never_run_from_a_dump) {
  const std::string db = dir + "/hostile.db";
  run_in_target(db, {u"CREATE TABLE \"IMPORTANT\" (\"K\" NUMBER, \"V\" VARCHAR2(10))",
                     u"INSERT INTO \"IMPORTANT\" (\"K\", \"V\") VALUES (1, 'kept')",
                     u"INSERT INTO \"IMPORTANT\" (\"K\", \"V\") VALUES (2, 'also')"});
  const auto r = convert(dump({"--preset=destructive"}), db, {"--convert_sql"});
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_EQ(e2e::query(db, "select K, V from IMPORTANT order by K"),
            (std::vector<std::vector<std::string>>{{"1", "kept"}, {"2", "also"}}));
  // Each is named with its first line and why. (The reader may leave the
  // ALTER TABLE ... DROP out already; it never runs either way.)
  for (const std::string first_line : {"DELETE FROM \"IMPORTANT\"", "UPDATE \"IMPORTANT\" SET \"V\" = 0",
                                       "DROP TABLE \"IMPORTANT\" CASCADE CONSTRAINTS",
                                       "GRANT SELECT ON \"EMP\" TO \"PUBLIC\"; DELETE FROM \"IMPORTANT\""}) {
    const auto at = r.err.find("): " + first_line + "\n");
    ASSERT_NE(at, std::string::npos) << first_line << "\n" << r.err;
    EXPECT_NE(r.err.rfind("Error:\nStatement #", at), std::string::npos);
    EXPECT_NE(r.err.substr(r.err.rfind("Statement #", at), 40).find(" left out ("), std::string::npos);
  }
  EXPECT_EQ(r.err.find(" failed: "), std::string::npos) << r.err;
  // The harmless ones ran: the sequence and the view.
  EXPECT_NE(r.out.find("Statements: 2 run, 0 failed, "), std::string::npos) << r.out;
  EXPECT_EQ(e2e::query(db, "select count(*) from EMP_NAMES")[0][0], "14");
}

// Everything the target holds of `objects`: their SQLite definitions and
// rows, and their entries in the engine's dictionary (columns, keys,
// indexes, views, triggers, comments).
static std::vector<std::vector<std::string>> snapshot(const std::string& db, const std::vector<std::string>& objects) {
  std::string names;
  for (const auto& o : objects) names += (names.empty() ? "'" : ", '") + o + "'";
  std::vector<std::vector<std::string>> all;
  const auto add = [&](const std::string& sql) {
    const auto rows = e2e::query(db, sql);
    all.push_back({sql});
    all.insert(all.end(), rows.begin(), rows.end());
  };
  add("select type, name, tbl_name, sql from sqlite_master where tbl_name in (" + names + ") order by name");
  for (const auto& o : objects)
    if (o != "STAFF") add("select * from \"" + o + "\" order by 1");
  add("select * from _tessaly_objects where object_name in (" + names + ") order by 1");
  for (const char* catalog : {"_tessaly_columns", "_tessaly_constraints", "_tessaly_cons_columns", "_tessaly_indexes",
                              "_tessaly_ind_columns", "_tessaly_triggers", "_tessaly_comments"})
    add(std::string("select * from ") + catalog + " where table_name in (" + names + ") order by 1, 2");
  add("select * from _tessaly_views where view_name in (" + names + ")");
  return all;
}

// Regression: statements from a dump that holds only SALGRADE, merged into a
// target that holds DEPT, EMP, BONUS and a view, added a unique key to DEPT
// and an index to BONUS, replaced the view, overwrote EMP's comments and put
// an auto-increment trigger on EMP. Each is now left out and named; the
// statements about what the run created (and new objects) still run.
TEST_F(agent_e2e, statements_from_a_dump_leave_what_the_run_did_not_create_as_it_was) {
  const std::string db = dir + "/merge.db";
  ASSERT_EQ(convert(dump({"--preset=sample", "--tables=DEPT,EMP,BONUS"}), db).status, 0);
  run_in_target(db, {u"CREATE VIEW \"STAFF\" (\"ENAME\") AS SELECT ENAME FROM EMP",
                     u"COMMENT ON TABLE \"EMP\" IS 'the staff'", u"COMMENT ON COLUMN \"EMP\".\"SAL\" IS 'monthly'"});
  const std::vector<std::string> users = {"DEPT", "EMP", "BONUS", "STAFF"};
  const auto before = snapshot(db, users);
  const auto r = convert(dump({"--preset=foreign_statements"}), db, {"--mode=1", "--convert_sql"});
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_EQ(snapshot(db, users), before);
  for (const std::string line :
       {"Statement #1 left out (it would change \"DEPT\", which this run did not create): ALTER TABLE \"DEPT\"",
        "Statement #2 left out (it would change \"BONUS\", which this run did not create): CREATE INDEX",
        "Statement #3 left out (it would replace \"STAFF\", which this run did not create): CREATE OR REPLACE VIEW",
        "Statement #4 left out (it would change \"EMP\", which this run did not create): COMMENT ON TABLE",
        "Statement #5 left out (it would change \"EMP\", which this run did not create): COMMENT ON COLUMN",
        "Statement #7 left out (it would change \"EMP\", which this run did not create): CREATE OR REPLACE TRIGGER"})
    EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
  EXPECT_NE(r.out.find("Statements: 5 run, 0 failed, 6 left out"), std::string::npos) << r.out;
  // What the run created takes its statements: SALGRADE's rows, comment,
  // key and index, and the new view and sequence.
  EXPECT_EQ(e2e::query(db, "select GRADE, LOSAL, HISAL from SALGRADE order by 1"),
            (std::vector<std::vector<std::string>>{{"1", "700", "1200"},
                                                   {"2", "1201", "1400"},
                                                   {"3", "1401", "2000"},
                                                   {"4", "2001", "3000"},
                                                   {"5", "3001", "9999"}}));
  EXPECT_EQ(e2e::query(db, "select comments from _tessaly_comments where table_name = 'SALGRADE'"),
            (std::vector<std::vector<std::string>>{{"Grades"}}));
  EXPECT_EQ(e2e::query(db, "select index_name from _tessaly_indexes where table_name = 'SALGRADE' order by 1"),
            (std::vector<std::vector<std::string>>{{"SALGRADE_HISAL"}, {"SALGRADE_UK"}}));
  EXPECT_EQ(e2e::query(db, "select count(*) from GRADES")[0][0], "5");
  EXPECT_EQ(e2e::query(db, "select sequence_name from _tessaly_sequences"),
            (std::vector<std::vector<std::string>>{{"EMP_SEQ"}}));
}

// Regression: a BINARY_DOUBLE beyond NUMBER's range merged into an existing
// NUMBER column refused its whole record. Now that cell alone is NULL and
// named with its table, record and column; the row's other values arrive.
TEST_F(agent_e2e, a_value_beyond_the_target_columns_range_loses_only_its_cell) {
  const std::string db = dir + "/measures.db";
  run_in_target(db, {u"CREATE TABLE \"MEASURES\" (\"ID\" NUMBER(4,0) NOT NULL, \"BD\" NUMBER, "
                     u"\"NOTE\" VARCHAR2(10))"});
  const auto r = convert(dump({"--preset=beyond_number"}), db, {"--mode=1"});
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  for (const std::string report :
       {"MEASURES, record #1: column \"BD\": the value 1.5", "MEASURES, record #3: column \"BD\": the value -1.5"}) {
    const auto at = r.err.find(report);
    ASSERT_NE(at, std::string::npos) << report << "\n" << r.err;
    EXPECT_NE(r.err.find("is beyond the range of NUMBER; NULL is stored in its place", at), std::string::npos);
  }
  EXPECT_EQ(r.err.find("record #2"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("added to the existing table; 3 rows stored"), std::string::npos) << r.out;
  EXPECT_EQ(
      e2e::query(db, "select ID, coalesce(BD, 'null'), NOTE from MEASURES order by ID"),
      (std::vector<std::vector<std::string>>{{"1", "null", "first"}, {"2", "2.5", "second"}, {"3", "null", "third"}}));
}

TEST_F(agent_e2e, a_table_that_fails_ends_itself_and_the_next_table_goes_on) {
  // SALGRADE exists with a column the dump's records lack: every record is
  // refused; merge keeps the table. DEPT's name is taken by a view, so it
  // cannot be created at all.
  const std::string db = dir + "/narrow.db";
  run_in_target(db, {u"CREATE TABLE \"SALGRADE\" (\"GRADE\" NUMBER, \"EXTRA\" NUMBER NOT NULL)",
                     u"CREATE TABLE \"OTHER\" (\"A\" NUMBER)", u"CREATE VIEW \"DEPT\" AS SELECT A FROM OTHER"});
  const auto r = convert(dump({"--preset=sample"}), db, {"--mode=1"});
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_NE(r.out.find("Converting table SALGRADE\nTable SALGRADE (added to the existing table; 0 rows stored, "
                       "5 rejected)\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.err.find("Error:\nSALGRADE, record #1: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Error:\nSALGRADE, record #5: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Error:\nDEPT: "), std::string::npos) << r.err;
  EXPECT_EQ(e2e::row_count(db, "EMP"), 14);
  EXPECT_EQ(e2e::row_count(db, "SALGRADE"), 0);
  // SALGRADE exists and took part; only its rows were refused.
  EXPECT_NE(r.out.find("Tables: 3 converted, 1 failed, 0 skipped\nRows: 14 stored, 5 rejected\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Result: not everything arrived"), std::string::npos);
}

TEST_F(agent_e2e, a_full_target_stops_the_run_once_keeps_what_was_stored_and_ends_lost) {
  const std::string source = dump({"--preset=big", "--rows=3000"});
  const std::string db = dir + "/full.db";
  // The file may not grow past the limit: the engine's writes fail as on a
  // full disk. The shell ignores SIGXFSZ so that a write fails instead.
  const std::string command = "trap '' XFSZ; ulimit -f 1000; exec \"$0\" \"$@\"";
  const auto r = e2e::run("/bin/sh", {"-c", command, test_env::binary_path("bin/qrtoagent"), "--src=" + source,
                                      "--dest=" + db, "--user=scott"});
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  // One report, not one per remaining row.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
  EXPECT_NE(r.err.find("the run stops here, the rows stored so far are kept"), std::string::npos) << r.err;
  // A write past the file-size limit is an I/O failure of the data file.
  EXPECT_NE(r.out.find("The run stopped early: the target cannot take more: ORA-01114"), std::string::npos) << r.out;
  const std::string rows = at_line(r.out, "Rows: ");
  const long stored = std::stol(rows.substr(6));
  EXPECT_GT(stored, 0);
  EXPECT_LT(stored, 3000);
  EXPECT_EQ(e2e::row_count(db, "BIG"), stored);
}

TEST_F(agent_e2e, a_table_list_with_blanks_and_unknown_names_is_trimmed_and_each_unknown_name_counted) {
  const std::string list = dir + "/tables.txt";
  e2e::write_file(list, "  DEPT  \r\n\r\n   \nNOPE\n\tEMP\t\nGONE\n");
  const std::string db = dir + "/list.db";
  const auto r = convert(dump({"--preset=sample"}), db, {"--tab_file=" + list});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "Error:\nNOPE: the table is not in the dump\nError:\nGONE: the table is not in the dump\n");
  EXPECT_NE(r.out.find("Converting Oracle dump file (4 tables)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Tables: 2 converted, 2 failed, 0 skipped\n"), std::string::npos) << r.out;
  EXPECT_EQ(e2e::tables_of(db), (std::vector<std::string>{"DEPT", "EMP"}));
}

TEST_F(agent_e2e, the_trace_log_ends_with_the_summary) {
  const std::string log = dir + "/trace.log";
  const auto r = convert(dump({"--preset=sample"}), dir + "/log.db", {"--logfile=" + log});
  ASSERT_EQ(r.status, 0);
  std::string trace = e2e::read_file(log);
  std::erase(trace, '\r');
  const auto summary = r.out.substr(r.out.find("Tables: "));
  std::string last_lines;
  for (std::size_t at = trace.find("Tables: "); at != std::string::npos && at < trace.size();) {
    const auto end = trace.find('\n', at);
    last_lines += trace.substr(at, end - at) + "\n";
    at = end == std::string::npos ? end : trace.find_first_not_of('\n', end);
  }
  EXPECT_EQ(without_time(last_lines), without_time(summary));
}

TEST_F(agent_e2e, fields_that_match_no_column_of_an_existing_table_are_reported_once_per_column) {
  const std::string db = dir + "/fewer.db";
  run_in_target(db, {u"CREATE TABLE \"DEPT\" (\"DEPTNO\" NUMBER)"});
  const auto r = convert(dump({"--preset=sample"}), db, {"--mode=1"});
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_EQ(r.err,
            "Error:\nDEPT: column DNAME is not in the existing table: its values are not stored\n"
            "Error:\nDEPT: column LOC is not in the existing table: its values are not stored\n");
  EXPECT_EQ(e2e::query(db, "select DEPTNO from DEPT order by DEPTNO")[0][0], "10");
  EXPECT_EQ(e2e::row_count(db, "EMP"), 14) << r.out << r.err;
  EXPECT_EQ(e2e::row_count(db, "SALGRADE"), 5);
  EXPECT_NE(r.out.find("Tables: "), std::string::npos);
}
