// The wizard's page flow over a stand-in convertor: the Back/Next rules,
// a failed read, the Continue/Abort dialog, closing while a worker runs.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include <gtest/gtest.h>

#include "GUI2/g_err_dlg.h"
#include "GUI2/g_finish.h"
#include "GUI2/g_help.h"
#include "GUI2/g_page_ids.h"
#include "GUI2/g_text_block.h"
#include "GUI2/g_wiz_sh.h"
#include "TK/tk_errh.h"
#include "app/wizard/qto_shel.h"
#include "app/wizard/tests/wiz_fake_conv.h"
#include "app/wizard/tests/wiz_test_util.h"
#include "testsupport/test_env.h"

using namespace wiz_test;

namespace {

class wizard_flow : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_app();
    reset_error_handler();
    dump_ = test_env::make_temp_dir("flow") + "/any.dmp";
    std::ofstream(dump_) << "not read by the stand-in";
  }

  void start(bool profile_mode = false, bool connect = false) {
    wizard_ = std::make_unique<qto_wizard>(conv_, profile_mode);
    if (connect) wizard_->connect_now();
    shell().show();
    ASSERT_TRUE(wait_for([&] { return shell().currentPage() != nullptr; }));
  }
  wizard_shell& shell() { return wizard_->shell(); }
  // From the welcome page through the connection to the reading page.
  void read_dump() {
    shell().next();
    ASSERT_TRUE(at(ora_settings_page_id));
    type("database", "good");
    shell().next();
    ASSERT_TRUE(at(sel_file_page_id));
    type("source", QString::fromStdString(dump_));
    shell().next();
  }
  // From the welcome page through connection, dump and tables (all of
  // them) to the progress page, which starts the run.
  void start_conversion() {
    ASSERT_NO_FATAL_FAILURE(read_dump());
    ASSERT_TRUE(at(sel_tables_page_id));
    button(page(), "add_all")->click();
    shell().next();
  }
  QWidget* page() { return shell().currentPage(); }
  void type(const char* field, const QString& text) {
    page()->findChild<QLineEdit*>(QLatin1String(field))->setText(text);
  }
  bool enabled(QWizard::WizardButton b) { return shell().button(b)->isEnabled() && shell().button(b)->isVisible(); }
  bool at(wiz_page_id id, int timeout_ms = 30000) {
    return wait_for([&] { return shell().currentId() == id; }, timeout_ms);
  }

  fake_convertor conv_;
  std::string dump_;
  std::unique_ptr<qto_wizard> wizard_;
};

// One step of a walk: what is done, the page that follows, and the buttons
// enabled there.
struct step {
  const char* what;
  std::function<void(wizard_flow&)> act;
  wiz_page_id page;
  bool back, next, finish;
};

class wizard_walk : public wizard_flow {
 public:
  void click(QWizard::WizardButton b) { shell().button(b)->click(); }
  void fill_connection(const QString& db) { type("database", db); }
  void fill_source(const QString& src) { type("source", src); }
  using wizard_flow::page;
};

TEST_F(wizard_walk, back_and_next_follow_the_rules_of_every_page) {
  int asked = 0;
  modal_watcher answers([&asked](QWidget* w) {
    // "There are no tables selected. Continue anyway?": No the first time.
    auto* box = qobject_cast<QMessageBox*>(w);
    if (!box || box->icon() != QMessageBox::Question) return false;
    EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::No));
    box->button(++asked == 1 ? QMessageBox::No : QMessageBox::Yes)->click();
    return true;
  });
  auto next = [](wizard_flow& t) { static_cast<wizard_walk&>(t).click(QWizard::NextButton); };
  auto back = [](wizard_flow& t) { static_cast<wizard_walk&>(t).click(QWizard::BackButton); };
  const std::string dump = dump_;
  const step walk[] = {
      {"start", [](wizard_flow&) {}, g_welcome_page_id, false, true, false},
      {"next", next, ora_settings_page_id, true, true, false},
      {"next without a database", next, ora_settings_page_id, true, true, false},
      {"back", back, g_welcome_page_id, false, true, false},
      {"next again", next, ora_settings_page_id, true, true, false},
      {"a refused connect stays",
       [&](wizard_flow& t) {
         static_cast<wizard_walk&>(t).fill_connection("bad");
         next(t);
       },
       ora_settings_page_id, true, true, false},
      {"connect",
       [&](wizard_flow& t) {
         static_cast<wizard_walk&>(t).fill_connection("good");
         next(t);
       },
       sel_file_page_id, true, true, false},
      {"next without a dump", next, sel_file_page_id, true, true, false},
      {"a dump that does not exist",
       [&](wizard_flow& t) {
         static_cast<wizard_walk&>(t).fill_source("/no/such.dmp");
         next(t);
       },
       sel_file_page_id, true, true, false},
      {"read",
       [&](wizard_flow& t) {
         static_cast<wizard_walk&>(t).fill_source(QString::fromStdString(dump));
         next(t);
       },
       sel_tables_page_id, true, true, false},
      {"back passes the reading page", back, sel_file_page_id, true, true, false},
      {"next reads again", next, sel_tables_page_id, true, true, false},
      {"nothing selected, No", next, sel_tables_page_id, true, true, false},
      {"nothing selected, Yes: convert", next, g_finish_page_id, false, false, true},
  };
  start();
  for (const step& s : walk) {
    SCOPED_TRACE(s.what);
    s.act(*this);
    ASSERT_TRUE(at(s.page)) << "on page " << shell().currentId();
    EXPECT_TRUE(wait_for(
        [&] { return enabled(QWizard::BackButton) == s.back && enabled(QWizard::NextButton) == s.next; }, 5000))
        << "back " << enabled(QWizard::BackButton) << " next " << enabled(QWizard::NextButton);
    EXPECT_EQ(shell().button(QWizard::FinishButton)->isEnabled() && shell().button(QWizard::FinishButton)->isVisible(),
              s.finish);
  }
  EXPECT_FALSE(shell().button(QWizard::CancelButton)->isEnabled());
  EXPECT_TRUE(shell().button(QWizard::HelpButton)->isEnabled());  // the last page has its help too
  EXPECT_EQ(conv_.reads.load(), 2);
  EXPECT_EQ(conv_.runs.load(), 1);
  EXPECT_TRUE(conv_.settings().table_list.empty());
  // The boxes: the empty database, the refused connect with its fixed text, the
  // empty dump, the missing dump, the question twice.
  ASSERT_GE(answers.seen.size(), 6);
  EXPECT_EQ(answers.seen[0], "Tessaly 1.3 Message|You should enter Oracle database name");
  EXPECT_TRUE(answers.seen[1].startsWith("Tessaly 1.3 Error|")) << answers.seen[1].toStdString();
  EXPECT_EQ(answers.seen[2], "Tessaly 1.3 Message|You should enter Oracle dump file name");
  EXPECT_EQ(answers.seen[3],
            "Tessaly 1.3 Error|Source file does not exist.\nPlease verify the correct path was given: /no/such.dmp");
  EXPECT_EQ(conv_.settings().destination, u"good");
}

// The file page checks the dump as the console does: a FIFO would block the
// reader for ever; and a log file that is the dump is refused before the log
// is named, so the dump stays as it was.
TEST_F(wizard_walk, the_file_page_refuses_a_dump_that_is_no_regular_file_or_is_the_log) {
  modal_watcher answers;
  const std::string folder = test_env::make_temp_dir("wizfiles");
  const std::string fifo = folder + "/fifo.dmp";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string dump_bytes = [&] {
    std::ifstream in(dump_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  start();
  click(QWizard::NextButton);
  fill_connection("good");
  click(QWizard::NextButton);
  ASSERT_TRUE(at(sel_file_page_id));
  fill_source(QString::fromStdString(fifo));
  click(QWizard::NextButton);
  EXPECT_TRUE(at(sel_file_page_id));
  fill_source(QString::fromStdString(dump_));
  type("log_file", QString::fromStdString(dump_));
  click(QWizard::NextButton);
  EXPECT_TRUE(at(sel_file_page_id));
  EXPECT_EQ(conv_.reads.load(), 0);
  ASSERT_GE(answers.seen.size(), 2);
  EXPECT_EQ(
      answers.seen[answers.seen.size() - 2].toStdString(),
      "Tessaly 1.3 Error|Source file is not a regular file (a FIFO, socket or device), not a dump file.\n" + fifo);
  EXPECT_TRUE(
      answers.seen.back().startsWith("Tessaly 1.3 Error|The log file and the Oracle dump file are the same file"))
      << answers.seen.back().toStdString();
  std::ifstream in(dump_, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), dump_bytes);
}

// The file page checks the log as the console does: against the database the
// connection page's host and port name, its -wal, -journal and -shm files,
// the dump and the user's settings and key files, links followed and "//x"
// read as "/x"; a refused log is named nowhere, so every file stays as it was.
TEST_F(wizard_walk, the_file_page_refuses_a_log_that_is_a_file_of_the_run) {
  const std::string folder = test_env::make_temp_dir("runfiles");
  const std::string db = folder + "/target.db";
  const std::string config = std::getenv("XDG_CONFIG_HOME");
  const std::string settings = config + "/tessaly/settings.ini";
  const std::string key = config + "/tessaly/secret.key";
  const std::string journal_link = folder + "/journal.log";
  for (const std::string& file : {db, db + "-wal", db + "-journal", db + "-shm"})
    std::ofstream(file) << file << " bytes";
  if (!std::ifstream(key)) std::ofstream(key) << "key bytes";
  ASSERT_EQ(::symlink((db + "-journal").c_str(), journal_link.c_str()), 0);
  const auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string log_and = "Tessaly 1.3 Error|The log file and ";
  const std::string nothing = "). Nothing was changed; give the log another file.";
  struct run_case {
    const char* what;
    std::u16string host, port;
    std::string destination, log;
    std::string message;  // empty: the page goes on
  };
  const run_case cases[] = {
      {"the database", u"", u"", db, db, log_and + "the target database are the same file (" + db + nothing},
      {"the database spelt //x", u"", u"", "/" + db, db,
       log_and + "the target database are the same file (" + db + nothing},
      {"the log spelt //x", u"", u"", db, "/" + db,
       log_and + "the target database are the same file (/" + db + nothing},
      {"the -wal file", u"", u"", db, db + "-wal",
       log_and + "the target database's -wal file are the same file (" + db + "-wal" + nothing},
      {"the -shm file", u"", u"", db, db + "-shm",
       log_and + "the target database's -shm file are the same file (" + db + "-shm" + nothing},
      {"a link to the -journal file", u"", u"", db, journal_link,
       log_and + "the target database's -journal file are the same file (" + journal_link + nothing},
      // The connect identifier the wizard's own host and port make: with
      // neither, "//localhost/FILE" names FILE (port 1521 would make it
      // "/localhost/FILE").
      {"the database through a local host", u"", u"", "//localhost/" + db, db,
       log_and + "the target database are the same file (" + db + nothing},
      {"a server's service named as the file", u"dbhost.example.com", u"1521", db, db,
       log_and + "the target database are the same file (" + db + nothing},
      {"the settings file", u"", u"", db, settings,
       log_and + "the settings file are the same file (" + settings + nothing},
      {"the key file", u"", u"", db, key, log_and + "the key file are the same file (" + key + nothing},
      {"the dump", u"", u"", db, dump_, log_and + "the Oracle dump file are the same file (" + dump_ + nothing},
      {"a database that is the settings file", u"", u"", settings, "",
       "Tessaly 1.3 Error|The target database and the settings file are the same file (" + settings +
           "). Nothing was changed; give the database another file."},
      {"a log beside the database", u"", u"", db, db + ".log", ""},
  };
  const std::string watched[] = {db, db + "-wal", db + "-journal", db + "-shm", settings, key, dump_};
  std::map<std::string, std::string> before;
  for (const std::string& file : watched) before[file] = bytes(file);
  for (const run_case& c : cases) {
    SCOPED_TRACE(c.what);
    modal_watcher answers;
    start();
    click(QWizard::NextButton);
    fill_connection("good");
    click(QWizard::NextButton);
    ASSERT_TRUE(at(sel_file_page_id));
    conv_.store_oracle_settings({c.host, u"scott", u"", c.port});
    conv_.settings().destination = std::u16string(c.destination.begin(), c.destination.end());
    fill_source(QString::fromStdString(dump_));
    type("log_file", QString::fromStdString(c.log));
    click(QWizard::NextButton);
    if (c.message.empty()) {
      EXPECT_TRUE(at(sel_tables_page_id));
      EXPECT_EQ(conv_.settings().log_file, c.log);
    } else {
      EXPECT_TRUE(at(sel_file_page_id));
      EXPECT_EQ(answers.seen.isEmpty() ? std::string() : answers.seen.back().toStdString(), c.message);
      if (!c.log.empty()) {
        EXPECT_NE(conv_.settings().log_file, c.log);
      }
    }
    for (const std::string& file : watched) EXPECT_EQ(bytes(file), before[file]) << file;
    wizard_.reset();
    conv_.settings().set_logfile("");
  }
}

TEST_F(wizard_flow, a_failed_read_returns_to_the_dump_file_page) {
  modal_watcher answers;
  conv_.read_result = -1;
  start();
  ASSERT_NO_FATAL_FAILURE(read_dump());
  ASSERT_TRUE(at(sel_file_page_id));
  EXPECT_EQ(conv_.reads.load(), 1);
  EXPECT_FALSE(shell().timer_running());
  EXPECT_TRUE(enabled(QWizard::NextButton));
}

TEST_F(wizard_flow, profile_mode_shows_only_reading_progress_and_finish) {
  modal_watcher answers;
  conv_.settings().destination = u"good";
  start(true, true);
  ASSERT_TRUE(at(g_finish_page_id));
  EXPECT_EQ(shell().visitedIds(), (QList<int>{kexo_progress_page_id, progress_page_id, g_finish_page_id}));
  EXPECT_EQ(conv_.runs.load(), 1);
}

TEST_F(wizard_flow, profile_mode_after_a_failed_read_leaves_only_cancel) {
  modal_watcher answers;
  conv_.settings().destination = u"good";
  conv_.read_result = -1;
  start(true, true);
  ASSERT_TRUE(wait_for([&] { return conv_.reads.load() == 1 && !shell().timer_running(); }));
  EXPECT_EQ(shell().currentId(), kexo_progress_page_id);
  EXPECT_FALSE(enabled(QWizard::BackButton));
  EXPECT_FALSE(enabled(QWizard::NextButton));
  EXPECT_TRUE(enabled(QWizard::CancelButton));
  EXPECT_EQ(conv_.runs.load(), 0);
}

TEST_F(wizard_flow, profile_mode_without_a_connection_runs_nothing_and_lists_it) {
  modal_watcher answers;
  conv_.settings().destination = u"bad";
  start(true, true);
  ASSERT_TRUE(at(g_finish_page_id));
  EXPECT_EQ(conv_.runs.load(), 0);
  EXPECT_EQ(shell().errors(), std::vector<std::string>{"Cannot connect to Oracle"});
  // The refused connect was reported before the sheet was shown.
  ASSERT_GE(answers.seen.size(), 1);
  EXPECT_TRUE(answers.seen[0].startsWith("Error|")) << answers.seen[0].toStdString();
}

TEST_F(wizard_flow, a_level_zero_error_asks_and_abort_ends_the_run) {
  int dialogs = 0;
  bool on_gui_thread = false;
  modal_watcher answers([&](QWidget* w) {
    auto* dlg = qobject_cast<dlg_error_continue*>(w);
    if (!dlg) return false;
    ++dialogs;
    on_gui_thread = QThread::currentThread() == QApplication::instance()->thread();
    button(dlg, "abort")->click();
    return true;
  });
  conv_.run_reports_error = true;
  start();
  ASSERT_NO_FATAL_FAILURE(start_conversion());
  ASSERT_TRUE(at(g_finish_page_id));
  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(on_gui_thread);
  EXPECT_TRUE(conv_.run_aborted.load());
  const auto errors = shell().errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "The structure of data source does not conform to the destination table.");
  EXPECT_TRUE(page()->findChild<QPlainTextEdit*>("errors")->isVisible());
  EXPECT_EQ(page()->findChild<QPlainTextEdit*>("errors")->toPlainText().toStdString(), errors[0] + "\n\n");
}

// Regression: Cancel during the run closed the wizard at once and hid how
// far the run had come. It now stops the run after the row under way and
// shows the finish page with the stopped run's summary, as Abort does.
// Regression: the run went on behind the question (20% to 90% before Yes);
// it is held until the answer, and "No" lets it go on. A stop alone is no
// error: the finish page says it was stopped, not "There were some errors",
// unless something failed before the stop.
TEST_F(wizard_flow, cancel_holds_the_run_while_it_asks_and_stops_it_on_yes) {
  for (const bool failed_before : {false, true}) {
    SCOPED_TRACE(failed_before);
    bool yes = false;
    int held_steps = -1, steps_after_wait = -2;
    QString status_while_asked;
    modal_watcher answers([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box || box->icon() != QMessageBox::Question) return false;
      wait_for([] { return false; }, 100);  // a step under way ends at its check
      held_steps = conv_.run_steps.load();
      wait_for([] { return false; }, 300);
      steps_after_wait = conv_.run_steps.load();
      status_while_asked = page()->findChild<g_text_block*>("status")->text();
      box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
      return true;
    });
    conv_.run_until_stopped = true;
    conv_.run_stopped = false;
    conv_.lost = true;
    conv_.failed_besides_stop = failed_before;
    conv_.summary_lines = {"Tables: 1 converted, 0 failed, 0 skipped",
                           "The run stopped early: stopped at the user's request; table EMP was under way: 7 rows "
                           "handled, the rest not stored",
                           "Result: not everything arrived."};
    start();
    ASSERT_NO_FATAL_FAILURE(start_conversion());
    ASSERT_TRUE(at(progress_page_id));
    ASSERT_TRUE(wait_for([&] { return conv_.run_steps.load() > 2; }));
    EXPECT_FALSE(enabled(QWizard::BackButton));
    EXPECT_FALSE(enabled(QWizard::NextButton));
    EXPECT_TRUE(enabled(QWizard::CancelButton));
    for (const bool answer : {false, true}) {
      yes = answer;
      shell().reject();  // returns once the question is answered
      EXPECT_GE(held_steps, 0);
      EXPECT_EQ(steps_after_wait, held_steps) << "the run went on behind the question";
      EXPECT_EQ(status_while_asked, "Waiting for your answer...");
      if (!yes) {
        EXPECT_TRUE(wait_for([&] { return conv_.run_steps.load() > held_steps + 2; })) << "No lets the run go on";
        EXPECT_EQ(shell().currentId(), progress_page_id);
      }
    }
    ASSERT_TRUE(at(g_finish_page_id));
    EXPECT_TRUE(shell().isVisible());
    EXPECT_FALSE(conv_.run_active.load());
    EXPECT_TRUE(conv_.run_stopped.load());
    EXPECT_EQ(conv_.disconnects.load(), 1);  // released before the page showed
    ASSERT_EQ(answers.seen.size(), 2);
    EXPECT_TRUE(answers.seen[0].contains("Are you sure you want to exit the wizard?")) << answers.seen[0].toStdString();
    EXPECT_EQ(page()->findChild<QLabel*>("title")->text(), "Conversion was Stopped");
    EXPECT_TRUE(page()->findChild<g_text_block*>("summary")->text().contains("table EMP was under way"));
    const QString outcome = page()->findChild<QLabel*>("outcome")->text();
    if (failed_before) EXPECT_TRUE(outcome.startsWith("There were some errors")) << outcome.toStdString();
    else
      EXPECT_TRUE(outcome.startsWith("The conversion was stopped before its end. Nothing failed"))
          << outcome.toStdString();
    EXPECT_TRUE(enabled(QWizard::FinishButton));
    wizard_.reset();
    conv_.disconnects = 0;
  }
}

TEST_F(wizard_flow, closing_the_program_while_the_run_works_stops_it_and_waits) {
  conv_.run_until_stopped = true;
  start();
  ASSERT_NO_FATAL_FAILURE(start_conversion());
  ASSERT_TRUE(wait_for([&] { return conv_.run_active.load(); }));
  wizard_.reset();
  EXPECT_FALSE(conv_.run_active.load());  // joined before the pages went
  EXPECT_TRUE(conv_.run_stopped.load());
}

TEST_F(wizard_flow, a_dialog_a_worker_waits_for_is_answered_abort_when_the_wizard_closes) {
  bool closed_with_dialog_open = false;
  modal_watcher answers([&](QWidget* w) {
    if (qobject_cast<dlg_error_continue*>(w)) {
      closed_with_dialog_open = true;
      shell().shutdown();  // the wizard goes away with the dialog still up
      return true;
    }
    return false;
  });
  conv_.run_reports_error = true;
  start();
  ASSERT_NO_FATAL_FAILURE(start_conversion());
  ASSERT_TRUE(wait_for([&] { return closed_with_dialog_open; }));
  ASSERT_TRUE(wait_for([&] { return !conv_.run_active.load() && conv_.runs.load() == 1; }));
  EXPECT_TRUE(conv_.run_aborted.load());
  // Later reports from a worker are answered at once, without a dialog.
  EXPECT_FALSE(shell().ask_continue("late").go_on || QApplication::activeModalWidget());
}

TEST_F(wizard_flow, cancel_asks_with_no_preselected_and_no_keeps_the_wizard) {
  modal_watcher answers;  // the default button: No
  start();
  shell().reject();
  EXPECT_TRUE(shell().isVisible());
  ASSERT_EQ(answers.seen.size(), 1);
  EXPECT_EQ(answers.seen[0], "Tessaly 1.3 Question|Are you sure you want to exit the wizard?");
}

}  // namespace

TEST_F(wizard_flow, the_finish_page_shows_the_runs_summary_and_a_loss_even_without_listed_errors) {
  const struct {
    bool lost;
    const char* outcome_start;
  } cases[] = {{false, "Wizard has converted"}, {true, "There were some errors"}};
  for (const auto& c : cases) {
    modal_watcher answers;
    conv_.summary_lines = {
        "Tables: 1 converted, 0 failed, 1 skipped", "Rows: 4 stored, 0 rejected",
        c.lost ? "Result: not everything arrived (1 problem reported)." : "Result: everything the dump held arrived."};
    conv_.lost = c.lost;
    start();
    ASSERT_NO_FATAL_FAILURE(start_conversion());
    ASSERT_TRUE(at(g_finish_page_id));
    EXPECT_TRUE(shell().errors().empty());
    const auto* summary = page()->findChild<g_text_block*>("summary");
    ASSERT_TRUE(summary);
    EXPECT_TRUE(summary->isVisible());
    EXPECT_EQ(summary->text().toStdString(),
              conv_.summary_lines[0] + "\n" + conv_.summary_lines[1] + "\n" + conv_.summary_lines[2]);
    EXPECT_TRUE(page()->findChild<QLabel*>("outcome")->text().startsWith(QLatin1String(c.outcome_start))) << c.lost;
    EXPECT_FALSE(page()->findChild<QPlainTextEdit*>("errors")->isVisible());
    wizard_.reset();
  }
}

// Regression: a stopped run's summary line, a list of hundreds of tables,
// widened the window past the screen and pushed Finish out of reach; a
// table name of 128 characters, which no blank breaks, was cut off at the
// page's edge.
TEST_F(wizard_flow, the_finish_page_wraps_long_lines_and_keeps_the_windows_width) {
  modal_watcher answers;
  std::string names;
  for (int i = 0; i < 300; ++i) names += (i ? ", TABLE_" : "TABLE_") + std::to_string(i);
  const std::string long_name = "T" + std::string(126, 'X') + "Z";
  conv_.summary_lines = {"Tables: 1 converted, 300 failed, 0 skipped",
                         "The run stopped early: stopped at the user's request; table " + long_name +
                             " was under way; 300 tables not converted: " + names,
                         "Time: 0.1 s; destination: /a/very/long/folder/name/that/goes/on/and/on/and/on/and/on/"
                         "and/on/and/on/and/on/and/on/and/on/and/on/and/on/and/on/database.db",
                         "Result: not everything arrived."};
  conv_.lost = true;
  start();
  const int width = shell().width();
  ASSERT_NO_FATAL_FAILURE(start_conversion());
  ASSERT_TRUE(at(g_finish_page_id));
  QApplication::processEvents();
  EXPECT_LE(shell().width(), width);
  const auto* summary = page()->findChild<g_text_block*>("summary");
  EXPECT_TRUE(summary->text().contains(QString::fromStdString(long_name)));
  // Wrapped within the page, the long name included: nothing reaches past its edge.
  EXPECT_LE(summary->document()->idealWidth(), summary->viewport()->width());
  EXPECT_TRUE(enabled(QWizard::FinishButton));
  QAbstractButton* finish_button = shell().button(QWizard::FinishButton);
  const QRect finish(finish_button->mapTo(&shell(), QPoint(0, 0)), finish_button->size());
  EXPECT_TRUE(shell().rect().contains(finish)) << finish.x() << "," << finish.y();
}

// A 128-character table name is wider than the table lists: it is not cut
// off in silence, the list scrolls to it and its tooltip shows it whole.
TEST_F(wizard_flow, the_table_lists_reach_a_long_table_name_whole) {
  modal_watcher answers;
  const std::u16string long_name = u"T" + std::u16string(126, u'X') + u"Z";
  conv_.tables = {u"DEPT", long_name};
  start();
  const int width = shell().width();
  ASSERT_NO_FATAL_FAILURE(read_dump());
  ASSERT_TRUE(at(sel_tables_page_id));
  auto* available = page()->findChild<QListWidget*>("available");
  const auto found = available->findItems(QString::fromStdU16String(long_name), Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1);
  EXPECT_EQ(found[0]->toolTip(), found[0]->text());
  QApplication::processEvents();
  EXPECT_GT(available->horizontalScrollBar()->maximum(), 0);
  EXPECT_LE(shell().width(), width);
}

// Regression: the progress page's "Processing table '...'" line cut a table
// name of 128 characters off at the page's edge. It wraps within the page,
// and the line keeps its height whatever the table, so the page neither
// widens nor jumps as the run goes from table to table.
TEST_F(wizard_flow, the_progress_page_shows_a_long_table_name_whole_within_its_width) {
  modal_watcher answers;
  const std::u16string long_name = u"T" + std::u16string(126, u'X') + u"Z";
  conv_.run_until_released = true;
  start();
  const int width = shell().width();
  ASSERT_NO_FATAL_FAILURE(start_conversion());
  ASSERT_TRUE(at(progress_page_id));
  auto* status = page()->findChild<g_text_block*>("status");
  auto* log = page()->findChild<QPlainTextEdit*>("log");
  ASSERT_TRUE(wait_for([&] { return status->text() == "Processing table 'EMP'"; }));
  const int height = status->height(), log_height = log->height();
  conv_.settings().set_current_table(long_name);
  const QString expected = "Processing table '" + QString::fromStdU16String(long_name) + "'";
  ASSERT_TRUE(wait_for([&] { return status->text() == expected; }));
  QApplication::processEvents();
  EXPECT_LE(shell().width(), width);
  EXPECT_LE(status->document()->idealWidth(), status->viewport()->width());
  EXPECT_LE(status->document()->size().height(), status->viewport()->height()) << "the name's end is hidden";
  EXPECT_EQ(status->height(), height);
  EXPECT_EQ(log->height(), log_height);
  EXPECT_LE(status->mapTo(&shell(), QPoint(status->width(), 0)).x(), shell().width());
  conv_.release = true;
  ASSERT_TRUE(at(g_finish_page_id));
}

// More problems than the page lists: it says how many are not listed and
// where all of them are; without a log file a problem file beside the run's
// data keeps them, and a file already there is left alone.
TEST_F(wizard_flow, problems_the_page_cannot_list_are_counted_and_kept_in_a_file_it_names) {
  modal_watcher answers;
  const std::string taken = dump_ + "-problems.txt";
  std::ofstream(taken) << "the user's own file";
  conv_.run_until_released = true;
  conv_.lost = true;
  start();
  ASSERT_NO_FATAL_FAILURE(start_conversion());
  ASSERT_TRUE(wait_for([&] { return conv_.run_active.load(); }));
  for (int i = 1; i <= 25; ++i) shell().add_error("problem " + std::to_string(i));
  conv_.release = true;
  ASSERT_TRUE(at(g_finish_page_id));
  const std::string kept = dump_ + "-problems-2.txt";
  const auto* unlisted = page()->findChild<QLabel*>("unlisted");
  ASSERT_TRUE(unlisted);
  EXPECT_TRUE(unlisted->isVisible());
  EXPECT_EQ(unlisted->text().toStdString(), "The first 20 of 25 problems are listed here; all of them are in " + kept);
  std::ifstream in(kept);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(text.starts_with("problem 1\n\nproblem 2\n\n")) << text;
  EXPECT_TRUE(text.ends_with("problem 24\n\nproblem 25\n\n")) << text;
  struct stat mode {};
  ASSERT_EQ(::stat(kept.c_str(), &mode), 0);
  EXPECT_EQ(mode.st_mode & 0777, 0600u) << "the problems quote the dump's values";
  std::ifstream own(taken);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(own)), std::istreambuf_iterator<char>()),
            "the user's own file");
}

TEST(wizard_finish_text, the_line_under_the_list_says_where_the_rest_is_or_why_it_is_not_kept) {
  EXPECT_EQ(g_unlisted_text(20, 20, "x", ""), "");
  EXPECT_EQ(g_unlisted_text(20, 867, "/l/run.log", ""),
            "The first 20 of 867 problems are listed here; all of them are in /l/run.log");
  EXPECT_EQ(g_unlisted_text(20, 867, "", "/ro/d.dmp-problems.txt: Permission denied"),
            "The first 20 of 867 problems are listed here; the other 847 could not be kept (/ro/d.dmp-problems.txt: "
            "Permission denied). Choose a log file on the dump file page to keep every problem.");
}

// Without Oracle the connection page was a dead end: nothing said that the
// database name is a file, a relative name landed in the working folder
// unseen, and connecting created the file at once.
TEST_F(wizard_flow, with_the_embedded_engine_the_connection_page_asks_for_a_database_file_and_creates_nothing) {
  modal_watcher answers;
  conv_.embedded = true;
  conv_.store_oracle_settings({u"dbhost.example.com", u"scott", u"", u"1521"});  // remembered from Oracle
  start();
  shell().next();
  ASSERT_TRUE(at(ora_settings_page_id));
  for (const char* oracle_only : {"host", "port", "password"})
    EXPECT_FALSE(page()->findChild<QLineEdit*>(oracle_only)->isVisible()) << oracle_only;
  EXPECT_TRUE(button(page(), "browse_database")->isVisible());
  EXPECT_TRUE(page()->findChild<QLabel*>("note")->text().contains("embedded engine"));
  const QString absolute = QDir::current().absoluteFilePath("relative.db");
  type("database", "relative.db");
  EXPECT_EQ(page()->findChild<QLabel*>("database_path")->text(),
            "Database file: " + absolute + " (created when the conversion starts)");
  // A folder is no database file: the page says so and stays.
  type("database", QString::fromStdString(test_env::make_temp_dir("dbdir")));
  shell().next();
  EXPECT_EQ(shell().currentId(), ora_settings_page_id);
  ASSERT_EQ(answers.seen.size(), 1);
  EXPECT_TRUE(answers.seen[0].contains("is a folder: name the database file in it")) << answers.seen[0].toStdString();
  type("database", "relative.db");
  shell().next();
  ASSERT_TRUE(at(sel_file_page_id));
  EXPECT_FALSE(conv_.connected()) << "a new database file is made only when the conversion starts";
  EXPECT_EQ(QString::fromStdU16String(conv_.settings().destination), absolute);
  EXPECT_EQ(conv_.oracle_settings().host, u"") << "a hidden server would send the file to a remote host";
  EXPECT_EQ(conv_.oracle_settings().user, u"scott");
  type("source", QString::fromStdString(dump_));
  shell().next();
  ASSERT_TRUE(at(sel_tables_page_id));
  button(page(), "add_all")->click();
  shell().next();
  ASSERT_TRUE(at(g_finish_page_id));
  EXPECT_EQ(conv_.runs.load(), 1);  // connected for the run (a run needs its target)
  EXPECT_EQ(conv_.disconnects.load(), 1) << "released before the finish page";
  EXPECT_FALSE(conv_.connected());
}

// Regression: without Oracle the pages still spoke of an "Oracle server"
// ("converted into Oracle database successfully"), and the connection help
// listed Server, Port and Password, which the page does not show.
TEST_F(wizard_flow, with_the_embedded_engine_no_page_speaks_of_an_oracle_server) {
  modal_watcher answers;
  conv_.embedded = true;
  std::map<int, QString> shown;  // page -> every visible text
  const auto note_page = [&] {
    QString texts = shell().currentPage()->title() + "\n" + shell().currentPage()->subTitle() + "\n";
    for (const QLabel* label : page()->findChildren<QLabel*>())
      if (label->isVisible()) texts += label->text() + "\n";
    shown[shell().currentId()] = texts;
  };
  start();
  note_page();
  shell().next();
  ASSERT_TRUE(at(ora_settings_page_id));
  note_page();
  type("database", QString::fromStdString(test_env::make_temp_dir("engine") + "/t.db"));
  shell().next();
  ASSERT_TRUE(at(sel_file_page_id));
  note_page();
  type("source", QString::fromStdString(dump_));
  shell().next();
  ASSERT_TRUE(at(sel_tables_page_id));
  note_page();
  conv_.run_until_released = true;
  button(page(), "add_all")->click();
  shell().next();
  ASSERT_TRUE(at(progress_page_id));
  note_page();
  conv_.release = true;
  ASSERT_TRUE(at(g_finish_page_id));
  note_page();
  ASSERT_EQ(shown.size(), 6u);
  for (const auto& [id, texts] : shown) {
    EXPECT_FALSE(texts.contains("Oracle server")) << id << ": " << texts.toStdString();
    EXPECT_FALSE(texts.contains("Oracle database")) << id << ": " << texts.toStdString();
  }
  EXPECT_TRUE(shown[g_welcome_page_id].contains("to a database file on this computer"));
  EXPECT_TRUE(shown[sel_tables_page_id].contains("Select tables to migrate to the local database file."));
  EXPECT_TRUE(shown[progress_page_id].contains("into the local database file"));
  EXPECT_TRUE(shown[g_finish_page_id].contains("into\nthe local database file successfully"))
      << shown[g_finish_page_id].toStdString();
  // The connection page's help is the database file's: only the fields it shows.
  const QString help = g_help_file(1002);
  ASSERT_FALSE(help.isEmpty());
  QFile file(help);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(html.contains("<b>Database file</b>") && html.contains("<b>Username</b>"));
  for (const char* hidden : {"<b>Server</b>", "<b>Port</b>", "<b>Password</b>"}) EXPECT_FALSE(html.contains(hidden));
}

TEST_F(wizard_flow, the_finish_page_lists_this_attempts_problems_not_those_of_a_file_left_before) {
  modal_watcher answers;  // the read's error box: OK
  conv_.read_result = -1;
  conv_.read_reports_error = true;
  start();
  ASSERT_NO_FATAL_FAILURE(read_dump());
  ASSERT_TRUE(at(sel_file_page_id));
  ASSERT_EQ(shell().errors(), std::vector<std::string>{"The file is not an Oracle dump."});
  // Another file, read and converted whole.
  conv_.read_result = 100;
  shell().next();
  ASSERT_TRUE(at(sel_tables_page_id));
  button(page(), "add_all")->click();
  shell().next();
  ASSERT_TRUE(at(g_finish_page_id));
  EXPECT_TRUE(shell().errors().empty());
  EXPECT_TRUE(page()->findChild<QLabel*>("outcome")->text().startsWith(QLatin1String("Wizard has converted")));
  EXPECT_FALSE(page()->findChild<QPlainTextEdit*>("errors")->isVisible());
}

TEST_F(wizard_flow, a_run_with_no_table_selected_says_so_and_claims_no_success) {
  modal_watcher answers;  // "There are no tables selected. Continue anyway?": answered Yes below
  answers.answer = [](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    if (!box || box->icon() != QMessageBox::Question) return false;
    box->button(QMessageBox::Yes)->click();
    return true;
  };
  conv_.selected_nothing = true;
  conv_.summary_lines = {"Tables: 0 converted, 0 failed, 0 skipped",
                         "Result: no table was selected, so no table was converted."};
  start();
  ASSERT_NO_FATAL_FAILURE(read_dump());
  ASSERT_TRUE(at(sel_tables_page_id));
  shell().next();
  ASSERT_TRUE(at(g_finish_page_id));
  const QString outcome = page()->findChild<QLabel*>("outcome")->text();
  EXPECT_TRUE(outcome.startsWith(QLatin1String("No table was selected, so no table was converted.")))
      << outcome.toStdString();
  EXPECT_FALSE(outcome.contains(QLatin1String("successfully")));
}

// Every page's access keys, the wizard's own buttons' included.
TEST_F(wizard_flow, every_access_key_is_unique_on_its_page) {
  start();
  QStringList shared;
  for (QWizard::WizardButton b :
       {QWizard::BackButton, QWizard::NextButton, QWizard::FinishButton, QWizard::CancelButton, QWizard::HelpButton})
    shared << shell().buttonText(b);
  for (int id : shell().pageIds()) {
    QWizardPage* p = shell().page(id);
    QStringList texts = shared;
    for (const QLabel* label : p->findChildren<QLabel*>())
      if (label->buddy()) texts << label->text();
    for (const QAbstractButton* b : p->findChildren<QAbstractButton*>()) texts << b->text();
    std::map<QString, QString> owner;  // key -> text
    for (const QString& text : texts) {
      const QKeySequence key = QKeySequence::mnemonic(text);
      if (key.isEmpty()) continue;
      const auto [at, fresh] = owner.emplace(key.toString(), text);
      EXPECT_TRUE(fresh) << "page " << id << ": " << key.toString().toStdString() << " belongs to \""
                         << at->second.toStdString() << "\" and \"" << text.toStdString() << "\"";
    }
  }
}

TEST_F(wizard_flow, return_goes_next_on_every_page_whatever_push_button_has_the_focus) {
  modal_watcher answers;
  start();
  // No page's own push button takes Return from the sheet's default button.
  for (int id : shell().pageIds())
    for (const QPushButton* own : shell().page(id)->findChildren<QPushButton*>())
      EXPECT_FALSE(own->autoDefault()) << "page " << id << ": " << own->text().toStdString();
  // On the welcome page with "Load Settings..." focused, Return goes on to
  // the connection page and opens no file dialog.
  auto* load = page()->findChild<QPushButton*>(QStringLiteral("load"));
  ASSERT_TRUE(load);
  load->setFocus();
  QTest::keyClick(load, Qt::Key_Return);
  EXPECT_TRUE(at(ora_settings_page_id, 5000)) << "on page " << shell().currentId();
  EXPECT_TRUE(answers.seen.isEmpty()) << answers.seen.join("\n").toStdString();
  EXPECT_TRUE(qobject_cast<QPushButton*>(shell().button(QWizard::NextButton))->isDefault());
}
