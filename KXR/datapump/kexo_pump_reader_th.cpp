// kexo_pump_reader_th: the row header and the columns stored in line.
#include "KXR/datapump/kexo_pump_reader_th.h"

#include <fmt/format.h>

#include "KXR/datapump/kexo_pump_scan.h"
#include "KXR/kexo_row_cursor.h"
#include "KXR/kexo_row_errors.h"
#include "KXR/values/kexo_datetime.h"
#include "KXR/values/kexo_values.h"
#include "TK/tk_errh.h"
#include "TK/tk_log.h"
#include "port/sys/codepage.h"

namespace {

// A VARRAY column of these sizes is an __ARRAY column that takes no bytes.
bool is_skipped_array(const t_orcale_ftd& column) {
  return column.oratype == ORA_VARRAY && (column.size == 3748 || column.size == 3752);
}

// A row that cannot be followed to its end: the rows behind it cannot be
// found either.
kexo_row_end broken_row(const tk_exception& e, bool ran_out, std::int64_t dump_end, std::int64_t row_start,
                        std::int64_t data_end) {
  const bool at_dump_end = data_end >= dump_end && ran_out;
  std::string where =
      at_dump_end ? fmt::format("the dump ends at byte {} inside the row at byte offset {}", dump_end, row_start)
                  : fmt::format("the row at byte offset {} is broken", row_start);
  kexo_row_end end(fmt::format("{}: {}; the table's remaining rows cannot be read", where, e.message),
                   tk_level::recoverable);
  end.place = e.place;
  end.place.row_offset = row_start;
  return end;
}

}  // namespace

const t_orcale_ftd& kexo_pump_reader_th::column_at(const udb_schema& schema, int index) {
  return static_cast<const t_orcale_ftd&>(*schema[index]);
}

void kexo_pump_reader_th::set_field(udb_record* record, int index, const t_ftd& column, int size, ole_variant&& value) {
  auto& slot = (*record)[index];
  if (!slot) slot = std::make_unique<udb_field>();
  slot->assign(column.name, size, std::move(value));
}

bool kexo_pump_reader_th::check_for_eof(kexo_stream& stream) {
  if (stream.tell() >= m_data_end) return true;
  int byte = stream.peek();
  return !kexo_is_pump_row_marker(byte);
}

void kexo_pump_reader_th::get_record(kexo_stream& stream, const udb_schema& schema, std::int64_t data_end,
                                     std::int64_t* next_pos, udb_record* record) {
  m_data_end = data_end;
  name_fields_once(schema, record);
  m_replaced_text.clear();
  row_state row;
  kexo_row_cursor cursor(stream, data_end, m_row_scratch);
  try {
    *next_pos = read_row(cursor, schema, record, row);
  } catch (...) {
    cursor.leave_stream();
    throw;
  }
  cursor.finish(*next_pos);
  tk_trace(1, "last_pos={}", *next_pos);
  // The row's framing held: this record alone is lost.
  if (row.bad_value) throw *row.bad_value;
}

std::int64_t kexo_pump_reader_th::read_row(kexo_row_cursor& cursor, const udb_schema& schema, udb_record* record,
                                           row_state& row) {
  const std::int64_t dump_end = cursor.stream_end();
  const std::int64_t row_start = cursor.row_start();
  row.start = row_start;
  row.last_pos = row_start;
  try {
    row.marker = cursor.u8();
    tk_trace(2, "Got marker {:02X}", row.marker);
    row.has_lobs = row.marker == 0x08 || row.marker == 0x09 || row.marker == 0x0C;
    if (row.has_lobs) {
      tk_trace(2, "The dump file contains LOBs");
      row.field_count = cursor.u8();
    } else {
      if (row.marker != 0x3C) tk_trace(2, "Potential error: unexpected marker ({:02X} instead of 0x3C)", row.marker);
      const std::uint16_t length = cursor.u16be();
      tk_trace(1, "Got record length: {}", length);
      row.field_count = cursor.u8();
    }
  } catch (tk_exception& e) {
    kexo_name_column(e, u"(row header)", row_start);
    throw broken_row(e, kexo_is_dump_end(e), dump_end, row_start, m_data_end);
  }
  if (row.field_count != schema.size())
    tk_trace(2, "Potential error: number of fields in the record ({}) is not equal to schema size ({})",
             row.field_count, schema.size());
  try {
    read_columns(cursor, schema, record, row);
  } catch (const kexo_row_end&) {
    throw;
  } catch (const tk_exception& e) {
    throw broken_row(e, kexo_is_dump_end(e), dump_end, row_start, m_data_end);
  }
  tk_trace(1, "After reading all fields, pos: {}", cursor.tell());
  try {
    if (row.has_xml) {
      read_xml_stage(cursor, schema, record, row);
    } else if (row.has_lobs) {
      read_lob_stage(cursor, schema, record, row);
    }
  } catch (const column_error& e) {  // names its column already
    throw broken_row(e.error, e.ran_out, dump_end, row_start, m_data_end);
  } catch (tk_exception& e) {
    kexo_name_column(e, u"(LOB values)", row_start);
    throw broken_row(e, kexo_is_dump_end(e), dump_end, row_start, m_data_end);
  }
  return cursor.tell();
}

bool kexo_pump_reader_th::skip_hidden(kexo_row_cursor& cursor, int count, row_state& row) {
  for (int k = 0; k < count; ++k) {
    ++row.inline_count;
    if (row.inline_count > row.field_count && !extend_field_count(cursor, row)) return false;
    row.last_pos = cursor.tell();
    std::uint32_t length = cursor.u8();
    if (length == 0) {
      if (!row.has_lobs) {
        cursor.seek(row.last_pos);
        return false;
      }
      std::uint8_t s = cursor.u8();
      length = cursor.u8();
      if (s == 0 && length == 0) return false;
    }
    if (length == 0xFF) continue;
    if (length == 0xFE) length = cursor.u16be();
    cursor.skip(length);
  }
  return true;
}

void kexo_pump_reader_th::decode_inline(kexo_row_cursor& cursor, const t_orcale_ftd& column, std::uint32_t length,
                                        row_state& row, ole_variant* out) {
  const kexo_value_encoding encoding = kexo_value_encoding_of(column.vartype, column.oratype, column.type_code);
  switch (encoding) {
    case kexo_value_encoding::raw_bytes:
    case kexo_value_encoding::blob:
    case kexo_value_encoding::skip:
      // LONG RAW chunks and continuation blocks are read from the stream.
      read_value_into(column, encoding, cursor.stream_here(), length, out);
      return cursor.adopt();
    default: break;
  }
  const std::int64_t origin = cursor.tell();
  const kexo_byte_view bytes = cursor.bytes(length);  // a short read breaks the row
  try {
    if (encoding == kexo_value_encoding::timestamp_tz) return decode_zoned_value(column, bytes, out);
    const std::size_t replaced = kexo_decode_value_into(encoding, column.vartype, bytes, charset(), out);
    if (replaced != kexo_text_whole) [[unlikely]]
      note_replaced_text(column, bytes, replaced, encoding);
  } catch (const tk_exception& e) {
    if (!row.bad_value) {
      row.bad_value = tk_exception(fmt::format("Can't read the value of column \"{}\" at byte offset {}: {}; the "
                                               "record is left out, the table goes on",
                                               port::utf16_to_utf8(column.name), origin, e.message),
                                   tk_level::recoverable);
      row.bad_value->code = kexo_value_code;
      row.bad_value->at_byte(origin).in_column(column.name);
      row.bad_value->place.row_offset = row.start;
    }
    out->set_empty();
  }
}

void kexo_pump_reader_th::read_columns(kexo_row_cursor& cursor, const udb_schema& schema, udb_record* record,
                                       row_state& row) {
  const int n = static_cast<int>(schema.size());
  for (int i = 0; i < n; ++i) {
    const t_orcale_ftd& column = column_at(schema, i);
    tk_trace(1, "Reading field #{} ('{}'): ora_type={}, length={}", i, column.name, column.oratype, column.size);
    try {
      if (column.hidden_before && !skip_hidden(cursor, column.hidden_before, row)) {
        add_last_fields(schema, i, record, row);
        row.has_lobs = row.has_xml = false;
        return;
      }
      switch (column.oratype) {
        case ORA_BLOB:
        case ORA_CLOB:
        case ORA_XMLTYPE:
        case ORA_NESTED_TABLE:
          tk_trace(1, "BLOB/CLOB descriptor found");
          set_field(record, i, column, column.size, ole_variant());
          if (column.oratype == ORA_XMLTYPE) row.has_xml = true;
          row.lobs.push_back(i);
          continue;
        case ORA_OBJECT: {
          tk_trace(2, "Got SDO_GEOMETRY type");
          set_field(record, i, column, column.size, ole_variant());
          ++row.inline_count;
          std::uint8_t first = cursor.u8();
          if (first == 0xFF) {
            tk_trace(2, "Got NULL SDO_GEOMETRY, do not skip 2nd byte");
            continue;
          }
          tk_trace(2, "Skip 2 bytes for SDO_GEOMETRY");
          cursor.u8();
          row.lobs.push_back(i);
          continue;
        }
        default: break;
      }
      if (is_skipped_array(column)) {
        tk_trace(2, "Skip column having __ARRAY type");
        set_field(record, i, column, column.size, ole_variant());
        row.last_pos = cursor.tell();
        continue;
      }
      ++row.inline_count;
      tk_trace(1, "clob_file={}, fld_count={}, rec_fields={}", row.has_lobs, row.inline_count, row.field_count);
      if (row.inline_count > row.field_count && !extend_field_count(cursor, row)) {
        tk_trace(2, "Processing the last record");
        add_last_fields(schema, i, record, row);
        row.has_lobs = row.has_xml = false;  // no values behind a row that ended early
        return;
      }
      if (!read_inline(cursor, column, i, record, row)) {
        add_last_fields(schema, i, record, row);
        return;
      }
    } catch (const kexo_row_end&) {
      throw;
    } catch (tk_exception& e) {
      kexo_name_column(e, column.name, row.last_pos);
      throw;
    }
  }
  if (n > 0 && column_at(schema, n - 1).hidden_after) {
    try {
      skip_hidden(cursor, column_at(schema, n - 1).hidden_after, row);
    } catch (tk_exception& e) {
      kexo_name_column(e, u"(columns left out)", row.last_pos);
      throw;
    }
  }
}

// The field count is used up: a continuation header may follow (markers
// 18 and 08), F = 255 reads on; otherwise the row has ended.
bool kexo_pump_reader_th::extend_field_count(kexo_row_cursor& cursor, row_state& row) {
  tk_trace(1, "Processing (fld_count > rec_fields)");
  if (row.marker == 0x18) {
    row.last_pos = cursor.tell();
    std::uint8_t head[4];
    for (auto& b : head) b = cursor.u8();
    if (head[0] == 0x18) {
      tk_trace(2, "marker == 0x18 and *data == 0x18, it's last record");
      cursor.seek(row.last_pos);
      return false;
    }
    if (head[0] != 0x14) tk_trace(2, "Unknown format at: {}, expected 0x14", row.last_pos);
    row.field_count = static_cast<std::uint16_t>(row.field_count + head[3]);
    return true;
  }
  if (row.marker == 0x08) {
    row.last_pos = cursor.tell();
    std::uint8_t head[2];
    head[0] = cursor.u8();
    head[1] = cursor.u8();
    if ((head[0] == 0x00 || head[0] == 0x08 || head[0] == 0x0C) && head[1] == 0x00) {
      tk_trace(2, "marker == 0x08 and *data == 0x{:02X}, it's last record", head[0]);
      cursor.seek(row.last_pos);
      return false;
    }
    if (head[0] != 0x00) tk_trace(2, "Unknown format at: {}, expected 0x00", row.last_pos);
    row.field_count = static_cast<std::uint16_t>(row.field_count + head[1]);
    return true;
  }
  return row.field_count == 255;
}

bool kexo_pump_reader_th::read_inline(kexo_row_cursor& cursor, const t_orcale_ftd& column, int index,
                                      udb_record* record, row_state& row) {
  row.last_pos = cursor.tell();
  tk_trace(1, "Reading at position: {}", row.last_pos);
  if (cursor.data_left() < 2) throw kexo_eof_error(row.last_pos);
  std::uint32_t length = cursor.u8();
  ++row.byte_counter;
  tk_trace(1, "fld_size={}", length);
  if (length == 0) {
    tk_trace(2, "Got field size=0");
    if (!row.has_lobs) {
      tk_trace(2, "Unexpected EOR (2)");
      cursor.seek(row.last_pos);
      return false;
    }
    std::uint8_t s = cursor.u8();
    length = cursor.u8();
    if (s == 0 && length == 0) {
      tk_trace(2, "Unexpected EOR (1)");
      return false;
    }
  }
  // The row's field is refilled in place, keeping its buffers.
  auto& slot = (*record)[index];
  if (!slot) {
    slot = std::make_unique<udb_field>();
    slot->name = column.name;
  }
  slot->size = column.size;
  if (length == 0xFF) {
    tk_trace(1, "Got NULL-value");
    slot->set_empty();
  } else {
    if (length == 0xFE) {
      length = cursor.u16be();
      tk_trace(1, "GOT FIELD SIZE (2): {}", length);
    }
    decode_inline(cursor, column, length, row, slot.get());
    row.byte_counter += length;
  }
  return true;
}

void kexo_pump_reader_th::add_last_fields(const udb_schema& schema, int from, udb_record* record, row_state& row) {
  for (int i = from; i < static_cast<int>(schema.size()); ++i) {
    const t_orcale_ftd& column = column_at(schema, i);
    switch (column.oratype) {
      case ORA_BLOB:
      case ORA_BFILE:
      case ORA_CLOB:
      case ORA_XMLTYPE:
      case ORA_OBJECT: row.lobs.push_back(i); break;
      default: break;
    }
    set_field(record, i, column, column.size, ole_variant());
  }
}
