/*
 * Runs work on a background thread and lets another thread pause or stop it. tk_thread::start
 * obtains a functor and gives it to the worker, where run_functor calls it and reports what
 * escapes. Stop and pause are flags the work itself must look at; pause_ended_ wakes a work
 * waiting in pause_point when either changes. tk_converter adds the checks a log file name must
 * pass before the logger is switched to it.
 */
#include "TK/tk_threa.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "TK/tk_errh.h"
#include "TK/tk_fname.h"
#include "TK/tk_log.h"
#include "TK/tk_utils.h"
#include "port/sys/files.h"

namespace {

// Hands a failure that escaped the work to the error handler as the
// outermost handler would; what is not a tk_exception is an internal error.
void report_escaped(const tk_exception& e) {
  if (error_handler* handler = error_handler::instance_or_null()) handler->handle(e, true);
  else tk_trace(3, "Error:\n{}", e.what());
}

// The thread procedure: runs the functor; nothing escapes it.
void run_functor(tk_thread_functor* functor) {
  // The empty tk_final_exception clause ends the run without a report.
  try {
    if (!functor) throw tk_mail_assertion("tk_threa", 149);
    (*functor)();
  } catch (const tk_final_exception&) {
  } catch (const tk_exception& e) {
    report_escaped(e);
  } catch (const std::exception& e) {
    report_escaped(tk_exception(std::string(e.what()), tk_level::internal));
  } catch (...) {
    report_escaped(tk_exception(tk_level::internal));
  }
}

}  // namespace

void tk_thread_functor::operator()() {
  while (!is_done() && !stop_requested()) step();
  // Runs after a stop as well as after is_done(), but not when step() throws.
  on_finish();
}

void tk_thread_functor::request_stop() {
  {
    // stop_ is atomic, yet it is set under the mutex: otherwise the change and its notify could
    // fall between pause_point's test and its sleep, and the work would sleep on.
    std::lock_guard lock(pause_mutex_);
    stop_.store(true, std::memory_order_release);
  }
  pause_ended_.notify_all();
}

void tk_thread_functor::reset_stop() {
  std::lock_guard lock(pause_mutex_);
  stop_.store(false, std::memory_order_release);
  paused_ = false;
}

void tk_thread_functor::request_pause() {
  std::lock_guard lock(pause_mutex_);
  paused_ = true;
}

void tk_thread_functor::resume() {
  {
    std::lock_guard lock(pause_mutex_);
    paused_ = false;
  }
  pause_ended_.notify_all();
}

bool tk_thread_functor::pause_requested() const {
  std::lock_guard lock(pause_mutex_);
  return paused_;
}

void tk_thread_functor::pause_point() const {
  std::unique_lock lock(pause_mutex_);
  // The condition is tested again on every wake-up, and a stop ends the wait even while paused_ is
  // still true.
  pause_ended_.wait(lock, [this] { return !paused_ || stop_requested(); });
}

void tk_thread_functor::step() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

tk_thread::tk_thread(bool own_functor) : own_functor_(own_functor) {}

tk_thread::~tk_thread() {
  try {
    if (is_running()) terminate();
    else close();
  } catch (const std::exception& e) {
    tk_trace(3, "tk_thread::dtor: {}", e.what());
  }
}

void tk_thread::start() {
  if (is_running()) throw tk_mail_assertion("tk_threa", 92);
  // Joins the previous run's thread and deletes its functor if owned, before functor_ is replaced.
  close();
  functor_ = create_functor();
  if (!functor_) throw tk_mail_assertion("tk_threa", 105);
  // Must come before the worker starts: a stop left from an earlier run would end this one at its
  // first check, and clearing later could lose a new request.
  functor_->reset_stop();
  tk_thread_functor* functor = functor_;
  try {
    worker_.start([functor] { run_functor(functor); });
  } catch (const std::system_error& e) {
    tk_trace(3, "tk_thread::start: {}", e.what());
    throw tk_exception("The background task cannot be started: " + std::string(e.what()), tk_level::ends_operation);
  }
}

void tk_thread::close() {
  if (is_running()) throw tk_mail_assertion("tk_threa", 71);
  // Joined before the delete, so the thread can no longer be using the functor.
  worker_.join();
  if (own_functor_) delete functor_;
  functor_ = nullptr;
}

void tk_thread::terminate() {
  if (!is_running()) throw tk_mail_assertion("tk_threa", 55);
  // Asked before the join, since the base functor's is_done() stays false and only a stop ends its
  // loop.
  functor_->request_stop();
  worker_.join();
  close();
}

bool tk_thread::is_running() const { return worker_.running(); }

tk_thread_functor* tk_thread::create_functor() {
  // Overrides the constructor's choice, because the functor made here has no other owner.
  own_functor_ = true;
  return new tk_thread_functor();
}

tk_converter::tk_converter() { tk_trace(2, "tk_converter::ctor"); }

tk_converter::~tk_converter() = default;

void tk_converter::set_logfile(const std::string& name) {
  tk_trace(1, "tk_convertor::set_logfile({})", name);
  if (!name.empty()) {
    // A FIFO would block the log's every open, a device swallow it.
    const port::input_status status = port::check_input_file(name);
    if (status == port::input_status::not_regular)
      throw tk_exception("Logfile name specifies a file that is not a regular file (a FIFO, socket or device): " + name,
                         tk_level::ends_operation);
    if (tk_is_file_exist(name, 0) && !tk_is_file_exist(name, 1))
      throw tk_exception(tk_message(TK_MSG_LOGFILE_READ_ONLY), tk_level::ends_operation);
    if (!tk_is_path_exist(tk_file_name(name).folder()))
      throw tk_exception(tk_message(TK_MSG_LOGFILE_NO_PATH), tk_level::ends_operation);
  }
  log_file = name;
  if (name.empty() || logging_held) return;
  if (tk_logger* logger = tk_logger::instance_or_null()) {
    // Named before enabling: once enabled, the next trace call may empty the file path_ names,
    // which would still be the earlier one.
    logger->set_file_name(name.c_str());
    logger->set_enabled(true);
  }
}
