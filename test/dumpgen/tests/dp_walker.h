// A small walker over Data Pump dumps for dumpgen's own tests: it finds each
// table's STRMTABLE_T descriptions (single-byte or UTF-16 text), skips the
// zero bytes after them and reads the rows by the Data Pump row rules
// (markers, field counts, in-line lengths, the LOB, XMLTYPE and geometry
// stages), returning each value's raw bytes. Used on generated dumps and on
// the real 12c dump alike.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "test/dumpgen/model.h"

namespace dumpgen::testing {

using raw_row = std::vector<std::optional<std::string>>;

struct dp_segment {
    std::string owner, name;  // UTF-8 from UTF-16 documents, else the dump's bytes
    size_t data_start = 0;
    bool utf16 = false;
};

// Every STRMTABLE_T description followed by rows, in file order.
std::vector<dp_segment> find_dp_segments(const std::string& bytes);

// The rows of one segment, read against the table's columns.
std::vector<raw_row> read_dp_rows(const std::string& bytes, size_t data_start, const table_def& t);

}  // namespace dumpgen::testing
