// kexo_stream: a buffered cursor with istream-like state over a byte source.
#include "KXR/kexo_stream.h"

#include <algorithm>
#include <cstring>

// Turns offset reads on a kexo_source into a cursor over one buffer. The inline readers of the
// class try the buffered bytes first, and the functions here take over when those do not suffice.
// New bytes come in through fill(), which loads from the position on, stops at m_end and records
// why a load failed. take_refilled, span and find_byte drop the eof and fail of such a load, while
// the reading functions leave them set for the caller.
kexo_stream::kexo_stream(std::unique_ptr<kexo_source> source, std::size_t chunk)
    : m_source(std::move(source)), m_buf(std::max<std::size_t>(chunk, 16)), m_end(m_source->size()) {}

void kexo_stream::set_end(std::int64_t limit) {
  m_end = std::clamp<std::int64_t>(limit, 0, m_source->size());
  // Buffered bytes behind the new end are given up, since next_buffered checks only the buffer's
  // length. With 50 bytes buffered from 100 and an end of 120, 20 stay.
  m_buf_len = std::clamp<std::int64_t>(m_end - m_buf_pos, 0, m_buf_len);
}

bool kexo_stream::fill() {
  if (m_pos >= m_end) {
    m_eof = m_fail = true;
    return false;
  }
  std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(m_buf.size(), m_end - m_pos));
  std::int64_t got = m_source->read_at(m_pos, m_buf.data(), want);
  if (got <= 0) {
    // The read may have overwritten the buffer, so its old contents no longer count as buffered.
    m_buf_len = 0;
    if (got < 0) m_bad = true;
    else m_eof = true;
    m_fail = true;
    return false;
  }
  m_buf_pos = m_pos;
  m_buf_len = got;
  return true;
}

const std::uint8_t* kexo_stream::take_refilled(std::size_t n) {
  // These tests come before the load, so a request that cannot succeed does not throw away the
  // current buffer.
  if (fail() || n > m_buf.size() || static_cast<std::int64_t>(n) > m_end - m_pos) return nullptr;
  const bool was_eof = m_eof;
  if (!fill()) {
    // Leave the state as it was; read() meets the same end or error.
    m_eof = was_eof;
    m_fail = false;
    return nullptr;
  }
  return next_buffered(n);
}

const std::uint8_t* kexo_stream::span(std::size_t want, std::size_t* count) {
  *count = 0;
  if (fail() || m_pos >= m_end) return nullptr;
  std::int64_t buffered_end = std::min(m_buf_pos + m_buf_len, m_end);
  // Too few buffered bytes are accepted when they reach m_end, as a refill could add nothing.
  if (!buffered() || (buffered_end - m_pos < static_cast<std::int64_t>(want) && buffered_end < m_end)) {
    const bool was_eof = m_eof;
    if (!fill()) {
      m_eof = was_eof;
      m_fail = false;
      return nullptr;
    }
    buffered_end = std::min(m_buf_pos + m_buf_len, m_end);
  }
  *count = static_cast<std::size_t>(buffered_end - m_pos);
  return m_buf.data() + (m_pos - m_buf_pos);
}

std::size_t kexo_stream::read_through(void* dst, std::size_t n) {
  if (fail()) return 0;
  auto* out = static_cast<std::uint8_t*>(dst);
  std::size_t done = 0;
  while (done < n) {
    // A read across chunks goes piece by piece: with 40 of 100 bytes buffered, it copies 40,
    // loads, then copies 60. After a failed load the position stands behind the bytes delivered.
    if (!buffered() && !fill()) break;
    std::size_t offset = static_cast<std::size_t>(m_pos - m_buf_pos);
    std::size_t count = std::min<std::size_t>(n - done, static_cast<std::size_t>(m_buf_len) - offset);
    std::memcpy(out + done, m_buf.data() + offset, count);
    done += count;
    m_pos += static_cast<std::int64_t>(count);
  }
  return done;
}

std::size_t kexo_stream::read_append(std::string& out, std::size_t n) {
  // Never reserve more than is left: a corrupt length must not allocate.
  std::size_t done = 0;
  char piece[4096];
  while (done < n) {
    std::size_t want = std::min(sizeof piece, n - done);
    std::size_t got = read(piece, want);
    out.append(piece, got);
    done += got;
    if (got < want) break;
  }
  return done;
}

int kexo_stream::get() {
  if (fail()) return -1;
  if (!buffered() && !fill()) return -1;
  return m_buf[static_cast<std::size_t>(m_pos++ - m_buf_pos)];
}

int kexo_stream::peek() {
  if (fail()) return -1;
  // The end is tested before fill(), which would also set fail; read_word relies on a word at the
  // very end not being a failure.
  if (m_pos >= m_end) {
    m_eof = true;
    return -1;
  }
  if (!buffered() && !fill()) return -1;
  return m_buf[static_cast<std::size_t>(m_pos - m_buf_pos)];
}

bool kexo_stream::read_u16be(std::uint16_t& v) {
  std::uint8_t b[2];
  if (!read_exact(b, 2)) return false;
  v = static_cast<std::uint16_t>((b[0] << 8) | b[1]);
  return true;
}

bool kexo_stream::read_u64le(std::uint64_t& v) {
  std::uint8_t b[8];
  if (!read_exact(b, 8)) return false;
  v = 0;
  // The last byte is the highest, so it goes in first: 01 followed by seven zero bytes gives 1.
  for (int i = 7; i >= 0; --i) v = (v << 8) | b[i];
  return true;
}

bool kexo_stream::read_i64be(std::int64_t& v) {
  std::uint8_t b[8];
  if (!read_exact(b, 8)) return false;
  // Gathered unsigned, so that the shifts cannot overflow a signed value; eight FF bytes become
  // -1.
  std::uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u = (u << 8) | b[i];
  v = static_cast<std::int64_t>(u);
  return true;
}

bool kexo_stream::find_byte(std::uint8_t byte, std::int64_t limit, std::int64_t& after) {
  if (fail()) return false;
  const std::int64_t start = m_pos;
  const std::int64_t end = std::min(limit, m_end);
  while (m_pos < end) {
    if (!buffered() && !fill()) break;
    const std::size_t offset = static_cast<std::size_t>(m_pos - m_buf_pos);
    const std::size_t count = static_cast<std::size_t>(std::min<std::int64_t>(m_buf_len - offset, end - m_pos));
    const auto* at = static_cast<const std::uint8_t*>(std::memchr(m_buf.data() + offset, byte, count));
    if (at) {
      // The index in the buffer becomes a file position: a hit at index 5 of a buffer loaded from
      // 1000 gives 1006, one past the byte.
      after = m_buf_pos + (at - m_buf.data()) + 1;
      m_pos = after;
      return true;
    }
    m_pos += static_cast<std::int64_t>(count);
  }
  m_pos = start;
  // bad is left alone, as it is the caller's one sign that the search broke off on a read error.
  m_eof = m_fail = false;
  return false;
}

bool kexo_stream::is_delimiter(int byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r' || byte == 0;
}

std::string kexo_stream::read_word(std::size_t limit) {
  std::string word;
  int c = peek();
  while (c >= 0 && is_delimiter(c)) {
    ++m_pos;
    c = peek();
  }
  if (c < 0) {
    // peek() sets only eof at the end, so fail is added here to tell "no word" from an empty one.
    m_fail = true;  // nothing left: as an istream's >> at the end
    return word;
  }
  while (c >= 0 && !is_delimiter(c)) {
    // An overlong word is still walked to its delimiter, so the next call does not start in its
    // middle.
    if (word.size() < limit) word.push_back(static_cast<char>(c));
    ++m_pos;
    c = peek();
  }
  // A word that ran into the end leaves `eof` set but is not a failure.
  return word;
}
