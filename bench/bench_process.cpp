/*
 * Runs child programs and measures wall-clock and CPU time, both for them and for this process.
 * run_child prepares arguments, environment and standard streams, spawns the child, reads captured
 * output to its end and only then collects the status; run_checked turns any status but 0 into an
 * exception. bench_stopwatch reads the same kinds of clock around code in this process.
 */
#include "bench/bench_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "bench/bench_report.h"

extern char** environ;

namespace {

std::vector<std::string> child_environment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    // Compares up to and including the '=', so "A=1" replaces an inherited "A=2" but leaves
    // "AB=2". Each extra entry must contain a '=': without one the compared length is 0 and every
    // inherited entry would be dropped.
    for (const auto& x : extra) replaced = replaced || entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// The result points into `texts`, which must stay alive and unchanged while it is used; the
// closing null marks the end of the list for posix_spawnp.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

std::string read_all(int fd) {
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

double seconds_of(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

// The exit status; the child's CPU time goes to `cpu_seconds`.
int wait_status(pid_t pid, double& cpu_seconds) {
  int status = 0;
  rusage usage{};
  // wait4 reports the usage of this one child, where getrusage would add up all children waited
  // for so far. A child ended by a signal gives -1.
  if (::wait4(pid, &status, 0, &usage) < 0) return -1;
  cpu_seconds = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double process_cpu_seconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

double now_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bench_stopwatch::bench_stopwatch() : start_{now_seconds(), process_cpu_seconds()} {}

bench_timing bench_stopwatch::elapsed() const {
  return {now_seconds() - start_.seconds, process_cpu_seconds() - start_.cpu_seconds};
}

bench_child_result run_child(const bench_child& child) {
  std::vector<std::string> args = child.args, env = child_environment(child.env);
  int pipe_fds[2] = {-1, -1};
  if (child.capture_stdout && ::pipe(pipe_fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const char* in = child.stdin_path.empty() ? "/dev/null" : child.stdin_path.c_str();
  posix_spawn_file_actions_addopen(&actions, 0, in, O_RDONLY, 0);
  if (child.capture_stdout) {
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  bench_child_result result;
  const double start = now_seconds();
  pid_t pid = 0;
  // A bare name such as sqlite3 is looked up in PATH; a name with a slash is used as a path.
  int rc = ::posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, pointers(args).data(), pointers(env).data());
  posix_spawn_file_actions_destroy(&actions);
  // Must come before read_all: while this process holds the write end open, the pipe never reaches
  // its end and the read would block forever.
  if (child.capture_stdout) ::close(pipe_fds[1]);
  if (rc == 0) {
    // Reading comes before waiting, because a child that fills the pipe blocks until someone reads
    // and would never exit.
    if (child.capture_stdout) result.out = read_all(pipe_fds[0]);
    result.status = wait_status(pid, result.time.cpu_seconds);
  }
  result.time.seconds = now_seconds() - start;
  if (child.capture_stdout) ::close(pipe_fds[0]);
  return result;
}

bench_child_result run_checked(const bench_child& child) {
  bench_child_result r = run_child(child);
  if (r.status != 0) {
    std::string line;
    for (const auto& a : child.args) line += (line.empty() ? "" : " ") + a;
    throw std::runtime_error("failed (status " + bench_number(r.status, 0) + "): " + line);
  }
  return r;
}

std::string program_folder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path().string(); }

bench_timing fastest(const bench_timing& a, const bench_timing& b) {
  if (a.seconds <= 0) return b;
  if (b.seconds <= 0) return a;
  // The two minima are taken separately: 2.0 s with 1.5 s CPU and 1.8 s with 1.6 s CPU give 1.8
  // and 1.5, figures from different rounds.
  return {std::min(a.seconds, b.seconds), std::min(a.cpu_seconds, b.cpu_seconds)};
}
