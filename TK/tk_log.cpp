#include "TK/tk_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "port/sys/codepage.h"
#include "port/sys/files.h"

namespace {

// The program's path with its extension replaced by ".log".
std::string default_log_path() {
  std::string path = port::program_path();
  if (path.empty()) return "tessaly.log";
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
  return path + ".log";
}

// Opens for appending (or emptying), creating the file with mode 0600.
int open_log(const std::string& path, bool empty_it) {
  // O_NONBLOCK: a FIFO without a reader drops the line instead of hanging.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | (empty_it ? O_TRUNC : O_APPEND);
  int fd;
  do fd = ::open(path.c_str(), flags, 0600);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// False (errno set) when the file did not take every byte.
bool write_whole(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;  // a full disk drops the rest of the line
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string time_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!::localtime_r(&now, &local)) return std::string();
  return fmt::format("{:02d}:{:02d}:{:02d} ", local.tm_hour, local.tm_min, local.tm_sec);
}

}  // namespace

tk_logger::tk_logger(const char* file, bool enabled, int level, bool timestamps)
    : path_(file ? file : default_log_path()), threshold_(level), enabled_(enabled), timestamps_(timestamps) {
  if (enabled) truncate_once();
  update_gate();
}

tk_logger::~tk_logger() { tk_log_gate.store(INT_MAX, std::memory_order_relaxed); }

void tk_logger::update_gate() {
  const int gate = !enabled() ? INT_MAX : !truncated() ? INT_MIN : threshold_;
  tk_log_gate.store(gate, std::memory_order_relaxed);
}

void tk_logger::set_file_name(const char* name) {
  if (!name) throw tk_mail_assertion("tk_log", 82);
  std::lock_guard<std::mutex> lock(mutex_);
  path_ = name;
}

void tk_logger::set_enabled(bool on) {
  enabled_.store(on, std::memory_order_release);
  update_gate();
}

std::string tk_logger::path() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return path_;
}

void tk_logger::truncate_once() {
  if (!enabled() || truncated()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  truncate_locked();
}

void tk_logger::truncate_locked() {
  if (truncated_.load(std::memory_order_relaxed)) return;
  const int fd = open_log(path_, true);
  if (fd >= 0) ::close(fd);
  truncated_.store(true, std::memory_order_release);
  update_gate();
}

void tk_logger::write_line(std::string_view text) {
  std::string line = timestamps_ ? time_stamp() : std::string();
  // One line per call, ended by LF alone: a text's own final line end is
  // not doubled.
  if (text.ends_with('\n')) text.remove_suffix(1);
  if (text.ends_with('\r')) text.remove_suffix(1);
  line.append(text);
  line += '\n';
  std::lock_guard<std::mutex> lock(mutex_);
  int error_number = 0;
  const int fd = open_log(path_, false);
  if (fd < 0) {
    error_number = errno;
  } else {
    if (!write_whole(fd, line)) error_number = errno;
    // A file system that writes late (NFS) may say so only at the close.
    if (::close(fd) != 0 && error_number == 0 && errno != EINTR) error_number = errno;
  }
  if (error_number == 0) return;
  if (losses_.lines++ == 0) losses_.error_number = error_number;
}

tk_logger::write_losses tk_logger::take_write_losses() {
  std::lock_guard<std::mutex> lock(mutex_);
  const write_losses taken = losses_;
  losses_ = {};
  return taken;
}

bool tk_log_wants_past_gate(int level) {
  tk_logger* logger = tk_logger::instance_or_null();
  if (!logger || !logger->enabled()) return false;
  logger->truncate_once();
  return level >= logger->threshold();
}

void tk_log_write(std::string_view line) {
  if (tk_logger* logger = tk_logger::instance_or_null()) logger->write_line(line);
}

std::string tk_log_utf8(std::u16string_view text) { return port::utf16_to_utf8(text); }

void tk_trace_text(int level, std::string_view text) {
  if (tk_log_wants(level)) tk_log_write(text);
}

std::string tk_wtrace_format(std::u16string_view format, fmt::format_args args) {
  const std::string narrow = port::utf16_to_utf8(format);
  try {
    return fmt::vformat(narrow, args);
  } catch (const fmt::format_error&) {
    return narrow;  // a bad format is written as it stands
  }
}
