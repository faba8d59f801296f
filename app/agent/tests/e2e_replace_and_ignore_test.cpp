// End to end: what the target already holds is not lost. Overwrite mode
// drops an existing table only once the dump's table is known to be
// creatable; a row the target's own trigger drops is not counted stored,
// and the next row's LOBs land in that next row.
#include <sqlite3.h>

#include "app/agent/tests/e2e_fixture.h"

namespace {

void run_sql(const std::string& db, const std::string& sql) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(h);
}

const std::vector<std::string> formats{"--format=classic", "--format=datapump"};

}  // namespace

// Regression: overwrite mode dropped WIDE, then learnt that the dump's
// WIDE of 1001 columns cannot be created, and said "Replaced: 1".
TEST_F(agent_e2e, overwrite_keeps_the_existing_table_when_the_dumps_table_cannot_be_created) {
  for (const auto& format : formats) {
    SCOPED_TRACE(format);
    const std::string db = dir + "/wide" + format.substr(9) + ".db";
    const std::string narrow = dump({"--preset=wide", "--columns=5", "--rows=10", format});
    ASSERT_EQ(convert(narrow, db).status, 0);
    const auto before = e2e::query(db, "select * from WIDE order by ID");
    ASSERT_EQ(before.size(), 10u);

    auto r = convert(dump({"--preset=wide", "--columns=1001", "--rows=2", format}), db, {"--mode=0"});
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_NE(r.err.find("WIDE: Table 'WIDE': it has 1001 columns and Oracle allows at most 1000 (ORA-01792); it is "
                         "not created; the existing table is left as it was\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("Replaced:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Tables: 0 converted, 1 failed, 0 skipped\n"), std::string::npos) << r.out;
    EXPECT_EQ(e2e::query(db, "select * from WIDE order by ID"), before);
    EXPECT_EQ(e2e::query(db, "select name from pragma_index_list('WIDE')"),
              (std::vector<std::vector<std::string>>{{"WIDE.PK_WIDE"}}));

    // A table the target takes still replaces it, and the trial leaves nothing behind.
    r = convert(dump({"--preset=wide", "--columns=3", "--rows=4", format}), db, {"--mode=0"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Replaced: 1 existing table of the target\n"), std::string::npos) << r.out;
    EXPECT_EQ(e2e::tables_of(db), (std::vector<std::string>{"WIDE"}));
    EXPECT_EQ(e2e::row_count(db, "WIDE"), 4);
    EXPECT_EQ(e2e::query(db, "select count(*) from pragma_table_info('WIDE')"),
              (std::vector<std::vector<std::string>>{{"3"}}));
  }
}

// Regression: a target holding a table named like the overwrite trial's
// table in another case (SQLite compares names without case) made the trial
// fail with ORA-00955, and overwrite mode refused every existing table.
TEST_F(agent_e2e, overwrite_replaces_tables_when_the_target_holds_the_trial_tables_name_in_any_case) {
  const std::string source = dump({"--preset=sample"});
  int n = 0;
  for (const std::string held : {"tessaly$check", "TESSALY$CHECK"}) {
    SCOPED_TRACE(held);
    const std::string db = dir + "/trial" + std::to_string(++n) + ".db";
    ASSERT_EQ(convert(source, db).status, 0);
    run_sql(db, "CREATE TABLE \"" + held + "\" (x)");
    const auto r = convert(source, db, {"--mode=0"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err.find("ORA-00955"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("Replaced: 4 existing tables of the target\n"), std::string::npos) << r.out;
    EXPECT_EQ(e2e::row_count(db, "EMP"), 14);
    EXPECT_EQ(e2e::row_count(db, held), 0);
  }
}

// Regression: a row the target's trigger ignored was counted stored (exit
// 0), and the next row's LOBs were written into the row before it.
TEST_F(agent_e2e, a_row_the_targets_trigger_drops_is_reported_and_no_lob_lands_in_another_row) {
  for (const auto& format : formats) {
    SCOPED_TRACE(format);
    const std::string source = dump({"--preset=lobs", format});
    const std::string fresh = dir + "/fresh" + format.substr(9) + ".db";
    const std::string db = dir + "/trigger" + format.substr(9) + ".db";
    ASSERT_EQ(convert(source, fresh).status, 0);
    ASSERT_EQ(convert(source, db).status, 0);
    run_sql(db,
            "DELETE FROM T_LOBS; CREATE TRIGGER skip_four BEFORE INSERT ON T_LOBS WHEN NEW.ID = 4 "
            "BEGIN SELECT RAISE(IGNORE); END;");

    const auto r = convert(source, db, {"--mode=1"});
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_NE(r.out.find("(added to the existing table; 5 rows stored, 1 rejected)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Rows: 5 stored, 1 rejected\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("T_LOBS, record #4: the target stored no row for it, without an error (a trigger of the "
                         "target table may have dropped it)"),
              std::string::npos)
        << r.err;
    // Every row stored holds its own values, LOBs included: those of a
    // conversion into a file without the trigger, less row 4.
    const std::string all = "select ID, C, N, B, NOTE from T_LOBS";
    EXPECT_EQ(e2e::query(db, all + " order by ID"), e2e::query(fresh, all + " where ID <> 4 order by ID"));
  }
}
