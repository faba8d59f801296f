// The classic row: per INSERT column a 2-byte little-endian length and the
// value, then (when the segment has one) the LOB section, then an optional
// 00 00 terminator. Every byte of the row is read through its
// kexo_row_cursor.
#include <fmt/format.h>

#include <algorithm>

#include "KXR/kexo_msg.h"
#include "KXR/kexo_reader_th.h"
#include "KXR/kexo_row_cursor.h"
#include "KXR/kexo_row_errors.h"
#include "TK/tk_errh.h"
#include "TK/tk_log.h"
#include "port/sys/codepage.h"

namespace {

constexpr std::uint32_t service_codes[] = {0xFFFE, 0xFFFD, 0xFFFC, 0xFFFA, 0xFFF0};
constexpr std::uint32_t lowest_service_code = 0xFFF0;

// A fixed-width value written with a length its type never has is taken as
// a bad value only up to this length; a longer one means the row's bytes
// are not where they should be.
constexpr std::uint32_t max_bad_fixed_length = 64;

bool is_service_code(std::uint32_t length) {
  if (length < lowest_service_code) return false;
  for (auto code : service_codes)
    if (length == code) return true;
  return false;
}

const t_orcale_ftd& column_at(const udb_schema& schema, int index) {
  return static_cast<const t_orcale_ftd&>(*schema[index]);
}

// The row's field at `index`, for its value to be filled in place. The
// record's fields are named once per table (name_fields); a field someone
// took away is made again.
[[gnu::cold, gnu::noinline]] void make_slot(std::unique_ptr<udb_field>& slot, const t_ftd& column) {
  slot = std::make_unique<udb_field>();
  slot->name = column.name;
}

inline udb_field& slot_for(udb_record* record, int index, const t_ftd& column, int size) {
  auto& slot = (*record)[index];
  if (!slot) make_slot(slot, column);
  slot->size = size;
  return *slot;
}

// Columns whose in-row value is its whole value: read from the row's bytes
// without handing the stream to the readers of chunks and LOBs.
bool is_plain(int oratype, kexo_value_encoding encoding) {
  switch (oratype) {
    case ORA_BLOB:
    case ORA_BFILE:
    case ORA_CLOB:
    case ORA_LONG:
    case ORA_XMLTYPE: return false;
    default: return encoding != kexo_value_encoding::blob && encoding != kexo_value_encoding::long_text;
  }
}

// The mask of the short lengths (below 32) from `first` up to `last`.
std::uint32_t length_bits(std::int64_t first, std::int64_t last) {
  std::uint32_t bits = 0;
  for (std::int64_t n = first; n <= last && n < 32; ++n) bits |= 1u << n;
  return bits;
}

[[noreturn, gnu::cold, gnu::noinline]] void throw_early_end(std::int64_t offset, std::uint32_t n,
                                                            const std::u16string& column) {
  tk_trace(3, "WARNING: unexpected EOR({}) at position {}", n == 0 ? 2 : 1, offset);
  throw kexo_early_end(offset, column);
}

std::string_view kind_of(int oratype) {
  switch (oratype) {
    case ORA_NUMBER:
    case ORA_FLOAT:
    case ORA_DATE:
    case ORA_TIMESTAMP: return oracle_type_read_as(static_cast<oracle_reader_type>(oratype))->name;
    default: return "value";
  }
}

}  // namespace

// The lengths a column's values may have (service codes apart), worked out
// once per table: a number below 22, text up to its size in the character
// set's longest characters, a date 7, a timestamp 7, 11 or 13.
void kexo_reader_th::set_length_rule(field_column* field) const {
  const t_orcale_ftd& column = *field->column;
  const auto size = static_cast<std::int64_t>(column.size);
  std::int64_t limit = -1;
  switch (column.oratype) {
    case ORA_NUMBER:
    case ORA_FLOAT: limit = 21; break;
    case ORA_CHAR:
    case ORA_VARCHAR2: limit = size * m_charset->max_bytes_per_char(false); break;
    case ORA_NCHAR:
    case ORA_NVARCHAR2: limit = size * std::max(2, m_charset->max_bytes_per_char(true)); break;
    case ORA_DATE:
      field->short_lengths = 1u << 7;
      field->longest = 0;
      return;
    case ORA_TIMESTAMP:
      field->short_lengths = 1u << 7 | 1u << 11 | 1u << 13;
      field->longest = 0;
      return;
    default:
      field->short_lengths = ~0u;
      field->longest = UINT32_MAX;
      return;
  }
  field->short_lengths = length_bits(0, limit);
  field->longest = static_cast<std::uint32_t>(std::clamp<std::int64_t>(limit, 0, UINT32_MAX));
}

bool kexo_reader_th::may_frame_bad_value(const t_orcale_ftd& column, std::int64_t at, std::uint32_t length,
                                         const kexo_row_cursor& row) const {
  switch (column.oratype) {
    case ORA_NUMBER:
    case ORA_FLOAT:
    case ORA_DATE:
    case ORA_TIMESTAMP: break;
    default: return false;
  }
  if (length == 0 || length > max_bad_fixed_length) return false;
  return at + 2 + static_cast<std::int64_t>(length) + 2 <= row.value_end();
}

// A length that is not plausible for the column (or the end of the rows)
// is taken to be misaligned by a byte: the window slides on by one byte, at
// most twice. When neither slide helps, a short fixed-width value is taken
// at its written length and reported as a bad value, so that one damaged
// value does not end the table.
std::uint32_t kexo_reader_th::unusual_field_length(kexo_row_cursor& row, const field_column& field, std::int64_t kept,
                                                   std::uint16_t word, bool* implausible) {
  if (word == kexo_end_of_rows) {
    row.seek(kept);
    return word;
  }
  const std::uint16_t written = word;
  for (int slide = 0;; ++slide) {
    if (is_service_code(word) || field.plausible(word)) return word;
    if (slide == 2) break;
    std::uint8_t next = 0;
    if (!row.frame_u8(&next)) break;
    word = static_cast<std::uint16_t>(word >> 8 | next << 8);
  }
  if (may_frame_bad_value(*field.column, kept, written, row)) {
    row.seek(kept + 2);
    *implausible = true;
    return written;
  }
  throw kexo_unexpected_data(kept);
}

void kexo_reader_th::read_value(kexo_stream& stream, const field_column& field, std::uint32_t n, ole_variant* out) {
  const t_orcale_ftd& column = *field.column;
  switch (column.oratype) {
    case ORA_BLOB:
    case ORA_BFILE:
    case ORA_CLOB:
      if (n == kexo_chunked_length || column.oratype == ORA_BFILE)
        return read_value_into(column, field.encoding, stream, n, out);
      if (field.index >= 0) m_lob_columns.push_back(field.index);
      // With a LOB section behind the row, the row holds the LOB's locator:
      // binary, no text, and its value comes from the section.
      if (m_skip_blob_flag == 0) {
        skip_bytes(stream, n);
        return out->set_empty();
      }
      return read_value_into(column, field.encoding, stream, n, out);
    case ORA_LONG: *out = get_long_value(stream, n, column.charset_id); return name_replaced_text(column);
    case ORA_XMLTYPE: *out = get_xmltype_value(stream, n, column.charset_id); return name_replaced_text(column);
    default: return read_value_into(column, field.encoding, stream, n, out);
  }
}

void kexo_reader_th::note_value_error(const tk_exception& e, const std::u16string& column) {
  if (m_value_error) return;  // the first bad value names the row
  tk_exception named(fmt::format("{} (column \"{}\")", e.message, port::utf16_to_utf8(column)), tk_level::recoverable);
  named.code = kexo_value_code;
  named.place = e.place;
  named.place.column = column;
  m_value_error = named;
}

// In-row RAW bytes that blocks behind them continue.
bool kexo_reader_th::is_continued(kexo_row_cursor& row, std::uint32_t n) {
  if (!raw_may_continue() || row.data_left() - static_cast<std::int64_t>(n) < 3) return false;
  std::uint8_t tag[2];
  // Bytes the stream's buffer cannot hold with the value: its readers look.
  if (!row.peek2_at(n, tag)) return true;
  return tag[0] == 0x06 && tag[1] == 0x01;
}

// A decoded value; one that cannot be decoded is noted and left empty.
inline void kexo_reader_th::decode_plain_value(const field_column& field, const kexo_byte_view& bytes,
                                               ole_variant* out) {
  try {
    if (field.encoding == kexo_value_encoding::timestamp_tz) return decode_zoned_value(*field.column, bytes, out);
    const std::size_t replaced = kexo_decode_value_into(field.encoding, field.column->vartype, bytes, *m_charset, out);
    if (replaced != kexo_text_whole) [[unlikely]]
      note_replaced_text(*field.column, bytes, replaced, field.encoding);
  } catch (const tk_exception& e) {
    if (kexo_is_frame_error(e) || e.level != tk_level::recoverable) throw;
    // The value's bytes are framed: the row goes on behind them.
    note_value_error(e, field.column->name);
    out->set_empty();
  }
}

// A value whose bytes are all behind its length, read from the row; false
// when it is chunked or continued and the stream's readers take it.
template <bool frame_only>
inline bool kexo_reader_th::read_plain_value(kexo_row_cursor& row, const field_column& field, std::uint32_t n,
                                             ole_variant* out) {
  switch (field.encoding) {
    case kexo_value_encoding::raw_bytes: {
      if (n == kexo_chunked_length || is_continued(row, n)) return false;
      if (frame_only) return row.skip(n), true;
      const kexo_byte_view bytes = row.bytes(n);
      out->set_bytes(bytes.data(), bytes.size());
      return true;
    }
    case kexo_value_encoding::skip:
      row.skip(n);
      if (!frame_only) out->set_empty();
      return true;
    default: break;
  }
  if (frame_only) return row.skip(n), true;
  decode_plain_value(field, row.bytes(n), out);
  return true;
}

// A value read by the stream's readers (chunks, LOBs, LONG, XMLTYPE).
void kexo_reader_th::read_streamed_value(kexo_row_cursor& row, const field_column& field, std::uint32_t n,
                                         ole_variant* out) {
  const std::int64_t value_at = row.tell();
  try {
    read_value(row.stream_here(), field, n, out);
  } catch (const tk_exception& e) {
    if (kexo_is_frame_error(e) || e.level != tk_level::recoverable) throw;
    // The value's bytes are framed: the row goes on behind them.
    note_value_error(e, field.column->name);
    out->set_empty();
    row.adopt();
    if (n != kexo_chunked_length && row.tell() != value_at + n) row.seek(value_at + n);
    return;
  }
  row.adopt();
}

// A value whose length no slide made plausible: its bytes are passed over
// and the row is reported with it.
void kexo_reader_th::skip_bad_value(kexo_row_cursor& row, const field_column& field, std::uint32_t n,
                                    ole_variant* out) {
  const std::int64_t value_at = row.tell();
  row.skip(n);
  note_value_error(
      kexo_bad_value(fmt::format("A {} of {} bytes cannot be read", kind_of(field.column->oratype), n), value_at),
      field.column->name);
  out->set_empty();
}

inline ole_variant& kexo_reader_th::value_slot(udb_record* record, const field_column& field) {
  if (field.index < 0) return m_scratch_value;
  return slot_for(record, field.index, *field.column, field.column->size);
}

// The schema's columns the INSERT does not name hold no value in any row.
inline void kexo_reader_th::empty_unlisted(const udb_schema& schema, udb_record* record) {
  for (int index : m_unlisted) slot_for(record, index, *schema[index], schema[index]->size).set_empty();
}

template <bool frame_only>
inline void kexo_reader_th::read_column(kexo_row_cursor& row, const field_column& field, udb_record* record) {
  const t_orcale_ftd& column = *field.column;
  const std::int64_t at = row.tell();
  std::uint16_t word = 0;
  if (row.failed() || !row.frame_u16le(&word)) throw_eof_at(at);
  bool implausible = false;
  std::uint32_t n = word;
  if (word == kexo_end_of_rows || !field.plausible(word)) n = unusual_field_length(row, field, at, word, &implausible);
  if (n == kexo_end_of_rows || n == 0) throw_early_end(at, n, column.name);
  // A left-out column's value is decoded (and checked) all the same, into
  // a scratch value; a walk that only frames rows fills no value.
  ole_variant& value = frame_only ? m_scratch_value : value_slot(record, field);
  if (n == kexo_null_length) {
    if (!frame_only) value.set_empty();
    return;
  }
  const std::int64_t value_at = row.tell();
  if (n != kexo_chunked_length && value_at + n + 2 > m_data_end) throw_eof_at(value_at);
  if (implausible) return skip_bad_value(row, field, n, &value);
  if (field.plain && read_plain_value<frame_only>(row, field, n, &value)) return;
  read_streamed_value(row, field, n, &value);
}

// Most rows lie whole in the window and hold only plain values of plausible
// lengths: they are read here by pointer, every length checked against
// where the value bytes stop, as read_row checks them. Whatever this walk
// does not know (a chunked, continued or LOB value, a length read_row
// would slide or refuse, bytes past the window, no 00 00 check possible)
// makes it give up with the cursor unmoved; read_row then reads the row
// from its start and fills every slot again.
template <bool frame_only>
bool kexo_reader_th::read_row_in_window(kexo_row_cursor& row, const udb_schema& schema, udb_record* record) {
  if (row.failed()) return false;
  const std::uint8_t* const start = row.at();
  const std::uint8_t* const end = row.value_limit();
  // When the window holds the longest row the rules allow, no length can
  // reach its end and the fields are read without a check per field.
  const std::uint8_t* p = end - start >= m_longest_window_row
                              ? fields_in_window<frame_only, false>(row, start, end, record)
                              : fields_in_window<frame_only, true>(row, start, end, record);
  if (!p) return false;
  if (m_skip_blob_flag == 0 && has_lob_prefix()) {
    if (end - p < 2) return false;
    p += 2;
  }
  if (end - p < 3) return false;
  if (p[0] == 0 && p[1] == 0) p += 2;
  if (p == start) return false;
  if (!frame_only) empty_unlisted(schema, record);
  row.move_to(p);
  return true;
}

template <bool frame_only, bool checked>
inline const std::uint8_t* kexo_reader_th::fields_in_window(kexo_row_cursor& row, const std::uint8_t* p,
                                                            const std::uint8_t* end, udb_record* record) {
  for (const field_column& field : m_field_columns) {
    if (checked && end - p < 2) return nullptr;
    const std::uint32_t n = p[0] | static_cast<std::uint32_t>(p[1]) << 8;
    p += 2;
    if (n == kexo_null_length) {
      if (!frame_only) value_slot(record, field).set_empty();
      continue;
    }
    if (!field.fits_window_rules(n)) return nullptr;
    if (checked && end - p < static_cast<std::ptrdiff_t>(n) + 2) return nullptr;
    if (field.raw_continues && p[n] == 0x06 && p[n + 1] == 0x01) return nullptr;
    // The decoders keep RAW bytes as they are and leave a skipped value empty.
    if (!frame_only) decode_plain_value(field, kexo_byte_view(p, n, row.offset_of(p)), &value_slot(record, field));
    p += n;
  }
  return p;
}

void kexo_reader_th::read_lob_section(kexo_row_cursor& row, const udb_schema& schema, udb_record* record) {
  if (m_lob_columns.empty()) {
    if (has_lob_prefix()) row.skip(2);
    return;
  }
  kexo_stream& stream = row.stream_here();
  if (has_lob_prefix()) skip_bytes(stream, 2);
  for (int index : m_lob_columns) {
    const t_orcale_ftd& column = column_at(schema, index);
    if (m_frame_only) {
      get_blob_value(stream, VT_EMPTY, column.charset_id);
      continue;
    }
    // A CLOB's section holds text, a BLOB's bytes.
    const VARTYPE vt = column.oratype == ORA_CLOB ? VT_BSTR : VT_EMPTY;
    ole_variant& value = slot_for(record, index, column, 0);
    value = get_blob_value(stream, vt, column.charset_id);
    name_replaced_text(column);
  }
  row.adopt();
}

std::int64_t kexo_reader_th::end_of_record(kexo_row_cursor& row) {
  const std::int64_t next = row.tell();
  if (row.stream_left() < 3 || row.failed()) return next;
  std::uint8_t b[2];
  if (row.peek2(b) && b[0] == 0 && b[1] == 0) return next + 2;
  return next;
}

void kexo_reader_th::resolve_field_names(const udb_schema& schema) {
  m_field_columns.clear();
  auto field_of = [this](int index, const t_orcale_ftd& column) {
    const kexo_value_encoding encoding = kexo_value_encoding_of(column.vartype, column.oratype, column.type_code);
    field_column field{index, &column, encoding, is_plain(column.oratype, encoding)};
    set_length_rule(&field);
    // What a row read by pointer takes as it is: a plain value of a
    // plausible length that is no service code and not 0 (an early end).
    if (field.plain) {
      field.window_short_lengths = field.short_lengths & ~1u;
      field.window_longest = std::min<std::uint32_t>(field.longest, lowest_service_code - 1);
    }
    field.raw_continues = encoding == kexo_value_encoding::raw_bytes && raw_may_continue();
    // A RAW column's values are no longer than its size: a longer one is
    // left to read_row.
    if (column.oratype == ORA_RAW && column.size > 0)
      field.window_longest = std::min<std::uint32_t>(field.window_longest, static_cast<std::uint32_t>(column.size));
    return field;
  };
  std::vector<char> listed(schema.size(), 0);
  for (const auto& name : m_field_names.names()) {
    int index = schema.get_field_idx(name);
    if (index >= 0) {
      m_field_columns.push_back(field_of(index, column_at(schema, index)));
      listed[index] = 1;
      continue;
    }
    int left_out = m_left_out ? m_left_out->get_field_idx(name) : -1;
    if (left_out < 0)
      throw tk_exception(kexo_text(KXM_UNKNOWN_INSERT_FIELD) + port::utf16_to_utf8(name), tk_level::ends_operation);
    m_field_columns.push_back(field_of(-1, column_at(*m_left_out, left_out)));
  }
  // Each field's length and longest value, with room behind the last for
  // the LOB section's prefix and the look at the record's terminator.
  m_longest_window_row = 2 + 3;
  for (const field_column& field : m_field_columns)
    m_longest_window_row += 2 + std::int64_t{field.window_value_bound()};
  m_unlisted.clear();
  for (std::size_t i = 0; i < schema.size(); ++i)
    if (!listed[i]) m_unlisted.push_back(static_cast<int>(i));
  m_named_record = nullptr;
  m_national_checked = false;
  m_resolved_schema = &schema;
  m_resolved_names = m_field_names.version();
  m_resolved_longest = m_charset->max_bytes_per_char(false);
  m_resolved_longest_national = m_charset->max_bytes_per_char(true);
}

bool kexo_reader_th::lists_national_column() const {
  const std::uint16_t national = m_charset->national_id();
  for (const field_column& field : m_field_columns) {
    const t_orcale_ftd& column = *field.column;
    if (field.encoding == kexo_value_encoding::national_text) return true;
    if (column.oratype == ORA_CLOB && column.charset_id != 0 && column.charset_id == national &&
        national != m_charset->database_id())
      return true;
  }
  return false;
}

// The national set's doubt is told by the first segment that holds a
// national column: values decoded in a set that may be wrong.
void kexo_reader_th::tell_national_doubt() {
  m_national_checked = true;
  if (!m_charset->has_national_doubt() || !lists_national_column()) return;
  tk_exception doubt(m_charset->take_national_doubt(), tk_level::recoverable);
  tk_trace(3, "{}", doubt.message);
  if (auto* handler = error_handler::instance_or_null()) handler->handle(doubt, false);
}

void kexo_reader_th::name_fields(const udb_schema& schema, udb_record* record) {
  record->resize(schema.size());
  for (std::size_t i = 0; i < schema.size(); ++i) {
    auto& slot = (*record)[i];
    if (!slot) slot = std::make_unique<udb_field>();
    slot->name = schema[i]->name;
    slot->size = schema[i]->size;
  }
  m_named_record = record;
  m_named_schema = &schema;
}

void kexo_reader_th::get_record(kexo_stream& stream, const udb_schema& schema, std::int64_t data_end,
                                std::int64_t* next_pos, udb_record* record) {
  m_data_end = data_end;
  if (!is_resolved_for(schema)) resolve_field_names(schema);
  if (!m_frame_only) {
    name_fields_once(schema, record);
    if (!m_national_checked) [[unlikely]]
      tell_national_doubt();
  }
  m_lob_columns.clear();
  m_value_error.reset();
  m_replaced_text.clear();
  kexo_row_cursor row(stream, data_end, m_value_buf);
  try {
    if (m_frame_only) {
      *next_pos = read_row<true>(row, schema, record);
    } else if (read_row_in_window<false>(row, schema, record)) {
      *next_pos = row.tell();
    } else {
      m_value_error.reset();  // the row is read again from its start
      m_replaced_text.clear();
      *next_pos = read_row<false>(row, schema, record);
    }
  } catch (...) {
    row.leave_stream();
    throw;
  }
  row.finish(*next_pos);
  if (*next_pos <= row.row_start()) throw kexo_no_progress(row.row_start());
  if (m_value_error) {
    tk_exception e = *m_value_error;
    m_value_error.reset();
    e.place.row_offset = row.row_start();
    throw e;
  }
}

std::int64_t kexo_reader_th::frame_rows(kexo_stream& stream, const udb_schema& schema, std::int64_t data_end,
                                        std::int64_t max_rows) {
  m_data_end = data_end;
  if (!is_resolved_for(schema)) resolve_field_names(schema);
  kexo_row_cursor row(stream, data_end, m_value_buf);
  std::int64_t rows = 0;
  try {
    for (; rows < max_rows; ++rows) {
      std::uint8_t end[2];
      if (!row.failed() && row.peek2(end) && end[0] == 0xFF && end[1] == 0xFF) break;
      row.start_row();
      m_lob_columns.clear();
      m_value_error.reset();  // the row's framing held: the walk goes on
      if (read_row_in_window<true>(row, schema, nullptr)) continue;
      const std::int64_t next = read_row<true>(row, schema, nullptr);
      if (next <= row.row_start()) throw kexo_no_progress(row.row_start());
      row.seek(next);
    }
  } catch (...) {
    row.leave_stream();
    throw;
  }
  m_value_error.reset();
  row.finish(row.tell());
  return rows;
}

// The walk that only frames rows and the decoding of rows share this one
// reading; each gets its own copy, so that neither asks which it is per value.
template <bool frame_only>
std::int64_t kexo_reader_th::read_row(kexo_row_cursor& row, const udb_schema& schema, udb_record* record) {
  const std::int64_t row_start = row.row_start();
  for (const field_column& field : m_field_columns) {
    try {
      read_column<frame_only>(row, field, record);
    } catch (const kexo_row_end&) {
      throw;
    } catch (tk_exception& e) {
      kexo_name_column(e, field.column->name, row_start);
      throw;
    }
  }
  if (m_skip_blob_flag == 0) {
    try {
      read_lob_section(row, schema, record);
    } catch (tk_exception& e) {
      kexo_name_column(e, u"(LOB section)", row_start);
      throw;
    }
  }
  if (!frame_only) empty_unlisted(schema, record);
  return end_of_record(row);
}
