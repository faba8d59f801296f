// kexo_pump_reader_th: the row decoder of Data Pump dumps.
//
// A Data Pump row is a marker byte (3C, 18 or 1C: a plain row with a
// 2-byte record length; 08, 09 or 0C: a row with LOBs), a field count F,
// then one entry per column stored in line (a length byte: FF NULL, FE a
// 2-byte big-endian length, 0 an early end, else the value's length), and,
// in rows with LOBs, the LOB, XMLTYPE or SDO_GEOMETRY values behind the
// columns. Rows may leave their last columns out (F smaller than the
// schema); continuation headers (markers 18 and 08) raise F within a row.
// Values are decoded by the shared value decoders; LONG RAW and RAW bytes
// use the version 9 form with its 06 01 continuation blocks.
//
// A row is read through one kexo_row_cursor, as a classic row is: every
// read, framing words included, is bounded by the data end that the table
// gives (where the next segment's description begins) and by the end of
// the dump. A value
// that cannot be decoded fails its row alone: the row is read to its end,
// *next_pos is set, and the value's error (level 0) is thrown. A row whose
// framing breaks (it runs past the data or the dump) throws kexo_row_end:
// the rows behind it cannot be found. One
// decoder per opened dump, driven by its tables; one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "KXR/kexo_reader_th.h"

class kexo_pump_reader_th : public kexo_reader_th_9 {
 public:
  kexo_pump_reader_th() = default;
  void get_record(kexo_stream& stream, const udb_schema& schema, std::int64_t data_end, std::int64_t* next_pos,
                  udb_record* record) override;
  // True unless the next byte starts a row (08 09 0C 18 1C 3C before the
  // data end); the position is unchanged.
  bool check_for_eof(kexo_stream& stream) override;
  bool is_clob_utf16() const override { return true; }

  // The LOB value behind a row: `header` is its three header bytes.
  ole_variant get_pump_blob_value(kexo_row_cursor& cursor, VARTYPE vt, std::uint16_t charset_id,
                                  const std::uint8_t* header);
  // An XMLTYPE value behind a row.
  ole_variant get_xml_clob_value(kexo_row_cursor& cursor, std::uint16_t charset_id);
  // An SDO_GEOMETRY image behind a row (a byte array).
  ole_variant get_sdo_geometry_value(kexo_row_cursor& cursor);

 private:
  // What one row keeps while it is read.
  struct row_state {
    std::uint8_t marker = 0;
    std::uint16_t field_count = 0;  // F, raised by continuation headers
    int inline_count = 0;           // columns read in line so far
    std::uint32_t byte_counter = 4;
    std::vector<int> lobs;  // schema indexes of the values behind the row
    bool has_lobs = false;  // markers 08, 09, 0C
    bool has_xml = false;
    std::int64_t start = 0;  // the row's first byte
    std::int64_t last_pos = 0;
    std::optional<tk_exception> bad_value;  // the first value that could not be decoded
  };
  // An error behind the row that names its column already.
  struct column_error {
    tk_exception error;
    bool ran_out;  // the dump ended inside the value
  };
  // The row from the cursor's position; where the next row begins.
  std::int64_t read_row(kexo_row_cursor& cursor, const udb_schema& schema, udb_record* record, row_state& row);
  void read_columns(kexo_row_cursor& cursor, const udb_schema& schema, udb_record* record, row_state& row);
  bool extend_field_count(kexo_row_cursor& cursor, row_state& row);
  // Reads one in-line column; false when the row ended early there.
  bool read_inline(kexo_row_cursor& cursor, const t_orcale_ftd& column, int index, udb_record* record, row_state& row);
  // Reads past the in-line values of columns the table leaves out; false
  // when the row ended among them.
  bool skip_hidden(kexo_row_cursor& cursor, int count, row_state& row);
  // The value's bytes decoded into *out; a value that cannot be decoded is
  // noted in the row (which is read on to its end) and leaves it empty.
  void decode_inline(kexo_row_cursor& cursor, const t_orcale_ftd& column, std::uint32_t length, row_state& row,
                     ole_variant* out);
  void add_last_fields(const udb_schema& schema, int from, udb_record* record, row_state& row);
  void read_xml_stage(kexo_row_cursor& cursor, const udb_schema& schema, udb_record* record, row_state& row);
  void read_lob_stage(kexo_row_cursor& cursor, const udb_schema& schema, udb_record* record, row_state& row);
  bool skip_fillers(kexo_row_cursor& cursor, const udb_schema& schema, row_state& row);
  void read_one_lob(kexo_row_cursor& cursor, const t_orcale_ftd& column, int index, udb_record* record, row_state& row);
  static const t_orcale_ftd& column_at(const udb_schema& schema, int index);
  // Fills the record's slot of a column with a value.
  static void set_field(udb_record* record, int index, const t_ftd& column, int size, ole_variant&& value);
  // n more bytes of the value gathered in m_value_buf.
  void read_chunk(kexo_row_cursor& cursor, std::size_t n);

  // Where the cursor copies bytes that do not lie in the stream's buffer at
  // once (m_value_buf gathers the values behind the row).
  std::vector<std::uint8_t> m_row_scratch;
  bool m_last_lob = false;  // the last-LOB signal of the LOB readers
  bool m_xml_stop = false;  // the XMLTYPE reader met the next row
};
