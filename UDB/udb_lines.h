// Reads a text file line by line with a bound on the line length, so that
// a file that is not what it claims (a dump named as a profile) is refused
// at its first over-long line instead of being read whole, and a read error
// is told apart from the end of the file.
//
// Owns its file descriptor. One thread at a time.
#pragma once

#include <cstddef>
#include <string>

class udb_line_reader {
 public:
  enum result { line, end, too_long, failed };

  // REQUIRES: fd is open for reading; the reader closes it.
  udb_line_reader(int fd, std::size_t max_line_bytes);
  udb_line_reader(const udb_line_reader&) = delete;
  udb_line_reader& operator=(const udb_line_reader&) = delete;
  ~udb_line_reader();

  // The next line, without its LF and a CR right before it; the last line
  // may lack a line end. too_long when a line exceeds the bound,
  // failed (see error_number) when the file cannot be read.
  result next(std::string& text);
  int error_number() const { return error; }

 private:
  bool fill();  // appends the next chunk; false at the end or on failure
  int fd;
  std::size_t max_line;
  std::string pending;    // bytes read and not yet handed out
  std::size_t start = 0;  // where the next line begins in pending
  bool at_end = false;
  int error = 0;
};
