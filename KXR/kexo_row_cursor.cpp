/*
 * Handles the reads that the window on the stream's buffer cannot serve. A refill reopens the
 * window at the cursor's offset, and a value that still does not fit is read into the borrowed
 * scratch vector. The window is closed before the stream moves, which leaves the position in
 * m_bias alone, so tell() works without buffer pointers.
 */
#include "KXR/kexo_row_cursor.h"

#include <algorithm>

#include "KXR/kexo_row_errors.h"

namespace {

// How much of the dump the window asks for at once: most rows lie in it
// whole, so a row costs one look at the stream.
constexpr std::size_t window_want = 16 * 1024;

}  // namespace

kexo_row_cursor::kexo_row_cursor(kexo_stream& stream, std::int64_t data_end, std::vector<std::uint8_t>& scratch)
    : m_stream(stream),
      m_scratch(scratch),
      m_row_start(stream.tell()),
      m_data_end(data_end),
      m_stream_end(stream.end()),
      m_value_end(std::min(data_end, stream.end())),
      m_bias(stream.tell()),
      m_failed(stream.fail()) {
  if (m_failed) return;
  std::size_t count = 0;
  if (const std::uint8_t* bytes = m_stream.span(window_want, &count)) open_window(bytes, count, m_row_start);
}

bool kexo_row_cursor::refill(std::size_t n) {
  const std::int64_t pos = tell();
  close_window(pos);
  if (!m_stream.seek(pos)) return false;
  std::size_t count = 0;
  const std::uint8_t* bytes = m_stream.span(std::max(n, window_want), &count);
  if (!bytes) return false;
  open_window(bytes, count, pos);
  // Even when this is false the short window stays open, so smaller reads can still use its bytes.
  return count >= n;
}

kexo_byte_view kexo_row_cursor::copied(std::size_t n) {
  const std::int64_t pos = tell();
  close_window(pos + static_cast<std::int64_t>(n));
  m_stream.seek(pos);
  m_scratch.resize(n);
  if (n > 0 && !m_stream.read_exact(m_scratch.data(), n)) throw kexo_eof_error(m_stream.tell());
  return kexo_byte_view(m_scratch.data(), n, pos);
}

void kexo_row_cursor::throw_eof() const { throw kexo_eof_error(tell()); }

kexo_stream& kexo_row_cursor::stream_here() {
  const std::int64_t pos = tell();
  close_window(pos);
  m_stream.seek(pos);
  m_lent = true;
  return m_stream;
}

void kexo_row_cursor::adopt() {
  m_lent = false;
  m_failed = m_stream.fail();
  close_window(m_stream.tell());
}

void kexo_row_cursor::leave_stream() {
  // During a lend tell() is still the position handed out, so seeking there would undo the
  // reader's progress.
  if (!m_lent) m_stream.seek(tell());
}
