// The console's contract: what each command line writes to which stream,
// and the exit status; nothing reaches the target after a refusal.
#include <sys/stat.h>

#include <filesystem>

#include "app/agent/agent_report.h"
#include "app/agent/tests/e2e_fixture.h"

namespace {

const std::string usage = agent_usage_text() + "\n";
std::string unknown(const std::string& argument) {
  return "unknown option " + argument + "\nRun qrtoagent --help for the options.\n";
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

const std::string switch_values = "1, yes or true to turn it on, 0, no or false to turn it off (in any letter case)\n";
std::string invalid_mode(const std::string& value) {
  return "Invalid merge/overwrite mode: --mode=" + value +
         " (the modes are 0 overwrite, 1 merge, 2 skip, and 3, which merges as 1 does)\n";
}

}  // namespace

TEST_F(agent_e2e, refused_command_lines_write_their_message_and_end_with_255) {
  const std::string source = dump({"--preset=sample"});
  const std::string db = dir + "/never.db";
  const std::string src = "--src=" + source, dest = "--dest=" + db;
  std::vector<std::string> twenty_one(21, "junk");
  struct {
    std::vector<std::string> args;
    std::string out, err;
  } cases[] = {
      {{}, "", usage},
      {{src, dest, "--hostname=x"}, "", unknown("--hostname=x")},
      // A switch is its name alone or its name with a value it reads.
      {{src, dest, "--silently"}, "", unknown("--silently")},
      {{src, dest, "--help=1"}, "", unknown("--help=1")},
      {{src, dest, "-hx"}, "", unknown("-hx")},
      {{src, dest, "--convert_sql=maybe"},
       "",
       "Invalid value --convert_sql=maybe: --convert_sql takes no value, or 1, yes or true to turn it on, 0, no or "
       "false to turn it off (in any letter case)\n"},
      {{src, dest, "--silent="}, "", "Invalid value --silent=: --silent takes no value, or " + switch_values},
      {{src, dest, "--tab_def=2"}, "", "Invalid value --tab_def=2: --tab_def takes no value, or " + switch_values},
      {{src, dest, "--tabfile=t.txt"}, "", unknown("--tabfile=t.txt")},
      {{"-src=x", src, dest, "junk"},
       "",
       "unknown option -src=x\nunknown option junk\nRun qrtoagent --help for the options.\n"},
      {{"--bogus", src, dest, "--silent"}, "", ""},  // the message comes after the whole line
      {{src, dest, "--mode=9", "--silent"}, "", invalid_mode("9")},
      {{"--silent", src, dest, "--mode=9"}, "", ""},
      {{src, dest, "--mode=01"}, "", invalid_mode("01")},
      {{src, dest, "--mode=+1"}, "", invalid_mode("+1")},
      {{src, dest, "--mode=4"}, "", invalid_mode("4")},
      {{src, dest, "--mode=-1"}, "", invalid_mode("-1")},
      {{src, dest, "--mode="}, "", invalid_mode("")},
      {{"--mode=9", "--bogus"}, "", invalid_mode("9")},  // met while reading
      // Each message names the option and the file it is about.
      {{src},
       "",
       "You should enter destination Oracle database: with the embedded engine, --dest=FILE names the "
       "database file (created when missing).\n"},
      {{dest}, "", "You should enter Oracle dump file name: --src=FILE.\n"},
      {{dest, "--src=" + dir + "/none.dmp"},
       "",
       "Source file does not exist.\nPlease verify the correct file name was given: --src=" + dir + "/none.dmp.\n"},
      {{dest, "--src=" + dir},
       "",
       "Source file is a folder, not a dump file.\nPlease verify the correct file name was given: --src=" + dir +
           ".\n"},
      {{src, dest, "--tab_file=" + dir + "/none.txt"},
       "",
       "Error:\nTable names file does not exist. Please verify the correct path/name was given: --tab_file=" + dir +
           "/none.txt.\n"},
      {{src, dest, "--profile=" + dir + "/none.qrto"},
       "",
       "Error:\nProfile does not exist. Please verify the correct path/name was given: --profile=" + dir +
           "/none.qrto.\n"},
      {{src, dest, "--logfile=" + dir + "/no/such/folder/x.log"},
       "",
       "Error:\nLogfile path does not exist. Please verify the correct path was given: --logfile=" + dir +
           "/no/such/folder/x.log.\n"},
      // A value given as the next argument is named as such, not as an unknown option.
      {{"--src", source, dest},
       "",
       "--src takes its value after \"=\": write --src=" + source +
           " as one argument\nRun qrtoagent --help for the options.\n"},
      {{src, dest, "--mode", "--user"},
       "",
       "--mode takes its value after \"=\": write --mode=... as one argument\n--user takes its value after "
       "\"=\": write --user=... as one argument\nRun qrtoagent --help for the options.\n"},
  };
  for (const auto& c : cases) {
    const auto r = e2e::run("qrtoagent", c.args);
    const std::string line = joined(c.args);
    EXPECT_EQ(r.status, 255) << line;
    EXPECT_EQ(r.out, c.out) << line;
    EXPECT_EQ(r.err, c.err) << line;
    EXPECT_FALSE(exists(db)) << line;
  }
  // The usage text documents where the output goes and the exit statuses.
  for (const char* line :
       {"   0    everything the dump held arrived (with --tab_file: every table it names)\n",
        "   2    the run completed, but something was lost", "   255  usage, argument, connection or fatal error"})
    EXPECT_NE(usage.find(line), std::string::npos) << line;
  const auto r = e2e::run("qrtoagent", twenty_one);
  EXPECT_EQ(r.status, 255);
  EXPECT_TRUE(r.err.starts_with("Internal error: ")) << r.err;
  EXPECT_NE(r.err.find("code=746b5f636d646c695c3532"), std::string::npos) << r.err;  // tk_cmdli\52
  EXPECT_EQ(r.out, "");
}

// The help and the version are asked for: standard output, status 0, even
// when silent; without arguments the usage is an error.
TEST_F(agent_e2e, help_and_version_go_to_standard_output_and_end_with_0) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"-h"}, {"--src=x.dmp", "-h", "--bogus"}, {"--silent", "--help"}}) {
    const auto r = e2e::run("qrtoagent", args);
    EXPECT_EQ(r.status, 0) << joined(args);
    EXPECT_EQ(r.out, usage) << joined(args);
    EXPECT_EQ(r.err, "") << joined(args);
  }
  const auto version = e2e::run("qrtoagent", {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "qrtoagent v1.3\n");
  EXPECT_EQ(version.err, "");
  // The example a user without Oracle can run, first; no Windows path.
  const std::size_t local = usage.find("qrtoagent --src=expdat.dmp --dest=expdat.db --user=scott\n");
  EXPECT_NE(local, std::string::npos);
  EXPECT_LT(local, usage.find("--dest=ORCL"));
  EXPECT_EQ(usage.find("c:\\"), std::string::npos);
}

TEST_F(agent_e2e, a_failed_connection_is_reported_and_ends_with_255) {
  const std::string db = dir + "/remote.db";
  const std::string source = dump({"--preset=sample"});
  const auto r = convert(source, db, {"--host=db.example.com"});
  EXPECT_EQ(r.status, 255);
  EXPECT_TRUE(r.err.starts_with("Error:\n")) << r.err;
  EXPECT_NE(r.err.find("12541"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "Reading file " + source + "\n");  // the dump is read before the target is reached
  EXPECT_FALSE(exists(db));
}

// The embedded engine checks no password: a file another user owns is
// refused naming its owner, never as a wrong password.
TEST_F(agent_e2e, a_database_file_of_another_user_is_refused_naming_its_owner) {
  const std::string db = dir + "/owned.db";
  ASSERT_EQ(convert(dump({"--preset=sample"}), db).status, 0);
  const auto r = convert(dump({"--preset=sample"}), db, {"--user=blake"});
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.err.find(db + " belongs to user SCOTT, not BLAKE; connect as SCOTT"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Invalid user name or password"), std::string::npos) << r.err;
  EXPECT_EQ(e2e::row_count(db, "EMP"), 14);
}

TEST_F(agent_e2e, a_clean_run_writes_its_progress_and_summary_on_standard_output_and_ends_with_0) {
  const std::string source = dump({"--preset=sample", "--format=datapump"});
  const std::string db = dir + "/t.db";
  const auto r = convert(source, db);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(without_time(r.out), "Reading file " + source +
                                     "\nConverting Oracle dump file (4 tables)\n"
                                     "Converting table BONUS (0 rows stored)\n"
                                     "Converting table DEPT (4 rows stored)\n"
                                     "Converting table EMP (14 rows stored)\n"
                                     "Converting table SALGRADE (5 rows stored)\n"
                                     "Note: the dump holds 1 foreign key(s); the run creates none in the target.\n"
                                     "Tables: 4 converted, 0 failed, 0 skipped\n"
                                     "Rows: 23 stored, 0 rejected\n"
                                     "Statements: 0 run, 0 failed, 0 left out\n"
                                     "Time: T; destination: " +
                                     db +
                                     "\n"
                                     "Result: everything the dump held arrived.\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(joined(e2e::compare(db, manifest_of(source))), "");
}

TEST_F(agent_e2e, foreign_keys_are_read_but_not_created_and_the_run_says_so_once) {
  const auto r = convert(dump({"--preset=sample", "--format=datapump"}), dir + "/fk.db");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string note = "Note: the dump holds 1 foreign key(s); the run creates none in the target.\n";
  const auto at = r.out.find(note);
  ASSERT_NE(at, std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(note, at + 1), std::string::npos);
  EXPECT_LT(at, r.out.find("Tables: "));
  EXPECT_EQ(e2e::query(dir + "/fk.db", "select count(*) from _tessaly_constraints where constraint_type = 'R'")[0][0],
            "0");
}

// The keys preset holds FK_DEPTNO and FK_EMP_MGR on EMP and
// FK_GROUP_MEMBERS_USER on GROUP_MEMBERS: the note counts the dump's keys,
// not those of the table read last, in either format and however the Data
// Pump dump gives them.
TEST_F(agent_e2e, the_foreign_key_note_counts_the_keys_of_every_table) {
  const std::vector<std::vector<std::string>> forms = {
      {"--format=classic"}, {"--format=datapump"}, {"--format=datapump", "--constraint-docs"}};
  for (const auto& form : forms) {
    std::vector<std::string> args = {"--preset=keys"};
    args.insert(args.end(), form.begin(), form.end());
    SCOPED_TRACE(form.back());
    const std::string db = dir + "/fk-" + std::to_string(&form - forms.data()) + ".db";
    const auto r = convert(dump(args), db);
    EXPECT_NE(r.out.find("Note: the dump holds 3 foreign key(s); the run creates none in the target.\n"),
              std::string::npos)
        << r.out;
  }
}

TEST_F(agent_e2e, a_table_list_run_says_how_many_tables_of_the_dump_it_left_out) {
  const auto list = dir + "/list.txt";
  e2e::write_file(list, "DEPT\nemp\n");
  const auto r = convert(dump({"--preset=sample"}), dir + "/l.db", {"--tab_file=" + list});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.ends_with("Result: every selected table arrived; 2 tables of the dump were not selected.\n"))
      << r.out;
  EXPECT_EQ(e2e::row_count(dir + "/l.db", "EMP"), 14);
}

// A table the list names again, in any spelling that finds it, is taken
// once (it used to arrive a second time as DEPT00000) and noted; a repeated
// name the dump lacks is reported once.
TEST_F(agent_e2e, a_table_the_list_repeats_is_converted_once_and_noted) {
  const auto list = dir + "/list.txt";
  e2e::write_file(list, "DEPT\nEMP\nDEPT\ndept\nNOPE\nNOPE\n");
  const std::string db = dir + "/twice.db";
  const auto r = convert(dump({"--preset=sample"}), db, {"--tab_file=" + list});
  EXPECT_EQ(r.status, 2);  // NOPE
  EXPECT_EQ(r.err, "Error:\nNOPE: the table is not in the dump\n");
  for (const char* line :
       {"Converting Oracle dump file (3 tables)\n", "Note: the table list names DEPT again; the table is taken once.\n",
        "Note: the table list names DEPT (as dept) again; the table is taken once.\n",
        "Note: the table list names NOPE again; the table is taken once.\n",
        "Tables: 2 converted, 1 failed, 0 skipped\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
  EXPECT_EQ(e2e::tables_of(db), (std::vector<std::string>{"DEPT", "EMP"}));
  EXPECT_EQ(e2e::row_count(db, "DEPT"), 4);
}

TEST_F(agent_e2e, silent_runs_write_nothing_but_the_dump_notices) {
  const auto quiet = convert(dump({"--preset=sample"}), dir + "/q.db", {"--silent", "--tab_file=" + dir + "/none"});
  EXPECT_EQ(quiet.status, 255);
  EXPECT_EQ(quiet.out + quiet.err, "");
  const auto list = dir + "/list.txt";
  e2e::write_file(list, "DEPT\nNOPE\n");
  const auto r = convert(dump({"--preset=sample"}), dir + "/s.db", {"--silent", "--tab_file=" + list});
  EXPECT_EQ(r.status, 2);  // NOPE is not in the dump: silent, yet counted
  EXPECT_EQ(r.out + r.err, "");
  EXPECT_EQ(e2e::row_count(dir + "/s.db", "DEPT"), 4);
  const auto compound = convert(dump({"--preset=compound"}), dir + "/c.db", {"--silent"});
  EXPECT_EQ(compound.status, 2);  // the later dumps are not read
  EXPECT_EQ(compound.out, "");
  EXPECT_EQ(compound.err,
            "This is a compound dump file (several dumps merged together). The program can extract "
            "only first dump.\n");
  const auto first = convert(dump({"--preset=multipart"}), dir + "/m.db", {"--silent"});
  EXPECT_EQ(first.status, 2);
  EXPECT_EQ(first.err,
            "This is the first part of multifile dump. The program extracts data stored in this file "
            "only, other parts of the dump will not be processed. See 'Troubleshooting' article of "
            "the product documentation for solution.\n");
  EXPECT_EQ(e2e::row_count(dir + "/m.db", "EMP"), 14);
}

TEST_F(agent_e2e, no_password_reaches_the_log_or_the_streams_and_the_log_is_private) {
  const std::string log = dir + "/trace.log";
  const auto r = convert(dump({"--preset=sample"}), dir + "/p.db", {"--pswd=Zebra-Secret-42", "--logfile=" + log});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ((r.out + r.err).find("Zebra-Secret-42"), std::string::npos);
  const std::string trace = e2e::read_file(log);
  EXPECT_NE(trace.find("Converting table"), std::string::npos);
  EXPECT_EQ(trace.find("Zebra-Secret-42"), std::string::npos);
  struct stat info {};
  ASSERT_EQ(::stat(log.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600);
}
