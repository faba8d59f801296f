/*
 * Builds the exceptions the toolkit throws and the texts they carry. Constructors fill in message
 * and level; the system-error variant then overwrites the message through set_error(), and the
 * internal-error variant encodes its source position with make_err_meggase(). Deciding what a
 * level leads to is left to the error handler.
 */
#include "TK/tk_excep.h"

#include <cerrno>

#include "TK/tk_log.h"
#include "port/sys/codepage.h"
#include "port/sys/files.h"

namespace {

// Indexed by tk_message_id, so the empty entries must stay to keep 7, 8 and 9 in place.
const char* const tk_messages[] = {
    "",  // 0, 1: the bug-report recipient is the setting support_address
    "",
    "Unknown exception",
    "",
    "",
    "",
    "",
    "Internal error: \ncode=",
    "Logfile name specifies an existing read-only file.",
    "Logfile path does not exist.\nPlease verify the correct path was given.",
};

}  // namespace

const char* tk_message(int id) {
  if (id < 0 || id >= static_cast<int>(std::size(tk_messages))) return "";
  return tk_messages[id];
}

// For ("tk_errco", 43) the position is "tk_errco\43", and the code becomes 746b5f657272636f5c3433.
std::string make_err_meggase(const char* source_file, int line) {
  tk_trace(2, "make_err_meggase({}, {})", source_file, line);
  const std::string position = std::string(source_file ? source_file : "") + "\\" + std::to_string(line);
  tk_trace(2, "result={}", position);
  static const char digits[] = "0123456789abcdef";
  std::string message = tk_message(TK_MSG_INTERNAL_ERROR);
  // unsigned char keeps c >> 4 within 0 to 15; a negative char would index before the start of
  // digits.
  for (unsigned char c : position) {
    message += digits[c >> 4];
    message += digits[c & 0x0F];
  }
  return message;
}

tk_exception::tk_exception(const std::string& text, tk_level level_)
    : message(text.empty() ? tk_message(TK_MSG_UNKNOWN_EXCEPTION) : text), level(level_) {}

tk_exception::tk_exception(const std::u16string& text, tk_level level_)
    : message(port::utf16_to_utf8(text)), level(level_) {}

tk_exception::tk_exception(tk_level level_) : message(tk_message(TK_MSG_UNKNOWN_EXCEPTION)), level(level_) {}

// The base constructor sets "Unknown exception" first, and that text remains if errno is 0.
tk_exception_ex::tk_exception_ex() : tk_exception(tk_level::ends_operation) { set_last_error(std::string()); }

tk_exception_ex::tk_exception_ex(const std::string& prefix, tk_level level_) : tk_exception(level_) {
  set_last_error(prefix);
}

tk_exception_ex::tk_exception_ex(const std::string& prefix, tk_level level_, int error_number) : tk_exception(level_) {
  set_error(prefix, error_number);
}

// errno is read at this moment, so calls made since the failure may have changed it; a number
// saved earlier goes through set_error() instead.
void tk_exception_ex::set_last_error(const std::string& prefix) { set_error(prefix, errno); }

void tk_exception_ex::set_error(const std::string& prefix, int error_number) {
  code = error_number;
  // The prefix is dropped too, and code is already 0 by now.
  if (error_number == 0) return;  // no system error: "Unknown exception" stays
  const std::string text = port::error_text(error_number);
  tk_trace(2, "GetLastError: {}", text);
  message = prefix + text;
}

tk_mail_assertion::tk_mail_assertion(const char* source_file, int line)
    : tk_exception(make_err_meggase(source_file, line), tk_level::internal) {
  tk_trace(2, "tk_mail_assertion::ctor({})", source_file ? source_file : "");
}

tk_final_exception::tk_final_exception() { tk_trace(2, "tk_final_exception::ctor"); }
