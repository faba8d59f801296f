// Values whose bytes are not all behind one length: chunked LONG and LONG
// RAW, XMLTYPE, and the LOB values behind a classic row. Every loop reads
// at least two bytes per turn through the bounded helpers, so it ends at
// the data end or the end of the stream.
#include <algorithm>

#include <fmt/format.h>

#include "KXR/kexo_reader_th.h"
#include "KXR/kexo_row_errors.h"
#include "TK/tk_errh.h"
#include "TK/tk_log.h"

namespace {

constexpr std::uint16_t lob_total_follows = 0xFFFC;
constexpr std::uint16_t lob_marker_run = 0xFFFA;
constexpr std::size_t xmltype_header = 8;

}  // namespace

bool kexo_reader_th::read_size_chunks(kexo_stream& stream, std::vector<std::uint8_t>* out, bool zero_ends) {
  std::uint16_t size = read_u16le(stream);
  tk_trace(1, "chunk_size={}", size);
  read_bytes(stream, size, out, true);
  for (;;) {
    std::uint16_t next = read_u16le(stream);
    if (next != size) {
      tk_trace(1, "new_chunk_size={}", next);
      if (next == 0 && zero_ends) return false;
      read_bytes(stream, next, out, true);
      return true;
    }
    read_bytes(stream, size, out, true);
  }
}

// The bytes of a LONG or LONG RAW value in the base form: n bytes, or size
// chunks followed by two bytes that are dropped.
void kexo_reader_th::read_long_bytes(kexo_stream& stream, std::uint32_t n) {
  begin_value();
  if (n != kexo_chunked_length) return read_bytes(stream, n, &m_value_buf, false);
  read_size_chunks(stream, &m_value_buf, false);
  skip_bytes(stream, 2);
}

ole_variant kexo_reader_th::get_longraw_value(kexo_stream& stream, std::uint32_t n) {
  read_longraw(stream, n);
  return bytes_value(m_value_buf);
}

void kexo_reader_th::read_longraw(kexo_stream& stream, std::uint32_t n) { read_long_bytes(stream, n); }

void kexo_reader_th_8::read_longraw(kexo_stream& stream, std::uint32_t n) {
  if (n != kexo_chunked_length) return kexo_reader_th::read_longraw(stream, n);
  begin_value();
  if (read_size_chunks(stream, &m_value_buf, true)) skip_bytes(stream, 2);
}

// Behind an in-row value, blocks 06 01 xx LLLL (big-endian size) continue it.
void kexo_reader_th_9::read_longraw(kexo_stream& stream, std::uint32_t n) {
  if (n == kexo_chunked_length) return kexo_reader_th::read_longraw(stream, n);
  begin_value();
  read_bytes(stream, n, &m_value_buf, false);
  while (bytes_left(stream) >= 3) {
    std::int64_t pos = stream.tell();
    std::uint8_t tag[3];
    if (!stream.read_exact(tag, 3) || tag[0] != 0x06 || tag[1] != 0x01) {
      tk_trace(1, "No more chunks to read");
      stream.seek(pos);
      return;
    }
    std::uint8_t size_be[2];
    if (bytes_left(stream) < 2 || !stream.read_exact(size_be, 2)) throw kexo_eof_error(stream.tell());
    read_bytes(stream, static_cast<std::size_t>(size_be[0] << 8 | size_be[1]), &m_value_buf, true);
  }
  tk_trace(2, "EOF reached");
}

ole_variant kexo_reader_th::get_long_value(kexo_stream& stream, std::uint32_t n, std::uint16_t charset_id) {
  const std::int64_t origin = stream.tell();
  read_long_bytes(stream, n);
  if (m_frame_only) return ole_variant();
  return lob_text_value(origin, charset_id, false);
}

// An XMLTYPE document ends at its first zero byte; only zero bytes may
// follow it in the value. Anything else there is bytes the value took that
// are not its own: its length is damaged and has swallowed what followed it
// (the rows behind it). The document is kept; the loss is named, never
// hidden behind the document's end.
void kexo_reader_th::check_xml_end(std::int64_t origin) const {
  if (m_value_buf.size() <= xmltype_header) return;
  const auto begin = m_value_buf.begin() + xmltype_header;
  const auto nul = std::find(begin, m_value_buf.end(), std::uint8_t{0});
  const auto stray = std::find_if(nul, m_value_buf.end(), [](std::uint8_t b) { return b != 0; });
  if (stray == m_value_buf.end()) return;
  tk_exception loss(
      fmt::format("The XMLTYPE value at byte offset {} is {} bytes long, but its document ends at byte "
                  "offset {}, and {} bytes that are not the document's follow it: the value's length "
                  "is damaged, and the rows those bytes held are lost",
                  origin, m_value_buf.size(), origin + (nul - m_value_buf.begin()), m_value_buf.end() - nul),
      tk_level::recoverable);
  if (auto* handler = error_handler::instance_or_null()) handler->handle(loss, false);
}

ole_variant kexo_reader_th::get_xmltype_value(kexo_stream& stream, std::uint32_t n, std::uint16_t charset_id) {
  if (m_frame_only) {
    skip_bytes(stream, n);
    return ole_variant();
  }
  const std::int64_t origin = stream.tell();
  read_bytes(stream, n, &m_value_buf, false);
  unspill();
  check_xml_end(origin);
  m_text_buf.clear();
  if (n > xmltype_header) text_of_lob(origin, charset_id, false, xmltype_header);
  end_xml_at_nul(&m_text_buf);
  return ole_variant(m_text_buf);
}

ole_variant kexo_reader_th::get_blob_value(kexo_stream& stream, VARTYPE vt, std::uint16_t charset_id) {
  const std::int64_t origin = stream.tell();
  std::uint16_t header = read_u16le(stream);
  begin_value();
  if (header == 0) {
    // A locator with no bytes behind it is an empty LOB (EMPTY_CLOB()), not
    // NULL: a NULL LOB has no entry here at all.
    if (m_frame_only) return ole_variant();
    return vt == VT_BSTR ? ole_variant(std::u16string()) : bytes_value(m_value_buf);
  }
  if (header == lob_total_follows) {
    std::uint64_t total = 0;
    if (bytes_left(stream) < 8 || !stream.read_u64le(total)) throw kexo_eof_error(stream.tell());
    std::uint64_t count = 0;
    std::uint16_t size = 0;
    while (count < total) {
      size = read_u16le(stream);
      if (size == 0) break;  // a chunk of nothing can never reach the total
      read_bytes(stream, size, &m_value_buf, true);
      count += size;
    }
    if (count > total) read_bytes(stream, size, &m_value_buf, true);
  } else if (header == lob_marker_run) {
    int words = 0;
    while (read_u16le(stream) == lob_marker_run) ++words;
    skip_bytes(stream, 2 * static_cast<std::int64_t>(words));
    read_size_chunks(stream, &m_value_buf, false);
  } else {
    read_bytes(stream, header, &m_value_buf, false);
  }
  if (m_frame_only) return ole_variant();
  if (vt != VT_BSTR) return bytes_value(m_value_buf);
  return lob_text_value(origin, charset_id, !is_clob_utf16());
}
