// The wizard over the real convertor: a generated dump converted into the
// embedded engine through every page, checked with SQLite's own API; the
// same from a profile named on the command line (a path with blanks); a dump
// that cannot be read.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QRadioButton>
#include <QTimer>

#include <fstream>
#include <map>

#include <filesystem>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "GUI2/g_err_dlg.h"
#include "GUI2/g_page_ids.h"
#include "GUI2/g_text_block.h"
#include "GUI2/g_wiz_sh.h"
#include "TK/tk_errh.h"
#include "app/wizard/qto_shel.h"
#include "app/wizard/tests/wiz_test_util.h"
#include "app/wizard/wiz_quarto.h"
#include "testsupport/test_env.h"

using namespace wiz_test;

namespace {

// Row counts of the user tables of an embedded-engine database file.
std::map<std::string, long> row_counts(const std::string& db) {
  std::map<std::string, long> counts;
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(h);
    return counts;
  }
  std::vector<std::string> tables;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(h,
                     "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE '\\_tessaly\\_%' ESCAPE '\\'",
                     -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  for (const std::string& t : tables) {
    const std::string sql = "SELECT count(*) FROM \"" + t + "\"";
    sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW) counts[t] = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return counts;
}

// What keeps the database file from being whole and free while the finish
// page shows, empty when nothing does: another program can take its write
// lock at once, and no companion file holds any of it.
std::string held_or_incomplete(const std::string& db) {
  for (const char* suffix : {"-wal", "-journal"}) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(db + suffix, ec);
    if (!ec && size > 0) return db + suffix + " holds " + std::to_string(size) + " bytes";
  }
  sqlite3* h = nullptr;
  std::string problem;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) problem = "cannot open";
  else if (sqlite3_exec(h, "BEGIN IMMEDIATE; ROLLBACK;", nullptr, nullptr, nullptr) != SQLITE_OK)
    problem = sqlite3_errmsg(h);
  sqlite3_close(h);
  return problem;
}

class wizard_end_to_end : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_app();
    reset_error_handler();
    dir_ = test_env::make_temp_dir("e2e");
  }
  std::string dir_;
};

// A profile converting `tables` of `dump` into the embedded database `db`.
void write_profile(const std::string& path, const std::string& dump, const std::string& db, int mode,
                   const std::vector<std::string>& tables) {
  std::ofstream out(path);
  out << "[Generic settings]\nsrc=" << dump << "\ndest=" << db << "\nmode=" << mode << "\n\n"
      << "[Oracle settings]\nuser=scott\npassword=tiger\n\n[Selected Tables]\n";
  for (const std::string& t : tables) out << t << "\n";
}

// Runs the wizard in profile mode to its finish page; the errors it listed
// (and in `summary` the summary it showed).
std::vector<std::string> run_profile(const std::string& profile, modal_watcher& answers,
                                     std::string* summary = nullptr) {
  wiz_quarto conv;
  EXPECT_TRUE(conv.load_profile_file(qto_profile_argument(profile.c_str())));
  qto_wizard wizard(conv, true);
  wizard.connect_now();
  EXPECT_TRUE(conv.connected()) << answers.seen.join("\n").toStdString();
  wizard_shell& sh = wizard.shell();
  sh.show();
  EXPECT_TRUE(wait_for([&] { return sh.currentId() == g_finish_page_id; })) << answers.seen.join("\n").toStdString();
  EXPECT_EQ(sh.visitedIds(), (QList<int>{kexo_progress_page_id, progress_page_id, g_finish_page_id}));
  if (summary) *summary = sh.currentPage()->findChild<g_text_block*>("summary")->text().toStdString();
  return sh.errors();
}

void type(QWidget* page, const char* field, const std::string& text) {
  page->findChild<QLineEdit*>(QLatin1String(field))->setText(QString::fromStdString(text));
}

TEST_F(wizard_end_to_end, converts_a_generated_dump_through_every_page) {
  const std::string dump = make_dump("--preset=sample");
  const std::string db = dir_ + "/target.db";
  modal_watcher answers;
  {  // the engine holds the file until the convertor closes the session
    wiz_quarto conv;
    qto_wizard wizard(conv, false);
    wizard_shell& sh = wizard.shell();
    sh.show();
    ASSERT_TRUE(wait_for([&] { return sh.currentId() == g_welcome_page_id; }));
    sh.next();
    ASSERT_TRUE(wait_for([&] { return sh.currentId() == ora_settings_page_id; }));
    type(sh.currentPage(), "host", "");
    type(sh.currentPage(), "port", "");
    type(sh.currentPage(), "database", db);
    type(sh.currentPage(), "user", "scott");
    type(sh.currentPage(), "password", "tiger");
    sh.next();
    ASSERT_TRUE(wait_for([&] { return sh.currentId() == sel_file_page_id; })) << answers.seen.join("\n").toStdString();
    // Naming the database file creates nothing: Cancel here would leave no file behind.
    EXPECT_FALSE(std::filesystem::exists(db));
    type(sh.currentPage(), "source", dump);
    type(sh.currentPage(), "log_file", "");
    sh.currentPage()->findChild<QRadioButton*>("overwrite")->setChecked(true);
    sh.next();
    ASSERT_TRUE(wait_for([&] { return sh.currentId() == sel_tables_page_id; }))
        << answers.seen.join("\n").toStdString();
    auto* available = sh.currentPage()->findChild<QListWidget*>("available");
    const int tables = available->count();
    ASSERT_GE(tables, 3);
    button(sh.currentPage(), "add_all")->click();
    EXPECT_EQ(available->count(), 0);
    sh.next();
    ASSERT_TRUE(wait_for([&] { return sh.currentId() == g_finish_page_id; })) << answers.seen.join("\n").toStdString();
    EXPECT_EQ(conv.settings().mode, udb_table_mode::overwrite);
    EXPECT_EQ(int(conv.settings().table_list.size()), tables);
    const std::string outcome = sh.currentPage()->findChild<QLabel*>("outcome")->text().toStdString();
    EXPECT_TRUE(outcome.starts_with("Wizard has converted")) << outcome << "\n"
                                                             << answers.seen.join("\n").toStdString();
    EXPECT_TRUE(sh.errors().empty());
    // The same counts the console prints.
    const std::string summary = sh.currentPage()->findChild<g_text_block*>("summary")->text().toStdString();
    EXPECT_TRUE(summary.starts_with("Tables: " + std::to_string(tables) + " converted, 0 failed, 0 skipped\n"))
        << summary;
    EXPECT_NE(summary.find("Rows: 23 stored, 0 rejected\n"), std::string::npos) << summary;  // the sample preset
    EXPECT_NE(summary.find("; destination: " + db + "\n"), std::string::npos) << summary;
    EXPECT_TRUE(summary.ends_with("Result: everything the dump held arrived.")) << summary;
    // The console's notes on the run as a whole, word for word.
    const auto* notes = sh.currentPage()->findChild<g_text_block*>("notes");
    EXPECT_TRUE(notes->isVisible());
    // The wizard converts the dump's statements by default: the foreign key's
    // ALTER TABLE is named as left out.
    EXPECT_EQ(
        notes->text().toStdString(),
        "Note: the dump holds 1 foreign key(s); the run creates none in the target.\n"
        "Note: statement #1 left out (the run creates no foreign keys in the target): ALTER TABLE \"EMP\" "
        "ADD  CONSTRAINT \"FK_DEPTNO\" FOREIGN KEY (\"DEPTNO\") REFERENCES \"DEPT\" (\"DEPTNO\") ENABLE NOVALIDATE");
    // Regression: the file stayed locked ("database is locked") and its tables
    // only in its -wal file until Finish.
    EXPECT_EQ(held_or_incomplete(db), "");
    EXPECT_EQ(row_counts(db).at("EMP"), 14);
    sh.accept();
  }
  const auto counts = row_counts(db);
  EXPECT_EQ(counts.at("DEPT"), 4);
  EXPECT_EQ(counts.at("EMP"), 14);
}

TEST_F(wizard_end_to_end, a_profile_on_the_command_line_converts_without_the_interactive_pages) {
  const std::string dump = make_dump("--preset=sample", "exp scott.dmp");
  const std::string db = dir_ + "/profile target.db";
  const std::string profile = dir_ + "/my job.qrto";
  write_profile(profile, dump, db, 0, {"EMP", "DEPT"});
  modal_watcher answers;
  // The program's argument is the path as the shell hands it over, blanks included.
  EXPECT_TRUE(run_profile(profile, answers).empty());
  EXPECT_TRUE(answers.seen.isEmpty()) << answers.seen.join("\n").toStdString();
  const auto counts = row_counts(db);
  EXPECT_EQ(counts.size(), 2u);
  EXPECT_EQ(counts.at("EMP"), 14);
  EXPECT_EQ(counts.at("DEPT"), 4);
}

// Regression: a run the user stopped, with nothing failed, was reported as
// "There were some errors" (the table the stop cut short counted as failed).
TEST_F(wizard_end_to_end, cancel_stops_a_real_run_and_the_finish_page_says_stopped_not_failed) {
  const std::string dump = make_dump("--preset=big --rows=200000");
  const std::string db = dir_ + "/stopped.db", profile = dir_ + "/big.qrto";
  write_profile(profile, dump, db, 0, {"BIG"});
  modal_watcher answers([](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    if (!box || box->icon() != QMessageBox::Question) return false;
    box->button(QMessageBox::Yes)->click();
    return true;
  });
  {
    wiz_quarto conv;
    ASSERT_TRUE(conv.load_profile_file(qto_profile_argument(profile.c_str())));
    qto_wizard wizard(conv, true);
    wizard_shell& sh = wizard.shell();
    sh.show();
    ASSERT_TRUE(wait_for([&] { return sh.currentId() == progress_page_id && conv.settings().records_done > 100; }));
    sh.reject();
    ASSERT_TRUE(wait_for([&] { return sh.currentId() == g_finish_page_id; }));
    EXPECT_EQ(sh.currentPage()->findChild<QLabel*>("title")->text(), "Conversion was Stopped");
    const QString outcome = sh.currentPage()->findChild<QLabel*>("outcome")->text();
    EXPECT_TRUE(outcome.startsWith("The conversion was stopped before its end. Nothing failed"))
        << outcome.toStdString();
    EXPECT_TRUE(sh.errors().empty());
    EXPECT_EQ(held_or_incomplete(db), "");
    const long stored = row_counts(db).at("BIG");
    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, 200000);
    sh.accept();
  }
}

TEST_F(wizard_end_to_end, a_row_error_asks_continue_or_abort_and_abort_ends_the_run) {
  const std::string dump = make_dump("--preset=sample");
  const std::string db = dir_ + "/twice.db";
  const std::string first = dir_ + "/first.qrto", again = dir_ + "/again.qrto";
  write_profile(first, dump, db, 0, {"EMP"});
  write_profile(again, dump, db, 1, {"EMP", "SALGRADE"});  // merge: every EMP row repeats its key
  {
    modal_watcher quiet;
    EXPECT_TRUE(run_profile(first, quiet).empty());
  }
  int asked = 0;
  modal_watcher answers([&](QWidget* w) {
    auto* dlg = qobject_cast<dlg_error_continue*>(w);
    if (!dlg) return false;
    ++asked;
    button(dlg, "abort")->click();
    return true;
  });
  std::string summary;
  const std::vector<std::string> errors = run_profile(again, answers, &summary);
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("EMP, record #1: repeated key PK_EMP (EMPNO) = '7369': ORA-00001"), std::string::npos)
      << errors[0];
  EXPECT_NE(summary.find("Rows: 0 stored, 1 rejected\n"), std::string::npos) << summary;
  EXPECT_NE(summary.find("The run stopped early: stopped at the user's request; table "), std::string::npos) << summary;
  const auto counts = row_counts(db);
  EXPECT_EQ(counts.at("EMP"), 14);
  EXPECT_EQ(counts.count("SALGRADE"), 0u);  // the run ended before the next table
}

TEST_F(wizard_end_to_end, a_missing_profile_on_the_command_line_is_reported_with_its_path_and_the_wizard_ends) {
  modal_watcher answers;
  const std::string missing = dir_ + "/no such job.qrto";
  EXPECT_EQ(qto_run(missing.c_str()), -1);
  ASSERT_EQ(answers.seen.size(), 1);
  EXPECT_EQ(answers.seen[0].toStdString(),
            "Error|Profile does not exist. Please verify the correct path/name was given: " + missing);
  EXPECT_FALSE(wizard_shell::get());  // no sheet was left behind
}

// Regression: `quarto BAD.qrto` opened the plain wizard without a word.
TEST_F(wizard_end_to_end, a_profile_that_holds_no_settings_is_explained_before_the_plain_wizard) {
  const std::string bad = dir_ + "/notes.qrto";
  std::ofstream(bad) << "just some notes, no settings\n";
  int shown_page = 0;
  modal_watcher answers([&](QWidget* w) {
    if (!qobject_cast<QMessageBox*>(w)) return false;
    QTimer::singleShot(300, [&] {  // the wizard that follows: seen, then closed
      wizard_shell* sh = wizard_shell::get();
      if (!sh) return;
      shown_page = sh->currentId();
      sh->shutdown();
      sh->reject();
    });
    return false;
  });
  qto_run(bad.c_str());
  ASSERT_EQ(answers.seen.size(), 1);
  EXPECT_TRUE(answers.seen[0].startsWith(QString::fromStdString("Error|" + bad + " holds no settings")))
      << answers.seen[0].toStdString();
  EXPECT_TRUE(answers.seen[0].endsWith("The wizard starts without it.")) << answers.seen[0].toStdString();
  EXPECT_EQ(shown_page, g_welcome_page_id);
}

// Regression: a profile naming a missing dump gave a generic "cannot read"
// and created the database all the same.
TEST_F(wizard_end_to_end, a_profile_whose_dump_is_missing_names_it_and_creates_nothing) {
  const std::string db = dir_ + "/never.db", profile = dir_ + "/gone.qrto";
  const std::string dump = dir_ + "/gone.dmp";
  write_profile(profile, dump, db, 0, {"EMP"});
  modal_watcher answers;
  EXPECT_EQ(qto_run(profile.c_str()), -1);
  ASSERT_EQ(answers.seen.size(), 1);
  EXPECT_TRUE(answers.seen[0].startsWith("Error|Source file does not exist.")) << answers.seen[0].toStdString();
  EXPECT_TRUE(answers.seen[0].endsWith(QString::fromStdString(": " + dump))) << answers.seen[0].toStdString();
  EXPECT_FALSE(std::filesystem::exists(db));
  EXPECT_FALSE(wizard_shell::get());
}

TEST(wizard_command_line, help_goes_to_standard_output_and_an_unknown_option_is_refused) {
  char program[] = "quarto", help[] = "--help", short_help[] = "-h", unknown[] = "--verbose";
  for (char* option : {help, short_help}) {
    char* argv[] = {program, option, nullptr};
    testing::internal::CaptureStdout();
    EXPECT_EQ(qto_main(2, argv), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(out.starts_with("Usage: quarto [PROFILE]\n")) << out;
    EXPECT_NE(out.find("-h, --help"), std::string::npos) << out;
  }
  char* argv[] = {program, unknown, nullptr};
  testing::internal::CaptureStderr();
  EXPECT_EQ(qto_main(2, argv), -1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(err.starts_with("quarto: unknown option --verbose")) << err;
  EXPECT_NE(err.find("Usage: quarto [PROFILE]"), std::string::npos) << err;
}

// Regression: a profile whose logfile= was its dest= overwrote the database
// as the wizard opened it, before any click; the console refused it. Spelt
// plainly or with "//", it is refused before anything is written.
TEST_F(wizard_end_to_end, a_profile_whose_log_would_overwrite_its_database_is_refused_before_anything_is_written) {
  const std::string dump = make_dump("--preset=sample");
  const std::string db = dir_ + "/valuable.db", profile = dir_ + "/plain.qrto";
  std::ofstream(db, std::ios::binary) << "the user's database";
  for (const std::string& dest : {db, "/" + db}) {
    SCOPED_TRACE(dest);
    write_profile(profile, dump, dest, 0, {"EMP"});
    std::ofstream(profile, std::ios::app) << "[Generic settings]\nlogfile=" << db << "\n";
    modal_watcher answers;
    EXPECT_EQ(qto_run(profile.c_str()), -1);
    ASSERT_EQ(answers.seen.size(), 1);
    EXPECT_TRUE(answers.seen[0].startsWith(QString::fromStdString(
        "Error|The profile's logfile= names the target database (" + db + "): the log would overwrite it.")))
        << answers.seen[0].toStdString();
    EXPECT_FALSE(wizard_shell::get());
    std::ifstream in(db, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's database");
  }
}

TEST_F(wizard_end_to_end, a_dump_that_cannot_be_read_returns_to_the_dump_file_page) {
  const std::string bad = dir_ + "/bad.dmp";
  std::ofstream(bad) << "this is not an export dump at all\n";
  modal_watcher answers;
  wiz_quarto conv;
  qto_wizard wizard(conv, false);
  wizard_shell& sh = wizard.shell();
  sh.show();
  sh.next();
  ASSERT_TRUE(wait_for([&] { return sh.currentId() == ora_settings_page_id; }));
  type(sh.currentPage(), "host", "");
  type(sh.currentPage(), "port", "");
  type(sh.currentPage(), "database", dir_ + "/t.db");
  type(sh.currentPage(), "user", "scott");
  sh.next();
  ASSERT_TRUE(wait_for([&] { return sh.currentId() == sel_file_page_id; }));
  type(sh.currentPage(), "source", bad);
  sh.next();
  ASSERT_TRUE(wait_for([&] {
    return sh.currentId() == sel_file_page_id && sh.visitedIds().size() == 3 && !answers.seen.isEmpty();
  })) << sh.currentId();
  EXPECT_TRUE(answers.seen.last().startsWith("Tessaly 1.3 Error|")) << answers.seen.last().toStdString();
  ASSERT_FALSE(sh.errors().empty());
  // The page stays usable: a good dump goes on, and the finish page lists
  // the problems of this attempt only: none.
  type(sh.currentPage(), "source", make_dump("--preset=sample"));
  sh.next();
  ASSERT_TRUE(wait_for([&] { return sh.currentId() == sel_tables_page_id; }));
  button(sh.currentPage(), "add_all")->click();
  sh.next();
  ASSERT_TRUE(wait_for([&] { return sh.currentId() == g_finish_page_id; })) << answers.seen.join("\n").toStdString();
  EXPECT_TRUE(sh.errors().empty()) << sh.errors().front();
  const std::string outcome = sh.currentPage()->findChild<QLabel*>("outcome")->text().toStdString();
  EXPECT_TRUE(outcome.starts_with("Wizard has converted")) << outcome;
  wizard.shell().shutdown();
}

TEST_F(wizard_end_to_end, a_profile_without_tables_converts_nothing_and_says_no_table_was_selected) {
  const std::string dump = make_dump("--preset=sample");
  const std::string db = dir_ + "/nothing.db";
  const std::string profile = dir_ + "/nothing.qrto";
  write_profile(profile, dump, db, 0, {});
  modal_watcher answers;
  {
    wiz_quarto conv;
    ASSERT_TRUE(conv.load_profile_file(qto_profile_argument(profile.c_str())));
    qto_wizard wizard(conv, true);
    wizard.connect_now();
    wizard_shell& sh = wizard.shell();
    sh.show();
    ASSERT_TRUE(wait_for([&] { return sh.currentId() == g_finish_page_id; })) << answers.seen.join("\n").toStdString();
    const std::string outcome = sh.currentPage()->findChild<QLabel*>("outcome")->text().toStdString();
    EXPECT_TRUE(outcome.starts_with("No table was selected, so no table was converted.")) << outcome;
    const std::string summary = sh.currentPage()->findChild<g_text_block*>("summary")->text().toStdString();
    EXPECT_TRUE(summary.starts_with("Tables: 0 converted, 0 failed, 0 skipped\n")) << summary;
    EXPECT_TRUE(summary.ends_with("Result: no table was selected, so no table was converted.")) << summary;
    EXPECT_EQ(summary.find("everything"), std::string::npos) << summary;
  }
  EXPECT_TRUE(row_counts(db).empty());
}

}  // namespace
