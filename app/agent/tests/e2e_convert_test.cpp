// End to end: generated dumps of both formats converted by qrtoagent into
// a fresh embedded database, read back through SQLite and compared with the
// generator's manifest; the modes on a second run; the options.
#include "app/agent/tests/e2e_fixture.h"

namespace {

const std::vector<std::string> formats{"--format=classic", "--format=datapump"};

}  // namespace

// How often `what` occurs in `text`.
std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(agent_e2e, every_table_column_key_index_and_value_arrives_in_both_formats) {
  const std::vector<std::vector<std::string>> presets{
      {"--preset=keys"}, {"--preset=types", "--tables=ALL_TYPES", "--rows=4"}, {"--preset=lobs", "--rows=4"}};
  for (const auto& format : formats) {
    for (auto options : presets) {
      options.push_back(format);
      const std::string source = dump(options);
      const std::string db = dir + "/" + options[0].substr(9) + format.substr(9) + ".db";
      const auto r = convert(source, db);
      e2e::manifest expected = expected_of(source, format);
      if (options[0] == "--preset=keys") {
        // Both ORDERS tables have a column R&D, which no Oracle name can
        // hold: each rename is reported. The classic reader does not read
        // the descending index of EMP, and says so; nothing else is reported.
        const std::string renamed = "Column \"R&D\" is created as \"R_D\"";
        const std::string descending = "Table \"EMP\": index \"I_EMP_HIRE_DESC\" is left out";
        const std::size_t left_out = format == "--format=classic" ? 1 : 0;
        // Data Pump's GROUP_MEMBERS has a CHECK constraint, which only a run
        // of the dump's statements creates: without one, it is noted.
        const std::string check = "Note: the dump holds 1 CHECK constraint(s)";
        const std::size_t checks = format == "--format=datapump" ? 1 : 0;
        // Both readers tell HR's ORDERS from SCOTT's (classic by its CONNECT
        // line, Data Pump by its owner), and say that it is not the table's
        // own name.
        const std::string told_apart = "Table \"HR.ORDERS\" is the dump's table \"ORDERS\" under a name of its own";
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(count_of(r.err, told_apart), 1u) << r.err;
        EXPECT_EQ(count_of(r.err, "Error:"), 3u + left_out) << r.err;
        EXPECT_EQ(count_of(r.out, check), checks) << r.out;
        EXPECT_EQ(count_of(r.err, renamed), 2u) << r.err;
        EXPECT_EQ(count_of(r.err, descending), left_out) << r.err;
      } else {
        // Every column type of ALL_TYPES, BINARY_DOUBLE and zoned timestamps
        // included, is read and written in both formats without a report.
        EXPECT_EQ(r.status, 0) << format << " " << options[0] << "\n" << r.out << r.err;
        EXPECT_EQ(r.err, "") << format << " " << options[0];
      }
      // The Data Pump reader sizes CHAR-semantics and national text columns in
      // bytes and reads NUMBER(*,0) as NUMBER: their values all arrive, their
      // type texts are not yet the dump's own.
      const bool pump_types = format == "--format=datapump" && options[0] == "--preset=types";
      EXPECT_EQ(joined(e2e::compare(db, expected, {}, {.types = !pump_types})), "") << format << " " << options[0];
    }
  }
}

TEST_F(agent_e2e, a_second_run_overwrites_merges_or_skips_an_existing_table_by_mode) {
  struct {
    const char* mode;
    long salgrade_rows;  // SALGRADE has no key: merged rows all arrive
    const char* salgrade_line;
    int status;  // merging repeats the keys of DEPT and EMP: rows rejected
  } cases[] = {
      {"0", 5, "Converting table SALGRADE (replaced the existing table; 5 rows stored)\n", 0},
      {"1", 10, "Converting table SALGRADE (added to the existing table; 5 rows stored)\n", 2},
      {"2", 5, "Converting table SALGRADE (skipped: it exists in the target, holding 5 rows; the dump holds 5)\n", 0},
      {"3", 10, "Converting table SALGRADE (added to the existing table; 5 rows stored)\n", 2}};
  for (const auto& format : formats) {
    const std::string source = dump({"--preset=sample", format});
    for (const auto& c : cases) {
      const std::string db = dir + "/mode" + c.mode + format.substr(9) + ".db";
      ASSERT_EQ(convert(source, db).status, 0);
      const auto again = convert(source, db, {std::string("--mode=") + c.mode});
      EXPECT_EQ(again.status, c.status) << again.out << again.err;
      EXPECT_EQ(e2e::row_count(db, "SALGRADE"), c.salgrade_rows) << format << " mode " << c.mode;
      EXPECT_NE(again.out.find(c.salgrade_line), std::string::npos) << format << " mode " << c.mode << "\n"
                                                                    << again.out;
      if (c.status != 0) {
        // Each repeated key once, naming the table, the key, the value and Oracle's error.
        EXPECT_NE(again.err.find("Error:\nDEPT, record #1: repeated key PK_DEPT (DEPTNO) = '10': ORA-00001: "),
                  std::string::npos)
            << again.err;
        EXPECT_NE(again.out.find("Table DEPT (added to the existing table; 0 rows stored, 4 rejected)\n"),
                  std::string::npos)
            << again.out;
        EXPECT_NE(again.out.find("Rows: 5 stored, 18 rejected\n"), std::string::npos) << again.out;
      }
      // A re-created table's keys get new names: the run reads the schema's
      // key names once, before the old table is dropped.
      const bool recreated = c.mode == std::string("0");
      if (recreated || c.mode == std::string("2")) {
        EXPECT_EQ(joined(e2e::compare(db, manifest_of(source), {}, {.indexes = !recreated})), "")
            << format << " mode " << c.mode;
      }
    }
  }
}

TEST_F(agent_e2e, table_definitions_only_creates_every_table_without_rows) {
  for (const auto& format : formats) {
    const std::string source = dump({"--preset=keys", format});
    const std::string db = dir + "/def" + format.substr(9) + ".db";
    const auto r = convert(source, db, {"--tab_def"});
    EXPECT_EQ(r.status, 2) << r.err;  // the two columns R&D are renamed, and that is reported
    EXPECT_NE(r.out.find("Converting table DEPT (definition only)\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("rows stored)"), std::string::npos) << r.out;
    EXPECT_EQ(joined(e2e::compare(db, expected_of(source, format), {}, {.rows = false})), "");
    for (const auto& table : e2e::tables_of(db)) EXPECT_EQ(e2e::row_count(db, table), 0) << table;
  }
}

TEST_F(agent_e2e, skip_indexes_leaves_out_keys_and_indexes_but_not_rows) {
  for (const auto& format : formats) {
    const std::string source = dump({"--preset=keys", format});
    const std::string db = dir + "/noidx" + format.substr(9) + ".db";
    // The two columns R&D are renamed, and that is reported.
    ASSERT_EQ(convert(source, db, {"--skip_idx"}).status, 2);
    EXPECT_EQ(joined(e2e::compare(db, manifest_of(source), {}, {.indexes = false})), "");
    EXPECT_EQ(e2e::query(db, "select count(*) from _tessaly_indexes")[0][0], "0");
    EXPECT_EQ(e2e::query(db, "select count(*) from _tessaly_constraints where constraint_type in ('P','U')")[0][0],
              "0");
  }
}

TEST_F(agent_e2e, convert_sql_runs_the_dumps_statements_after_the_tables_and_reports_each_failure) {
  const std::string source = dump({"--preset=statements"});
  const std::string with = dir + "/sql.db", without = dir + "/nosql.db";
  const auto r = convert(source, with, {"--convert_sql"});
  // The engine runs the sequence and the view; it refuses grants, synonyms,
  // PL/SQL units; the DROP SEQUENCE is never run from a dump, nor the
  // foreign key FK_DEPTNO, which comes first: the run creates none, so it is
  // named in a note, no loss.
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_NE(r.out.find("Statements: 2 run, 5 failed, 2 left out (1 foreign key the run does not create)\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Note: statement #1 left out (the run creates no foreign keys in the target): ALTER TABLE "
                       "\"EMP\" ADD  CONSTRAINT \"FK_DEPTNO\" FOREIGN KEY (\"DEPTNO\") REFERENCES \"DEPT\" "
                       "(\"DEPTNO\") ENABLE NOVALIDATE\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("Error:\nStatement #3 failed: GRANT SELECT ON \"EMP\" TO \"PUBLIC\": ORA-00900: "),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("Error:\nStatement #8 failed: CREATE PROCEDURE \"RAISE_SAL\" (P NUMBER) AS: ORA-"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("Error:\nStatement #4 left out (DROP changes or removes data or objects; it is never run "
                       "from a dump): DROP SEQUENCE \"OLD_SEQ\"\n"),
            std::string::npos)
      << r.err;
  // Without them, their number and kinds are noted: left out by the user's
  // choice, no loss.
  const auto plain = convert(source, without);
  EXPECT_EQ(plain.status, 0) << plain.out << plain.err;
  EXPECT_NE(plain.out.find("Note: the dump holds 8 statement(s) (1 sequence, 1 grant, 1 DROP statement, 1 synonym, "
                           "1 view, 2 triggers, 1 procedure); the run sends them to the target only when it converts "
                           "the dump's statements.\n"),
            std::string::npos)
      << plain.out;
  EXPECT_NE(plain.out.find("Statements: 0 run, 0 failed, 0 left out\n"), std::string::npos);
  EXPECT_EQ(plain.err, "");
  const std::string objects = "select count(*) from _tessaly_objects where object_type <> 'TABLE'";
  EXPECT_NE(e2e::query(with, objects)[0][0], "0");
  EXPECT_EQ(e2e::query(without, objects)[0][0], "0");
  EXPECT_EQ(joined(e2e::compare(with, manifest_of(source))), "");
}

// A Data Pump table's CHECK constraint is never lost in silence: without
// the dump's statements it is noted, as a classic dump's statements are left
// out by the same choice; with them it is one
// more statement, ALTER TABLE ... ADD CONSTRAINT ... CHECK as a classic dump
// carries it, run after the tables and counted (the engine refuses CHECK
// constraints, and says so).
TEST_F(agent_e2e, a_data_pump_check_constraint_is_run_as_a_statement_or_noted_as_left_out) {
  // In the table's own lists, and in a CONSTRAINT_T document of its own.
  for (const std::string form : {"--xml=single", "--constraint-docs"}) {
    SCOPED_TRACE(form);
    const std::string source = dump({"--preset=keys", "--format=datapump", "--tables=GROUP_MEMBERS", form});
    const std::string plain_db = dir + "/plain" + form.substr(2, 3) + ".db",
                      sql_db = dir + "/sql" + form.substr(2, 3) + ".db";
    const auto plain = convert(source, plain_db);
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(plain.out.find("Note: the dump holds 1 CHECK constraint(s); the run creates them only when it "
                             "converts the dump's statements.\n"),
              std::string::npos)
        << plain.out;
    EXPECT_NE(plain.out.find("Statements: 0 run, 0 failed, 0 left out\n"), std::string::npos) << plain.out;
    const auto with = convert(source, sql_db, {"--convert_sql"});
    EXPECT_EQ(with.status, 2);
    EXPECT_NE(with.out.find("Statements: 0 run, 1 failed, 0 left out\n"), std::string::npos) << with.out;
    EXPECT_NE(with.err.find("Error:\nStatement #1 failed: ALTER TABLE \"GROUP_MEMBERS\" ADD CONSTRAINT "
                            "\"GROUP_MEMBERS_ROLE_CK\" CHECK (ROLE IN ('OWNER', 'MEMBER')): ORA-"),
              std::string::npos)
        << with.err;
    EXPECT_EQ(count_of(with.err, "is not created"), 0u) << with.err;
    // Its rows arrive either way.
    EXPECT_EQ(e2e::query(sql_db, "select count(*) from GROUP_MEMBERS")[0][0], "3");
  }
}

// A Data Pump dump's own indexes arrive from their INDEX_T descriptions,
// two unique ones over one column set in different orders included, and a
// CHECK constraint becomes no index. Where the master table lists an index
// whose description is compressed, each such index is named once with why
// and the run exits 2; the rest arrives as the dump holds it.
TEST_F(agent_e2e, data_pump_indexes_arrive_or_each_compressed_one_is_named) {
  for (const std::string xml : {"--xml=single", "--xml=master"}) {
    for (const bool compressed : {false, true}) {
      std::vector<std::string> options{"--preset=keys", "--format=datapump", xml};
      if (compressed) options.push_back("--compressed=metadata");
      SCOPED_TRACE(xml + (compressed ? " compressed" : ""));
      const std::string source = dump(options);
      const std::string db = dir + "/" + xml.substr(6) + (compressed ? "_c" : "") + ".db";
      const auto r = convert(source, db);
      EXPECT_EQ(r.status, 2) << r.err;  // the two columns R&D are renamed, and that is reported
      e2e::manifest expected = manifest_of(source);
      // Only the master table's own rows can say that an index is compressed.
      const bool named = compressed && xml == "--xml=master";
      std::size_t indexes = 0;
      for (auto& t : expected.tables) {
        for (const auto& index : t.indexes) {
          const std::string line = "Index \"" + index.name + "\" of table \"" + t.key +
                                   "\" is not created: its description in the dump is compressed";
          EXPECT_EQ(count_of(r.err, line), named ? 1u : 0u) << r.err;
          ++indexes;
        }
        if (named) t.indexes.clear();
      }
      EXPECT_GE(indexes, 5u);
      // Besides the indexes: HR.ORDERS told apart, the two R&D columns
      // renamed (the CHECK constraint left out is a note).
      EXPECT_EQ(count_of(r.err, "Error:"), 3u + (named ? indexes : 0)) << r.err;
      EXPECT_EQ(joined(e2e::compare(db, expected, {}, {.types = false})), "");
      EXPECT_EQ(e2e::query(db, "select count(*) from _tessaly_indexes where index_name like '%_CK'")[0][0], "0");
      // Tables left as they are (skip mode) were given no index: nothing to name.
      const auto again = convert(source, db, {"--mode=2"});
      EXPECT_EQ(count_of(again.err, "is not created"), 0u) << again.err;
    }
  }
}
