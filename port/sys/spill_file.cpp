#include "port/sys/spill_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace port {

namespace {

[[noreturn]] void fail(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

// A named file made and unlinked at once, where O_TMPFILE is not supported.
int unlinked_file(const std::string& folder) {
  std::string name = folder + "/tessaly-spill-XXXXXX";
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  ::unlink(buffer.data());
  return fd;
}

}  // namespace

std::string spill_file::folder() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

spill_file::spill_file() {
  const std::string where = folder();
#ifdef O_TMPFILE
  fd_ = ::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
  if (fd_ < 0) fd_ = unlinked_file(where);
  if (fd_ < 0) fail("cannot make a temporary file for a long value in " + where + " (TMPDIR names where they go)");
}

spill_file::~spill_file() {
  if (fd_ >= 0) ::close(fd_);
}

void spill_file::append(const void* data, std::size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t written = ::pwrite(fd_, p, n, static_cast<off_t>(size_));
    if (written < 0) {
      if (errno == EINTR) continue;
      fail("cannot write to a temporary file in " + folder());
    }
    p += written;
    n -= static_cast<std::size_t>(written);
    size_ += static_cast<std::uint64_t>(written);
  }
}

std::size_t spill_file::read_at(std::uint64_t offset, void* out, std::size_t n) const {
  char* p = static_cast<char*>(out);
  std::size_t done = 0;
  while (done < n && offset + done < size_) {
    const ssize_t got = ::pread(fd_, p + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      fail("cannot read a temporary file in " + folder());
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

}  // namespace port
