#pragma once
// ora_piece_feed: hands a long value waiting in a temporary file to OCI one
// piece at a time, as the in-callback of a bind made with OCI_DATA_AT_EXEC
// (OCIBindDynamic). Only one piece is in memory, whatever the value's size.
// One feed per placeholder, kept at a fixed address while its statement
// runs; the statement's thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "port/oci/oci_api.h"

namespace port {
class spill_file;
}

class ora_piece_feed {
 public:
  static constexpr std::size_t piece_bytes = 64 * 1024;

  // Starts handing out `file` from its first byte.
  void start(const port::spill_file& file);
  // What went wrong while reading the file during the last execution, or
  // empty: OCI only learns that the callback failed.
  const std::string& failure() const { return failure_; }
  void clear_failure() { failure_.clear(); }

  // OCICallbackInBind; `context` is the feed.
  static sb4 next_piece(void* context, OCIBind* bind, ub4 iteration, ub4 index, void** buffer, ub4* length, ub1* piece,
                        void** indicator);

 private:
  const port::spill_file* file_ = nullptr;
  std::uint64_t at_ = 0;
  std::vector<unsigned char> piece_;
  sb2 indicator_ = 0;
  std::string failure_;
};
