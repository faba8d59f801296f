// Byte sources: a file read with pread, bytes in memory, and a faulty
// wrapper for tests.
#include "KXR/kexo_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "port/sys/files.h"

// Serves bytes at a given offset from a file, from memory, or from another source with a fault
// built in. A file source is made by open, which takes the size once, and owns its descriptor
// until the destructor closes it. Each read_at answers a negative position with -1, and a count of
// 0 means that no bytes are left there.
std::unique_ptr<kexo_file_source> kexo_file_source::open(const std::string& path, std::string* error) {
  // Opened without blocking: a FIFO is refused at once instead of waiting
  // for a writer.
  port::input_status status;
  int error_number;
  int fd = port::open_input_file(path, status, error_number);
  if (fd < 0) {
    if (error)
      *error = status == port::input_status::folder        ? "is a folder"
               : status == port::input_status::not_regular ? "is not a regular file (a FIFO, socket or device)"
                                                           : std::strerror(error_number);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // The message is taken from errno before the close, which may change it.
    if (error) *error = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<kexo_file_source>(new kexo_file_source(fd, static_cast<std::int64_t>(st.st_size)));
}

kexo_file_source::~kexo_file_source() { ::close(m_fd); }

std::int64_t kexo_file_source::read_at(std::int64_t pos, void* dst, std::size_t n) {
  if (pos < 0) return -1;
  std::size_t done = 0;
  auto* out = static_cast<char*>(dst);
  while (done < n) {
    // pread may deliver less than asked, so the loop asks for the rest from pos + done. An error
    // part way returns -1, whatever was already copied.
    ssize_t got = ::pread(m_fd, out + done, n - done, static_cast<off_t>(pos + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;  // end of the file
    done += static_cast<std::size_t>(got);
  }
  return static_cast<std::int64_t>(done);
}

kexo_memory_source::kexo_memory_source(const void* data, std::size_t n)
    : m_bytes(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + n) {}

std::int64_t kexo_memory_source::read_at(std::int64_t pos, void* dst, std::size_t n) {
  if (pos < 0) return -1;
  if (pos >= size()) return 0;
  // With 10 bytes held, a request for 4 at position 8 gives 2.
  std::size_t count = std::min<std::size_t>(n, m_bytes.size() - static_cast<std::size_t>(pos));
  std::memcpy(dst, m_bytes.data() + pos, count);
  return static_cast<std::int64_t>(count);
}

kexo_faulty_source::kexo_faulty_source(std::unique_ptr<kexo_source> inner, fault kind, std::int64_t at)
    : m_inner(std::move(inner)), m_kind(kind), m_at(std::max<std::int64_t>(at, 0)) {}

std::int64_t kexo_faulty_source::size() const {
  return m_kind == fault::cut ? std::min(m_at, m_inner->size()) : m_inner->size();
}

std::int64_t kexo_faulty_source::read_at(std::int64_t pos, void* dst, std::size_t n) {
  if (pos < 0) return -1;
  if (m_kind == fault::read_error) {
    // One byte too far fails the whole read: with m_at 100, 4 bytes at 96 come through, but 5
    // bytes at 96 give -1 and copy nothing.
    if (pos + static_cast<std::int64_t>(n) > m_at && n > 0) return -1;
    return m_inner->read_at(pos, dst, n);
  }
  // size() is the cut length here, so the inner source is not asked for bytes at or behind the
  // cut.
  if (pos >= size()) return 0;
  std::size_t count = std::min<std::size_t>(n, static_cast<std::size_t>(size() - pos));
  return m_inner->read_at(pos, dst, count);
}
