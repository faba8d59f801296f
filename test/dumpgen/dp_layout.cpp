/*
 * Writes the frame around a dump's documents and rows: the header block, the block starts, the
 * document prefixes and the segment headers. Documents and segment headers first go through
 * start_dp_block, so they begin on a block boundary. A segment header is written in two steps, as
 * room left by begin_dp_segment and as fields patched in by finish_dp_segment once the data is
 * out.
 */
#include "test/dumpgen/dp_layout.h"

#include <algorithm>

namespace dumpgen {

namespace {

// Even, so that no two-byte unit is split between chunks, and small enough for the 2-byte chunk
// length.
constexpr size_t utf16_chunk = 0xFF00;
constexpr uint32_t min_header_size = 512;

// A piece that does not fit whole is left out and the block never grows. A 512-byte header thus
// goes without the texts from 0x200 on.
void put_at(std::string& block, size_t at, std::string_view bytes) {
    if (at + bytes.size() <= block.size()) block.replace(at, bytes.size(), bytes);
}

// 0x1234 becomes 00 00 00 00 12 34 00 00.
std::string field48(uint64_t v) {  // a value in 6 big-endian bytes, then 2 zero bytes
    std::string s(8, '\0');
    for (int i = 0; i < 6; ++i) s[5 - i] = char(v >> (8 * i));
    return s;
}

}  // namespace

// On a boundary nothing is written, not even the two zeros, so a repeated call does no harm. Near
// a block's end the zeros can push on into another block: with 16-byte blocks, position 31 goes to
// 33 and then to 48.
void start_dp_block(byte_sink& out, uint32_t block_size) {
    if (out.position() % block_size == 0) return;
    out.put_zeros(2);  // at least two zero bytes before a block's first byte
    out.pad_to(block_size);
}

void write_dp_header(byte_sink& out, const dp_header_fields& h) {
    std::string block(std::max<uint32_t>(h.block_size, min_header_size), '\0');
    block[0] = char(h.major);
    block[1] = char(h.minor);
    std::string guid(16, '\0');
    // Derived from the seed alone, with unsigned wrap-around, so equal seeds give equal dumps.
    uint64_t s = h.seed * 0x9E3779B97F4A7C15ULL + 0x6CE4C62ED2373C67ULL;
    for (auto& b : guid) b = char((s = s * 6364136223846793005ULL + 1442695040888963407ULL) >> 56);
    put_at(block, 14, guid);
    put_at(block, 33, be16(h.multipart_word));
    put_at(
        block, 35,
        std::string{char(h.block_size >> 24), char(h.block_size >> 16), char(h.block_size >> 8), char(h.block_size)});
    put_at(block, 39, be16(h.charset_id));
    put_at(block, 41, be16(2018) + std::string{5, 23, 18, 34, 7});
    // guess: bytes 50 and 52 as a real 12c dump has them.
    block[50] = 0x02;
    block[51] = char(h.flags);
    block[52] = 0x02;
    // guess: the export job (whose master table a real dump holds last) is
    // named from 0x43, ended by a zero byte, as in a real 12c dump.
    if (!h.job.empty()) {
        const std::size_t dot = h.job.find('.');
        put_at(block, 0x43, "\"" + h.job.substr(0, dot) + "\".\"" + h.job.substr(dot + 1) + "\"");
    }
    put_at(block, 0x200, "x86_64/Linux 2.4.xx");
    put_at(block, 0x265, "xe");
    put_at(block, 0x2a2, h.charset_name);
    put_at(block, 0x2c0, be16(0x20));
    put_at(block, 0x358, "12.01.00.02.00");
    put_at(block, 0x395, "001:001:000001:000001");
    out.put(block);
}

uint64_t write_single_byte_document(byte_sink& out, const std::string& text, uint32_t block_size, uint16_t charset_id) {
    start_dp_block(out, block_size);
    out.put_be16(charset_id);
    uint64_t first = out.position();
    out.put(text);
    return first;
}

uint64_t write_utf16_document(byte_sink& out, const std::string& utf16, uint32_t block_size) {
    start_dp_block(out, block_size);
    uint64_t first = 0;
    size_t at = 0;
    // Keep the end tag whole in the last chunk.
    size_t chunks = std::max<size_t>(1, (utf16.size() + utf16_chunk - 1) / utf16_chunk);
    // Spreads the text evenly instead of leaving a short rest: 100000 bytes make two chunks of
    // 50000. An odd size is rounded up, so 65282 bytes make 32642 and 32640.
    size_t size = (utf16.size() + chunks - 1) / chunks;
    size += size % 2;
    for (size_t k = 0; k < chunks; ++k, at += size) {
        std::string_view part = std::string_view(utf16).substr(at, size);
        if (k == 0) out.put("\x01\xFE");
        else out.put(k + 1 == chunks ? "\x06\x01\xFE" : "\x03\x01\xFE");
        out.put_be16(uint16_t(part.size()));
        if (k == 0) first = out.position();
        out.put(part);
    }
    return first;
}

dp_segment_header begin_dp_segment(byte_sink& out, uint32_t block_size) {
    start_dp_block(out, block_size);
    dp_segment_header h{out.position()};
    out.put("\xFF\xFF\x24\x24\x0A");
    out.put_zeros(56 - 5);
    return h;
}

void finish_dp_segment(byte_sink& out, const dp_segment_header& h, uint64_t doc_start, uint64_t doc_end,
                       uint64_t data_start, uint64_t data_end) {
    // Both offsets and the data end count from the segment header, not from the start of the dump.
    // The six fields take 48 bytes, just the room from byte 8 to the header's end at 56.
    uint64_t base = h.at;
    std::string fields = field48(doc_end - doc_start) + field48(doc_start - base) + field48(data_end - data_start) +
                         field48(data_start - base) + field48(8) + field48(data_end - base);
    out.patch(base + 8, fields);
}

}  // namespace dumpgen
