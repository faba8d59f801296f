// The file layout of a Data Pump dump around its documents and rows,
// modelled on a real 12c dump: a header block, then blocks that each start
// with a document (or a small segment header before a data segment).
//
// Header block (big-endian): 0 format major, 1 minor, 14-29 the job's GUID,
// 33-34 the multi-part word, 35-38 the block size, 39-40 the database
// character set, 41-47 the creation time (year 2 bytes, month, day, hour,
// minute, second), 51 the compression and encryption flags, 0x43 on the
// job's name (only when the dump holds the job's master table); with 4096-byte blocks also the platform,
// instance, character-set name and database version texts at the offsets a
// real dump has them.
#pragma once

#include <cstdint>
#include <string>

#include "test/dumpgen/byte_sink.h"
#include "test/dumpgen/cell_codec.h"

namespace dumpgen {

struct dp_header_fields {
    uint8_t major = 4, minor = 1;
    uint16_t multipart_word = 1;
    uint32_t block_size = 4096;
    uint16_t charset_id = 873;
    std::string charset_name = "AL32UTF8";
    uint8_t flags = 0;
    uint64_t seed = 1;
    std::string job;  // OWNER.NAME of the job the header names (empty: none)
};

// The header block (at least 512 bytes, or one block).
void write_dp_header(byte_sink& out, const dp_header_fields& h);
// Moves to the next block boundary, leaving at least two zero bytes.
void start_dp_block(byte_sink& out, uint32_t block_size);

// A document in single-byte text: at the next block start, after two zero
// bytes, the database character set id (2 bytes) and the text.
// Returns the offset of the text's first byte.
uint64_t write_single_byte_document(byte_sink& out, const std::string& text, uint32_t block_size, uint16_t charset_id);

// A document as UTF-16 (big-endian) text in chunks: 01 FE and a 2-byte
// length for the first, 03 01 FE for the next ones and 06 01 FE for the
// last. Returns the offset of the text's first byte.
uint64_t write_utf16_document(byte_sink& out, const std::string& utf16, uint32_t block_size);

// The small header a real dump puts in the block before a data segment's
// description: FF FF 24 24 0A and 8-byte fields (document length, offset
// of the document, data length, data offset, 8, data end).
struct dp_segment_header {
    uint64_t at = 0;  // where it was written, for the patch
};
dp_segment_header begin_dp_segment(byte_sink& out, uint32_t block_size);
void finish_dp_segment(byte_sink& out, const dp_segment_header& h, uint64_t doc_start, uint64_t doc_end,
                       uint64_t data_start, uint64_t data_end);

}  // namespace dumpgen
