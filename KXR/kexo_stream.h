// kexo_stream: the dump reader's cursor over a byte source.
//
// Every part of the reader (header, scan, statement collection, table
// definitions, row decoders) reads the dump through one `kexo_stream`. It
// holds a position (a 64-bit byte offset), one fixed-size buffer of the
// source's bytes around that position, and a state like an istream's: `eof`
// when a read ran into the end, `fail` when a read or seek could not be done
// in full, `bad` when the source reported a read error. While `fail` is set,
// reads return nothing. `seek` starts afresh: it clears the whole state,
// so a caller moving elsewhere never clears by hand; `skip`, a step within
// a read, keeps a read error (as does a failed move).
//
// The end that reads stop at is `end()`: the source's size, or a smaller
// limit set with `set_end` (the first dump of a compound dump). Nothing is
// ever read at or after `end()`, so every loop that reads forward ends.
//
// Words: `read_word` skips and stops at the six classic space characters
// and the zero byte, and leaves the delimiter that ended the word unread.
//
// The stream owns its source and its buffer; it cannot be copied. One
// thread at a time: the thread that opens or converts the dump.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KXR/kexo_source.h"

class kexo_stream {
 public:
  static constexpr std::size_t default_chunk = 64 * 1024;
  static constexpr std::size_t default_word_limit = 4096;

  explicit kexo_stream(std::unique_ptr<kexo_source> source, std::size_t chunk = default_chunk);
  kexo_stream(const kexo_stream&) = delete;
  kexo_stream& operator=(const kexo_stream&) = delete;

  // Position of the next byte to read (also after a failure).
  std::int64_t tell() const { return m_pos; }
  // Where reading stops: the source size or the limit from set_end.
  std::int64_t end() const { return m_end; }
  // The source's full size, whatever the limit.
  std::int64_t source_size() const { return m_source->size(); }
  // Bytes left between the position and end() (0 when past it).
  std::int64_t remaining() const { return m_pos < m_end ? m_end - m_pos : 0; }
  // Limits reading to the first `limit` bytes. REQUIRES: 0 <= limit.
  // A limit above the source size is cut to it.
  void set_end(std::int64_t limit);

  // Clears the state (eof, fail, bad) and moves to `pos`. A position outside
  // [0, end()] sets `fail` and keeps the position. Returns success.
  bool seek(std::int64_t pos) {
    clear();
    return move_to(pos);
  }
  // Moves n bytes on; `eof` and `fail` are cleared, a read error stays
  // (and the result is false while it does).
  bool skip(std::int64_t n) { return move_to(m_pos + n); }

  // Reads up to n bytes into dst; returns the count read. Reading fewer
  // than n sets `eof` and `fail` at the end, `bad` and `fail` on a read error.
  std::size_t read(void* dst, std::size_t n) {
    if (const std::uint8_t* bytes = next_buffered(n)) {
      std::memcpy(dst, bytes, n);
      return n;
    }
    return read_through(dst, n);
  }
  // read() that reports whether all n bytes came.
  bool read_exact(void* dst, std::size_t n) { return read(dst, n) == n; }

  // The next n bytes where they lie in the stream's buffer, the position
  // moved past them, so that a value is read without a copy. Valid until
  // the stream is read, moved or refilled again. Null, with the position
  // and state unchanged (apart from `bad` after a read error), when the n
  // bytes cannot lie in the buffer at once: fewer than n are left before
  // end(), n is more than a chunk, or the stream has failed; read() then
  // gets them, or tells why not.
  const std::uint8_t* take(std::size_t n) {
    if (const std::uint8_t* bytes = next_buffered(n)) return bytes;
    return take_refilled(n);
  }
  // The bytes from the position on as they lie in the buffer, without
  // moving; *count of them, cut at end(). When fewer than `want` are
  // buffered and more are left, the buffer is refilled from the position
  // first. Valid until the stream is read, moved or refilled. Null (count
  // 0, state unchanged apart from `bad`) when the stream has failed or
  // nothing can be buffered.
  const std::uint8_t* span(std::size_t want, std::size_t* count);
  // Appends up to n bytes to `out` (in bounded pieces); returns the count.
  std::size_t read_append(std::string& out, std::size_t n);

  // One byte as 0..255, or -1 (with eof/fail set) when none can be read.
  int get();
  // The next byte without moving, or -1 at the end or in a failed state.
  int peek();

  // Fixed-width integers; on a short read they return false (state set)
  // and leave `v` unchanged.
  bool read_u8(std::uint8_t& v) { return read_exact(&v, 1); }
  bool read_u16le(std::uint16_t& v) {
    std::uint8_t b[2];
    if (!read_exact(b, 2)) return false;
    v = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    return true;
  }
  bool read_u16be(std::uint16_t& v);
  bool read_u64le(std::uint64_t& v);
  bool read_i64be(std::int64_t& v);

  // Finds the next `byte` at or after the position and before `limit`
  // (cut to end()), searching the buffered chunks in place. On a hit the
  // stream stands right after it, `after` holds that position and the
  // result is true; otherwise the position and the eof/fail state are as
  // before, and `bad` tells a read error.
  bool find_byte(std::uint8_t byte, std::int64_t limit, std::int64_t& after);

  // Skips delimiters, then reads up to the next delimiter (left unread).
  // Bytes beyond `limit` are consumed but not kept. At the end without a
  // word: an empty result with `eof` and `fail` set.
  std::string read_word(std::size_t limit = default_word_limit);

  // True for ' ', '\t', '\n', '\v', '\f', '\r' and the zero byte.
  static bool is_delimiter(int byte);

  bool good() const { return !m_eof && !m_fail && !m_bad; }
  bool eof() const { return m_eof; }
  bool fail() const { return m_fail || m_bad; }
  bool bad() const { return m_bad; }
  // Clears eof, fail and bad.
  void clear() { m_eof = m_fail = m_bad = false; }

 private:
  // Moves to `pos` within [0, end()], clearing eof and fail; false (fail
  // set, position kept) outside it, and while a read error stays. Inline:
  // the row walk moves several times per row.
  bool move_to(std::int64_t pos) {
    if (pos < 0 || pos > m_end) {
      m_fail = true;
      return false;
    }
    m_pos = pos;
    m_eof = m_fail = false;
    return !m_bad;
  }
  bool fill();  // loads the chunk holding m_pos; false at end or on error
  bool buffered() const { return m_pos >= m_buf_pos && m_pos < m_buf_pos + m_buf_len; }
  // The next n bytes when the buffer holds them all (the position moved
  // past them), else null with nothing changed.
  const std::uint8_t* next_buffered(std::size_t n) {
    if (fail() || m_pos < m_buf_pos || static_cast<std::int64_t>(n) > m_buf_pos + m_buf_len - m_pos) return nullptr;
    const std::uint8_t* bytes = m_buf.data() + (m_pos - m_buf_pos);
    m_pos += static_cast<std::int64_t>(n);
    return bytes;
  }
  std::size_t read_through(void* dst, std::size_t n);
  const std::uint8_t* take_refilled(std::size_t n);

  std::unique_ptr<kexo_source> m_source;
  std::vector<std::uint8_t> m_buf;
  std::int64_t m_buf_pos = 0;
  std::int64_t m_buf_len = 0;
  std::int64_t m_pos = 0;
  std::int64_t m_end = 0;
  bool m_eof = false;
  bool m_fail = false;
  bool m_bad = false;
};
