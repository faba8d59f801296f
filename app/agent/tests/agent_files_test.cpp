// The files a console run is given: no file it writes may be one it reads
// or writes for another purpose, every file it reads must be a regular file,
// a profile's values are checked as the command line's are, a stop by
// signal ends with a summary, and the database is left whole in its file.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <thread>

#include "app/agent/agent_cmdline.h"
#include "app/agent/tests/e2e_fixture.h"
#include "port/sys/seal.h"
#include "port/sys/settings_file.h"

namespace {

namespace fs = std::filesystem;

bool exists(const std::string& path) { return fs::exists(path); }

// A started qrtoagent, its output going to files.
struct started_program {
  pid_t pid = -1;
  std::string out_path, err_path;
};

started_program start(const std::vector<std::string>& args) {
  started_program p;
  const std::string dir = test_env::make_temp_dir("started");
  p.out_path = dir + "/out";
  p.err_path = dir + "/err";
  const std::string program = test_env::binary_path("bin/qrtoagent");
  std::vector<std::string> argv_text{program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  p.pid = ::fork();
  if (p.pid == 0) {
    const int out = ::open(p.out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(p.err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  return p;
}

// Waits for the program; a program that has not ended after `limit` is
// killed and reported as hanging (status -2), so that a regression fails
// the test instead of blocking the suite.
e2e::program_result finish(const started_program& p, std::chrono::seconds limit = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int wait_status = 0;
  e2e::program_result result;
  for (;;) {
    const pid_t done = ::waitpid(p.pid, &wait_status, WNOHANG);
    if (done == p.pid) {
      result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(p.pid, SIGKILL);
      ::waitpid(p.pid, &wait_status, 0);
      result.status = -2;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  result.out = e2e::read_file(p.out_path);
  result.err = e2e::read_file(p.err_path);
  return result;
}

e2e::program_result run_limited(const std::vector<std::string>& args) { return finish(start(args)); }

std::string profile_text(const std::vector<std::string>& generic,
                         const std::vector<std::string>& oracle = {"user=scott"}) {
  std::string text = "[Generic settings]\r\n";
  for (const auto& line : generic) text += line + "\r\n";
  text += "[Oracle settings]\r\n";
  for (const auto& line : oracle) text += line + "\r\n";
  return text;
}

}  // namespace

// Regression: --logfile equal to --src truncated the dump, equal to --dest
// truncated the database, and a profile whose logfile was the profile
// overwrote the profile.
TEST_F(agent_e2e, an_output_that_is_a_file_the_run_uses_otherwise_is_refused_and_every_file_stays_as_it_was) {
  const std::string source = dir + "/sample.dmp";
  fs::copy_file(dump({"--preset=sample"}), source);
  const std::string db = dir + "/t.db";
  ASSERT_EQ(convert(source, db).status, 0);
  const std::string profile = dir + "/self.qrto";
  e2e::write_file(profile, profile_text({"logfile=" + profile}));
  const std::string tables = dir + "/tables.txt";
  e2e::write_file(tables, "EMP\n");
  const std::string logs_dump = dir + "/logs_dump.qrto";
  e2e::write_file(logs_dump, profile_text({"src=" + source, "logfile=" + source}));
  e2e::write_file(dir + "/ok.log", "EMP\n");  // a table list, named as the log below
  const std::string link = dir + "/link.log";
  ASSERT_EQ(::symlink(source.c_str(), link.c_str()), 0);
  const std::string fresh = dir + "/fresh.db";
  const std::string src = "--src=" + source, dest = "--dest=" + db;
  struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{src, dest, "--logfile=" + source}, "--logfile and --src name the same file (" + source + ")"},
      {{src, dest, "--logfile=" + link}, "--logfile and --src name the same file (" + link + ")"},
      {{src, dest, "--logfile=" + db}, "--logfile and --dest name the same file (" + db + ")"},
      {{src, dest, "--logfile=" + db + "-wal"}, "--logfile and --dest name the same file (" + db + "-wal)"},
      {{src, dest, "--profile=" + profile}, "logfile= of profile " + profile + " and --profile name the same file"},
      {{src, dest, "--tab_file=" + tables, "--logfile=" + tables}, "--logfile and --tab_file name the same file"},
      {{dest, "--profile=" + logs_dump}, "logfile= of profile " + logs_dump + " and src= of profile " + logs_dump},
      // The command line's log file replaces the profile's: only it is checked.
      {{dest, "--profile=" + logs_dump, "--logfile=" + dir + "/ok.log", "--tab_file=" + dir + "/ok.log"},
       "--logfile and --tab_file name the same file"},
      {{src, "--dest=" + source}, "--dest and --src name the same file (" + source + ")"},
      {{src, "--dest=" + fresh, "--logfile=" + dir + "/./fresh.db"}, "--logfile and --dest name the same file"},
  };
  const std::string dump_bytes = e2e::read_file(source), db_bytes = e2e::read_file(db);
  const std::string profile_bytes = e2e::read_file(profile), table_bytes = e2e::read_file(tables);
  for (const auto& c : cases) {
    const std::string line = joined(c.args);
    const auto r = run_limited(c.args);
    EXPECT_EQ(r.status, 255) << line << r.err;
    EXPECT_EQ(r.out, "") << line;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << line << r.err;
    EXPECT_NE(r.err.find("Nothing was changed"), std::string::npos) << line << r.err;
    EXPECT_EQ(e2e::read_file(source), dump_bytes) << line;
    EXPECT_EQ(e2e::read_file(db), db_bytes) << line;
    EXPECT_EQ(e2e::read_file(profile), profile_bytes) << line;
    EXPECT_EQ(e2e::read_file(tables), table_bytes) << line;
    EXPECT_FALSE(exists(fresh)) << line;
  }
}

// Every file below `dir` (links as their targets' names), byte for byte.
std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_symlink()) files[entry.path().string()] = "-> " + fs::read_symlink(entry.path()).string();
    else if (entry.is_regular_file()) files[entry.path().string()] = e2e::read_file(entry.path().string());
  }
  return files;
}

// Regression: --dest=//home/me/v.db was read by the checks as host "home"
// and a relative path while the engine opened /home/me/v.db, so the log
// overwrote the database and, with --src=t.db-wal, SQLite deleted the dump;
// a linked --dest had its journal files checked under the link's name; the
// settings file the run read was taken as the log.
TEST_F(agent_e2e, no_spelling_of_a_file_escapes_the_same_file_checks) {
  const std::string source = dir + "/sample.dmp";
  fs::copy_file(dump({"--preset=sample"}), source);
  const std::string db = dir + "/v.db";
  ASSERT_EQ(convert(source, db).status, 0);
  fs::copy_file(source, dir + "/t.db-wal");
  fs::create_directory(dir + "/real");
  fs::copy_file(source, dir + "/real/u.db-wal");
  ASSERT_EQ(::symlink("real/u.db", (dir + "/link.db").c_str()), 0);
  const std::string profile = dir + "/plain.qrto";
  e2e::write_file(profile, profile_text({"src=" + source, "dest=/" + db, "logfile=" + db}));
  const std::string settings = port::settings_path(), key = port::secret_key_path();
  ASSERT_TRUE(exists(settings));
  const std::string settings_bytes = e2e::read_file(settings);
  const std::string src = "--src=" + source;
  struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{src, "--dest=/" + db, "--logfile=" + db}, "--logfile and --dest name the same file (" + db + ")"},
      {{src, "--dest=/" + db, "--logfile=" + db + "-journal"}, "--logfile and --dest name the same file"},
      {{"--src=" + dir + "/t.db-wal", "--dest=/" + dir + "/t.db"},
       "--dest and --src name the same file (" + dir + "/t.db-wal)"},
      {{"--src=" + dir + "/real/u.db-wal", "--dest=" + dir + "/link.db"},
       "--dest and --src name the same file (" + dir + "/real/u.db-wal)"},
      {{"--profile=" + profile}, "logfile= of profile " + profile + " and dest= of profile " + profile},
      {{src, "--dest=" + db, "--logfile=" + settings}, "--logfile and the settings file name the same file"},
      {{src, "--dest=" + dir + "/../" + fs::path(dir).filename().string() + "/x.db", "--logfile=" + key},
       "--logfile and the key file name the same file"},
      {{src, "--dest=" + key}, "--dest and the key file name the same file"},
  };
  const auto before = snapshot(dir);
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("--user=scott");
    const std::string line = joined(args);
    const auto r = run_limited(args);
    EXPECT_EQ(r.status, 255) << line << r.out << r.err;
    EXPECT_EQ(r.out, "") << line;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << line << r.err;
    EXPECT_NE(r.err.find("Nothing was changed"), std::string::npos) << line << r.err;
    EXPECT_TRUE(snapshot(dir) == before) << line;
    EXPECT_EQ(e2e::read_file(settings), settings_bytes) << line;
    EXPECT_FALSE(exists(key)) << line;
  }
}

// Regression: --profile=P --logfile=L emptied the profile's own log file;
// in the other order L stayed empty. The command line's log file is the
// run's one log file, whatever the order, and the profile's is not touched.
TEST_F(agent_e2e, one_log_file_per_run_the_command_lines_over_the_profiles_in_either_order) {
  const std::string source = dump({"--preset=sample"});
  const std::string profile_log = dir + "/profile.log", line_log = dir + "/line.log";
  const std::string profile = dir + "/p.qrto";
  e2e::write_file(profile, profile_text({"logfile=" + profile_log}));
  for (bool profile_first : {true, false}) {
    e2e::write_file(profile_log, "kept\n");
    fs::remove(line_log);
    std::vector<std::string> args{"--src=" + source, "--dest=" + dir + "/t.db"};
    const std::string p = "--profile=" + profile, l = "--logfile=" + line_log;
    args.push_back(profile_first ? p : l);
    args.push_back(profile_first ? l : p);
    const auto r = run_limited(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(e2e::read_file(profile_log), "kept\n") << profile_first;
    EXPECT_NE(e2e::read_file(line_log).find("Conversion started"), std::string::npos) << profile_first;
  }
  // A profile's log file serves when the line names none.
  e2e::write_file(profile_log, "EARLIER RUN\n");
  const auto r = run_limited({"--src=" + source, "--dest=" + dir + "/t.db", "--profile=" + profile});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(e2e::read_file(profile_log).find("Conversion started"), std::string::npos);
  EXPECT_EQ(e2e::read_file(profile_log).find("EARLIER RUN"), std::string::npos);
}

// Regression: a FIFO as --src, --profile or --tab_file blocked for ever in
// open(); --tab_file=/dev/zero grew without bound.
TEST_F(agent_e2e, inputs_that_never_end_are_refused_at_once_naming_the_option) {
  const std::string source = dump({"--preset=sample"});
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string db = dir + "/never.db";
  const std::string src = "--src=" + source, dest = "--dest=" + db;
  const std::string not_regular = ": this is not a regular file (a FIFO, socket or device); name the file itself.\n";
  const auto source_not_regular = [](const std::string& path) {
    return "Source file is not a regular file (a FIFO, socket or device), not a dump file.\n"
           "Please verify the correct file name was given: --src=" +
           path + ".\n";
  };
  struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--src=" + fifo, dest}, source_not_regular(fifo)},
      {{"--src=/dev/zero", dest}, source_not_regular("/dev/zero")},
      {{src, dest, "--profile=" + fifo}, "--profile=" + fifo + not_regular},
      {{src, dest, "--profile=/dev/zero"}, "--profile=/dev/zero" + not_regular},
      {{src, dest, "--tab_file=" + fifo}, "--tab_file=" + fifo + not_regular},
      {{src, dest, "--tab_file=/dev/zero"}, "--tab_file=/dev/zero" + not_regular},
      {{src, dest, "--logfile=" + fifo},
       "Error:\nLogfile name specifies a file that is not a regular file (a FIFO, socket or device): " + fifo + "\n"},
      {{src, dest, "--tab_file=" + dir}, "--tab_file=" + dir + ": this is a folder, not a file.\n"},
  };
  for (const auto& c : cases) {
    const auto r = run_limited(c.args);
    const std::string line = joined(c.args);
    EXPECT_EQ(r.status, 255) << line;
    EXPECT_EQ(r.out, "") << line;
    EXPECT_EQ(r.err, c.err) << line;
    EXPECT_FALSE(exists(db)) << line;
  }
}

// Regression: a source that could not be read for lack of permission was
// reported as missing. Tests run as root, who reads every file, so the
// mapping from open()'s errno is what is checked.
TEST(agent_source_refusal, each_reason_has_its_own_message) {
  const std::string verify = "\nPlease verify the correct file name was given: --src=/d/x.dmp.";
  const std::string naming = agent_named_path("--src", "/d/x.dmp");
  EXPECT_EQ(agent_source_refusal(port::input_status_from_errno(EACCES), EACCES, naming),
            "Source file cannot be read (Permission denied)." + verify);
  EXPECT_EQ(agent_source_refusal(port::input_status_from_errno(ENOENT), ENOENT, naming),
            "Source file does not exist." + verify);
  EXPECT_EQ(agent_source_refusal(port::input_status::folder, 0, naming),
            "Source file is a folder, not a dump file." + verify);
  EXPECT_EQ(agent_input_refusal("--tab_file", "t.txt", port::input_status_from_errno(EACCES), EACCES),
            "--tab_file=t.txt: the file cannot be read (Permission denied).");
}

// A file is named as the user gave it, with the absolute path of a relative
// one, so that a message says which file of which folder is meant.
TEST(agent_named_path, names_the_option_the_path_and_where_a_relative_path_leads) {
  const std::string here = std::filesystem::current_path().string();
  EXPECT_EQ(agent_named_path("--src", "/d/x.dmp"), "--src=/d/x.dmp");
  EXPECT_EQ(agent_named_path("--tab_file", "lists/../t.txt"), "--tab_file=lists/../t.txt (" + here + "/t.txt)");
  EXPECT_EQ(agent_named_path("src= of profile p.qrto", "/d/x.dmp"), "src=/d/x.dmp of profile p.qrto");
}

// Regression: a profile's mode=9, x or -1 acted as merge and --port=abc was
// taken; both are refused as the command line refuses --mode=9.
TEST_F(agent_e2e, profile_values_and_the_port_are_checked_as_the_command_line_checks_them) {
  const std::string source = dump({"--preset=sample"});
  const std::string db = dir + "/never.db";
  const std::string profile = dir + "/p.qrto";
  const std::string src = "--src=" + source, dest = "--dest=" + db;
  const auto mode_error = [](const std::string& v) {
    return "Error:\nThe profile's mode=" + v + " is not a valid mode (0 overwrite, 1 merge, 2 skip).\n";
  };
  struct {
    std::string profile;  // empty: none
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {profile_text({"mode=9"}), {}, mode_error("9")},
      {profile_text({"mode=x"}), {}, mode_error("x")},
      {profile_text({"mode=-1"}), {}, mode_error("-1")},
      {profile_text({}, {"user=scott", "port=abc"}),
       {},
       "Error:\nThe profile's port=abc is not a valid port (a number from 1 to 65535).\n"},
      {"", {"--port=abc"}, "Invalid port: --port=abc (a number from 1 to 65535)\n"},
      {"", {"--port=70000"}, "Invalid port: --port=70000 (a number from 1 to 65535)\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{src, dest};
    if (!c.profile.empty()) {
      e2e::write_file(profile, c.profile);
      args.push_back("--profile=" + profile);
    }
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = run_limited(args);
    EXPECT_EQ(r.status, 255) << c.profile << joined(c.args);
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(exists(db));
  }
  // The values the command line takes are taken from a profile too.
  e2e::write_file(profile, profile_text({"mode=2"}, {"user=scott", "port=1521"}));
  EXPECT_EQ(run_limited({src, dest, "--profile=" + profile}).status, 0);
}

// A file that is no dump is named as such, and refused before the target is
// reached: no database file is left behind (there used to be one of 120 KB).
TEST_F(agent_e2e, a_file_that_is_no_dump_is_named_and_leaves_no_database_behind) {
  const std::string no_header =
      "it does not begin with an export header the reader knows (classic EXPORT:Vnn.nn.nn, or Data Pump)";
  const struct {
    const char* name;
    std::string bytes, why;
  } cases[] = {
      {"empty", "", "it is empty"},
      {"junk", std::string(4096, 'j'), no_header},
      {"text", "CREATE TABLE T (A NUMBER);\n", no_header},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = dir + "/" + c.name + ".dmp", db = dir + "/" + c.name + ".db";
    e2e::write_file(source, c.bytes);
    const auto r = run_limited({"--src=" + source, "--dest=" + db, "--user=scott"});
    EXPECT_EQ(r.status, 255) << r.err;
    EXPECT_EQ(r.err, "Error:\n" + source + " is not an Oracle export dump: " + c.why + ".\n");
    EXPECT_FALSE(exists(db));
    EXPECT_FALSE(exists(db + "-wal"));
  }
}

// Regression: SIGINT or SIGTERM ended a run without a summary and left its
// last rows only in the -wal file.
TEST_F(agent_e2e, sigterm_mid_table_stops_after_the_row_with_a_summary_and_the_db_file_alone_holds_every_stored_row) {
  const std::string source = dir + "/big.dmp";
  const auto generated =
      e2e::run("dumpgen", {"--out=" + source, "--preset=big", "--rows=300000", "--manifest-rows=none"});
  ASSERT_EQ(generated.status, 0) << generated.err;
  const std::string db = dir + "/t.db", log = dir + "/run.log", tables = dir + "/tables.txt";
  e2e::write_file(tables, "BIG\nLATER\n");
  const started_program p =
      start({"--src=" + source, "--dest=" + db, "--user=scott", "--logfile=" + log, "--tab_file=" + tables});
  // The signal goes once the table's rows are being written.
  bool under_way = false;
  for (int i = 0; i < 60000 && !under_way; ++i) {
    struct stat st {};
    under_way = e2e::read_file(log).find("Converting table BIG") != std::string::npos &&
                ::stat((db + "-wal").c_str(), &st) == 0 && st.st_size > 512 * 1024;
    if (!under_way) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(under_way);
  ASSERT_EQ(::kill(p.pid, SIGTERM), 0);
  const auto r = finish(p);
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  std::smatch rows;
  ASSERT_TRUE(std::regex_search(r.out, rows, std::regex("Rows: ([0-9]+) stored, 0 rejected\n"))) << r.out;
  const long stored = std::stol(rows[1]);
  EXPECT_GT(stored, 0);
  EXPECT_LT(stored, 300000);
  EXPECT_NE(r.out.find("Tables: 0 converted, 1 failed, 0 skipped\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Converting table BIG (stopped after " + std::to_string(stored) +
                       " rows, the rest not stored)\nTables: "),
            std::string::npos)
      << r.out;
  EXPECT_NE(
      r.out.find("The run stopped early: interrupted by SIGTERM; table BIG was under way: " + std::to_string(stored) +
                 " rows handled, the rest not stored; "
                 "1 table not converted: LATER\n"),
      std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Result: not everything arrived"), std::string::npos) << r.out;
  // The database file alone holds every row the summary counts: rows 1 to N.
  EXPECT_FALSE(exists(db + "-wal"));
  const std::string copy = dir + "/copy.db";
  fs::copy_file(db, copy);
  EXPECT_EQ(e2e::query(copy, "SELECT count(*), min(ID), max(ID) FROM BIG"),
            (std::vector<std::vector<std::string>>{{std::to_string(stored), "1", std::to_string(stored)}}));
}

// Regression: the trace log mixed CR LF and LF and said "Dump charset: 0"
// for a WE8MSWIN1252 dump.
TEST_F(agent_e2e, the_trace_log_has_one_line_end_and_names_the_dumps_character_sets) {
  struct {
    std::vector<std::string> options;
    std::string line;
  } cases[] = {
      {{"--preset=sample"}, "Dump character sets: database 178 WE8MSWIN1252, national 2000 AL16UTF16\n"},
      {{"--preset=sample", "--charset=EE8MSWIN1250", "--ncharset=UTF8"},
       "Dump character sets: database 170 EE8MSWIN1250, national 871 UTF8\n"},
      {{"--preset=sample", "--format=datapump"},
       "Dump character sets: database 873 AL32UTF8, national 2000 AL16UTF16\n"},
  };
  for (const auto& c : cases) {
    const std::string log = dir + "/run.log";
    const auto r = convert(dump(c.options), dir + "/t.db", {"--logfile=" + log});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string text = e2e::read_file(log);
    EXPECT_EQ(text.find('\r'), std::string::npos) << joined(c.options);
    EXPECT_EQ(text.find("\n\n"), std::string::npos) << joined(c.options);
    EXPECT_NE(text.find(c.line), std::string::npos) << text;
    EXPECT_EQ(text.find("Dump charset"), std::string::npos) << text;
  }
}
