// kexo_reader: the overall and per-table reading percentages.
#include <algorithm>

#include "KXR/kexo_reader.h"
#include "TK/tk_log.h"

namespace {

// Dividing by a hundredth of the size avoids the overflow that position * 100 could cause in 64
// bits. The size must not be 0. For example, 50 of 200 gives 50 / 2 = 25.
long double ratio(std::int64_t position, std::int64_t size) {
  return static_cast<long double>(position) / (static_cast<long double>(size) / 100.0L);
}

// Truncated toward zero and kept within 0..99, so that only the end of a
// read gives 100 (a position past the size must not).
int percent_within_read(long double p) { return static_cast<int>(std::clamp<long double>(p, 0.0L, 99.0L)); }

}  // namespace

void kexo_reader::set_progress(std::int64_t position, std::int64_t size) {
  tk_trace(1, "kexo_reader::set_progress({},{})", position, size);
  if (size == 0) return;
  // Reaching the end counts as 99, because read_classic sets 100 itself once the file object
  // exists.
  int p = 99;
  if (position != size) {
    long double r = ratio(position, size);
    // Position 50 of 200 gives 25 and is stored as 24; a position of -1 gives a negative ratio and
    // is clamped to 0.
    if (r > 1) r -= 1;
    p = percent_within_read(r);
  }
  std::lock_guard lock(m_overall_lock);
  m_progress = p;
}

void kexo_reader::set_local_progress(std::int64_t start, std::int64_t end, std::int64_t current) {
  tk_trace(1, "kexo_reader::set_local_progress({},{},{})", start, end, current);
  // An empty range would make the span 0 and the division below meaningless, so the last values
  // stay.
  if (end == start) return;
  int p = 100;
  if (current != end) {
    long double span = static_cast<long double>(end - start) / 100.0L;
    p = static_cast<int>(std::clamp<long double>(static_cast<long double>(current - start) / span, 0.0L, 100.0L));
  }
  // Set per row: a relaxed store, no lock; readers only show it.
  m_local_progress.store(p, std::memory_order_relaxed);
  m_table_position.store(current, std::memory_order_relaxed);
}

int kexo_reader::dump_percent() const {
  const std::int64_t at = m_table_position.load(std::memory_order_relaxed);
  const std::int64_t size = m_file_size;
  if (at < 0 || size <= 0) return -1;
  // Clamping to the size keeps a position past a compound dump's cut end at 100.
  return static_cast<int>(std::clamp<std::int64_t>(at, 0, size) * 100 / size);
}

int kexo_reader::get_progress() {
  tk_trace(1, "kexo_reader::get_progress");
  std::lock_guard lock(m_overall_lock);
  // The scan position replaces the stored percent only while the read runs, so -1 and 100 still
  // come through as final results.
  if (m_position_progress && m_progress >= 0 && m_progress <= 99 && m_file_size > 0) {
    return m_scan_position >= m_file_size ? 99 : percent_within_read(ratio(m_scan_position, m_file_size));
  }
  return m_progress;
}

int kexo_reader::get_local_progress() { return m_local_progress.load(std::memory_order_relaxed); }

void kexo_reader::set_scan_position(std::int64_t position) {
  std::lock_guard lock(m_overall_lock);
  m_scan_position = position;
}

void kexo_reader::set_position_progress(bool on) {
  std::lock_guard lock(m_overall_lock);
  m_position_progress = on;
}
