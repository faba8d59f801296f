// tk_front_end: how the toolkit, the dump reader and the conversion driver
// show something to the user without knowing which program runs them.
//
// Each program registers one implementation as the single instance (the
// wizard with its shell and dialogs, the console program with its standard
// streams). Every operation may be called from any thread; an implementation
// that shows windows must hand the call to its GUI thread itself. The
// rules() answer tells the error handler which program's rules apply.
// tk_console_front_end is the standard-stream implementation of the console
// program.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "TK/tk_singl.h"

enum class tk_front_rules { wizard, console };

// The answer of the level-0 dialog.
struct tk_continue_answer {
  bool go_on = true;               // Continue (true) or Abort (false)
  bool do_not_show_again = false;  // "&Do not show this dialog box again"
};

class tk_front_end : public tk_singleton<tk_front_end> {
 public:
  ~tk_front_end() override = default;

  virtual tk_front_rules rules() const = 0;

  // A status line for the current page's log box.
  virtual void write_log(const std::string& text) = 0;
  virtual void write_log(const std::u16string& text) = 0;
  // Reports an error that ends the operation.
  virtual void error(const std::string& message) = 0;
  // Asks whether to go on after a recoverable error.
  virtual tk_continue_answer ask_continue(const std::string& message) = 0;
  // Reports an internal error (the process ends after it).
  virtual void internal_error(const std::string& message) = 0;
  // Adds an error to the list the finish page shows.
  virtual void add_error(const std::string& message) = 0;
  virtual void display_help(int topic) = 0;
  // Starts the timer that lets the current page poll progress.
  virtual void start_timer(int milliseconds) = 0;
};

// The console's two streams: progress and the summary on standard output,
// every report (errors, refusals, internal errors) on standard error. Both
// are flushed after each write. A report that comes while standard output's
// last line is still open (a table's line waiting for its count) ends that
// line first, so that on one terminal a report never breaks a line.
void tk_console_write_out(std::string_view text);
void tk_console_write_err(std::string_view text);
// Standard output's last line has no line end yet.
bool tk_console_line_open();
// Draws `draw` over the open line (a terminal's progress), to be taken back
// with `undo`, which is written before the next text on either stream.
void tk_console_draw(std::string_view draw, std::string_view undo);
// The report lines, on standard error.
void tk_console_write_error(const std::string& message);           // "Error:" + message
void tk_console_write_internal_error(const std::string& message);  // "Internal error: " + text

// The console program's front end: errors on standard error, nothing else.
class tk_console_front_end : public tk_front_end {
 public:
  tk_front_rules rules() const override { return tk_front_rules::console; }
  void write_log(const std::string&) override {}
  void write_log(const std::u16string&) override {}
  // "Error:" and the message, two lines on standard error.
  void error(const std::string& message) override;
  // Writes like error(); answers Continue with the check box clear.
  tk_continue_answer ask_continue(const std::string& message) override;
  // "Internal error: " and the text on standard error.
  void internal_error(const std::string& message) override;
  void add_error(const std::string&) override {}
  void display_help(int) override {}
  void start_timer(int) override {}
};

// The list of errors the wizard's finish page shows: at most 20 entries,
// later ones are not kept. Any thread may add; guarded by a mutex.
class tk_error_list {
 public:
  static constexpr std::size_t capacity = 20;
  // False when the list is full and `message` was not kept.
  bool add(const std::string& message);
  std::vector<std::string> entries() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> entries_;
};
