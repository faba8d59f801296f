// wizard_shell: the wizard's sheet (a QWizard) and the wizard's
// tk_front_end. It shows the pages in the order they were added, appends
// status lines to the current page's log box, shows the message boxes, the
// Continue/Abort and internal-error dialogs and the help pages, keeps the
// list of reported errors the finish page shows, and owns the 200 ms
// progress timer whose ticks go to the current page.
//
// Threads: the shell lives on the GUI thread. The tk_front_end operations
// may be called from any thread: a worker's call is carried to the GUI
// thread and the worker waits for its answer. shutdown() (closing the
// wizard) answers every pending and open dialog (Abort for Continue/Abort)
// and releases the waiting workers, so that they can be joined; after it
// a worker's dialogs are answered at once without being shown.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWizard>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "GUI2/g_problem_log.h"
#include "GUI2/g_wiz_pg.h"
#include "TK/tk_front.h"

class QDialog;
class QPlainTextEdit;
class QTextBrowser;
class tk_thread;

class wizard_shell : public QWizard, public tk_front_end {
  Q_OBJECT
 public:
  // Raises tk_singl 35 when a front end already exists.
  explicit wizard_shell(const QString& title);
  ~wizard_shell() override;

  // The live shell or null.
  static wizard_shell* get();
  // A shell exists and its first page has been shown.
  static bool is_initialized();

  // Adds a page at the end of the wizard's order.
  void add_page(wizard_page* page);
  // The page after `id` in the wizard's order, -1 after the last.
  int next_in_order(int id) const;
  // Called at every page activation; the first one shows the sheet's title.
  void initialize();
  void set_current_page(wizard_page* page);
  // A worker to stop and join when the wizard closes.
  void add_worker(tk_thread* worker);

  const QString& title() const { return title_; }
  // Caption: the title and " Error" once the sheet is shown, else "Error".
  QString caption(const QString& kind) const;
  void error(const QString& text);
  void message(const QString& text);
  // Yes/No question; `default_no` preselects No.
  bool question(const QString& text, bool default_no);
  void enable_button(QWizard::WizardButton which, bool enable);
  // Opens a help page: topic 0 the default page.
  void display_help_topic(int topic);
  // Appends to the current page's log box (control "log").
  void append_log(const QString& text);

  void stop_timer();
  bool timer_running() const { return timer_running_.load(); }
  std::vector<std::string> errors() const { return errors_.entries(); }
  // Forgets the errors of earlier attempts (a new dump was chosen).
  void clear_errors() {
    errors_.clear();
    problems_.clear();
  }
  // Every problem reported since the list was emptied, and where those
  // the list does not hold are kept.
  g_problem_log& problems() { return problems_; }

  // Runs a dialog modally; shutdown() closes it with `close_result`.
  int run_dialog(QDialog& dialog, int close_result);
  // Stops the workers (answering their dialogs) and waits for them.
  void shutdown();
  bool closing() const { return closing_.load(); }

  // tk_front_end, any thread.
  tk_front_rules rules() const override { return tk_front_rules::wizard; }
  void write_log(const std::string& text) override;
  void write_log(const std::u16string& text) override;
  void error(const std::string& message) override;
  tk_continue_answer ask_continue(const std::string& message) override;
  void internal_error(const std::string& message) override;
  void add_error(const std::string& message) override;
  void display_help(int topic) override;
  void start_timer(int milliseconds) override;

  // Runs `fn` on the GUI thread and returns its answer; a worker waits for
  // it, or gets `fallback` once the wizard is closing.
  template <class R>
  R on_gui(std::function<R()> fn, R fallback);

 public slots:
  void reject() override;
  void go_back();
  // Goes back through the visited pages to `id`; stays when it was not visited.
  void go_back_to(int id);
  void open_help();
  // An open help window turns to the current page's topic.
  void follow_help();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct gui_call;
  void post(const std::shared_ptr<gui_call>& call);
  bool wait(const std::shared_ptr<gui_call>& call);
  void tick();
  void apply_buttons();

  QString title_;
  QTimer timer_;
  std::atomic<bool> timer_running_{false};
  std::atomic<bool> initialized_{false};
  std::atomic<bool> closing_{false};
  QPointer<wizard_page> current_page_;
  std::vector<int> order_;
  std::vector<tk_thread*> workers_;
  std::vector<QPointer<QDialog>> open_dialogs_;
  QPointer<QTextBrowser> help_;
  bool following_help_ = false;
  tk_error_list errors_;
  g_problem_log problems_;
  std::mutex gui_mutex_;
  std::condition_variable gui_done_;
};

struct wizard_shell::gui_call {
  std::function<void()> work;
  bool done = false;
};

template <class R>
R wizard_shell::on_gui(std::function<R()> fn, R fallback) {
  auto answer = std::make_shared<R>(fallback);
  auto call = std::make_shared<gui_call>();
  call->work = [answer, fn = std::move(fn)] { *answer = fn(); };
  post(call);
  return wait(call) ? *answer : fallback;
}
