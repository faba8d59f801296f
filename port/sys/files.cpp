#include "port/sys/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
  const int fd = ::open(path.c_str(), (for_writing ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  const bool is_file = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  ::close(fd);
  return is_file;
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
