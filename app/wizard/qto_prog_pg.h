// The wizard's two pages that run long work on a worker and follow it on the
// sheet's 200 ms timer: kexo_progress_page reads the dump (the dump opener)
// and moves on at 100 percent, or back to the dump-file page after a failed
// read; progress_page runs the conversion, shows its progress and the table
// being converted, and moves to the finish page when the run has finished.
// Both keep Back and Next disabled while the worker runs and show the
// worker's status lines in their log box. GUI thread; the workers write
// only through the shell.
#pragma once

#include <QString>

#include "GUI2/g_wiz_pg.h"
#include "app/wizard/wiz_conv.h"
#include "app/wizard/wiz_worker.h"

class QPlainTextEdit;
class QProgressBar;
class g_text_block;

// "Processing table '%1'", or empty without a current table.
QString wiz_status_line(const std::u16string& table);

// The layout both pages share: texts, log box, (status line,) progress bar.
class wiz_work_page : public wizard_page {
 public:
  wiz_work_page(wiz_page_id id, wiz_convertor& convertor, tk_thread_functor& work, QWidget* parent);
  bool page_init() override;
  void on_help() override;
  bool busy() const { return worker_.is_running(); }

 protected:
  // Stops the timer, releases the ended worker and goes on (`page` 0) or
  // back to `page`; when `page` was not shown (profile mode) the wizard
  // stays, with only Cancel enabled.
  void leave_to(int page);

  wiz_convertor& convertor_;
  wiz_worker worker_;
  QPlainTextEdit* log_;
  QProgressBar* bar_;
};

class kexo_progress_page : public wiz_work_page {
 public:
  // `next_page`: the table page, or the progress page in profile mode.
  kexo_progress_page(wiz_convertor& convertor, wiz_page_id next_page, QWidget* parent = nullptr);
  void on_timer() override;

 private:
  wiz_page_id next_page_;
};

// Cancel while the run works holds the run while it asks; once confirmed,
// the run stops after the row under way, else it goes on where it was held.
// The finish page then shows what arrived, as after Abort. When the run has
// ended the page releases the target before the finish page shows.
class progress_page : public wiz_work_page {
 public:
  explicit progress_page(wiz_convertor& convertor, QWidget* parent = nullptr);
  bool page_init() override;
  void on_timer() override;
  bool on_cancel() override;

 private:
  // Where the problems the finish page cannot list are kept.
  void set_problem_files();
  // Engine mode: connects to the database file, creating it.
  void connect_database();

  g_text_block* status_;  // wraps a table name of 128 characters within the page
  bool stopping_ = false;
  bool asking_ = false;  // the exit question is open; the run is held
};
