// kexo_pump_reader_th: the values behind a Data Pump row (LOBs, XMLTYPE
// documents, SDO_GEOMETRY images). Every loop reads through the row's
// cursor, which throws at the data end or the end of the dump, so none can
// turn on a failed read.
#include <algorithm>

#include <fmt/format.h>

#include "KXR/datapump/kexo_pump_reader_th.h"
#include "KXR/datapump/kexo_pump_scan.h"
#include "KXR/kexo_msg.h"
#include "KXR/kexo_row_cursor.h"
#include "KXR/kexo_row_errors.h"
#include "TK/tk_log.h"

namespace {

tk_exception date_error(std::int64_t pos) {
  tk_trace(3, "Date reading error, pos: {}", pos);
  return tk_exception(std::string(kexo_text(KXM_DATE_ERROR)), tk_level::recoverable).at_byte(pos);
}

tk_exception unknown_lob_header(std::int64_t at, const std::uint8_t* h) {
  tk_exception e(fmt::format("the LOB value at byte offset {} starts with {:02X} {:02X} {:02X}, a header the reader "
                             "does not know, so where the value ends cannot be told",
                             at, h[0], h[1], h[2]),
                 tk_level::recoverable);
  e.code = kexo_frame_code;
  e.place.offset = at;
  return e;
}

}  // namespace

void kexo_pump_reader_th::read_chunk(kexo_row_cursor& cursor, std::size_t n) {
  const kexo_byte_view bytes = cursor.bytes(n);
  collect(bytes.data(), n);
}

void kexo_pump_reader_th::read_xml_stage(kexo_row_cursor& cursor, const udb_schema& schema, udb_record* record,
                                         row_state& row) {
  tk_trace(2, "Processing xml_clob_file");
  int count = 0;
  if (row.marker == 0x0C) {
    count = static_cast<int>(row.field_count) - static_cast<int>(schema.size()) + static_cast<int>(row.lobs.size());
  } else if (row.marker == 0x09) {
    count = static_cast<int>(row.lobs.size());
  } else {
    throw date_error(cursor.tell());
  }
  m_xml_stop = false;
  for (int i = 0; i < count && i < static_cast<int>(row.lobs.size()) && !m_xml_stop; ++i) {
    const t_orcale_ftd& column = column_at(schema, row.lobs[i]);
    try {
      set_field(record, row.lobs[i], column, 0, get_xml_clob_value(cursor, column.charset_id));
      name_replaced_text(column);
    } catch (tk_exception& e) {
      kexo_name_column(e, column.name, row.start);
      throw column_error{e, kexo_is_dump_end(e)};
    }
  }
}

// The FF filler bytes of an 08 row: one per column the row leaves out of
// its count. False when the next row starts among them.
bool kexo_pump_reader_th::skip_fillers(kexo_row_cursor& cursor, const udb_schema& schema, row_state& row) {
  const int n = static_cast<int>(schema.size());
  const int lobs = static_cast<int>(row.lobs.size());
  // Counted signed: a row whose count exceeds its columns has no fillers.
  const int k = n == lobs ? 0 : std::max(0, n - lobs - static_cast<int>(row.field_count));
  tk_trace(1, "k={}", k);
  if (row.marker != 0x08 || k == 0) return true;
  const std::int64_t p = cursor.tell();
  std::uint16_t k1 = cursor.u16be();
  if (k1 != k) {
    tk_trace(3, "LOB reading possible error, pos: {}", p);
    tk_trace(1, "k1={}, rollback 2 bytes", k1);
    cursor.seek(p);
  }
  for (int i = 0; i < k; ++i) {
    tk_trace(1, "Cycle pass i={}", i);
    const std::int64_t at = cursor.tell();
    std::uint8_t b = cursor.u8();
    if (b == row.marker) {
      tk_trace(2, "Unexpected end of record - return");
      cursor.seek(at);
      return false;
    }
    if (b != 0xFF) {
      tk_trace(3, "LOB reading possible error, pos: {}", p);
      cursor.seek(p);
      break;  // not a filler: the fillers are over
    }
  }
  return true;
}

void kexo_pump_reader_th::read_lob_stage(kexo_row_cursor& cursor, const udb_schema& schema, udb_record* record,
                                         row_state& row) {
  tk_trace(2, "Processing clob_file");
  tk_trace(1, "BLOBs count (blbs_count)={}", row.lobs.size());
  if (row.lobs.empty()) {
    tk_trace(2, "No BLOBs, nothing to do");
    return;
  }
  if (static_cast<std::uint16_t>(row.byte_counter) == 4) {
    tk_trace(2, "Moving to the beginning of the record");
    cursor.seek(row.last_pos);
  }
  if (!skip_fillers(cursor, schema, row)) return;
  m_last_lob = false;
  for (std::size_t i = 0; i < row.lobs.size() && !m_last_lob; ++i) {
    tk_trace(1, "Reading LOB #{} at position: {}", i, cursor.tell());
    const t_orcale_ftd& column = column_at(schema, row.lobs[i]);
    try {
      read_one_lob(cursor, column, row.lobs[i], record, row);
    } catch (tk_exception& e) {
      kexo_name_column(e, column.name, row.start);
      throw column_error{e, kexo_is_dump_end(e)};
    }
  }
}

void kexo_pump_reader_th::read_one_lob(kexo_row_cursor& cursor, const t_orcale_ftd& column, int index,
                                       udb_record* record, row_state& row) {
  const std::int64_t q = cursor.tell();
  if (column.oratype == ORA_OBJECT) {
    ole_variant image = get_sdo_geometry_value(cursor);
    int size = static_cast<int>(m_value_buf.size());
    set_field(record, index, column, size, std::move(image));
    return;
  }
  std::uint8_t h[3];
  for (auto& b : h) b = cursor.u8();
  tk_trace(1, "Marker={:02X}, blob[0]={:02X}, blob[1]={:02X}, blob[2]={:02X}", row.marker, h[0], h[1], h[2]);
  if (row.marker == 0x0C || h[0] == 0x04) {
    tk_trace(2, "The last LOB found");
    m_last_lob = true;
  }
  const bool plain = h[0] == 0x00 || h[0] == 0x04;
  if (plain && h[1] == 0x01 && h[2] == 0x00) {
    tk_trace(2, "Process non-NULL empty LOB");
    ole_variant empty =
        column.vartype == VT_BSTR ? ole_variant(std::u16string()) : ole_variant(std::vector<std::uint8_t>());
    set_field(record, index, column, 0, std::move(empty));
    m_last_lob = h[0] == 0x04;
    return;
  }
  if (plain && h[1] == 0x01 && h[2] == 0xFF) {
    tk_trace(2, "Process NULL LOBs");
    return;
  }
  if (h[0] == 0xFE) {
    cursor.seek(q + 1);
  } else if (h[1] != 0x01 || h[2] != 0xFE) {
    if (kexo_is_pump_row_marker(h[0])) {
      // The next row begins here: this row leaves its last LOB columns
      // out, as it may leave out its last in-line ones; they are NULL.
      tk_trace(2, "No LOB values behind the row");
      cursor.seek(q);
      m_last_lob = true;
      return;
    }
    // Without a known header the value's length is unknown, and so is
    // where the next LOB and the next row begin.
    throw unknown_lob_header(q, h);
  }
  set_field(record, index, column, 0, get_pump_blob_value(cursor, column.vartype, column.charset_id, h));
  name_replaced_text(column);
}

ole_variant kexo_pump_reader_th::get_pump_blob_value(kexo_row_cursor& cursor, VARTYPE vt, std::uint16_t charset_id,
                                                     const std::uint8_t* header) {
  const std::int64_t origin = cursor.tell();
  begin_value();
  // A length of 0 is a value of no bytes: the NULL LOB has a header of its own.
  read_chunk(cursor, cursor.u16be());
  if (header[0] == 0x01 || header[0] == 0x09) {
    for (bool last = false; !last;) {
      const std::int64_t at = cursor.tell();
      std::uint8_t tag = cursor.u8();
      if (tag != 0x02 && tag != 0x03 && tag != 0x06) throw date_error(at);
      m_last_lob = tag == 0x06;
      last = tag != 0x03;
      std::uint8_t b0 = cursor.u8();
      std::uint8_t b1 = cursor.u8();
      std::size_t length = b0 == 0x01 && b1 == 0xFE ? cursor.u16be() : b1;
      read_chunk(cursor, length);
    }
  }
  if (vt != VT_BSTR) return bytes_value(m_value_buf);
  return lob_text_value(origin, charset_id, false);
}

ole_variant kexo_pump_reader_th::get_xml_clob_value(kexo_row_cursor& cursor, std::uint16_t charset_id) {
  const std::int64_t origin = cursor.tell();
  begin_value();
  std::uint8_t length = cursor.u8();
  if (length == 0xFF) return ole_variant();
  if (length != 0xFE) {
    read_chunk(cursor, length);
  } else {
    read_chunk(cursor, cursor.u16be());
    while (cursor.data_left() >= 2) {
      const std::int64_t at = cursor.tell();
      std::uint8_t tag = cursor.u8();
      std::uint8_t next = cursor.u8();
      if ((tag == 0x03 || tag == 0x06) && next == 0xFE) {
        read_chunk(cursor, cursor.u16be());
        continue;
      }
      if (tag == 0x08 || tag == 0x09 || tag == 0x0C) m_xml_stop = true;
      cursor.seek(at);
      break;
    }
  }
  if (charset_id == 0) {
    unspill();
    m_value_buf.push_back(0);
    return bytes_value(m_value_buf);
  }
  text_of_lob(origin, charset_id, false);
  end_xml_at_nul(&m_text_buf);
  return ole_variant(m_text_buf);
}

ole_variant kexo_pump_reader_th::get_sdo_geometry_value(kexo_row_cursor& cursor) {
  const std::int64_t at = cursor.tell();
  std::uint8_t h[3];
  for (auto& b : h) b = cursor.u8();
  tk_trace(1, "header[0]={:02X}, header[1]={:02X}, header[2]={:02X}", h[0], h[1], h[2]);
  if (h[1] != 0x01 || h[2] != 0xFE) throw kexo_unexpected_data(at);
  std::uint16_t length = cursor.u16be();
  tk_trace(1, "SDO_GEOMETRY BLOB SIZE={}", length);
  begin_value();
  read_chunk(cursor, length);
  return bytes_value(m_value_buf);
}
