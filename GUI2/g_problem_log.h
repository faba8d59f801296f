// g_problem_log: keeps every problem a run reports within the user's reach.
// The finish page lists only the first tk_error_list::capacity; the rest
// are in the user's log file when there is one (the error handler traces
// every report there), else in a problem file this log creates beside the
// run's data at the first problem the list cannot keep: "<stem>-problems.txt"
// (or "-problems-2.txt" ... when that name is taken: an existing file is
// never written). The file starts with the listed problems, so it holds
// them all. Any thread may note a problem; guarded by a mutex.
#pragma once

#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

class g_problem_log {
 public:
  g_problem_log() = default;
  ~g_problem_log();
  g_problem_log(const g_problem_log&) = delete;
  g_problem_log& operator=(const g_problem_log&) = delete;

  // Nothing counted, no problem file (the list was emptied).
  void clear();
  // Where problems go from now on. `user_log`: the log file the run traces
  // into, or empty; `stem`: the path a problem file is named after (the
  // database file or the dump), or empty.
  void set_files(const std::string& user_log, const std::string& stem);
  // One reported problem; `listed` when the list kept it; `list` gives
  // what the list holds (asked once, when the problem file is made).
  template <class List>
  void note(const std::string& message, bool listed, List list) {
    std::lock_guard lock(mutex_);
    ++reported_;
    if (listed || !user_log_.empty() || !failure_.empty()) return;
    if (!file_ && !open_file(list())) return;
    write(message);
  }

  std::size_t reported() const;
  // The file that holds every problem: the user's log or the problem
  // file; empty while the list holds them all, or when no file could be
  // made (then `failure` says why).
  std::string where() const;
  std::string failure() const;

 private:
  bool open_file(const std::vector<std::string>& list);
  void write(const std::string& message);

  mutable std::mutex mutex_;
  std::size_t reported_ = 0;
  std::string user_log_;
  std::string stem_;
  std::string path_;
  std::string failure_;
  std::FILE* file_ = nullptr;
};
