#include "TK/tk_front.h"

#include <atomic>
#include <cstdio>
#include <iostream>
#include <string>

#include "TK/tk_errh.h"

namespace {

bool errors_silenced() {
  const error_handler* handler = error_handler::instance_or_null();
  return handler && handler->silent();
}

// Standard output's last line has no line end yet (a table's line waiting
// for its count). One thread writes the console's lines.
std::atomic<bool> output_line_open{false};

// What takes back the drawing on the open line; empty when there is none.
std::string& pending_undo() {
  static std::string undo;
  return undo;
}

void take_back_drawing() {
  std::string& undo = pending_undo();
  if (undo.empty()) return;
  std::cout << undo;
  undo.clear();
}

}  // namespace

void tk_console_draw(std::string_view draw, std::string_view undo) {
  std::cout << draw << std::flush;
  pending_undo() = undo;
}

void tk_console_write_out(std::string_view text) {
  if (text.empty()) return;
  take_back_drawing();
  std::cout << text << std::flush;
  output_line_open.store(text.back() != '\n');
}

void tk_console_write_err(std::string_view text) {
  // An open line is ended first, so that a report never breaks it.
  take_back_drawing();
  if (output_line_open.exchange(false)) std::cout << '\n';
  std::cout.flush();
  std::cerr << text << std::flush;
}

bool tk_console_line_open() { return output_line_open.load(); }

void tk_console_write_error(const std::string& message) { tk_console_write_err("Error:\n" + message + "\n"); }

void tk_console_write_internal_error(const std::string& message) {
  tk_console_write_err("Internal error: " + message + "\n");
}

void tk_console_front_end::error(const std::string& message) {
  if (!errors_silenced()) tk_console_write_error(message);
}

tk_continue_answer tk_console_front_end::ask_continue(const std::string& message) {
  error(message);
  return tk_continue_answer{true, false};
}

void tk_console_front_end::internal_error(const std::string& message) { tk_console_write_internal_error(message); }

bool tk_error_list::add(const std::string& message) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (entries_.size() >= capacity) return false;
  entries_.push_back(message);
  return true;
}

std::vector<std::string> tk_error_list::entries() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_;
}

void tk_error_list::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
}
