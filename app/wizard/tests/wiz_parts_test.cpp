// The wizard's pieces one by one: captions, the error list, help, the error
// dialogs, the save dialog's extension, the table page's moves, the options
// page's refusals, profiles that cannot be written.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "GUI2/g_err_dlg.h"
#include "GUI2/g_f_dlg.h"
#include "GUI2/g_finish.h"
#include "GUI2/g_help.h"
#include "GUI2/g_page_ids.h"
#include "GUI2/g_wiz_sh.h"
#include "TK/tk_errh.h"
#include "app/wizard/qto_prog_pg.h"
#include "app/wizard/qto_shel.h"
#include "app/wizard/qto_tabs_pg.h"
#include "app/wizard/tests/wiz_fake_conv.h"
#include "app/wizard/tests/wiz_test_util.h"
#include "testsupport/test_env.h"

using namespace wiz_test;

namespace {

// The third row matters most: ".qrto" followed by another ending is left alone, so a check for
// names that merely end in ".qrto" would wrongly give "/p/a.qrto.old.qrto".
TEST(wizard_pieces, save_dialog_adds_the_extension_only_where_the_name_lacks_it) {
  const struct {
    const char* typed;
    const char* saved;
  } cases[] = {
      {"/p/backup", "/p/backup.qrto"}, {"/p/backup.qrto", "/p/backup.qrto"}, {"/p/a.qrto.old", "/p/a.qrto.old"}};
  for (const auto& c : cases) EXPECT_EQ(g_with_extension(c.typed, ".qrto").toStdString(), c.saved) << c.typed;
}

// A blank line separates the entries, so a line feed inside an error has to become a blank or one
// error would read as several. Each entry, the last included, is followed by two line feeds, and
// an empty list gives empty text.
TEST(wizard_pieces, finish_page_lists_each_error_with_blanks_for_line_feeds) {
  EXPECT_EQ(g_error_list_text({"EMP: ORA-00001:\nunique constraint", "second"}).toStdString(),
            "EMP: ORA-00001: unique constraint\n\nsecond\n\n");
  EXPECT_TRUE(g_error_list_text({}).isEmpty());
}

// An empty name gives an empty line rather than "Processing table ''". The limit of 255 covers the
// whole line, not just the name: 400 letters with the words and quotes around them would come to
// 419 characters.
TEST(wizard_pieces, status_line_names_the_current_table) {
  EXPECT_EQ(wiz_status_line(u"EMP").toStdString(), "Processing table 'EMP'");
  EXPECT_TRUE(wiz_status_line(u"").isEmpty());
  EXPECT_EQ(wiz_status_line(std::u16string(400, u'T')).size(), 255);
}

// Gives each test its own fake convertor, wizard and freshly reset error handler. Tests change
// conv_ after the wizard is built and expect the pages to see it, so the wizard works on this very
// object. Members are destroyed in reverse order, so conv_ must stay declared before wizard_ to
// outlive it.
class wizard_shell_test : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt needs its application object before a widget is created, so this comes ahead of the
    // wizard. The error handler is reached through a global instance() and outlasts a test, hence
    // the reset.
    ensure_app();
    reset_error_handler();
    wizard_ = std::make_unique<qto_wizard>(conv_, false);
  }
  void show() {
    shell().show();
    ASSERT_TRUE(wait_for([&] { return wizard_shell::is_initialized(); }));
  }
  wizard_shell& shell() { return wizard_->shell(); }
  fake_convertor conv_;
  std::unique_ptr<qto_wizard> wizard_;
};

TEST_F(wizard_shell_test, captions_and_the_error_list_follow_the_first_page) {
  modal_watcher answers;
  // Before the wizard is shown the caption is the bare "Error"; once the first page is up it
  // carries the program name and version. The two calls on either side of show() pin both forms.
  shell().error(QStringLiteral("before"));
  shell().add_error("before the sheet");
  show();
  shell().error(QStringLiteral("after"));
  // Of 25 errors the list keeps the first 20, so 21 to 25 are dropped. The error added before
  // show() is not in the list either, which is why "error 1" is at the front.
  for (int i = 1; i <= 25; ++i) shell().add_error("error " + std::to_string(i));
  ASSERT_EQ(answers.seen.size(), 2);
  EXPECT_EQ(answers.seen[0], "Error|before");
  EXPECT_EQ(answers.seen[1], "Tessaly 1.3 Error|after");
  const auto errors = shell().errors();
  // The size is asserted, not just expected, because front() and back() on an empty list are
  // undefined.
  ASSERT_EQ(errors.size(), 20u);
  EXPECT_EQ(errors.front(), "error 1");
  EXPECT_EQ(errors.back(), "error 20");
}

TEST_F(wizard_shell_test, help_opens_the_page_of_the_topic_and_a_missing_page_is_reported) {
  modal_watcher answers;
  show();
  // The wizard is made the active window first, so that the later check can tell whether the focus
  // came back to it after help opened.
  QApplication::setActiveWindow(&shell());
  QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  QApplication::sendEvent(&shell(), &f1);  // the welcome page: topic 1014
  QTextBrowser* help = nullptr;
  // The help window is looked up by object name among the visible top-level widgets, and waited
  // for because it may appear after the key event has been handled.
  ASSERT_TRUE(wait_for([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "help" && w->isVisible()) help = qobject_cast<QTextBrowser*>(w);
    return help != nullptr;
  }));
  EXPECT_TRUE(help->source().toLocalFile().endsWith("/share/tessaly/help/1014.html"));
  // Regression: F1 took the keyboard from the wizard.
  EXPECT_TRUE(wait_for([&] { return QApplication::activeWindow() == &shell(); }, 1000));
  // A window of the wizard's own: the modal wizard does not block it.
  EXPECT_EQ(help->parentWidget(), &shell());
  EXPECT_TRUE(help->isWindow());
  // It follows the page while it is open.
  shell().next();
  ASSERT_TRUE(wait_for([&] { return shell().currentId() == ora_settings_page_id; }));
  EXPECT_TRUE(help->source().toLocalFile().endsWith("/share/tessaly/help/1001.html"));
  help->close();
  // A topic without a page yields an empty file name, and asking for it raises one dialog. As that
  // is the sole dialog seen, the two earlier topics opened without a complaint.
  EXPECT_TRUE(g_help_file(9999).isEmpty());
  shell().display_help_topic(9999);
  ASSERT_EQ(answers.seen.size(), 1);
  EXPECT_EQ(answers.seen[0], "Tessaly 1.3 Error|Help file does not exist. Reinstall the program.");
}

TEST_F(wizard_shell_test, do_not_show_again_with_continue_silences_later_reports) {
  int dialogs = 0;
  // The callback returns true for a dialog it has answered and false for one it does not know. The
  // box is ticked before the button is pressed, since the button ends the dialog.
  modal_watcher answers([&](QWidget* w) {
    auto* dlg = qobject_cast<dlg_error_continue*>(w);
    if (!dlg) return false;
    ++dialogs;
    dlg->findChild<QCheckBox*>("do_not_show")->click();
    button(dlg, "continue")->click();
    return true;
  });
  show();
  error_handler::instance().handle(tk_exception(std::string("first"), tk_level::recoverable), false);
  error_handler::instance().handle(tk_exception(std::string("second"), tk_level::recoverable), false);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(shell().errors().size(), 2u);  // both are listed all the same
}

// Ticking the box must not turn Abort into Continue: handle() still leaves by throwing
// tk_final_exception, although the error itself is recoverable.
TEST_F(wizard_shell_test, abort_ends_the_operation_even_with_the_box_checked) {
  modal_watcher answers([&](QWidget* w) {
    auto* dlg = qobject_cast<dlg_error_continue*>(w);
    if (!dlg) return false;
    dlg->findChild<QCheckBox*>("do_not_show")->click();
    button(dlg, "abort")->click();
    return true;
  });
  show();
  EXPECT_THROW(error_handler::instance().handle(tk_exception(std::string("row failed"), tk_level::recoverable), false),
               tk_final_exception);
}

TEST_F(wizard_shell_test, error_dialogs_default_buttons_and_escape) {
  show();
  dlg_error_continue cont(QStringLiteral("row failed"), &shell());
  EXPECT_TRUE(qobject_cast<QPushButton*>(button(&cont, "continue"))->isDefault());
  // Both dialogs are opened with show(), which does not block, so the test can send keys and
  // clicks in line and then read result(). Escape on this one counts as Continue.
  cont.show();
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&cont, &esc);
  EXPECT_EQ(cont.result(), dlg_error_continue::continue_id);
  EXPECT_EQ(cont.windowTitle().toStdString(), "Tessaly 1.3 Error");

  dlg_error_ex internal(QStringLiteral("Internal error: \ncode=6b65786f5c3132"), &shell());
  EXPECT_TRUE(qobject_cast<QPushButton*>(button(&internal, "send_bug"))->isDefault());
  internal.show();
  QApplication::sendEvent(&internal, &esc);
  EXPECT_TRUE(internal.isVisible());  // only its buttons close it
  // Copy closes the dialog with its own result and puts the full message on the clipboard, line
  // feed included.
  button(&internal, "copy")->click();
  EXPECT_EQ(internal.result(), dlg_error_ex::copy_id);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "Internal error: \ncode=6b65786f5c3132");
}

TEST_F(wizard_shell_test, table_page_moves_items_and_focus) {
  show();
  // The tables are set after the wizard is shown, so initializePage() is called by hand to fill
  // the lists from them. NOT_IN_DUMP is among the chosen tables but not among the available ones,
  // and appears in neither list.
  conv_.tables = {u"SALGRADE", u"EMP", u"DEPT"};
  conv_.settings().selected_tables = {{u"EMP", u""}, {u"NOT_IN_DUMP", u""}};
  auto* page = static_cast<qto_sel_tables_page*>(shell().page(sel_tables_page_id));
  page->initializePage();
  QListWidget* available = page->available();
  QListWidget* selected = page->selected();
  auto items = [](QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out.join(',').toStdString();
  };
  EXPECT_EQ(items(available), "DEPT,SALGRADE");  // sorted; EMP preselected
  EXPECT_EQ(items(selected), "EMP");
  // Emitting the signal stands in for a double click on row 0, DEPT. It lands ahead of EMP, so the
  // target list stays sorted whatever the order of the moves.
  emit available->itemDoubleClicked(available->item(0));
  EXPECT_EQ(items(selected), "DEPT,EMP");
  page->on_add_all();
  EXPECT_EQ(available->count(), 0);
  page->on_del_all();
  EXPECT_EQ(items(available), "DEPT,EMP,SALGRADE");
  EXPECT_EQ(available->currentRow(), 0);
  // Row 2 is SALGRADE. Adding it makes it the one selected table, and deleting it again empties
  // that list, so the current row has to move to row 0 of the available list.
  available->setCurrentRow(2);
  page->on_add();
  selected->setCurrentRow(0);
  page->on_delete();  // the last selected table: the focus goes to the other list
  EXPECT_EQ(selected->count(), 0);
  EXPECT_EQ(available->currentRow(), 0);
  page->on_add_all();
  // Here on_next() returns 0 and stores the selected names in table_list, in the order the list
  // shows them.
  EXPECT_EQ(page->on_next(), 0);
  EXPECT_EQ(conv_.settings().table_list, (std::vector<std::u16string>{u"DEPT", u"EMP", u"SALGRADE"}));
}

TEST_F(wizard_shell_test, a_log_file_in_a_folder_that_does_not_exist_is_refused) {
  modal_watcher answers;
  show();
  shell().next();
  ASSERT_TRUE(wait_for([&] { return shell().currentId() == 132; }));
  shell().currentPage()->findChild<QLineEdit*>("database")->setText("good");
  shell().next();
  ASSERT_TRUE(wait_for([&] { return shell().currentId() == 105; }));
  shell().currentPage()->findChild<QLineEdit*>("source")->setText("/etc/hostname");
  shell().currentPage()->findChild<QLineEdit*>("log_file")->setText("/no/such/folder/x.log");
  // The refusal shows in the page id staying at 105 with exactly one dialog raised. The earlier
  // moves are waited for, but here the page is checked straight after next().
  shell().next();
  EXPECT_EQ(shell().currentId(), 105);
  ASSERT_EQ(answers.seen.size(), 1);
  EXPECT_EQ(answers.seen[0],
            "Tessaly 1.3 Error|Logfile path does not exist.\nPlease verify the correct path was given.");
}

TEST_F(wizard_shell_test, a_profile_that_cannot_be_written_is_reported) {
  modal_watcher answers;
  show();
  auto* finish = static_cast<gui_finish_page_t<wiz_convertor>*>(shell().page(g_finish_page_id));
  // Calling store() with a path skips the file dialog, so the one dialog seen is the report of the
  // failure.
  finish->store(QStringLiteral("/no/such/folder/job.qrto"));
  ASSERT_EQ(answers.seen.size(), 1);
  EXPECT_EQ(answers.seen[0], "Tessaly 1.3 Error|Cannot write the profile.");
}

// Save and Load Settings say what became of the settings, either way.
TEST_F(wizard_shell_test, saving_and_loading_settings_confirm_where) {
  modal_watcher answers;
  show();
  auto* finish = static_cast<gui_finish_page_t<wiz_convertor>*>(shell().page(g_finish_page_id));
  auto* welcome = static_cast<welcome_page_t<wiz_convertor>*>(shell().page(g_welcome_page_id));
  // This flag of the fake decides the outcome of both store() and load(). It is true for the first
  // two calls and switched to false before the last, which gives two confirmations and one error.
  conv_.profile_result = true;
  finish->store(QStringLiteral("/p/job.qrto"));
  welcome->load(QStringLiteral("/p/job.qrto"));
  conv_.profile_result = false;
  welcome->load(QStringLiteral("/p/notes.txt"));
  ASSERT_EQ(answers.seen.size(), 3);
  EXPECT_EQ(answers.seen[0], "Tessaly 1.3 Message|The settings were saved to /p/job.qrto.");
  EXPECT_EQ(answers.seen[1], "Tessaly 1.3 Message|The settings were loaded from /p/job.qrto.");
  EXPECT_EQ(answers.seen[2],
            "Tessaly 1.3 Error|/p/notes.txt holds no settings this wizard can use; nothing was changed. "
            "Cannot write the profile.");
}

// Regression: the log's Browse... was an Open dialog, so a new name gave
// "File not found". Both save dialogs take a new name, and ask before they
// replace a file, also when the extension they add leads to one.
TEST_F(wizard_shell_test, save_dialogs_take_a_new_name_and_ask_before_replacing_a_file) {
  const std::string dir = test_env::make_temp_dir("save");
  // Each temporary stream is closed at the end of its statement, so both files are on disk before
  // a dialog looks for them.
  std::ofstream(dir + "/old.log") << "kept";
  std::ofstream(dir + "/job.qrto") << "kept";
  const struct {
    const char* what;  // "log" or "profile"
    const char* typed;
    bool replace;          // the answer when asked
    const char* expected;  // the path chosen, empty when none
    bool asked;
  } cases[] = {
      {"log", "new", false, "new.log", false},
      {"log", "trace.txt", false, "trace.txt", false},
      {"log", "old.log", false, "", true},
      {"log", "old", true, "old.log", true},
      {"profile", "fresh", false, "fresh.qrto", false},
      {"profile", "job", false, "", true},
      {"profile", "job", true, "job.qrto", true},
  };
  show();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + c.typed);
    // Holds the text of each replace question and also tells the watcher that one was asked. It is
    // declared inside the loop so that each case starts empty.
    QStringList replace_asked;
    modal_watcher answers([&](QWidget* w) {
      if (auto* fd = qobject_cast<QFileDialog*>(w)) {
        if (!replace_asked.isEmpty()) {  // shown again after No
          fd->reject();
          return true;
        }
        // Typed and confirmed as a user does; Qt's own question is seen by this watcher.
        fd->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(dir + "/" + c.typed));
        QAbstractButton* save = fd->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save);
        // The click is delayed so that this callback returns first. Clicked directly, Save could
        // open the replace question while the callback is still running. With the button as
        // context, the timer does nothing if the dialog is already gone.
        QTimer::singleShot(50, save, &QAbstractButton::click);
        return true;
      }
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box) return false;
      replace_asked << box->text();
      box->button(c.replace ? QMessageBox::Yes : QMessageBox::No)->click();
      // Qt's own question leaves its dialog open after No: give it up.
      if (!c.replace)
        QTimer::singleShot(0, [] {
          // The cast gives null when no file dialog is on top, and then nothing happens. A dialog
          // shown anew after No is rejected by the branch above instead.
          if (auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) fd->reject();
        });
      return true;
    });
    const bool log = std::string(c.what) == "log";
    // The lambda runs at once, so the dialog is destroyed before the checks. A cancelled dialog
    // gives an empty path.
    const QString chosen = [&] {
      if (log) {
        save_file_dialog dlg(&shell(), {g_all_files_filter()}, "Select Log File", QString(), "log");
        // With this set, "new" becomes "new.log" while "trace.txt" keeps its own ending.
        dlg.extension_only_without_one();
        return dlg.run() ? dlg.path() : QString();
      }
      save_file_dialog dlg(&shell(), g_profile_filters("qrto"), "Select Profile File", QString(), "qrto");
      return dlg.run() ? dlg.path() : QString();
    }();
    // The first character of expected is zero when the string is empty, so such a case is compared
    // with an empty path and not with the bare folder. Where a question is due it must come
    // exactly once.
    EXPECT_EQ(chosen.toStdString(), *c.expected ? dir + "/" + c.expected : std::string());
    EXPECT_EQ(replace_asked.size(), c.asked ? 1 : 0) << replace_asked.join("|").toStdString();
  }
  std::ifstream in(dir + "/old.log");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");  // choosing writes nothing
}

// The file filters show the pattern they stand for.
TEST(wizard_pieces, file_filters_read_as_their_patterns) {
  // The pattern appears twice on purpose: the first is part of the label, the last is the one Qt
  // reads as the filter.
  EXPECT_EQ(g_files_filter("Oracle Dump Files", "dmp").toStdString(), "Oracle Dump Files (*.dmp) (*.dmp)");
  EXPECT_EQ(g_profile_filters("qrto").first().toStdString(), "Profile Files (*.qrto) (*.qrto)");
}

}  // namespace
