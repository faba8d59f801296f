// The trace log: one text file per process in which the system records what
// it does.
//
// tk_logger is the single instance (tk_singleton) that the entry function
// builds first and destroys last; nothing is written until a file is named
// and logging enabled (tk_converter::set_logfile). Lines go through the free
// functions tk_trace and tk_wtrace, which any thread may call at any time and
// which do nothing while no logger exists. Levels: 1 detail, 2 flow, 3
// milestones and errors; lines below the threshold cost a test, no
// formatting. Each line is opened, appended and closed under one mutex, so
// lines never interleave and the file is complete after a crash; it ends in
// LF (a text's own final line end is not repeated), so the file has one
// line end throughout. The first trace call after a file is enabled empties it once per
// process (whatever the level); files named later are appended to. A new
// log file gets mode 0600. Never pass a password to these functions.
//
// Formats use {fmt} syntax: "ora_table::init_indexes(mode={})" in place of
// printf's "%d"; "{:02d}" for "%02d", "{:08X}" for "%08X", "{}" for "%s".
// Arguments of type std::u16string, std::u16string_view and const char16_t*
// are written as UTF-8, so wide names may be passed as they are:
//   tk_trace(1, "udb_table::open({})", table_name);   // table_name: u16string
// tk_wtrace takes a wide format (u"...") with the same placeholders.
// A text that is not a format (an SQL statement, a message) is passed as an
// argument, tk_trace(3, "{}", sql), or written with tk_trace_text.
#pragma once

#include <atomic>
#include <climits>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

#include "TK/tk_singl.h"

class tk_logger : public tk_singleton<tk_logger> {
 public:
  // file null: the program's path with its extension replaced by ".log".
  // enabled: the file is emptied at once. Raises tk_singl 35 when a logger
  // exists. Both programs build tk_logger(nullptr, false, 3, false).
  tk_logger(const char* file, bool enabled, int level, bool timestamps);
  ~tk_logger() override;

  // Raises tk_log 82 on null. Does not reset the one-time emptying.
  void set_file_name(const char* name);
  void set_enabled(bool on);
  // Empties the file once, when enabled and not done yet.
  void truncate_once();

  std::string path() const;
  int threshold() const { return threshold_; }
  bool enabled() const { return enabled_.load(std::memory_order_acquire); }
  bool truncated() const { return truncated_.load(std::memory_order_acquire); }
  bool timestamps() const { return timestamps_; }

  // Writes one finished line (time stamp, text, LF) under the lock. A line
  // the file does not take whole (a full disk, a file that cannot be
  // opened) is counted as lost, with the first failure's errno.
  void write_line(std::string_view text);

  // Lines not written whole since the logger was made or last asked; the
  // errno of the first of them. Any thread.
  struct write_losses {
    long long lines = 0;
    int error_number = 0;
  };
  write_losses take_write_losses();

 private:
  void update_gate();

  mutable std::mutex mutex_;
  std::string path_;
  const int threshold_;
  std::atomic<bool> enabled_;
  std::atomic<bool> truncated_{false};
  const bool timestamps_;
  write_losses losses_;  // under mutex_
  void truncate_locked();
};

// The lowest level at which a trace call must look further than this one
// relaxed load: INT_MAX while no enabled logger exists, INT_MIN until the
// enabled logger has emptied its file, then its threshold. Kept by
// tk_logger, so that a line below the threshold costs nothing but the load
// at its call site (trace calls sit in the per-row and per-value paths).
inline std::atomic<int> tk_log_gate{INT_MAX};

// The steps past the gate: no logger or disabled -> false; empties the file
// once; then whether `level` reaches the threshold.
bool tk_log_wants_past_gate(int level);

inline bool tk_log_wants(int level) {
  return level >= tk_log_gate.load(std::memory_order_relaxed) && tk_log_wants_past_gate(level);
}
// Hands a formatted line to the logger, if one still exists.
void tk_log_write(std::string_view line);

// Wide arguments are written as UTF-8.
std::string tk_log_utf8(std::u16string_view text);

template <class A>
struct tk_log_arg_map {
  using type = const std::remove_cvref_t<A>&;
  static const std::remove_cvref_t<A>& map(const A& a) { return a; }
};
template <class A>
requires std::is_convertible_v < const std::remove_cvref_t<A>
&, std::u16string_view > struct tk_log_arg_map<A> {
  using type = std::string;
  static std::string map(const A& a) { return tk_log_utf8(std::u16string_view(a)); }
};
template <>
struct tk_log_arg_map<char16_t> {
  using type = std::string;
  static std::string map(char16_t c) { return tk_log_utf8(std::u16string_view(&c, 1)); }
};
template <class A>
using tk_log_arg_t = typename tk_log_arg_map<std::remove_cvref_t<A>>::type;

// The formatting of a line that is written, out of the caller's way.
template <class... Args>
[[gnu::noinline, gnu::cold]] void tk_trace_line(fmt::format_string<tk_log_arg_t<Args>...> format, Args&&... args) {
  tk_log_write(fmt::format(format, tk_log_arg_map<std::remove_cvref_t<Args>>::map(args)...));
}

// Inline, so that a line below the threshold costs its call site the gate's
// load and nothing else.
template <class... Args>
[[gnu::always_inline]] inline void tk_trace(int level, fmt::format_string<tk_log_arg_t<Args>...> format,
                                            Args&&... args) {
  if (!tk_log_wants(level)) return;
  tk_trace_line<Args...>(format, std::forward<Args>(args)...);
}

// A line that is already text.
void tk_trace_text(int level, std::string_view text);

// Formats a wide format (checked at run time; a bad format is written as
// it stands) and writes the line as UTF-8.
std::string tk_wtrace_format(std::u16string_view format, fmt::format_args args);
template <class... Args>
void tk_wtrace(int level, std::u16string_view format, Args&&... args) {
  if (!tk_log_wants(level)) return;
  auto mapped = std::make_tuple(tk_log_arg_map<std::remove_cvref_t<Args>>::map(args)...);
  tk_log_write(
      std::apply([&](const auto&... a) { return tk_wtrace_format(format, fmt::make_format_args(a...)); }, mapped));
}
