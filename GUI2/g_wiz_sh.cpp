#include "GUI2/g_wiz_sh.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QThread>

#include <algorithm>

#include "GUI2/g_err_dlg.h"
#include "GUI2/g_help.h"
#include "GUI2/g_pics.h"
#include "GUI2/g_wiz_pg.h"
#include "TK/tk_excep.h"
#include "TK/tk_log.h"
#include "TK/tk_threa.h"

namespace {
constexpr int log_box_limit = 1000000;  // characters a log box holds
const char* const close_result_property = "wiz_close_result";

QString from_utf8(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }
}  // namespace

wizard_shell::wizard_shell(const QString& title) : title_(title) {
  tk_trace(1, "wizard_shell::ctor({})", title.toStdString());
  setWizardStyle(QWizard::ModernStyle);
  setOptions(QWizard::HaveHelpButton);
  setPixmap(QWizard::LogoPixmap, g_header_picture());
  setWindowIcon(QIcon(g_icon_picture()));
  timer_.setTimerType(Qt::CoarseTimer);
  connect(&timer_, &QTimer::timeout, this, &wizard_shell::tick);
  connect(this, &QWizard::helpRequested, this, &wizard_shell::open_help);
  connect(this, &QWizard::currentIdChanged, this, &wizard_shell::apply_buttons);
  connect(this, &QWizard::currentIdChanged, this, &wizard_shell::follow_help);
  // Back asks the current page first: it may stay, or jump past pages.
  QAbstractButton* back = button(QWizard::BackButton);
  disconnect(back, nullptr, this, nullptr);
  connect(back, &QAbstractButton::clicked, this, &wizard_shell::go_back);
}

wizard_shell::~wizard_shell() {
  tk_trace(1, "wizard_shell::dtor");
  initialized_.store(false);
  shutdown();
  stop_timer();
  clear_errors();
  if (help_) help_->close();  // the help window goes with the wizard
}

wizard_shell* wizard_shell::get() { return dynamic_cast<wizard_shell*>(tk_front_end::instance_or_null()); }

bool wizard_shell::is_initialized() {
  tk_trace(1, "wizard_shell::is_initialized");
  const wizard_shell* sh = get();
  return sh && sh->initialized_.load();
}

void wizard_shell::add_page(wizard_page* page) {
  // Return goes Next (or Finish) on every page: a page's own push button
  // takes it only when clicked or pressed with the space bar.
  for (QPushButton* own : page->findChildren<QPushButton*>()) own->setAutoDefault(false);
  setPage(page->page_id(), page);
  order_.push_back(page->page_id());
  connect(page, &QWizardPage::completeChanged, this, &wizard_shell::apply_buttons);
  if (order_.size() == 1) setStartId(page->page_id());
}

int wizard_shell::next_in_order(int id) const {
  const auto at = std::find(order_.begin(), order_.end(), id);
  if (at == order_.end() || at + 1 == order_.end()) return -1;
  return *(at + 1);
}

void wizard_shell::initialize() {
  if (initialized_.load()) return;
  setWindowTitle(title_);
  if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
  initialized_.store(true);
}

void wizard_shell::set_current_page(wizard_page* page) { current_page_ = page; }

void wizard_shell::add_worker(tk_thread* worker) { workers_.push_back(worker); }

// QWizard sets the buttons from its history; the page's own choice wins.
void wizard_shell::apply_buttons() {
  wizard_page* page = qobject_cast<wizard_page*>(currentPage());
  if (!page) return;
  current_page_ = page;  // also after Back, which activates no page
  const int b = page->buttons();
  button(QWizard::BackButton)->setEnabled((b & wiz_back) && visitedIds().size() > 1);
  button(QWizard::NextButton)->setEnabled(b & wiz_next);
  button(QWizard::FinishButton)->setEnabled(b & wiz_finish);
  button(QWizard::HelpButton)->setEnabled(page->has_help());
  button(QWizard::CancelButton)->setEnabled(!(b & wiz_finish));
}

void wizard_shell::go_back() {
  wizard_page* page = qobject_cast<wizard_page*>(currentPage());
  if (!page) return;
  const int target = page->on_back();
  if (target < 0) return;
  if (target == 0) back();
  else go_back_to(target);
}

void wizard_shell::go_back_to(int id) {
  if (!visitedIds().contains(id)) return;
  while (currentId() != id && visitedIds().size() > 1) back();
}

void wizard_shell::open_help() {
  if (wizard_page* page = qobject_cast<wizard_page*>(currentPage()); page && page->has_help()) page->on_help();
}

void wizard_shell::follow_help() {
  if (!help_ || !help_->isVisible()) return;
  wizard_page* page = qobject_cast<wizard_page*>(currentPage());
  if (!page || !page->has_help()) return;
  following_help_ = true;
  page->on_help();
  following_help_ = false;
}

void wizard_shell::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    open_help();
    return;
  }
  QWizard::keyPressEvent(event);
}

void wizard_shell::reject() {
  if (closing_.load()) {
    QWizard::reject();
    return;
  }
  wizard_page* page = qobject_cast<wizard_page*>(currentPage());
  if (page && !page->on_cancel()) return;
  shutdown();
  QWizard::reject();
}

QString wizard_shell::caption(const QString& kind) const {
  return initialized_.load() ? title_ + QLatin1Char(' ') + kind : kind;
}

namespace {
int box(wizard_shell& shell, QMessageBox::Icon icon, const QString& caption, const QString& text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton def) {
  QMessageBox mb(icon, caption, text, buttons, wizard_shell::is_initialized() ? &shell : nullptr);
  mb.setDefaultButton(def);
  return shell.run_dialog(mb, QMessageBox::No);
}
}  // namespace

void wizard_shell::error(const QString& text) {
  tk_trace(1, "wizard_shell::error({})", text.toStdString());
  box(*this, QMessageBox::Critical, caption(tr("Error")), text, QMessageBox::Ok, QMessageBox::Ok);
  tk_trace(3, "{}", text.toStdString());
}

void wizard_shell::message(const QString& text) {
  tk_trace(1, "wizard_shell::message({})", text.toStdString());
  box(*this, QMessageBox::Information, caption(tr("Message")), text, QMessageBox::Ok, QMessageBox::Ok);
  tk_trace(3, "{}", text.toStdString());
}

bool wizard_shell::question(const QString& text, bool default_no) {
  return box(*this, QMessageBox::Question, caption(tr("Question")), text, QMessageBox::Yes | QMessageBox::No,
             default_no ? QMessageBox::No : QMessageBox::Yes) == QMessageBox::Yes;
}

void wizard_shell::enable_button(QWizard::WizardButton which, bool enable) {
  tk_trace(2, "wizard_shell::enable_button({})", int(which));
  button(which)->setEnabled(enable);
}

void wizard_shell::display_help_topic(int topic) {
  tk_trace(1, "wizard_shell::display_help({})", topic);
  const QString file = g_help_file(topic);
  if (file.isEmpty()) {
    if (!following_help_) error(tr("Help file does not exist. Reinstall the program."));
    return;
  }
  g_show_help(help_, file, title_, this, !following_help_);
}

void wizard_shell::append_log(const QString& text) {
  tk_trace(1, "wizard_shell::write_log({})", text.toStdString());
  if (!current_page_) return;
  auto* log = current_page_->findChild<QPlainTextEdit*>(QStringLiteral("log"));
  if (!log) {
    tk_trace(1, "Editbox failed to be initialized");
    return;
  }
  if (log->document()->characterCount() + text.size() > log_box_limit) return;
  log->moveCursor(QTextCursor::End);
  log->insertPlainText(text);
  log->ensureCursorVisible();
}

void wizard_shell::stop_timer() {
  if (!timer_running_.exchange(false)) return;
  if (QThread::currentThread() == thread()) timer_.stop();
  else QMetaObject::invokeMethod(&timer_, qOverload<>(&QTimer::stop), Qt::QueuedConnection);
}

void wizard_shell::tick() {
  if (current_page_) current_page_->on_timer();
}

int wizard_shell::run_dialog(QDialog& dialog, int close_result) {
  if (closing_.load()) return close_result;
  dialog.setProperty(close_result_property, close_result);
  open_dialogs_.emplace_back(&dialog);
  const int result = dialog.exec();
  std::erase_if(open_dialogs_, [&](const QPointer<QDialog>& d) { return d.isNull() || d == &dialog; });
  return result;
}

void wizard_shell::shutdown() {
  {
    std::lock_guard lock(gui_mutex_);
    closing_.store(true);
  }
  gui_done_.notify_all();
  for (const QPointer<QDialog>& d : std::vector(open_dialogs_))
    if (d) d->done(d->property(close_result_property).toInt());
  for (tk_thread* worker : workers_)
    if (worker->is_running()) worker->terminate();
  stop_timer();
}

// Calls from workers.

void wizard_shell::post(const std::shared_ptr<gui_call>& call) {
  if (QThread::currentThread() == thread()) {
    call->work();
    call->done = true;
    return;
  }
  if (closing_.load()) return;
  QMetaObject::invokeMethod(
      this,
      [this, call] {
        if (!closing_.load()) call->work();
        {
          std::lock_guard lock(gui_mutex_);
          call->done = true;
        }
        gui_done_.notify_all();
      },
      Qt::QueuedConnection);
}

bool wizard_shell::wait(const std::shared_ptr<gui_call>& call) {
  std::unique_lock lock(gui_mutex_);
  gui_done_.wait(lock, [&] { return call->done || closing_.load(); });
  return call->done;
}

void wizard_shell::write_log(const std::string& text) { write_log(from_utf8(text).toStdU16String()); }

void wizard_shell::write_log(const std::u16string& text) {
  auto call = std::make_shared<gui_call>();
  call->work = [this, line = QString::fromStdU16String(text)] { append_log(line); };
  post(call);  // status lines are not waited for
}

void wizard_shell::error(const std::string& message) {
  on_gui<bool>(
      [this, text = from_utf8(message)] {
        error(text);
        return true;
      },
      false);
}

tk_continue_answer wizard_shell::ask_continue(const std::string& message) {
  return on_gui<tk_continue_answer>(
      [this, text = from_utf8(message)] {
        dlg_error_continue dlg(text, QApplication::activeWindow());
        const bool go_on = run_dialog(dlg, dlg_error_continue::abort_id) == dlg_error_continue::continue_id;
        return tk_continue_answer{go_on, dlg.do_not_show()};
      },
      tk_continue_answer{false, false});
}

void wizard_shell::internal_error(const std::string& message) {
  on_gui<bool>(
      [this, text = from_utf8(message)] {
        dlg_error_ex dlg(text, QApplication::activeWindow());
        run_dialog(dlg, dlg_error_ex::ok_id);
        return true;
      },
      false);
}

void wizard_shell::add_error(const std::string& message) {
  if (!is_initialized()) return;
  problems_.note(message, errors_.add(message), [this] { return errors_.entries(); });
}

void wizard_shell::display_help(int topic) {
  on_gui<bool>(
      [this, topic] {
        display_help_topic(topic);
        return true;
      },
      false);
}

void wizard_shell::start_timer(int milliseconds) {
  if (timer_running_.exchange(true)) throw tk_mail_assertion("g_wiz_sh", 260);
  auto call = std::make_shared<gui_call>();
  call->work = [this, milliseconds] { timer_.start(milliseconds); };
  post(call);
}
