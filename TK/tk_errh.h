// The error handler: turns a caught tk_exception into a trace line and a
// report through the front end, and decides by the exception's level whether
// the operation goes on, ends quietly (tk_final_exception) or the process
// ends (exit status -1, seen as 255).
//
// error_handler is the single instance built by each program right after the
// logger. handle() runs on the thread of the failing operation (the wizard's
// workers included); `silent` is atomic and the context is kept under a
// mutex, so any thread may call every operation. The rules follow the
// registered front end's rules(): wizard or console; with no front end the
// console rules apply and reports go to standard error.
// tk_error_converter maps error codes to fixed texts; ora_error_texts holds
// those of known Oracle errors, keyed by 0x100000 + the full Oracle error
// number as ora_exception carries it.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "TK/tk_excep.h"
#include "TK/tk_singl.h"

struct tk_error_entry {
  int code;
  const char* text;
};

// The fixed texts of known Oracle errors.
extern const tk_error_entry ora_error_texts[];
extern const int ora_error_texts_count;  // 12
// The code an ora_exception carries for an Oracle error number.
constexpr int tk_oracle_code(int oracle_error_number) { return 0x100000 + oracle_error_number; }

class tk_error_converter {
 public:
  // REQUIRES: items not null (internal error tk_errco 43).
  tk_error_converter(int count, const tk_error_entry* items);
  // Adds the entries in order; the first text of a code wins.
  void load_map(int count, const tk_error_entry* items);
  // The fixed text of `code`, or empty.
  std::string convert(int code) const;

 private:
  std::map<int, std::string> messages_;
};

class error_handler : public tk_singleton<error_handler> {
 public:
  // Raises tk_singl 35 when one exists.
  error_handler(int count, const tk_error_entry* table);
  ~error_handler() override;

  // Reports `e`. top_level: the caller is the outermost handler of an
  // operation (it ends anyway); false inside a loop that can go on.
  // May throw tk_final_exception (wizard rules) or end the process.
  void handle(const tk_exception& e, bool top_level);

  void set_context(const std::u16string& table_name);
  // "<table>, record #<n>".
  void set_record_context(const std::u16string& table_name, int record_number);
  // Empties the context.
  void clear_context();
  std::string context() const;

  // The reports of level 0 and 1 handled since construction or the last
  // reset_reports(), silenced ones included: each is something that did
  // not arrive as the dump holds it, or a refusal. count_report() adds one
  // for a loss written to the user in another form.
  int reports() const { return reports_.load(); }
  void count_report() { ++reports_; }
  void reset_reports() { reports_.store(0); }

  bool silent() const { return silent_.load(); }
  void set_silent(bool on) { silent_.store(on); }

 private:
  mutable std::mutex context_mutex_;
  std::string context_;
  std::atomic<bool> silent_{false};
  std::atomic<int> reports_{0};
  tk_error_converter messages_;

  std::string message_for(const tk_exception& e) const;
  [[noreturn]] void handle_internal(const tk_exception& e);
  void handle_wizard(const tk_exception& e, const std::string& message, bool top_level);
  void handle_console(const tk_exception& e, const std::string& message);
};
