#include "TK/tk_front.h"

#include <cstdio>
#include <iostream>

#include "TK/tk_errh.h"

namespace {

bool errors_silenced() {
  const error_handler* handler = error_handler::instance_or_null();
  return handler && handler->silent();
}

}  // namespace

void tk_console_write_error(const std::string& message) {
  std::cout << "Error:\n" << message << '\n' << std::flush;
}

void tk_console_write_internal_error(const std::string& message) {
  std::cout << "Internal error: " << message << '\n' << std::flush;
}

void tk_console_front_end::error(const std::string& message) {
  if (!errors_silenced()) tk_console_write_error(message);
}

tk_continue_answer tk_console_front_end::ask_continue(const std::string& message) {
  error(message);
  return tk_continue_answer{true, false};
}

void tk_console_front_end::internal_error(const std::string& message) {
  tk_console_write_internal_error(message);
}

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
