// kexo_row_cursor: checked reads of one row over [row start, data end).
//
// The row decoder reads a row only through its cursor, whether the row lies
// whole in the stream's buffer or runs past it: the cursor reads by pointer
// from a window on the buffer and refills the window from the stream when a
// read needs more. Every read is checked against its bound and a read that
// would pass it throws the framing error naming the byte offset where it
// began (kexo_eof_error), so a corrupt length never reads beyond the row's
// data. Two bounds apply, as the row's format asks: value bytes stop at the
// data end (or the stream end, if nearer); the framing words of a classic
// row (lengths, the record terminator) may reach the stream end, those of a
// Data Pump row (`u8`, `u16be`) stop where value bytes do.
//
// Values that are read by the stream-based readers (chunked LONG, LOBs,
// XMLTYPE, continued RAW) are handed the stream at the cursor's position
// with `stream_here`; `adopt` takes the cursor on from where they left it.
//
// The cursor borrows the stream for one row; nothing else may read or move
// the stream meanwhile. One thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "KXR/kexo_byte_view.h"
#include "KXR/kexo_stream.h"

class kexo_row_cursor {
 public:
  // A cursor at the stream's position; `data_end` is the end of the table's
  // data. `scratch` receives a value that cannot be read from the buffer in
  // one piece. REQUIRES: `stream` and `scratch` outlive the cursor.
  kexo_row_cursor(kexo_stream& stream, std::int64_t data_end, std::vector<std::uint8_t>& scratch);
  kexo_row_cursor(const kexo_row_cursor&) = delete;
  kexo_row_cursor& operator=(const kexo_row_cursor&) = delete;

  std::int64_t row_start() const { return m_row_start; }
  // The next row begins at the position (a walk over many rows with one
  // cursor).
  void start_row() { m_row_start = tell(); }
  std::int64_t data_end() const { return m_data_end; }
  std::int64_t stream_end() const { return m_stream_end; }
  // Where value bytes stop: the nearer of the data end and the stream end.
  std::int64_t value_end() const { return m_value_end; }
  // The dump offset of the next byte.
  std::int64_t tell() const { return m_bias + static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(m_at)); }
  // Bytes before the stream's end, and before the nearer of the data end
  // and the stream's end (0 when past it).
  std::int64_t stream_left() const { return m_stream_end - tell(); }
  std::int64_t data_left() const {
    const std::int64_t left = m_value_end - tell();
    return left > 0 ? left : 0;
  }
  // A read by a stream-based reader failed and was not cleared: the row
  // cannot be read on.
  bool failed() const { return m_failed; }

  // A framing word: two bytes little-endian, bounded by the stream's end.
  // False, with nothing moved, when fewer than two bytes are left.
  bool frame_u16le(std::uint16_t* value) {
    if (!has(2)) return false;
    *value = static_cast<std::uint16_t>(m_at[0] | m_at[1] << 8);
    m_at += 2;
    return true;
  }
  bool frame_u8(std::uint8_t* value) {
    if (!has(1)) return false;
    *value = *m_at++;
    return true;
  }
  // The next two bytes without moving; false when fewer are left.
  bool peek2(std::uint8_t out[2]) { return peek2_at(0, out); }
  // The two bytes `offset` bytes on, without moving; false when fewer are
  // left before the stream's end.
  bool peek2_at(std::size_t offset, std::uint8_t out[2]) {
    if (!has(offset + 2)) return false;
    out[0] = m_at[offset];
    out[1] = m_at[offset + 1];
    return true;
  }

  // The n value bytes at the position, the cursor moved past them; valid
  // until the next read. Throws kexo_eof_error naming the position when
  // they pass the data end.
  kexo_byte_view bytes(std::size_t n) {
    if (static_cast<std::int64_t>(n) > m_value_end - tell()) throw_eof();
    if (static_cast<std::size_t>(m_limit - m_at) < n && !refill(n)) return copied(n);
    const std::int64_t origin = tell();
    const std::uint8_t* at = m_at;
    m_at += n;
    return kexo_byte_view(at, n, origin);
  }
  // A byte, and a two-byte big-endian word, bounded as value bytes are:
  // the framing of a Data Pump row stops where its data does. Throw as
  // `bytes` does.
  std::uint8_t u8() { return bytes(1).data()[0]; }
  std::uint16_t u16be() {
    const std::uint8_t* p = bytes(2).data();
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
  }
  // Steps over n value bytes, bounded as `bytes`.
  void skip(std::int64_t n) {
    if (n > m_value_end - tell()) throw_eof();
    if (n <= m_limit - m_at) {
      m_at += n;
      return;
    }
    close_window(tell() + n);
  }
  // Back (or on) to `pos` within the row's bytes; clears a failure.
  // REQUIRES: row_start() <= pos <= the stream's end.
  void seek(std::int64_t pos) {
    m_failed = false;
    const std::int64_t window_pos = tell() - (m_at - m_window);
    if (pos >= window_pos && pos <= window_pos + (m_limit - m_window)) {
      m_at = m_window + (pos - window_pos);
      return;
    }
    close_window(pos);
  }

  // The buffered bytes from the position up to where value bytes stop
  // (the window's end, the data end or the stream end, whichever is
  // nearest): a reader that walks a row by pointer reads [at(),
  // value_limit()) and then either moves the cursor on with `move_to` or
  // leaves it where it was.
  const std::uint8_t* at() const { return m_at; }
  const std::uint8_t* value_limit() const {
    const std::int64_t left = m_value_end - tell();
    const auto buffered = static_cast<std::int64_t>(m_limit - m_at);
    return m_at + (left < buffered ? (left > 0 ? left : 0) : buffered);
  }
  // REQUIRES: at() <= p <= value_limit().
  void move_to(const std::uint8_t* p) { m_at = p; }
  // The dump offset of a byte in [at(), value_limit()).
  std::int64_t offset_of(const std::uint8_t* p) const {
    return m_bias + static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(p));
  }

  // The stream standing at the cursor's position, for a stream-based
  // reader; the window is given up. Call `adopt` after it.
  kexo_stream& stream_here();
  // Goes on from the stream's position (and its failed state).
  void adopt();
  // Leaves the stream at `pos` (where the next row begins).
  void finish(std::int64_t pos) { m_stream.seek(pos); }
  // Leaves the stream where the row's reading stopped (a failed row), unless
  // a stream-based reader holds it: it stands where that reader stopped.
  void leave_stream();

 private:
  bool has(std::size_t n) { return static_cast<std::size_t>(m_limit - m_at) >= n || refill(n); }
  // Buffers at least n bytes from the position; false when they cannot lie
  // in the stream's buffer at once (the stream's end, a short chunk).
  bool refill(std::size_t n);
  // The value bytes read through the stream into the scratch buffer.
  kexo_byte_view copied(std::size_t n);
  [[noreturn]] void throw_eof() const;
  // An empty window at `pos`: the next read refills it.
  void close_window(std::int64_t pos) {
    m_window = m_limit = m_at = nullptr;
    m_bias = pos;
  }
  // Bytes from `bytes` (at dump offset `pos`) up to `limit`.
  void open_window(const std::uint8_t* bytes, std::size_t count, std::int64_t pos) {
    m_window = m_at = bytes;
    m_limit = bytes + count;
    m_bias = pos - static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(bytes));
  }

  kexo_stream& m_stream;
  std::vector<std::uint8_t>& m_scratch;
  std::int64_t m_row_start;
  const std::int64_t m_data_end;
  const std::int64_t m_stream_end;
  const std::int64_t m_value_end;  // the nearer of the data end and the stream end
  // The window: buffered bytes from m_window to m_limit (never past the
  // stream end); m_at is the position, whose dump offset is m_at + m_bias.
  const std::uint8_t* m_window = nullptr;
  const std::uint8_t* m_limit = nullptr;
  const std::uint8_t* m_at = nullptr;
  std::int64_t m_bias = 0;
  bool m_failed = false;
  bool m_lent = false;  // a stream-based reader holds the stream
};
