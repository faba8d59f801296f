// The decoder family's factory, its bounded reading helpers and the value
// entry point shared by classic and Data Pump rows.
#include "KXR/kexo_reader_th.h"

#include "port/sys/spill_file.h"

#include <fmt/format.h>

#include <algorithm>

#include "KXR/datapump/kexo_pump_reader_th.h"
#include "KXR/kexo_msg.h"
#include "KXR/kexo_row_errors.h"
#include "KXR/values/kexo_values.h"
#include "TK/tk_errh.h"
#include "TK/tk_log.h"
#include "port/sys/codepage.h"

// Picks the row decoder for a dump's version and supplies the bounded reads, the long-value buffer
// and the single-value decoding that the decoders share. Value reads are checked against the
// nearer of data end and stream end. Long values gather in m_value_buf until they would pass
// m_spill_threshold, after which m_spill holds them whole and m_value_buf is empty. Both are
// reused, so a value must be taken over before the next one begins. Lossy conversions still
// deliver a value: replaced text is noted in m_replaced_text, a lost time zone goes to the error
// handler.
std::unique_ptr<kexo_reader_th> kexo_reader_th::create(const kexo_dump_version& version) {
  tk_trace(2, "kexo_reader_th::create({})", version.number());
  const kexo_version_rule* rule = kexo_version_rule_of(version);
  // A version without a rule is treated like a refused one; both end in the null return below.
  switch (rule ? rule->decoder : kexo_row_decoder_kind::refused) {
    case kexo_row_decoder_kind::data_pump: {
      auto pump = std::make_unique<kexo_pump_reader_th>();
      pump->m_skip_blob_flag = 1;
      return pump;
    }
    case kexo_row_decoder_kind::classic_7: return std::make_unique<kexo_reader_th_7>();
    case kexo_row_decoder_kind::classic_8: {
      auto v8 = std::make_unique<kexo_reader_th_8>();
      // The column description of version 8 differs by release; without this call major, minor and
      // patch would stay 0.
      v8->set_release(version.release());
      return v8;
    }
    case kexo_row_decoder_kind::classic_9: return std::make_unique<kexo_reader_th_9>();
    case kexo_row_decoder_kind::classic_10: return std::make_unique<kexo_reader_th_10>();
    case kexo_row_decoder_kind::refused: break;
  }
  return nullptr;
}

kexo_reader_th::kexo_reader_th() = default;
kexo_reader_th::~kexo_reader_th() = default;

void kexo_reader_th::throw_eof_at(std::int64_t offset) { throw kexo_eof_error(offset); }

void kexo_reader_th::read_bytes(kexo_stream& stream, std::size_t n, std::vector<std::uint8_t>* out, bool append) {
  // Checked before any resize, so a length beyond the data fails here instead of allocating memory
  // for it.
  if (static_cast<std::int64_t>(n) > bytes_left(stream)) throw kexo_eof_error(stream.tell());
  if (out == &m_value_buf) {
    if (!append) begin_value();
    // Only m_value_buf can spill. With the default threshold of 1048576, a buffer of 1000000 bytes
    // and n = 60000 would make 1060000, so the bytes go through collect_from.
    if (m_spill || m_value_buf.size() + n > m_spill_threshold) return collect_from(stream, n);
  }
  std::size_t at = append ? out->size() : 0;
  out->resize(at + n);
  if (n > 0 && !stream.read_exact(out->data() + at, n)) throw kexo_eof_error(stream.tell());
}

void kexo_reader_th::skip_bytes(kexo_stream& stream, std::int64_t n) {
  if (n > bytes_left(stream) || !stream.skip(n)) throw kexo_eof_error(stream.tell());
}

ole_variant kexo_reader_th::bytes_value(const std::vector<std::uint8_t>& bytes) {
  ole_variant value;
  // The file belongs to m_value_buf alone, hence the comparison by address; any other vector is
  // copied, and a pending file is dropped below.
  if (m_spill && &bytes == &m_value_buf) value.set_spilled(VT_ARRAY_UI1, std::move(m_spill));
  else value.set_bytes(bytes.data(), bytes.size());
  m_spill.reset();
  return value;
}

void kexo_reader_th::set_collected_bytes(ole_variant* out) {
  if (!m_spill) return out->set_bytes(m_value_buf.data(), m_value_buf.size());
  out->set_spilled(VT_ARRAY_UI1, std::move(m_spill));
  m_spill.reset();
}

// Called piece after piece for one value, in order; begin_value must have run before the first
// piece.
void kexo_reader_th::collect(const std::uint8_t* data, std::size_t n) {
  if (!m_spill && m_value_buf.size() + n <= m_spill_threshold) {
    m_value_buf.insert(m_value_buf.end(), data, data + n);
    return;
  }
  // The walk that only frames keeps nothing of a long value.
  if (m_frame_only) {
    // Emptying the buffer lets it fill again from the next piece, so memory stays bounded by the
    // threshold. What it holds after a frame-only walk may be just a fragment of the value.
    m_value_buf.clear();
    return;
  }
  if (!m_spill) {
    m_spill = std::make_shared<port::spill_file>();
    // The bytes gathered so far go first, so the file holds the value from its start and in order.
    m_spill->append(m_value_buf.data(), m_value_buf.size());
    m_value_buf.clear();
    m_value_buf.shrink_to_fit();
  }
  m_spill->append(data, n);
}

void kexo_reader_th::collect_from(kexo_stream& stream, std::size_t n) {
  constexpr std::size_t piece = 64 * 1024;
  // One piece buffer serves the whole loop: n = 150000 is read as 65536, 65536 and 18928 bytes.
  m_spill_piece.resize(std::min(n, piece));
  while (n > 0) {
    const std::size_t k = std::min(n, piece);
    if (!stream.read_exact(m_spill_piece.data(), k)) throw kexo_eof_error(stream.tell());
    collect(m_spill_piece.data(), k);
    n -= k;
  }
}

namespace {

// Where a piece of a spilled text may end without splitting a character:
// at an even length that leaves no high surrogate at the end (UTF-16); at
// any byte of a single-byte set; else behind the last byte below 0x30,
// which no multi-byte set Oracle knows uses inside a character. 0 when no
// such place is found.
std::size_t whole_text_prefix(const std::uint8_t* d, std::size_t n, bool utf16, bool big_endian, bool single_byte) {
  if (utf16) {
    n &= ~std::size_t{1};
    if (n >= 2) {
      // The high byte of the last code unit comes first in big-endian text and last in
      // little-endian. Big-endian 00 41 D8 3D is cut to 2 bytes, so that D8 3D waits for its low
      // surrogate.
      const std::uint8_t high = big_endian ? d[n - 2] : d[n - 1];
      if (high >= 0xD8 && high <= 0xDB) n -= 2;
    }
    return n;
  }
  // In a multi-byte set 41 20 E4 BD is cut to 2 bytes, behind the 20.
  if (single_byte) return n;
  while (n > 0 && d[n - 1] >= 0x30) --n;
  return n;
}

}  // namespace

ole_variant kexo_reader_th::lob_text_value(std::int64_t origin, std::uint16_t charset_id, bool utf8_ids_little_endian) {
  if (!m_spill) {
    text_of_lob(origin, charset_id, utf8_ids_little_endian);
    return ole_variant(m_text_buf);
  }
  // Taking the file over leaves m_spill empty for the next value, even if the conversion throws.
  const std::shared_ptr<port::spill_file> raw = std::move(m_spill);
  m_spill.reset();
  const bool utf16 = kexo_charset_mode_of(charset_id) != kexo_mode_code_page;
  const bool big_endian = !(utf8_ids_little_endian && charset_id != kexo_id_al16utf16);
  // Only the database set (id 0) can count as single-byte here; text with an explicit code-page id
  // is cut by the below-0x30 rule.
  const bool single_byte = charset_id == 0 && m_charset->max_bytes_per_char(false) == 1;
  auto text = std::make_shared<port::spill_file>();
  // Pieces no longer than the threshold, so that a low one (the tests')
  // cuts values at many places.
  const std::size_t piece = std::clamp<std::size_t>(m_spill_threshold, 16, 256 * 1024);
  std::vector<std::uint8_t> bytes;
  std::string utf8;
  bool noted = false;
  std::uint64_t at = 0;  // the file offset of bytes[0]
  // In each round bytes holds the uncut tail of the last piece plus a new one, and at +
  // bytes.size() equals next after the read. With 16-byte pieces of UTF-16 ending in a high
  // surrogate, 14 bytes are converted, at becomes 14 and 2 bytes stay in front of the next 16.
  for (std::uint64_t next = 0; next < raw->size() || !bytes.empty();) {
    const std::size_t kept = bytes.size();
    bytes.resize(kept + piece);
    const std::size_t got = raw->read_at(next, bytes.data() + kept, piece);
    bytes.resize(kept + got);
    next += got;
    const bool last = next >= raw->size();
    // The last piece is converted whole, since no further bytes can complete a character cut off
    // at its end.
    std::size_t n = last ? bytes.size() : whole_text_prefix(bytes.data(), bytes.size(), utf16, big_endian, single_byte);
    if (n == 0) continue;  // no end of a character yet: read on
    const std::size_t replaced =
        m_charset->column_text(bytes.data(), n, charset_id, utf8_ids_little_endian, &m_text_buf);
    // One note per value is enough, so only the first replacement is kept. Its column is null
    // until name_replaced_text fills it in.
    if (replaced != kexo_text_whole && !noted) {
      note_replaced_text(nullptr, bytes.data(), n, replaced, origin + static_cast<std::int64_t>(at), charset_id);
      noted = true;
    }
    utf8 = port::utf16_to_utf8(m_text_buf);
    text->append(utf8.data(), utf8.size());
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    at += n;
    if (last) bytes.clear();
  }
  m_text_buf.clear();
  ole_variant value;
  value.set_spilled(VT_BSTR, std::move(text));
  return value;
}

void kexo_reader_th::unspill() {
  if (!m_spill) return;
  m_value_buf.resize(static_cast<std::size_t>(m_spill->size()));
  // The second resize cuts the buffer to the bytes actually read.
  m_value_buf.resize(m_spill->read_at(0, m_value_buf.data(), m_value_buf.size()));
  m_spill.reset();
}

bool kexo_reader_th::check_for_eof(kexo_stream& stream) {
  std::int64_t pos = stream.tell();
  std::uint8_t b[2];
  bool end = stream.read_exact(b, 2) && b[0] == 0xFF && b[1] == 0xFF;
  // The position is restored after a failed read too; fewer than two remaining bytes give false.
  stream.seek(pos);
  return end;
}

ole_variant kexo_reader_th::get_ole_value(VARTYPE vt, int oratype, kexo_stream& stream, std::uint32_t n,
                                          std::uint16_t charset_id) {
  t_orcale_ftd column(0, oratype, u"", vt, false, false, ole_variant());
  column.charset_id = charset_id;
  return get_ole_value(column, stream, n);
}

ole_variant kexo_reader_th::get_ole_value(const t_orcale_ftd& column, kexo_stream& stream, std::uint32_t n) {
  ole_variant value;
  read_value_into(column, stream, n, &value);
  return value;
}

kexo_byte_view kexo_reader_th::copied_value_bytes(kexo_stream& stream, std::size_t n, std::int64_t origin) {
  read_bytes(stream, n, &m_value_buf, false);
  return kexo_byte_view(m_value_buf.data(), n, origin);
}

void kexo_reader_th::read_value_into(const t_orcale_ftd& column, kexo_value_encoding encoding, kexo_stream& stream,
                                     std::uint32_t n, ole_variant* out) {
  switch (encoding) {
    case kexo_value_encoding::blob:
      // A plain length is enough to step over the value. A chunked one does not tell the total, so
      // its chunks must be read to find where the value ends.
      if (n != kexo_chunked_length) {
        skip_bytes(stream, n);
        return out->set_empty();
      }
      [[fallthrough]];
    case kexo_value_encoding::raw_bytes:
      read_longraw(stream, n);  // its chunks frame the row even when not kept
      // This test must follow read_longraw, which moves the stream to the value's end.
      if (m_frame_only) return out->set_empty();
      return set_collected_bytes(out);
    case kexo_value_encoding::skip: skip_bytes(stream, n); return out->set_empty();
    default: break;
  }
  // Ahead of all decoding, so a value that cannot be decoded does not disturb the framing walk.
  if (m_frame_only) {
    skip_bytes(stream, n);
    return out->set_empty();
  }
  if (encoding == kexo_value_encoding::timestamp_tz) return decode_zoned_value(column, value_bytes(stream, n), out);
  const kexo_byte_view bytes = value_bytes(stream, n);
  const std::size_t replaced = kexo_decode_value_into(encoding, column.vartype, bytes, *m_charset, out);
  if (replaced != kexo_text_whole) [[unlikely]]
    note_replaced_text(column, bytes, replaced, encoding);
}

void kexo_reader_th::note_replaced_text(const t_orcale_ftd* column, const std::uint8_t* data, std::size_t n,
                                        std::size_t at, std::int64_t origin, std::uint16_t set_id) {
  kexo_replaced_text note;
  note.column = column;
  note.offset = origin;
  note.set_id = set_id ? set_id : m_charset->database_id();
  // Up to a character's most bytes, so that the sequence shows whole.
  const std::size_t shown = std::min<std::size_t>(n - at, 4);
  // With n = 12 and at = 10 just two bytes are shown, for example \xC3\x28.
  for (std::size_t k = 0; k < shown; ++k) note.bytes += fmt::format("\\x{:02X}", data[at + k]);
  m_replaced_text.push_back(std::move(note));
}

void kexo_reader_th::decode_zoned_value(const t_orcale_ftd& column, const kexo_byte_view& bytes, ole_variant* out) {
  bool zone_lost = false;
  *out = kexo_timestamp_tz_value(bytes, &zone_lost);
  // The value is already in *out, so a repeated loss in the same column passes silently with its
  // UTC time.
  if (!zone_lost || column.zone_loss_reported) return;
  // Set before the handler runs, so the column is not reported again even if handling throws.
  column.zone_loss_reported = true;
  tk_exception loss(fmt::format("Column \"{}\": the TIMESTAMP WITH TIME ZONE value at byte offset {} names a "
                                "time zone region, which the reader cannot turn into an offset; such values of "
                                "this column arrive as their UTC time (+00:00)",
                                port::utf16_to_utf8(column.name), bytes.origin()),
                    tk_level::recoverable);
  loss.at_byte(bytes.origin()).in_column(column.name);
  if (auto* handler = error_handler::instance_or_null()) handler->handle(loss, false);
}
