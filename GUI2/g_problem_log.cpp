#include "GUI2/g_problem_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

g_problem_log::~g_problem_log() {
  if (file_) std::fclose(file_);
}

void g_problem_log::clear() {
  std::lock_guard lock(mutex_);
  if (file_) std::fclose(file_);
  file_ = nullptr;
  reported_ = 0;
  path_.clear();
  failure_.clear();
}

void g_problem_log::set_files(const std::string& user_log, const std::string& stem) {
  std::lock_guard lock(mutex_);
  user_log_ = user_log;
  stem_ = stem;
}

bool g_problem_log::open_file(const std::vector<std::string>& list) {
  if (stem_.empty()) {
    failure_ = "no file to keep them beside";
    return false;
  }
  for (int n = 1; n < 100 && !file_; ++n) {
    const std::string candidate = stem_ + (n == 1 ? "-problems.txt" : "-problems-" + std::to_string(n) + ".txt");
    // Created here or not at all: a file already there is left alone. Owner
    // only, as the log: the problems quote the dump's values.
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) file_ = ::fdopen(fd, "w");
    if (fd >= 0 && !file_) ::close(fd);
    if (file_) path_ = candidate;
    else if (errno != EEXIST) {
      failure_ = candidate + ": " + std::strerror(errno);
      return false;
    }
  }
  if (!file_) {
    failure_ = stem_ + "-problems-99.txt: every name is taken";
    return false;
  }
  for (const std::string& listed : list) write(listed);
  return true;
}

void g_problem_log::write(const std::string& message) {
  std::fputs((message + "\n\n").c_str(), file_);
  std::fflush(file_);  // kept even when the program ends without closing it
}

std::size_t g_problem_log::reported() const {
  std::lock_guard lock(mutex_);
  return reported_;
}

std::string g_problem_log::where() const {
  std::lock_guard lock(mutex_);
  return user_log_.empty() ? path_ : user_log_;
}

std::string g_problem_log::failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}
