#include "port/sys/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace port {

bool folder_exists(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool file_opens(const std::string& path, bool for_writing) {
  if (path.empty()) return false;
  // Never blocks: a FIFO opens at once without a peer.
  const int fd = ::open(path.c_str(), (for_writing ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  const bool is_file = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  ::close(fd);
  return is_file;
}

input_status input_status_from_errno(int error_number) {
  switch (error_number) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG: return input_status::missing;
    case EISDIR: return input_status::folder;
    case ENXIO:
    case ENODEV: return input_status::not_regular;
    default: return input_status::unreadable;  // EACCES, EPERM, ELOOP, EIO ...
  }
}

int open_input_file(const std::string& path, input_status& status, int& error_number) {
  error_number = 0;
  if (path.empty()) {
    status = input_status::missing;
    return -1;
  }
  int fd;
  do fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error_number = errno;
    status = input_status_from_errno(error_number);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    status = S_ISDIR(st.st_mode) ? input_status::folder : input_status::not_regular;
    ::close(fd);
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  status = input_status::ok;
  return fd;
}

input_status check_input_file(const std::string& path) {
  input_status status;
  int error_number;
  const int fd = open_input_file(path, status, error_number);
  if (fd >= 0) ::close(fd);
  return status;
}

bool same_file(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  struct stat sa {
  }, sb{};
  const bool a_exists = ::stat(a.c_str(), &sa) == 0, b_exists = ::stat(b.c_str(), &sb) == 0;
  if (a_exists && b_exists) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (a_exists != b_exists) return false;  // one exists, the other does not: two files
  return resolved_path(a) == resolved_path(b);
}

std::string resolved_path(const std::string& path) {
  namespace fs = std::filesystem;
  if (path.empty()) return path;
  std::error_code ec;
  fs::path p = fs::absolute(path, ec);
  if (ec) return absolute_path(path);
  // As many links as the kernel follows in one path before it gives ELOOP.
  for (int links = 0; links < 40; ++links) {
    const fs::path resolved = fs::weakly_canonical(p, ec);
    if (ec) return p.lexically_normal().string();
    // weakly_canonical stops at a link to a missing file: follow it here.
    if (!fs::is_symlink(fs::symlink_status(resolved, ec))) return resolved.lexically_normal().string();
    const fs::path target = fs::read_symlink(resolved, ec);
    if (ec) return resolved.lexically_normal().string();
    p = target.is_absolute() ? target : resolved.parent_path() / target;
  }
  return p.lexically_normal().string();
}

std::string program_path() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

std::string absolute_path(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ec;
  auto p = std::filesystem::absolute(path, ec);
  if (ec) return path;
  return p.lexically_normal().string();
}

std::string error_text(int error_number) {
  char buffer[256] = {};
  // GNU strerror_r returns the text, which may or may not be in `buffer`.
  const char* text = ::strerror_r(error_number, buffer, sizeof buffer);
  if (!text || !*text) return "Unknown error " + std::to_string(error_number);
  return text;
}

}  // namespace port
