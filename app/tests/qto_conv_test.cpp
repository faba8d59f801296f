// The convertor in the wizard's form: a run asked to stop, a run without a
// target, the progress figure, the remembered settings and profiles with
// sealed passwords.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <list>
#include <mutex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "TK/tk_errh.h"
#include "TK/tk_front.h"
#include "TK/tk_log.h"
#include "TK/tk_utils.h"
#include "UDB/udb_prof.h"
#include "app/qto_conv.h"
#include "app/qto_sql.h"
#include "port/sys/seal.h"
#include "port/sys/settings_file.h"
#include "testsupport/test_env.h"

namespace {

// A wizard-like front end that records what it is told and always goes on.
class recording_front_end : public tk_front_end {
 public:
  tk_front_rules rules() const override { return tk_front_rules::wizard; }
  void write_log(const std::string& text) override { add(logs, text); }
  void write_log(const std::u16string& text) override { add(logs, tk_ucs2_to_utf8(text)); }
  void error(const std::string& message) override { add(errors, message); }
  // A question is recorded among the errors, so a test that expects no errors also fails on an
  // unexpected question.
  tk_continue_answer ask_continue(const std::string& message) override {
    add(errors, message);
    return {};
  }
  // Called with each text as it arrives (after it is recorded).
  std::function<void(const std::string&)> on_text;
  void internal_error(const std::string& message) override { add(errors, message); }
  void add_error(const std::string&) override {}
  void display_help(int) override {}
  void start_timer(int) override {}

  std::vector<std::string> errors, logs;

 private:
  // Guards the lists while a run on another thread adds to them. The tests read them without it,
  // once that thread has been joined or when the run was on their own thread.
  std::mutex mutex_;
  void add(std::vector<std::string>& list, const std::string& text) {
    {
      std::lock_guard lock(mutex_);
      list.push_back(text);
    }
    // Called after the lock is released: a callback that leads to another message on this thread
    // would otherwise lock the mutex a second time and hang.
    if (on_text) on_text(text);
  }
};

// Each test gets a fixture of its own, so the recorded errors and logs start empty.
class qto_conv_test : public ::testing::Test {
 protected:
  error_handler handler{ora_error_texts_count, ora_error_texts};
  recording_front_end front;
  std::string dir = test_env::make_temp_dir("qto");
};

// Reads in binary mode, so that line ends and dump bytes compare as they are on disk. A file that
// cannot be opened gives an empty text, so the absence of a word in it proves little unless
// something else is checked as well.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Returns -1 when the database or the table cannot be read, which keeps a missing table apart from
// an empty one (0). The read-only open never creates a missing database. The table name goes
// between the quotes as it is and must hold no double quote.
long long rows_in(const std::string& db_path, const std::string& table) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, ("select count(*) from \"" + table + "\"").c_str(), -1, &stmt, nullptr);
  long long n = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return n;
}

std::string generate_big(const std::string& dir) {
  const std::string dump = dir + "/big.dmp";
  const std::string command = test_env::binary_path("bin/dumpgen") + " --preset=big --rows=20000 --out=" + dump +
                              " --manifest-rows=none >/dev/null";
  // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function with a
  // result does not allow.
  EXPECT_EQ(std::system(command.c_str()), 0);
  return dump;
}

}  // namespace

// The run works on a second thread while the test waits for 50 records and then stops it. The
// 20000 rows of the dump leave room for the stop to arrive before the end, which the upper bound
// on the count checks. The convertor's block closes before the database is opened to count its
// rows.
TEST_F(qto_conv_test, a_run_asked_to_stop_ends_between_records_with_whole_rows_committed) {
  const std::string dump = generate_big(dir), db = dir + "/stop.db";
  std::int64_t done = 0;
  {
    quarto_convertor convertor(qto_program::wizard);
    convertor.user = u"scott";
    convertor.source = tk_utf8_to_ucs2(dump);
    convertor.mode = udb_table_mode::overwrite;
    convertor.connect_oracle_server(tk_utf8_to_ucs2(db));
    convertor.opener();
    convertor.table_list = convertor.get_all_tables();
    tk_thread worker(false);
    // The convertor itself is the thread's functor, so the test watches the very counters the run
    // moves. The thread object is declared after the convertor and is therefore destroyed before
    // it.
    struct runner : tk_thread {
      quarto_convertor& c;
      explicit runner(quarto_convertor& conv) : tk_thread(false), c(conv) {}
      tk_thread_functor* create_functor() override { return &c; }
    } thread(convertor);
    thread.start();
    while (convertor.records_done < 50 && !convertor.finished) std::this_thread::yield();
    thread.terminate();  // asks the run to stop and joins it
    EXPECT_TRUE(convertor.finished);
    // Read only after terminate() has joined the thread; earlier the figure could still grow and
    // differ from the rows stored.
    done = convertor.records_done;
    EXPECT_GE(done, 50);
    EXPECT_LT(done, 20000);
    EXPECT_TRUE(front.errors.empty());
  }
  // Every record counted is a committed row; nothing half-written.
  EXPECT_EQ(rows_in(db, "BIG"), done);
}

// Called directly on the test's thread. The refusal arrives as one error message and not as an
// exception, and `finished` is set all the same, so a loop waiting for it, like the one in the
// test above, would end.
TEST_F(qto_conv_test, a_run_without_a_connected_target_does_not_start_and_says_so) {
  quarto_convertor convertor(qto_program::wizard);
  convertor.table_list = {u"DEPT"};
  convertor();
  EXPECT_TRUE(convertor.finished);
  EXPECT_FALSE(convertor.run_started());
  ASSERT_EQ(front.errors.size(), 1u);
  EXPECT_NE(front.errors[0].find("no connection to the Oracle database"), std::string::npos);
}

// One finished table of four is worth 25 points. Within the next table's 25 points, 50 of 200
// records give 6.25 and the reader's 30 percent gives 7.5; with the fractions cut off the sum is
// 38.
TEST_F(qto_conv_test, progress_adds_tables_records_and_the_readers_share_in_64_bits) {
  quarto_convertor convertor(qto_program::console);
  convertor.tables_total = 4;
  convertor.tables_done = 1;
  convertor.records_total = 200;
  convertor.records_done = 50;
  EXPECT_EQ(convertor.progress_percent(30), 38);  // 25 + 6 + 7
  convertor.tables_total = 1;
  convertor.tables_done = 0;
  // 2,900,000,000 times 100 is 290,000,000,000, far above the 4,294,967,295 that 32 bits can hold.
  // The exact share is 96.67 percent, and the result is cut to 96, not rounded up.
  convertor.records_total = 3'000'000'000;  // records * 100 passes 32 bits
  convertor.records_done = 2'900'000'000;
  EXPECT_EQ(convertor.progress_percent(0), 96);
  // Without tables there is nothing to divide by; the answer must be 0 whatever the reader
  // reports.
  convertor.tables_total = 0;
  EXPECT_EQ(convertor.progress_percent(50), 0);
}

// The wizard's convertor saves its settings as it ends and reads them as it is made. That is why
// each convertor has a block of its own: the file is looked at only after the first is gone, and
// the next must find the password there.
TEST_F(qto_conv_test, remembered_password_is_sealed_in_a_private_settings_file) {
  const std::string path = port::settings_path();
  {
    quarto_convertor convertor(qto_program::wizard);
    convertor.password = u"Zebra-Secret-42";
    convertor.user = u"scott";
  }
  const std::string text = read_file(path);
  EXPECT_EQ(text.find("Zebra-Secret-42"), std::string::npos);
  // The missing plain text alone would also hold if no password had been stored; the prefix shows
  // that one was, in sealed form.
  EXPECT_NE(text.find(std::string("oraclep=") + port::sealed_prefix), std::string::npos) << text;
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask leaves the permission bits alone: read and write for the owner, nothing for group and
  // others.
  EXPECT_EQ(info.st_mode & 0777, 0600);
  {
    quarto_convertor convertor(qto_program::wizard);
    EXPECT_EQ(convertor.password, u"Zebra-Secret-42");
  }
  // A value without the sealing prefix is taken as the password itself. One that has the prefix
  // but does not open must give an empty password, never the stored text.
  struct {
    std::string stored;
    std::u16string password;
  } cases[] = {
      {"plain-old", u"plain-old"},  // stored before sealing existed
      {std::string(port::sealed_prefix) + "AAAAbm90LWEtcmVhbC1zZWFsZWQtdmFsdWUtYXQtYWxs", u""},  // cannot be opened
  };
  for (const auto& c : cases) {
    port::settings_file file;
    // Loaded before the change, so that saving keeps the other settings. The value has to be on
    // disk before the convertor is made, and it replaces what the previous round's convertor saved
    // as it ended.
    file.load();
    file.set("Software\\Morrowgate\\Tessaly", "oraclep", c.stored);
    file.save();
    quarto_convertor convertor(qto_program::wizard);
    EXPECT_EQ(convertor.password, c.password) << c.stored;
  }
}

// Stores a profile with one convertor and loads it with another, so that what is compared has
// passed through the file. The last part loads a profile written by hand with a plain password.
TEST_F(qto_conv_test, profiles_hold_the_password_sealed_and_read_plain_ones) {
  const std::u16string profile = tk_utf8_to_ucs2(dir + "/p.qrto");
  {
    quarto_convertor convertor(qto_program::console);
    convertor.password = u"Zebra-Secret-42";
    convertor.user = u"scott";
    convertor.table_list = {u"DEPT"};
    convertor.set_convert_sql(true);
    ASSERT_TRUE(convertor.store_profile_file(profile));
  }
  const std::string text = read_file(tk_ucs2_to_utf8(profile));
  EXPECT_EQ(text.find("Zebra-Secret-42"), std::string::npos) << text;
  EXPECT_NE(text.find("convert sql=1"), std::string::npos) << text;
  {
    quarto_convertor convertor(qto_program::console);
    ASSERT_TRUE(convertor.load_profile_file(profile));
    EXPECT_EQ(convertor.password, u"Zebra-Secret-42");
    EXPECT_EQ(convertor.table_list, std::vector<std::u16string>{u"DEPT"});
    // The "convert sql" setting has to reach the dump reader, which collects the statements, and
    // not just the convertor.
    EXPECT_TRUE(convertor.opener.reader.m_collect_sql);
  }
  // The temporary stream closes at the end of this statement, so the whole text is on disk before
  // the profile is loaded.
  std::ofstream(tk_ucs2_to_utf8(profile), std::ios::binary) << "[Oracle settings]\r\npassword=plain-old\r\nuser=hr\r\n";
  quarto_convertor convertor(qto_program::console);
  ASSERT_TRUE(convertor.load_profile_file(profile));
  EXPECT_EQ(convertor.password, u"plain-old");
  EXPECT_EQ(convertor.user, u"hr");
}

// Regression: a profile whose log file was the profile itself (or its dump)
// was overwritten by the log as soon as the profile was applied; so was its
// database (spelt plainly, or with "//" and its -wal file), and the settings
// file the wizard had read.
TEST_F(qto_conv_test, a_profile_whose_log_is_itself_or_its_dump_is_refused_and_left_as_it_was) {
  const std::string path = dir + "/self.qrto", dump = dir + "/d.dmp", db = dir + "/t.db";
  std::ofstream(dump) << "dump bytes";
  const std::string settings = port::settings_path();
  // Puts a source line before the tested ones, so that a refused profile also has a valid setting
  // that must not be applied.
  const auto generic = [&](const std::string& lines) { return "[Generic settings]\r\nsrc=" + dump + "\r\n" + lines; };
  // In each row two roles fall on one file. The messages are beginnings only, compared with
  // starts_with, so the rest of the wording may change freely.
  struct {
    std::string text, message;
  } cases[] = {
      {"[Generic settings]\r\nlogfile=" + path + "\r\n", "The profile's logfile= names the profile itself"},
      {"[Generic settings]\r\nsrc=" + dump + "\r\nlogfile=" + dump + "\r\n",
       "The profile's logfile= names the dump file"},
      {generic("dest=" + db + "\r\nlogfile=" + db + "\r\n"),
       "The profile's logfile= names the target database (" + db + "): the log would overwrite it."},
      {generic("dest=/" + db + "\r\nlogfile=" + db + "-wal\r\n"),
       "The profile's logfile= names the target database (" + db + "-wal)"},
      {generic("dest=" + db + "\r\nlogfile=" + settings + "\r\n"), "The profile's logfile= names the settings file"},
      {generic("dest=" + dump + "\r\n"), "The profile's dest= names the dump file (" + dump + "): the database would"},
  };
  tk_logger logger(nullptr, false, 3, false);  // as the wizard has it: a named log is written at once
  for (const auto& c : cases) {
    std::ofstream(path, std::ios::binary) << c.text;
    quarto_convertor convertor(qto_program::wizard);
    try {
      convertor.load_profile_file(tk_utf8_to_ucs2(path));
      // Without this, a load that raises nothing would pass over the checks in the handler
      // unnoticed.
      ADD_FAILURE() << "no exception: " << c.text;
    } catch (const tk_exception& e) {
      EXPECT_EQ(e.level, tk_level::ends_operation);
      EXPECT_TRUE(e.message.starts_with(c.message)) << e.message;
    }
    EXPECT_TRUE(convertor.log_file.empty());
    // Five of the six profiles name a source. It must still be empty, which shows that the refusal
    // comes before any setting is taken over, not halfway through.
    EXPECT_TRUE(convertor.source.empty());
    // Had the refused name reached the logger, this line would land in one of the files read
    // below.
    tk_trace(3, "a line after the refusal");
    EXPECT_EQ(read_file(path), c.text);
    EXPECT_EQ(read_file(dump), "dump bytes");
    // The wizard saves its settings there as it ends; no log line goes in.
    EXPECT_EQ(read_file(settings).find("a line after the refusal"), std::string::npos);
    // The refusal also comes before a target is opened, so no database file appears.
    EXPECT_FALSE(std::filesystem::exists(db));
  }
}

// Only one terminator goes, with the line end before it if there is one. A text ending in two
// slash lines therefore keeps the first, and an empty text stays empty.
TEST(qto_sql, the_terminator_the_statement_list_adds_is_removed) {
  EXPECT_EQ(qto_strip_terminator("CREATE VIEW V AS SELECT 1 FROM DUAL\n/"), "CREATE VIEW V AS SELECT 1 FROM DUAL");
  EXPECT_EQ(qto_strip_terminator("GRANT X TO Y/"), "GRANT X TO Y");
  EXPECT_EQ(qto_strip_terminator("BEGIN NULL; END;\n/\n/"), "BEGIN NULL; END;\n/");
  EXPECT_EQ(qto_strip_terminator(""), "");
}

// The statement is put in place of the collected ones after the dump has been opened, so the run
// decodes it with the character set of a real dump, here Windows-1252.
TEST_F(qto_conv_test, collected_statements_are_decoded_with_the_dumps_character_set) {
  const std::string dump = dir + "/stmts.dmp", db = dir + "/sql.db";
  const std::string command =
      test_env::binary_path("bin/dumpgen") + " --preset=sample --charset=WE8MSWIN1252 --out=" + dump + " >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  {
    quarto_convertor convertor(qto_program::wizard);
    convertor.user = u"scott";
    convertor.source = tk_utf8_to_ucs2(dump);
    convertor.connect_oracle_server(tk_utf8_to_ucs2(db));
    convertor.opener();
    // A statement as a Windows-1252 dump holds it: 0xC9 is É there, and no
    // UTF-8 at all.
    convertor.opener.reader.m_lst_statements = {"CREATE SEQUENCE \"CAF\xC9\" START WITH 5\n/"};
    // With no table listed, the run has only the statement to carry out.
    convertor.table_list.clear();
    convertor();
    EXPECT_TRUE(front.errors.empty());
  }
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  // C3 89 is É in UTF-8. The row is found only if the single byte C9 was decoded as Windows-1252
  // before the name was stored.
  sqlite3_prepare_v2(h, "select count(*) from _tessaly_sequences where sequence_name = 'CAF\xC3\x89'", -1, &stmt,
                     nullptr);
  EXPECT_EQ(sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1, 1);
  sqlite3_finalize(stmt);
  sqlite3_close(h);
}

// Regression: a stop among the dump's statements named every table, all
// converted, as "not converted", and neither counted nor named the
// statements it never ran.
TEST_F(qto_conv_test, a_stop_among_the_statements_names_those_not_run_and_no_converted_table) {
  const std::string dump = dir + "/sample.dmp";
  ASSERT_EQ(
      std::system((test_env::binary_path("bin/dumpgen") + " --preset=sample --out=" + dump + " >/dev/null").c_str()),
      0);
  // The second statement is one the policy never runs, so it is counted as left out and the run
  // goes on to the third.
  const std::list<std::string> statements = {"CREATE SEQUENCE \"S1\"\n/", "DELETE FROM \"IMPORTANT\"\n/",
                                             "CREATE SEQUENCE \"S3\"\n/", "CREATE SEQUENCE \"S4\"\n/"};
  // In each row the three counts add up to the four statements: 0 + 0 + 4 and 1 + 1 + 2. The
  // numbers in the message start at 1, so the first one not run is #1 or #3.
  const struct {
    const char* name;
    const char* stop_on;  // the first text of the run that contains it asks for the stop
    int run, left_out, not_run;
    const char* said;
  } cases[] = {
      {"after_the_last_table", "Table 'SALGRADE'", 0, 0, 4, "; 4 statements of the dump not run (#1 to #4)"},
      {"after_the_second_statement", "Statement #2 left out", 1, 1, 2, "; 2 statements of the dump not run (#3 to #4)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string db = dir + "/" + c.name + ".db";
    qto_run_summary summary;
    {
      quarto_convertor convertor(qto_program::wizard);
      convertor.user = u"scott";
      convertor.source = tk_utf8_to_ucs2(dump);
      convertor.connect_oracle_server(tk_utf8_to_ucs2(db));
      convertor.opener();
      convertor.opener.reader.m_lst_statements = statements;
      convertor.table_list = convertor.get_all_tables();
      // The stop is asked for from inside the run, while it reports the awaited text. This fixes
      // the moment exactly, with no second thread or timing involved.
      front.on_text = [&](const std::string& text) {
        if (text.find(c.stop_on) != std::string::npos) convertor.request_stop();
      };
      convertor();
      // The callback refers to this round's convertor, which the front end outlives, so it must be
      // gone before the block ends.
      front.on_text = nullptr;
      summary = convertor.run_summary();
    }
    EXPECT_EQ(summary.tables_converted, 4);
    EXPECT_EQ(summary.statements_run, c.run);
    EXPECT_EQ(summary.statements_left_out, c.left_out);
    EXPECT_EQ(summary.statements_not_run, c.not_run);
    // The whole text is compared, so a converted table wrongly named as not converted would fail
    // here.
    EXPECT_EQ(summary.stopped, std::string("stopped at the user's request") + c.said);
    // The table whose message asked for the stop is still complete, with all its rows.
    EXPECT_EQ(rows_in(db, "SALGRADE"), 5);
    EXPECT_TRUE(summary.lost());
  }
}
