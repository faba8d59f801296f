// The toolkit's exceptions.
//
// Every failure travels as a tk_exception: a message for the user (UTF-8), a
// code (0 unless the thrower sets one; a system error number for
// tk_exception_ex; 0x100000 + the Oracle error number for ora_exception) and
// a tk_level. The error handler
// (tk_errh.h) decides what a level means. tk_mail_assertion is the internal
// error of a broken precondition; it is built from an explicit file name and
// line (e.g. tk_mail_assertion("tk_singl", 35)), never from __FILE__, so the
// code a user reports stays the same across builds. tk_final_exception is
// not a tk_exception, so no handler for tk_exception can stop it: it ends an
// operation quietly after the user chose to stop. The message table and all
// types here are free of shared state; any thread may use them.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

// What a failure ends. The numbers are those of the trace log's lines.
enum class tk_level : int {
  recoverable = 0,     // the operation may go on
  ends_operation = 1,  // the current operation (the process in the console program)
  internal = 2,        // an internal error: the process
};
// Its number, for the trace log and test output.
constexpr int format_as(tk_level level) { return static_cast<int>(level); }

// The TK message table; entries 2, 7, 8 and 9 are used.
enum tk_message_id {
  TK_MSG_UNKNOWN_EXCEPTION = 2,
  TK_MSG_INTERNAL_ERROR = 7,
  TK_MSG_LOGFILE_READ_ONLY = 8,
  TK_MSG_LOGFILE_NO_PATH = 9,
};
// The text of an entry; empty for entries not in use.
const char* tk_message(int id);

// "Internal error: \ncode=" + two lowercase hex digits per byte of
// "<source_file>\<line>".
std::string make_err_meggase(const char* source_file, int line);

// Where in its input a failure lies, as far as the thrower knows: the
// message names the same places in words; these let a caller tell where
// without reading the text. Empty and unset members are not known.
struct tk_error_place {
  std::optional<std::int64_t> offset;      // the byte of the file where it was found
  std::optional<std::int64_t> row_offset;  // where the row it lies in starts
  std::u16string table;
  std::u16string column;  // or, in parentheses, the part of the row, e.g. "(row header)"

  bool operator==(const tk_error_place&) const = default;
};

class tk_exception : public std::exception {
 public:
  // An empty message becomes "Unknown exception".
  tk_exception(const std::string& message, tk_level level);
  // The wide message as UTF-8 (bad UTF-16 becomes U+FFFD); empty stays empty.
  tk_exception(const std::u16string& message, tk_level level);
  explicit tk_exception(tk_level level);
  tk_exception(const tk_exception&) = default;
  tk_exception& operator=(const tk_exception&) = default;
  ~tk_exception() override = default;

  const char* what() const noexcept override { return message.c_str(); }

  // Set a member of `place`; each returns *this, so that a raiser writes
  // `throw tk_exception(...).at_byte(n)`.
  tk_exception& at_byte(std::int64_t offset) {
    place.offset = offset;
    return *this;
  }
  tk_exception& in_table(const std::u16string& table) {
    place.table = table;
    return *this;
  }
  tk_exception& in_column(const std::u16string& column) {
    place.column = column;
    return *this;
  }

  std::string message;
  int code = 0;
  tk_level level = tk_level::recoverable;
  tk_error_place place;
};

// A tk_exception carrying the text of the last system error (errno).
class tk_exception_ex : public tk_exception {
 public:
  // Ends the operation, empty prefix.
  tk_exception_ex();
  tk_exception_ex(const std::string& prefix, tk_level level);
  // The same with an explicit error number in place of errno.
  tk_exception_ex(const std::string& prefix, tk_level level, int error_number);

  // code = error number; message = prefix + its system text (traced at
  // level 2 as "GetLastError: {}"), or "Unknown exception" when none.
  void set_last_error(const std::string& prefix);
  void set_error(const std::string& prefix, int error_number);
};

// The internal error of a broken check: level internal, code 0.
class tk_mail_assertion : public tk_exception {
 public:
  // REQUIRES: source_file is printable ASCII (the module's short name).
  tk_mail_assertion(const char* source_file, int line);
};

// Ends an operation quietly; thrown only by error_handler::handle.
class tk_final_exception : public std::exception {
 public:
  tk_final_exception();
  tk_final_exception(const tk_final_exception&) = default;
  ~tk_final_exception() override = default;
};
