// Rows of a Data Pump data segment (big-endian lengths throughout).
//
// A table without LOB, XMLTYPE or object columns writes 3C, the record's
// length (2 bytes, counting from the marker), the field count F and the
// in-line columns: FF for NULL, a length byte, or FE and a 2-byte length;
// trailing NULL columns are left out and F counts the columns written, as
// in a real 12c dump. Tables with LOBs write 08 and F, all in-line columns,
// then per LOB a 3-byte header (00|04 01 FF NULL, 00|04 01 FE one chunk,
// 01 01 FE chunked with 03/02/06 tags; 04 and 06 mark the last LOB); a row
// whose LOBs and last in-line columns are all NULL is cut short under 0C.
// XMLTYPE tables write 09 rows with the documents behind the columns, and
// SDO_GEOMETRY tables 0C rows with the geometry's image behind them.
#pragma once

#include <cstdint>
#include <string>

#include "test/dumpgen/byte_sink.h"
#include "test/dumpgen/cell_codec.h"
#include "test/dumpgen/model.h"

namespace dumpgen {

class dp_row_writer {
public:
    dp_row_writer(const table_def& t, const text_sets& sets, size_t lob_chunk);

    void write_row(byte_sink& out, const row_values& values);
    // Row i of a table whose values come from a pool (plain scalar columns).
    void write_pooled_row(byte_sink& out, const std::vector<const pooled_value*>& picks, uint64_t i);

private:
    enum class row_kind { plain, lob, xml, geometry };

    void write_plain(byte_sink& out, const row_values& values);
    void write_lob_row(byte_sink& out, const row_values& values);
    void write_xml_row(byte_sink& out, const row_values& values);
    void write_geometry_row(byte_sink& out, const row_values& values);
    // The in-line columns; `count` of them (trailing ones left out).
    std::string inline_columns(const row_values& values, size_t count) const;
    size_t inline_count() const;
    size_t stored_inline_count(const row_values& values) const;
    std::string lob_value_bytes(const column_def& c, const std::string& canonical) const;
    void write_lob(byte_sink& out, const std::string& bytes, bool last) const;
    void write_xml_value(byte_sink& out, const std::string& bytes) const;

    const table_def& table_;
    text_sets sets_;
    size_t lob_chunk_;
    row_kind kind_;
    std::string body_;
};

// A value's in-line form: FF, a length byte, or FE and a 2-byte length.
std::string dp_inline_value(const std::string* bytes);

}  // namespace dumpgen
