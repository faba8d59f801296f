// spill_file: an unnamed temporary file that holds one large value while it
// travels from the dump to the target, so that memory stays bounded by a
// chunk, not by the value.
//
// The file is made in $TMPDIR (else /tmp) with O_TMPFILE where the file
// system has it, else created and unlinked at once: it has no name, and the
// system removes it when it is closed, a crash included. Bytes are only
// appended; reads at any offset. Not copyable (it owns its descriptor); one
// thread at a time. Failures throw std::system_error naming what failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace port {

class spill_file {
 public:
  spill_file();
  ~spill_file();
  spill_file(const spill_file&) = delete;
  spill_file& operator=(const spill_file&) = delete;

  // Adds n bytes at the end. REQUIRES: data != nullptr when n > 0.
  void append(const void* data, std::size_t n);
  // The bytes appended so far.
  std::uint64_t size() const { return size_; }
  // Copies up to n bytes from `offset` into `out`; returns how many (fewer
  // only at the end of the file).
  std::size_t read_at(std::uint64_t offset, void* out, std::size_t n) const;

  // The folder temporary files go to: $TMPDIR when set and not empty, else /tmp.
  static std::string folder();

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

}  // namespace port
