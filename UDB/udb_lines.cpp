// Bounded line reading (see udb_lines.h).
#include "UDB/udb_lines.h"

#include <unistd.h>

#include <cerrno>

// Splits a descriptor's bytes into lines: next searches the buffered bytes for an LF and, finding
// none, has fill drop the consumed front and read up to 16 KiB more.
udb_line_reader::udb_line_reader(int fd, std::size_t max_line_bytes) : fd(fd), max_line(max_line_bytes) {}

udb_line_reader::~udb_line_reader() { ::close(fd); }

bool udb_line_reader::fill() {
  pending.erase(0, start);
  start = 0;
  char chunk[16384];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n > 0) {
      pending.append(chunk, static_cast<std::size_t>(n));
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    at_end = true;
    return false;
  }
}

udb_line_reader::result udb_line_reader::next(std::string& text) {
  std::size_t scanned = start;
  for (;;) {
    std::size_t lf = pending.find('\n', scanned);
    std::size_t stop = lf == std::string::npos ? pending.size() : lf;
    // The bound counts the line without its line end; a CR may precede the LF.
    if (stop - start > max_line + 1) return too_long;
    if (lf != std::string::npos || (at_end && start < pending.size())) {
      text.assign(pending, start, stop - start);
      start = lf == std::string::npos ? pending.size() : lf + 1;
      if (!text.empty() && text.back() == '\r') text.pop_back();
      // With a bound of 10, 11 bytes pass the first test, but they make a line only if the last
      // one is a CR.
      return text.size() > max_line ? too_long : line;
    }
    if (at_end) return error ? failed : end;
    // fill erases the consumed front and sets start to 0, so the unsearched bytes will begin here.
    scanned = pending.size() - start;
    fill();
    if (error) return failed;
  }
}
