// Rows of a classic dump: per column a 2-byte little-endian length and the
// value (FFFE for NULL, FFFD for a chunked LONG or LONG RAW), then, when the
// segment has one, the LOB section (2 prefix bytes and one entry per LOB
// value), then 00 00. A table's rows end with FF FF.
//
// Long values and LOBs rotate through every chunked form a version knows, so
// a small dump exercises them all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "test/dumpgen/byte_sink.h"
#include "test/dumpgen/cell_codec.h"
#include "test/dumpgen/classic_version.h"
#include "test/dumpgen/manifest.h"
#include "test/dumpgen/model.h"

namespace dumpgen {

struct classic_row_options {
    size_t chunk_bytes = 100;    // chunk size of chunked LONG, LONG RAW and LOB values
    bool row_terminator = true;  // 00 00 after each row
};

class classic_row_writer {
public:
    classic_row_writer(const classic_version& v, const text_sets& sets, bool lob_section, classic_row_options options);

    // `cols` and `values` in the order of the segment's INSERT list.
    void write_row(byte_sink& out, const std::vector<const column_def*>& cols, const row_values& values,
                   uint64_t row_index);
    static void write_table_end(byte_sink& out);

private:
    void write_column(byte_sink& out, const column_def& c, const std::string& value, uint64_t row_index);
    void write_long(byte_sink& out, const std::string& bytes, uint64_t row_index);
    void write_long_raw(byte_sink& out, const std::string& bytes, uint64_t row_index);
    void write_chunked_raw(byte_sink& out, const std::string& bytes);
    void write_lob_entry(byte_sink& out, const std::string& bytes, uint64_t row_index);
    void write_lob_with_total(byte_sink& out, const std::string& bytes);
    bool is_utf16be_clob(const column_def& c) const;
    std::string lob_bytes(const column_def& c, const std::string& canonical) const;

    classic_version version_;
    text_sets sets_;
    bool lob_section_;
    classic_row_options options_;
};

// Rows [first, last) of a table whose values come from a pool (plain
// scalar columns only), in the order of `cols`; their fields go to `m`.
void write_pooled_classic_rows(byte_sink& out, const table_def& t, const std::vector<const column_def*>& cols,
                               uint64_t first, uint64_t last, bool lob_section, bool row_terminator, manifest& m);

// Sizes S, S, ..., S and a last, different size R (possibly 0), each
// followed by its bytes: the chunk form of classic LONG values.
void write_equal_run_chunks(byte_sink& out, const std::string& bytes, size_t chunk);

}  // namespace dumpgen
