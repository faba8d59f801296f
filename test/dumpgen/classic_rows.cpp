#include "test/dumpgen/classic_rows.h"

#include <algorithm>
#include <stdexcept>

#include "test/dumpgen/oracle_number.h"

namespace dumpgen {

namespace {

constexpr uint16_t null_length = 0xFFFE;
constexpr uint16_t chunked_length = 0xFFFD;
constexpr size_t max_plain_length = 0xFFEF;

// A LOB's row holds its locator, binary and no text of any set (a reader
// that decodes it as text finds sequences no set defines); the value
// follows the row in the LOB section.
// guess: the locator's layout (86 bytes: a header, then bytes that name the
// LOB, which differ from row to row); only its length frames the row.
std::string lob_locator(uint64_t row_index) {
    std::string out("\x00\x54\x00\x01\x02\x0C\x80\x80\x00\x02\x00\x00\x00\x01", 14);
    for (size_t i = 0; out.size() < 86; ++i)
        out.push_back(char(0x80 | ((row_index * 131 + i * 37) & 0x7F) | (i % 3 == 0 ? 0x40 : 0)));
    out[20] = '\xFF';  // a byte no UTF-8 text holds
    return out;
}

void put_plain(byte_sink& out, const std::string& bytes) {
    if (bytes.empty() || bytes.size() > max_plain_length)
        throw std::logic_error("a classic value needs 1 to 65519 bytes");
    out.put_le16(uint16_t(bytes.size()));
    out.put(bytes);
}

}  // namespace

void write_equal_run_chunks(byte_sink& out, const std::string& bytes, size_t chunk) {
    size_t size = std::min(chunk, bytes.size());
    size_t full = bytes.size() / size;
    for (size_t i = 0; i < full; ++i) {
        out.put_le16(uint16_t(size));
        out.put(std::string_view(bytes).substr(i * size, size));
    }
    size_t rest = bytes.size() - full * size;  // differs from size, may be 0
    out.put_le16(uint16_t(rest));
    out.put(std::string_view(bytes).substr(full * size));
}

void write_pooled_classic_rows(byte_sink& out, const table_def& t, const std::vector<const column_def*>& cols,
                               uint64_t first, uint64_t last, bool lob_section, bool row_terminator, manifest& m) {
    const value_pool& pool = *t.pool;
    std::vector<size_t> order;
    for (const auto* c : cols) order.push_back(static_cast<size_t>(c - t.columns.data()));
    std::vector<const pooled_value*> picks;
    for (uint64_t i = first; i < last; ++i) {
        pool.pick_row(i, picks);
        m.add_pooled_row(picks, i);
        for (size_t j : order) {
            const pooled_value* v = picks[j];
            if (!v) put_plain(out, encode_oracle_integer(i + 1));
            else if (v->canonical) put_plain(out, v->storage);
            else out.put_le16(null_length);
        }
        if (lob_section) out.put_zeros(2);
        if (row_terminator) out.put_zeros(2);
    }
}

classic_row_writer::classic_row_writer(const classic_version& v, const text_sets& sets, bool lob_section,
                                       classic_row_options options)
    : version_(v), sets_(sets), lob_section_(lob_section), options_(options) {}

void classic_row_writer::write_row(byte_sink& out, const std::vector<const column_def*>& cols, const row_values& values,
                                   uint64_t row_index) {
    std::vector<size_t> lobs;
    for (size_t i = 0; i < cols.size(); ++i) {
        if (!values[i]) {
            out.put_le16(null_length);
            continue;
        }
        // guess: a NULL LOB is FFFE in the row and has no LOB section entry.
        if (is_lob(cols[i]->kind) && lob_section_) {
            put_plain(out, lob_locator(row_index + i));
            lobs.push_back(i);
            continue;
        }
        write_column(out, *cols[i], *values[i], row_index);
    }
    if (lob_section_) {
        bool utf16_clob = false;
        for (size_t i : lobs) utf16_clob = utf16_clob || is_utf16be_clob(*cols[i]);
        // Oracle's rows with CLOB text in UTF-16 start the section 01 00.
        // guess: the 2 prefix bytes are zeros in every other row.
        out.put_le16(utf16_clob ? 1 : 0);
        for (size_t i : lobs) {
            const std::string bytes = lob_bytes(*cols[i], *values[i]);
            if (is_utf16be_clob(*cols[i]) && !bytes.empty()) write_lob_with_total(out, bytes);
            else write_lob_entry(out, bytes, row_index + i);
        }
    }
    if (options_.row_terminator) out.put_zeros(2);  // guess: every row ends with 00 00
}

void classic_row_writer::write_table_end(byte_sink& out) { out.put("\xFF\xFF"); }

void classic_row_writer::write_column(byte_sink& out, const column_def& c, const std::string& value,
                                      uint64_t row_index) {
    std::string bytes = storage_bytes(c, value, sets_);
    switch (c.kind) {
    case col_kind::long_: return write_long(out, bytes, row_index);
    case col_kind::long_raw: return write_long_raw(out, bytes, row_index);
    case col_kind::blob:  // no LOB section (8.0.6): the bytes go chunked in the row
        return write_chunked_raw(out, bytes);
    case col_kind::xmltype:
        // guess: 8 leading bytes before the document text; a reader drops them.
        return put_plain(out, std::string(8, '\0') + bytes);
    default: return put_plain(out, bytes);
    }
}

void classic_row_writer::write_long(byte_sink& out, const std::string& bytes, uint64_t row_index) {
    if (row_index % 2 == 0 && bytes.size() <= max_plain_length) return put_plain(out, bytes);
    out.put_le16(chunked_length);
    write_equal_run_chunks(out, bytes, options_.chunk_bytes);
    out.put_zeros(2);  // guess: the 2 bytes after the last chunk are zeros
}

void classic_row_writer::write_long_raw(byte_sink& out, const std::string& bytes, uint64_t row_index) {
    int form = static_cast<int>(row_index % 3);
    if (form == 0 && bytes.size() <= max_plain_length) return put_plain(out, bytes);
    if (form == 2 && version_.major >= 9 && bytes.size() > 1) {
        // A first part in the row, the rest in 06 01 continuation blocks.
        size_t first = std::min(options_.chunk_bytes, bytes.size() - 1);
        put_plain(out, bytes.substr(0, first));
        for (size_t at = first; at < bytes.size(); at += options_.chunk_bytes) {
            std::string part = bytes.substr(at, options_.chunk_bytes);
            out.put("\x06\x01\xFE");  // guess: the third byte, dropped by a reader
            out.put_be16(uint16_t(part.size()));
            out.put(part);
        }
        return;
    }
    write_chunked_raw(out, bytes);
}

void classic_row_writer::write_chunked_raw(byte_sink& out, const std::string& bytes) {
    out.put_le16(chunked_length);
    write_equal_run_chunks(out, bytes, options_.chunk_bytes);
    // Version 8 ends a value whose last size is 0 without the 2 trailing bytes.
    bool ends_on_zero = bytes.size() % std::min(options_.chunk_bytes, bytes.size()) == 0;
    if (!(version_.major == 8 && ends_on_zero)) out.put_zeros(2);
}

void classic_row_writer::write_lob_entry(byte_sink& out, const std::string& bytes, uint64_t row_index) {
    int form = static_cast<int>(row_index % 3);
    if (bytes.empty()) {  // an empty LOB: the locator's section holds no bytes
        out.put_le16(0);
        return;
    }
    if (form == 0 && bytes.size() <= max_plain_length && bytes.size() < 0xFFFA) {
        out.put_le16(uint16_t(bytes.size()));
        out.put(bytes);
    } else if (form == 1) {
        write_lob_with_total(out, bytes);
    } else {
        out.put_le16(0xFFFA);
        out.put_le16(0x0001);  // guess: one word that differs from FFFA, no extra bytes
        write_equal_run_chunks(out, bytes, options_.chunk_bytes);
    }
}

// FC FF, the byte count (4 bytes, little-endian, and 4 zero bytes), then
// chunks of a 2-byte size and that many bytes.
void classic_row_writer::write_lob_with_total(byte_sink& out, const std::string& bytes) {
    out.put_le16(0xFFFC);
    out.put_le64(bytes.size());
    for (size_t at = 0; at < bytes.size(); at += options_.chunk_bytes) {
        std::string part = bytes.substr(at, options_.chunk_bytes);
        out.put_le16(uint16_t(part.size()));
        out.put(part);
    }
}

// Versions 10 and later write the text of a CLOB in a UTF8 or AL32UTF8
// database, and of an NCLOB in AL16UTF16, as UTF-16 big-endian: always in
// the FC FF form.
bool classic_row_writer::is_utf16be_clob(const column_def& c) const {
    if (c.kind == col_kind::blob || version_.major < 10) return false;
    const uint16_t id = column_charset_id(c.kind, sets_);
    return id == 2000 || id == 871 || id == 873;
}

std::string classic_row_writer::lob_bytes(const column_def& c, const std::string& canonical) const {
    if (c.kind == col_kind::blob) return from_hex(canonical);
    // Versions 9 and later name the CLOB's character set; Unicode sets store
    // UTF-16, little-endian in version 9 for UTF8 and AL32UTF8.
    uint16_t id = version_.major >= 9 ? column_charset_id(c.kind, sets_) : 0;
    if (id == 2000 || ((id == 871 || id == 873) && version_.major >= 10)) return utf8_to_utf16be(canonical);
    if (id == 871 || id == 873) return utf8_to_utf16le(canonical);
    return encode_text(c.kind == col_kind::nclob ? *sets_.national : *sets_.db, canonical);
}

}  // namespace dumpgen
