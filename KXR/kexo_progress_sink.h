// kexo_progress_sink: where a table reports how far its walk through its
// rows has come. The reader is the sink of the tables of the dumps it opens;
// a table without one reports nothing.
#pragma once

#include <cstdint>

class kexo_progress_sink {
 public:
  virtual ~kexo_progress_sink() = default;
  // The walk stands at `current` within the table's bytes [start, end).
  // Called per row: no lock, no allocation.
  virtual void set_local_progress(std::int64_t start, std::int64_t end, std::int64_t current) = 0;
};
