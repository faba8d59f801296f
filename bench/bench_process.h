// bench_process: runs the programs a workload drives (dumpgen, qrtoagent,
// the sqlite3 shell, this program as a measuring child) and times them.
//
// A child gets the parent's environment plus `env` entries ("NAME=value",
// replacing the same name), its stdin from `stdin_path` (or /dev/null), and
// its stdout captured into `out` when asked (else /dev/null); stderr stays
// the terminal's so that failures show. One thread.
#pragma once

#include <string>
#include <vector>

struct bench_child {
  std::vector<std::string> args;  // args[0] is the program path (or a name looked up on PATH)
  std::vector<std::string> env;
  std::string stdin_path;
  bool capture_stdout = false;
};

// Wall-clock and CPU time of one piece of work. On a busy machine the two
// part: the CPU time then says what the work would take on a quiet one.
struct bench_timing {
  double seconds = 0;
  double cpu_seconds = 0;  // user and system
};

// The smaller wall-clock and the smaller CPU time of two timings, each on
// its own; a timing of zero seconds counts as none yet. Over interleaved
// rounds on a busy machine the minimum is the figure other work disturbed
// least.
bench_timing fastest(const bench_timing& a, const bench_timing& b);

struct bench_child_result {
  int status = -1;  // exit status; -1 when it could not start or was killed
  bench_timing time;
  std::string out;
};

bench_child_result run_child(const bench_child& child);

// Runs the child and throws std::runtime_error naming it when it does not
// end with status 0.
bench_child_result run_checked(const bench_child& child);

// The folder this program lives in (build/bin/), where its peers are.
std::string program_folder();

// Seconds on the monotonic clock.
double now_seconds();

// Times the work of this process from its construction on.
class bench_stopwatch {
 public:
  bench_stopwatch();
  bench_timing elapsed() const;

 private:
  bench_timing start_;
};
