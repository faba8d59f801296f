// Pictures of every page and dialog for docs/screens/: run by hand with
// TESSALY_SCREENS_DIR naming the folder (skipped otherwise), over the
// stand-in convertor so that each page can be held while it is taken. The
// pages are those a user without an Oracle client sees: the embedded
// engine's database file.
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextBrowser>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "GUI2/g_anim.h"
#include "GUI2/g_err_dlg.h"
#include "GUI2/g_f_dlg.h"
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

class wizard_screens : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* dir = std::getenv("TESSALY_SCREENS_DIR");
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so without the variable
    // no application is created.
    if (!dir) GTEST_SKIP() << "TESSALY_SCREENS_DIR not set";
    dir_ = QString::fromLocal8Bit(dir);
    // This comes before the reset because it is what constructs the process's error handler.
    ensure_app();
    reset_error_handler();
    dump_ = test_env::make_temp_dir("screens") + "/scott.dmp";
    // One byte is enough, since no real reader opens the dump, but the file has to exist: a path
    // that does not brings the error box further down.
    std::ofstream(dump_) << "x";
    conv_.embedded = true;
    conv_.store_oracle_settings({u"", u"scott", u"", u""});
    database_ = QString::fromStdString(test_env::make_temp_dir("screens") + "/scott.db");
  }
  // Pending events are handled first so that layout and painting have caught up before the grab.
  // QPixmap::save creates no folder, so dir_ must exist already. A failed ASSERT leaves only this
  // function: the test is marked failed and goes on to the next picture.
  void shoot(QWidget* w, const char* name) {
    QApplication::processEvents();
    ASSERT_TRUE(w->grab().save(dir_ + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png")));
  }
  QString dir_;
  std::string dump_;
  QString database_;
  fake_convertor conv_;
};

TEST_F(wizard_screens, every_page_and_dialog) {
  std::map<QString, const char*> wanted;  // dialog kind -> picture name
  // Runs from the watcher's timer while a dialog is open. It takes the picture and returns false,
  // so that modal_watcher::poll() then closes the dialog with its default answer; a dialog without
  // a picture name is answered just the same.
  modal_watcher answers([&](QWidget* w) {
    const QString text = dialog_text(w);
    const char* name = nullptr;
    if (qobject_cast<dlg_error_continue*>(w)) name = "dialog-continue-abort";
    else if (qobject_cast<dlg_error_ex*>(w)) name = "dialog-internal-error";
    else if (auto* box = qobject_cast<QMessageBox*>(w))
      name = box->icon() == QMessageBox::Question      ? "box-question"
             : box->icon() == QMessageBox::Information ? "box-message"
                                                       : "box-error";
    else if (auto* fd = qobject_cast<QFileDialog*>(w); fd && w->objectName() == "file_dialog") {
      name = fd->acceptMode() == QFileDialog::AcceptSave ? "dialog-save-log" : "dialog-open-file";
      // A condition that never holds makes wait_for a plain pause with events still processed. The
      // watcher's timer is stopped during the handler, so this nested loop cannot poll the same
      // dialog again.
      wait_for([] { return false; }, 500);  // the folder is listed in the background
    }
    if (name) shoot(w, name);
    return false;
  });
  // Built after the watcher and therefore destroyed before it, so the watcher is still alive while
  // the wizard closes.
  qto_wizard wizard(conv_, false);
  wizard_shell& sh = wizard.shell();
  sh.resize(620, 480);
  sh.show();
  ASSERT_TRUE(wait_for([&] { return sh.currentId() == g_welcome_page_id; }));
  shoot(&sh, "page-1-welcome");
  sh.next();
  ASSERT_TRUE(wait_for([&] { return sh.currentId() == ora_settings_page_id; }));
  sh.currentPage()->findChild<QLineEdit*>("database")->setText(database_);
  shoot(&sh, "page-2-connection");
  {
    // The watcher ignores dlg_animation, so this one is shown and taken by hand; the scope removes
    // it before the walk goes on.
    dlg_animation anim(&sh);
    anim.set_text(QObject::tr("Opening the database file.\nPlease wait..."));
    anim.show();
    shoot(&anim, "dialog-connecting");
  }
  // With no database named, next() raises the box and stays on this page, which is why the field
  // can be filled in again right after.
  sh.currentPage()->findChild<QLineEdit*>("database")->clear();
  sh.next();  // the information box
  sh.currentPage()->findChild<QLineEdit*>("database")->setText(database_);
  sh.next();
  ASSERT_TRUE(wait_for([&] { return sh.currentId() == sel_file_page_id; }));
  sh.currentPage()->findChild<QLineEdit*>("source")->setText(QString::fromStdString(dump_));
  sh.currentPage()
      ->findChild<QLineEdit*>("log_file")
      ->setText(QString::fromStdString(dump_).replace("scott.dmp", "scott.log"));
  shoot(&sh, "page-3-dump-file");
  button(sh.currentPage(), "browse_source")->click();  // the file dialog, shot and cancelled
  button(sh.currentPage(), "browse_log")->click();     // the log's save dialog, the same
  sh.currentPage()->findChild<QLineEdit*>("source")->setText("/no/such/file.dmp");
  sh.next();  // the error box
  sh.currentPage()->findChild<QLineEdit*>("source")->setText(QString::fromStdString(dump_));
  // 42 keeps the read unfinished, so the reading page stays up for its picture. It has to be set
  // before next() starts the worker.
  conv_.read_result = 42;
  sh.next();
  ASSERT_TRUE(wait_for([&] { return sh.currentId() == kexo_progress_page_id; }));
  sh.write_log(std::string("Reading file '") + dump_ + "'\n");
  // The log line and the picture belong to a read under way, so the worker must have entered it
  // first.
  ASSERT_TRUE(wait_for([&] { return conv_.reads.load() == 1; }));
  wait_for([] { return false; }, 400);  // a tick of the timer
  shoot(&sh, "page-4-reading");
  // From here a read finishes at once: going back to the file page and on again starts a second
  // one, which leads through to the table page.
  conv_.read_result = 100;
  sh.stop_timer();  // the held read never ends by itself
  sh.go_back_to(sel_file_page_id);
  sh.next();
  ASSERT_TRUE(wait_for([&] { return sh.currentId() == sel_tables_page_id; }));
  conv_.tables = {u"BONUS", u"DEPT", u"EMP", u"SALGRADE"};
  // The page was entered before these names were set, so it is filled a second time from the new
  // list.
  sh.currentPage()->initializePage();
  auto* available = sh.currentPage()->findChild<QListWidget*>("available");
  available->setCurrentRow(1);
  button(sh.currentPage(), "add")->click();
  available->setCurrentRow(1);
  button(sh.currentPage(), "add")->click();
  shoot(&sh, "page-5-tables");
  // Holds the run open until release is set below, which gives time for both progress pictures.
  // Like the outcome fields that follow, it must be in place before next() starts the run.
  conv_.run_until_released = true;
  conv_.run_reports_error = true;
  conv_.lost = true;
  conv_.summary_lines = {"Tables: 3 converted, 0 failed, 0 skipped", "Rows: 22 stored, 1 rejected",
                         "Statements: 0 run, 0 failed, 0 left out",
                         "Time: 0.2 s; destination: " + database_.toStdString(),
                         "Result: not everything arrived (1 problem reported)."};
  conv_.notes = {"Note: the dump holds 1 foreign key(s); the run creates none in the target."};
  conv_.progress_value = 38;
  sh.next();
  ASSERT_TRUE(wait_for([&] { return sh.currentId() == progress_page_id; }));
  ASSERT_TRUE(wait_for([&] { return conv_.run_active.load(); }));
  wait_for([] { return false; }, 500);
  shoot(&sh, "page-6-progress");
  // The longest table name there is (128 characters) wraps on the page.
  const std::u16string long_name = u"T_LONGEST_" + std::u16string(118, u'X');
  // The name is 10 characters of prefix and 118 of X, 128 together. The page picks it up by
  // itself, hence the wait for the status text before the picture.
  conv_.settings().set_current_table(long_name);
  ASSERT_TRUE(wait_for([&] {
    return sh.currentPage()->findChild<g_text_block*>("status")->text().contains(QString::fromStdU16String(long_name));
  }));
  shoot(&sh, "page-6-progress-long-name");
  // Lets the held run end, upon which the wizard moves to its last page and shows the losses set
  // above.
  conv_.release = true;
  ASSERT_TRUE(wait_for([&] { return sh.currentId() == g_finish_page_id; }));
  shoot(&sh, "page-7-finish-errors");
  sh.display_help_topic(1013);
  QTextBrowser* help = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "help" && w->isVisible()) help = qobject_cast<QTextBrowser*>(w);
  ASSERT_NE(help, nullptr);
  shoot(help, "help-dump-file");
  help->close();
  sh.question(QObject::tr("Are you sure you want to exit the wizard?"), true);
  {
    dlg_error_ex internal(QStringLiteral("Internal error: \ncode=6b65786f5f7265616465725c313233"), &sh);
    internal.show();
    shoot(&internal, "dialog-internal-error");
  }
  sh.shutdown();
  // The information box, the two file dialogs and the error box already make four.
  EXPECT_GE(answers.seen.size(), 4);
}

}  // namespace
