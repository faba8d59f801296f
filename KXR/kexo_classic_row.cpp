// The classic row: per INSERT column a 2-byte little-endian length and the
// value, then (when the segment has one) the LOB section, then an optional
// 00 00 terminator.
#include <fmt/format.h>

#include <cstring>

#include "KXR/kexo_msg.h"
#include "KXR/kexo_reader_th.h"
#include "KXR/kexo_row_errors.h"
#include "TK/tk_log.h"
#include "port/sys/codepage.h"

namespace {

constexpr std::uint32_t service_codes[] = {0xFFFE, 0xFFFD, 0xFFFC, 0xFFFA, 0xFFF0};
constexpr std::uint32_t lowest_service_code = 0xFFF0;

// A fixed-width value written with a length its type never has is taken as
// a bad value only up to this length; a longer one means the row's bytes
// are not where they should be.
constexpr std::uint32_t max_bad_fixed_length = 64;

const t_orcale_ftd& column_at(const udb_schema& schema, int index) {
  return static_cast<const t_orcale_ftd&>(*schema[index]);
}

// Equal texts, compared as bytes (the standard compare of UTF-16 text goes
// unit by unit).
bool same_text(const std::u16string& a, const std::u16string& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

// The row's field at `index`, named for `column`, for its value to be
// filled in place.
udb_field& slot_for(udb_record* record, int index, const t_ftd& column, int size) {
  auto& slot = (*record)[index];
  if (!slot) slot = std::make_unique<udb_field>();
  slot->size = size;
  if (!same_text(slot->name, column.name)) slot->name = column.name;
  return *slot;
}

// Columns whose in-row value is its whole value: the row can be framed
// without the stream.
bool is_plain(int oratype, kexo_value_encoding encoding) {
  switch (oratype) {
    case ORA_BLOB:
    case ORA_BFILE:
    case ORA_CLOB:
    case ORA_LONG:
    case ORA_XMLTYPE:
      return false;
    default:
      return encoding != kexo_value_encoding::blob && encoding != kexo_value_encoding::long_text;
  }
}

// How much of the dump a row is looked for in at once; a longer row is
// read through the stream.
constexpr std::size_t row_span = 16 * 1024;

const char* kind_of(int oratype) {
  switch (oratype) {
    case ORA_NUMBER:
      return "NUMBER";
    case ORA_FLOAT:
      return "FLOAT";
    case ORA_DATE:
      return "DATE";
    case ORA_TIMESTAMP:
      return "TIMESTAMP";
    default:
      return "value";
  }
}

}  // namespace

bool kexo_reader_th::check_length(const t_orcale_ftd& column, std::uint32_t length) const {
  if (length >= lowest_service_code)
    for (auto code : service_codes)
      if (length == code) return true;
  auto size = static_cast<std::int64_t>(column.size);
  switch (column.oratype) {
    case ORA_NUMBER:
    case ORA_FLOAT:
      return length < 22;
    case ORA_CHAR:
    case ORA_VARCHAR2:
      return size * m_charset->max_bytes_per_char(false) >= length;
    case ORA_NCHAR:
    case ORA_NVARCHAR2:
      return size * std::max(2, m_charset->max_bytes_per_char(true)) >= length;
    case ORA_DATE:
      return length == 7;
    case ORA_TIMESTAMP:
      return length == 7 || length == 11 || length == 13;
    default:
      return true;
  }
}

bool kexo_reader_th::may_frame_bad_value(const t_orcale_ftd& column, std::int64_t at,
                                         std::uint32_t length, const kexo_stream& stream) const {
  switch (column.oratype) {
    case ORA_NUMBER:
    case ORA_FLOAT:
    case ORA_DATE:
    case ORA_TIMESTAMP:
      break;
    default:
      return false;
  }
  if (length == 0 || length > max_bad_fixed_length) return false;
  const std::int64_t end = std::min(m_data_end, stream.end());
  return at + 2 + static_cast<std::int64_t>(length) + 2 <= end;
}

// A length that is not plausible for the column is taken to be misaligned
// by a byte: the window slides on by one byte, at most twice. When neither
// slide helps, a short fixed-width value is taken at its written length and
// reported as a bad value, so that one damaged value does not end the table.
std::uint32_t kexo_reader_th::get_field_length(kexo_stream& stream, const t_orcale_ftd& column,
                                               bool* implausible) {
  *implausible = false;
  std::int64_t kept = stream.tell();
  std::uint16_t word = 0;
  if (!stream.read_u16le(word)) throw kexo_eof_error(kept);
  if (word == kexo_end_of_rows) {
    stream.seek(kept);
    return word;
  }
  const std::uint16_t written = word;
  for (int slide = 0;; ++slide) {
    if (check_length(column, word)) return word;
    if (slide == 2) break;
    std::uint8_t next = 0;
    if (!stream.read_u8(next)) break;
    word = static_cast<std::uint16_t>(word >> 8 | next << 8);
  }
  stream.clear();
  if (may_frame_bad_value(column, kept, written, stream)) {
    stream.seek(kept + 2);
    *implausible = true;
    return written;
  }
  throw kexo_unexpected_data(kept);
}

void kexo_reader_th::read_value(kexo_stream& stream, const field_column& field, std::uint32_t n,
                                ole_variant* out) {
  const t_orcale_ftd& column = *field.column;
  switch (column.oratype) {
    case ORA_BLOB:
    case ORA_BFILE:
    case ORA_CLOB:
      if (field.index >= 0 && n != kexo_chunked_length && column.oratype != ORA_BFILE)
        m_lob_columns.push_back(field.index);
      return read_value_into(column, field.encoding, stream, n, out);
    case ORA_LONG:
      *out = get_long_value(stream, n, column.charset_id);
      return;
    case ORA_XMLTYPE:
      *out = get_xmltype_value(stream, n, column.charset_id);
      return;
    default:
      return read_value_into(column, field.encoding, stream, n, out);
  }
}

void kexo_reader_th::note_value_error(const tk_exception& e, const std::u16string& column) {
  if (m_value_error) return;  // the first bad value names the row
  tk_exception named(fmt::format("{} (column \"{}\")", e.message, port::utf16_to_utf8(column)), tk_level::recoverable);
  named.code = kexo_value_code;
  m_value_error = named;
}

void kexo_reader_th::read_column(kexo_stream& stream, const field_column& field, udb_record* record) {
  const t_orcale_ftd& column = *field.column;
  const int index = field.index;
  if (stream.fail() || stream.end() - stream.tell() < 2) throw kexo_eof_error(stream.tell());
  std::int64_t at = stream.tell();
  bool implausible = false;
  std::uint32_t n = get_field_length(stream, column, &implausible);
  if (n == kexo_end_of_rows || n == 0) {
    tk_trace(3, "WARNING: unexpected EOR({}) at position {}", n == 0 ? 2 : 1, at);
    throw kexo_early_end(at, column.name);
  }
  // A left-out column's value is decoded (and checked) all the same, into
  // a scratch value; so are the values of a walk that only frames rows.
  const bool kept = index >= 0 && !m_frame_only;
  ole_variant& value = kept ? slot_for(record, index, column, column.size) : m_scratch_value;
  if (kept) m_filled[index] = 1;
  if (n == kexo_null_length) return value.set_empty();
  const std::int64_t value_at = stream.tell();
  if (n != kexo_chunked_length && value_at + n + 2 > m_data_end) throw kexo_eof_error(value_at);
  if (implausible) {
    skip_bytes(stream, n);
    note_value_error(kexo_bad_value(fmt::format("A {} of {} bytes cannot be read", kind_of(column.oratype), n),
                                    value_at),
                     column.name);
    return value.set_empty();
  }
  try {
    read_value(stream, field, n, &value);
  } catch (const tk_exception& e) {
    if (kexo_is_frame_error(e) || e.level != tk_level::recoverable) throw;
    // The value's bytes are framed: the row goes on behind them.
    note_value_error(e, column.name);
    value.set_empty();
    if (n != kexo_chunked_length && stream.tell() != value_at + n) {
      stream.clear();
      stream.seek(value_at + n);
    }
  }
}

void kexo_reader_th::read_lob_section(kexo_stream& stream, const udb_schema& schema,
                                      udb_record* record) {
  if (has_lob_prefix()) skip_bytes(stream, 2);
  for (int index : m_lob_columns) {
    const t_orcale_ftd& column = column_at(schema, index);
    if (m_frame_only) {
      get_blob_value(stream, VT_EMPTY, column.charset_id);
      continue;
    }
    VARTYPE vt = (*record)[index]->vt();
    ole_variant& value = slot_for(record, index, column, 0);
    value = get_blob_value(stream, vt, column.charset_id);
  }
}

std::int64_t kexo_reader_th::end_of_record(kexo_stream& stream) {
  std::int64_t next = stream.tell();
  if (stream.end() - next < 3) return next;
  std::uint8_t b[2];
  if (stream.read_exact(b, 2) && b[0] == 0 && b[1] == 0) return next + 2;
  stream.seek(next);
  return next;
}

bool kexo_reader_th::read_row_in_span(kexo_stream& stream, std::int64_t row_start, udb_record* record,
                                      std::int64_t* next_pos) {
  std::size_t count = 0;
  const std::uint8_t* const row = stream.span(row_span, &count);
  if (!row) return false;
  // Offsets from the row's start: the buffered bytes, and the data end.
  const std::int64_t data_left = std::min(m_data_end, stream.end()) - row_start;
  const std::int64_t buffered = static_cast<std::int64_t>(count);
  const std::int64_t limit = std::min(buffered, data_left);
  std::int64_t at = 0;
  for (const field_column& field : m_field_columns) {
    if (!field.plain || limit - at < 2) return false;
    const std::uint32_t n = row[at] | row[at + 1] << 8;
    // 0, the end of rows, chunks and other service codes, implausible
    // lengths: the stream path reads or reports them.
    if (n == 0 || (n >= lowest_service_code && n != kexo_null_length)) return false;
    if (n != kexo_null_length && !check_length(*field.column, n)) return false;
    at += 2;
    if (n != kexo_null_length) {
      if (at + n + 2 > limit) return false;
      at += n;
      if (field.encoding == kexo_value_encoding::raw_bytes && raw_may_continue() && data_left - at >= 3) {
        if (buffered - at < 3) return false;
        if (row[at] == 0x06 && row[at + 1] == 0x01) return false;  // continued: the stream path
      }
    }
    if (m_frame_only) continue;  // the record's fields are left as they are
    const bool kept = field.index >= 0;
    ole_variant& value = kept ? slot_for(record, field.index, *field.column, field.column->size) : m_scratch_value;
    if (kept) m_filled[field.index] = 1;
    if (n == kexo_null_length) {
      value.set_empty();
      continue;
    }
    const std::uint8_t* bytes = row + (at - n);
    const std::int64_t value_at = row_start + (at - n);
    if (field.encoding == kexo_value_encoding::raw_bytes) {
      value.set_bytes(bytes, n);
      continue;
    }
    if (field.encoding == kexo_value_encoding::skip) {
      value.set_empty();
      continue;
    }
    try {
      kexo_decode_value_into(field.encoding, field.column->vartype, kexo_byte_view(bytes, n, value_at), *m_charset,
                             &value);
    } catch (const tk_exception& e) {
      if (kexo_is_frame_error(e) || e.level != tk_level::recoverable) return false;
      note_value_error(e, field.column->name);
      value.set_empty();
    }
  }
  if (m_skip_blob_flag == 0 && has_lob_prefix()) {
    if (limit - at < 2) return false;
    at += 2;
  }
  std::int64_t next = row_start + at;
  if (stream.end() - next >= 3) {
    if (buffered - at < 2) return false;
    if (row[at] == 0 && row[at + 1] == 0) next += 2;
  }
  stream.seek(next);
  *next_pos = next;
  return true;
}

void kexo_reader_th::resolve_field_names(const udb_schema& schema) {
  if (m_resolved_schema == &schema && m_resolved_names == m_field_names.version()) return;
  m_field_columns.clear();
  auto field_of = [](int index, const t_orcale_ftd& column) {
    const kexo_value_encoding encoding = kexo_value_encoding_of(column.vartype, column.oratype, column.type_code);
    return field_column{index, &column, encoding, is_plain(column.oratype, encoding)};
  };
  for (const auto& name : m_field_names.names()) {
    int index = schema.get_field_idx(name);
    if (index >= 0) {
      m_field_columns.push_back(field_of(index, column_at(schema, index)));
      continue;
    }
    int left_out = m_left_out ? m_left_out->get_field_idx(name) : -1;
    if (left_out < 0)
      throw tk_exception(kexo_text(KXM_UNKNOWN_INSERT_FIELD) + port::utf16_to_utf8(name), tk_level::ends_operation);
    m_field_columns.push_back(field_of(-1, column_at(*m_left_out, left_out)));
  }
  m_resolved_schema = &schema;
  m_resolved_names = m_field_names.version();
}

void kexo_reader_th::get_record(kexo_stream& stream, const udb_schema& schema,
                                std::int64_t data_end, std::int64_t* next_pos, udb_record* record) {
  m_data_end = data_end;
  const std::int64_t row_start = stream.tell();
  resolve_field_names(schema);
  record->resize(schema.size());
  m_filled.assign(schema.size(), 0);
  m_lob_columns.clear();
  m_value_error.reset();
  std::int64_t in_span_next = row_start;
  const bool in_span = read_row_in_span(stream, row_start, record, &in_span_next);
  if (!in_span) {
    m_filled.assign(schema.size(), 0);
    m_value_error.reset();
  }
  for (std::size_t f = 0; f < m_field_columns.size() && !in_span; ++f) {
    const field_column& field = m_field_columns[f];
    try {
      read_column(stream, field, record);
    } catch (const kexo_row_end&) {
      throw;
    } catch (const tk_exception& e) {
      throw kexo_in_column(e, field.column->name, row_start);
    }
  }
  if (m_skip_blob_flag == 0 && !in_span) {
    try {
      read_lob_section(stream, schema, record);
    } catch (const tk_exception& e) {
      throw kexo_in_column(e, u"(LOB section)", row_start);
    }
  }
  for (std::size_t i = 0; i < schema.size() && !m_frame_only; ++i)
    if (!m_filled[i]) slot_for(record, static_cast<int>(i), *schema[i], schema[i]->size).set_empty();
  *next_pos = in_span ? in_span_next : end_of_record(stream);
  if (*next_pos <= row_start) throw kexo_no_progress(row_start);
  if (m_value_error) {
    tk_exception e = *m_value_error;
    m_value_error.reset();
    throw e;
  }
}
