/*
 * Turns a caught tk_exception into a user report and then into a control decision. handle() ends
 * the process for an internal error; otherwise it counts the error, builds its text and passes it
 * to the wizard or console branch. The wizard branch returns or throws tk_final_exception, while
 * the console branch returns or exits. A context set beforehand prefixes the message.
 */
#include "TK/tk_errh.h"

#include <algorithm>

#include "TK/tk_front.h"
#include "TK/tk_log.h"
#include "port/sys/codepage.h"
#include "port/sys/process.h"

namespace {

// Without a registered front end (an error before the program built one)
// the console's lines are written.
void report_error(const std::string& message) {
  if (tk_front_end* front = tk_front_end::instance_or_null()) front->error(message);
  else tk_console_write_error(message);
}

void report_internal(const std::string& message) {
  if (tk_front_end* front = tk_front_end::instance_or_null()) front->internal_error(message);
  else tk_console_write_internal_error(message);
}

// No front end counts as console, so handle_wizard() is entered only when an instance exists.
bool wizard_rules() {
  const tk_front_end* front = tk_front_end::instance_or_null();
  return front && front->rules() == tk_front_rules::wizard;
}

}  // namespace

error_handler::error_handler(int count, const tk_error_entry* table) : messages_(count, table) {
  tk_trace(2, "error_handler::ctor");
}

error_handler::~error_handler() = default;

void error_handler::set_context(const std::u16string& table_name) {
  // Converted before locking, so the mutex is held only for the move.
  std::string narrow = port::utf16_to_utf8(table_name);
  std::lock_guard<std::mutex> lock(context_mutex_);
  context_ = std::move(narrow);
}

void error_handler::set_record_context(const std::u16string& table_name, int record_number) {
  std::string narrow = port::utf16_to_utf8(table_name) + ", record #" + std::to_string(record_number);
  std::lock_guard<std::mutex> lock(context_mutex_);
  context_ = std::move(narrow);
}

void error_handler::clear_context() {
  std::lock_guard<std::mutex> lock(context_mutex_);
  context_.clear();
}

std::string error_handler::context() const {
  std::lock_guard<std::mutex> lock(context_mutex_);
  return context_;
}

// With the Oracle table, context "ORDERS, record #7" and code 0x100000 + 1017 give "ORDERS, record
// #7: Invalid user name or password."; a code without a fixed text uses e.what().
std::string error_handler::message_for(const tk_exception& e) const {
  std::string message = context();
  if (!message.empty()) message += ": ";
  const std::string fixed = messages_.convert(e.code);
  return message + (fixed.empty() ? std::string(e.what()) : fixed);
}

void error_handler::handle(const tk_exception& e, bool top_level) {
  tk_trace(2, "error_handler::handle");
  // Does not return, so an internal error is neither counted nor given the context.
  if (e.level == tk_level::internal) handle_internal(e);
  ++reports_;
  std::string message = message_for(e);
  tk_trace(3, "Error:\n{}", message);
  // Done after the trace, which thus keeps the line breaks, while the front end gets a single
  // line.
  std::replace(message.begin(), message.end(), '\n', ' ');
  if (wizard_rules()) handle_wizard(e, message, top_level);
  else handle_console(e, message);
}

void error_handler::handle_internal(const tk_exception& e) {
  tk_trace(3, "Internal error:\n{}", e.what());
  report_internal(e.what());
  port::exit_now(-1);
}

void error_handler::handle_wizard(const tk_exception& e, const std::string& message, bool top_level) {
  tk_front_end& front = tk_front_end::instance();
  // Comes before the silent checks, so silenced errors are still handed to the list.
  front.add_error(message);
  if (e.level == tk_level::ends_operation) {
    tk_trace(1, "Got 1-level error");
    if (!silent()) {
      tk_trace(1, "Step 1");
      front.error(message);
      tk_trace(1, "Step 2");
    }
    // Silence hides only the report; below top level the operation is still unwound.
    if (!top_level) throw tk_final_exception();
    return;
  }
  tk_trace(1, "Got 0-level error");
  if (silent()) return;
  const tk_continue_answer answer = front.ask_continue(message);
  // Abort below top level throws before the check box is stored; in the other cases the answer
  // sets the silent flag.
  if (!answer.go_on && !top_level) throw tk_final_exception();
  set_silent(answer.do_not_show_again);
}

void error_handler::handle_console(const tk_exception& e, const std::string& message) {
  if (!silent()) report_error(message);
  // Exits even when silent suppressed the report, and whatever top_level the caller passed to
  // handle().
  if (e.level == tk_level::ends_operation) {
    tk_trace(1, "Got 1-level error");
    port::exit_now(-1);
  }
  tk_trace(1, "Got 0-level error");
}
