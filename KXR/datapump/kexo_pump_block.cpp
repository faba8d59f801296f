#include "KXR/datapump/kexo_pump_block.h"

#include <algorithm>

#include "KXR/kexo_stream.h"
#include "TK/tk_log.h"

kexo_block_reader::kexo_block_reader(std::int64_t start, std::int64_t end, kexo_stream& stream)
    : m_start(start), m_end(end), m_stream(stream) {
  restart();
}

void kexo_block_reader::restart() {
  m_length = m_end - m_start - 4;
  m_at = m_start;
  m_left = 0;
  m_last = false;
  m_first = true;
  m_done = false;
}

kexo_block_status kexo_block_reader::next_chunk() {
  // Chunks follow one another while a chunk header still fits before the
  // end, however short the last chunk is.
  if (m_last || (!m_first && m_at + 4 > m_end)) return m_done = true, kexo_block_status::ok;
  m_first = false;
  m_stream.clear();
  if (!m_stream.seek(m_at)) return kexo_block_status::truncated;
  std::uint8_t head[2];
  if (!m_stream.read_exact(head, 2)) return kexo_block_status::truncated;
  std::uint16_t length = 0;
  if ((head[0] == 0x06 || head[0] == 0x03) && head[1] == 0x01) {
    int mark = m_stream.get();
    if (mark < 0) return kexo_block_status::truncated;
    if (mark != 0xFE) {
      tk_trace(3, "Corrupt XML block at {}: chunk header {:02X} 01 {:02X}", m_stream.tell() - 3, head[0], mark);
      return kexo_block_status::corrupt;
    }
    if (!m_stream.read_u16be(length)) return kexo_block_status::truncated;
    m_length = length;
  } else if (head[0] == 0x01 && head[1] == 0xFE) {
    if (!m_stream.read_u16be(length)) return kexo_block_status::truncated;
    m_length = length;
  } else if (!m_stream.skip(2) || m_stream.tell() > m_stream.end()) {
    return kexo_block_status::truncated;
  }
  // A chunk never reaches past the block: what lies behind its end is not
  // part of the description.
  m_at = m_stream.tell();
  const std::int64_t room = std::max<std::int64_t>(m_end - m_at, 0);
  m_left = std::min(m_length, room);
  m_last = m_left < m_length;
  if (m_at + m_left > m_stream.end()) return kexo_block_status::truncated;
  return kexo_block_status::ok;
}

kexo_block_status kexo_block_reader::check() {
  restart();
  if (m_start < 0 || m_length < 0) {
    tk_trace(3, "Corrupt XML block: start {}, end {}", m_start, m_end);
    return kexo_block_status::corrupt;
  }
  kexo_block_status status = kexo_block_status::ok;
  while (status == kexo_block_status::ok && !m_done) {
    status = next_chunk();
    m_at += m_left;
  }
  restart();
  return status;
}

std::size_t kexo_block_reader::read(std::uint8_t* to, std::size_t n) {
  std::size_t got = 0;
  while (got < n && !m_done) {
    if (m_left == 0) {
      if (next_chunk() != kexo_block_status::ok) m_done = true;
      continue;
    }
    m_stream.clear();
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::int64_t>(m_left, static_cast<std::int64_t>(n - got)));
    if (!m_stream.seek(m_at) || !m_stream.read_exact(to + got, want)) {
      m_done = true;
      break;
    }
    got += want;
    m_at += static_cast<std::int64_t>(want);
    m_left -= static_cast<std::int64_t>(want);
  }
  return got;
}

kexo_block_status kexo_read_block(std::int64_t start, std::int64_t end, kexo_stream& stream,
                                  std::vector<std::uint8_t>& out) {
  out.clear();
  kexo_block_reader block(start, end, stream);
  const kexo_block_status status = block.check();
  if (status != kexo_block_status::ok) return status;
  std::uint8_t piece[4096];
  while (std::size_t n = block.read(piece, sizeof piece)) out.insert(out.end(), piece, piece + n);
  out.push_back(0);
  out.push_back(0);
  return kexo_block_status::ok;
}
