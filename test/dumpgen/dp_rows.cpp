/*
 * Encodes table rows as the bytes of a data segment. The constructor picks one row form for the
 * whole table from its column kinds, and write_row sends every row to that form's writer. The
 * forms share the in-line part, built by inline_columns, and differ in the marker byte and in how
 * LOB, XML and geometry values follow it. Rows from a pool take a path of their own, which copies
 * bytes encoded beforehand.
 */
#include "test/dumpgen/dp_rows.h"

#include <algorithm>
#include <stdexcept>

#include "test/dumpgen/oracle_number.h"

namespace dumpgen {

namespace {

bool in_line(col_kind k) { return !is_lob(k) && k != col_kind::xmltype; }

// guess: the two in-line bytes of a geometry that is not NULL.
const std::string geometry_inline = "\x01\x01";

// LONG RAW values longer than this go in parts: the first in line, the
// rest in 06 01 blocks behind it.
constexpr size_t long_raw_part = 128;

// For values longer than long_raw_part only. 300 bytes become 128 in line behind the length byte
// 80, then blocks of 128 and 44 bytes, each with its own 2-byte length.
std::string long_raw_in_parts(const std::string& bytes) {
    std::string first = bytes.substr(0, long_raw_part);
    std::string s = dp_inline_value(&first);
    for (size_t at = long_raw_part; at < bytes.size(); at += long_raw_part) {
        std::string part = bytes.substr(at, long_raw_part);
        s += "\x06\x01\xFE" + be16(uint16_t(part.size())) + part;  // guess: the third byte
    }
    return s;
}

}  // namespace

// A null pointer means NULL and gives FF. Since FE and FF are marks, a one-byte length ends at
// 253; from 254 on comes FE with two length bytes, so 300 bytes start FE 01 2C. An empty string is
// refused, so a caller has to pass NULL as a null pointer.
std::string dp_inline_value(const std::string* bytes) {
    if (!bytes) return "\xFF";
    if (bytes->empty() || bytes->size() > 0xFFFF) throw std::logic_error("an in-line value needs 1 to 65535 bytes");
    if (bytes->size() < 0xFE) return char(bytes->size()) + *bytes;
    return "\xFE" + be16(uint16_t(bytes->size())) + *bytes;
}

dp_row_writer::dp_row_writer(const table_def& t, const text_sets& sets, size_t lob_chunk)
    : table_(t), sets_(sets), lob_chunk_(std::clamp<size_t>(lob_chunk, 64, 0xFFF0)), kind_(row_kind::plain) {
    // The outcome does not depend on the column order: XMLTYPE beats geometry, geometry beats LOB,
    // and plain is left when none of them occurs. The clamp above keeps a chunk's length within
    // its two bytes.
    for (const auto& c : t.columns) {
        if (c.kind == col_kind::xmltype) kind_ = row_kind::xml;
        else if (c.kind == col_kind::sdo_geometry && kind_ != row_kind::xml) kind_ = row_kind::geometry;
        else if (is_lob(c.kind) && kind_ == row_kind::plain) kind_ = row_kind::lob;
    }
}

void dp_row_writer::write_row(byte_sink& out, const row_values& values) {
    switch (kind_) {
    case row_kind::plain: return write_plain(out, values);
    case row_kind::lob: return write_lob_row(out, values);
    case row_kind::xml: return write_xml_row(out, values);
    case row_kind::geometry: return write_geometry_row(out, values);
    }
}

size_t dp_row_writer::inline_count() const {
    return static_cast<size_t>(std::count_if(table_.columns.begin(), table_.columns.end(),
                                             [](const column_def& c) { return in_line(c.kind); }));
}

// In-line columns up to the last one that is not NULL.
size_t dp_row_writer::stored_inline_count(const row_values& values) const {
    // Counts in-line columns, not table positions. For ID, a CLOB, NAME and a NULL CITY the result
    // is 2, though NAME is the third column. NULLs between values are counted; only those at the
    // end fall away.
    size_t n = 0, stored = 0;
    for (size_t i = 0; i < table_.columns.size(); ++i) {
        if (!in_line(table_.columns[i].kind)) continue;
        ++n;
        if (values[i]) stored = n;
    }
    return stored;
}

std::string dp_row_writer::inline_columns(const row_values& values, size_t count) const {
    std::string s;
    size_t n = 0;
    for (size_t i = 0; i < table_.columns.size() && n < count; ++i) {
        const column_def& c = table_.columns[i];
        if (!in_line(c.kind)) continue;
        ++n;
        if (c.kind == col_kind::sdo_geometry) {
            s += values[i] ? geometry_inline : std::string("\xFF");
            continue;
        }
        // The NULL test is repeated below because the empty string made here for a NULL must not
        // reach dp_inline_value as a value.
        std::string bytes = values[i] ? storage_bytes(c, *values[i], sets_) : std::string();
        if (c.kind == col_kind::long_raw && bytes.size() > long_raw_part) {
            s += long_raw_in_parts(bytes);
            continue;
        }
        s += dp_inline_value(values[i] ? &bytes : nullptr);
    }
    return s;
}

// Writes the plain row form whatever kind_ is, with each pick as an in-line column, so it suits
// only tables whose columns are all in line. A null pick stands for the row's own number, i + 1; a
// pick without a canonical value is a NULL.
void dp_row_writer::write_pooled_row(byte_sink& out, const std::vector<const pooled_value*>& picks, uint64_t i) {
    size_t count = 0;
    // Finds the last column with something to store, so that NULLs at the end are left out as in
    // write_plain. A null pick counts, since it yields the row number.
    for (size_t j = 0; j < picks.size(); ++j)
        if (!picks[j] || picks[j]->canonical) count = j + 1;
    // The buffer is a member, so its memory can serve the next row; it has to be emptied first or
    // the rows would run together.
    body_.clear();
    for (size_t j = 0; j < count; ++j) {
        const pooled_value* v = picks[j];
        if (!v) {
            std::string id = encode_oracle_integer(i + 1);
            body_ += dp_inline_value(&id);
        } else if (!v->canonical) {
            body_.push_back('\xFF');
        } else if (v->storage.size() < 0xFE) {
            body_.push_back(char(v->storage.size()));
            body_ += v->storage;
        } else {
            body_ += dp_inline_value(&v->storage);
        }
    }
    out.put_byte(0x3C);
    // The length covers the marker, the length itself and the column count, hence the 4: a body of
    // 10 bytes gives 00 0E.
    out.put_be16(uint16_t(body_.size() + 4));
    out.put_byte(uint8_t(count));
    out.put(body_);
}

void dp_row_writer::write_plain(byte_sink& out, const row_values& values) {
    size_t count = stored_inline_count(values);
    std::string body = inline_columns(values, count);
    // Checked before the first byte goes out, so a row that is refused leaves nothing in the sink.
    // The longest body is 65531 bytes.
    if (body.size() + 4 > 0xFFFF) throw std::logic_error("a Data Pump row longer than 65535 bytes");
    out.put_byte(0x3C);
    out.put_be16(uint16_t(body.size() + 4));
    out.put_byte(uint8_t(count));
    out.put(body);
}

void dp_row_writer::write_lob_row(byte_sink& out, const row_values& values) {
    // The positions are gathered first because each LOB's header depends on whether it is the
    // row's last.
    std::vector<size_t> lobs;
    bool any_lob_value = false;
    for (size_t i = 0; i < table_.columns.size(); ++i)
        if (is_lob(table_.columns[i].kind)) {
            lobs.push_back(i);
            any_lob_value |= values[i].has_value();
        }
    size_t all = inline_count(), stored = stored_inline_count(values);
    // Needs both: no LOB value and at least one NULL at the end of the in-line columns. If the
    // last in-line column has a value, the full form follows even when all LOBs are NULL.
    if (!any_lob_value && stored < all) {  // cut short: no LOB bytes follow
        out.put_byte(0x0C);
        out.put_byte(uint8_t(stored));
        out.put(inline_columns(values, stored));
        return;
    }
    out.put_byte(0x08);
    out.put_byte(uint8_t(all));
    out.put(inline_columns(values, all));
    for (size_t k = 0; k < lobs.size(); ++k) {
        bool last = k + 1 == lobs.size();
        const cell& v = values[lobs[k]];
        if (!v) {
            // The first byte is built as a string of its own because a literal that starts with a
            // zero byte would end right there. A NULL LOB is 00 01 FF, or 04 01 FF when last.
            out.put(std::string(1, last ? '\x04' : '\x00') + "\x01\xFF");
            continue;
        }
        const std::string bytes = lob_value_bytes(table_.columns[lobs[k]], *v);
        // guess: an empty LOB (EMPTY_CLOB()) is the header 00 01 00, 04 01 00 when last.
        if (bytes.empty()) out.put(std::string(1, last ? '\x04' : '\x00') + std::string("\x01\x00", 2));
        else write_lob(out, bytes, last);
    }
}

// A value up to lob_chunk_ bytes goes in one piece, 00 or 04 telling whether more LOBs follow.
// With chunks of 1000, 2500 bytes go as 01 (1000), 03 (1000) and an end chunk of 500, marked 06
// for the row's last LOB and 02 otherwise.
void dp_row_writer::write_lob(byte_sink& out, const std::string& bytes, bool last) const {
    if (bytes.empty()) throw std::logic_error("empty LOBs are not written");
    if (bytes.size() <= lob_chunk_) {
        out.put(std::string(1, last ? '\x04' : '\x00') + "\x01\xFE");
        out.put_be16(uint16_t(bytes.size()));
        out.put(bytes);
        return;
    }
    out.put("\x01\x01\xFE");
    out.put_be16(uint16_t(lob_chunk_));
    out.put(std::string_view(bytes).substr(0, lob_chunk_));
    for (size_t at = lob_chunk_; at < bytes.size(); at += lob_chunk_) {
        std::string_view part = std::string_view(bytes).substr(at, lob_chunk_);
        bool final_chunk = at + lob_chunk_ >= bytes.size();
        out.put_byte(!final_chunk ? 0x03 : last ? 0x06 : 0x02);
        out.put("\x01\xFE");
        out.put_be16(uint16_t(part.size()));
        out.put(part);
    }
}

// Binary and geometry values are held as hex text. Character values go out as UTF-16 when the set
// that applies, national or database, is a Unicode one, and otherwise as storage_bytes encodes
// them.
std::string dp_row_writer::lob_value_bytes(const column_def& c, const std::string& canonical) const {
    if (c.kind == col_kind::blob || c.kind == col_kind::sdo_geometry) return from_hex(canonical);
    if (is_unicode(is_national(c.kind) ? *sets_.national : *sets_.db)) return utf8_to_utf16be(canonical);
    return storage_bytes(c, canonical, sets_);
}

// guess: XMLTYPE rows take the marker 09.
void dp_row_writer::write_xml_row(byte_sink& out, const row_values& values) {
    // There is no short form here: all in-line columns are written, NULLs at the end included. The
    // other columns follow in table order, and a NULL one still takes its FF, so that the values
    // after it keep their place.
    size_t all = inline_count();
    out.put_byte(0x09);
    out.put_byte(uint8_t(all));
    out.put(inline_columns(values, all));
    for (size_t i = 0; i < table_.columns.size(); ++i) {
        const column_def& c = table_.columns[i];
        if (in_line(c.kind)) continue;
        if (!values[i]) {
            out.put_byte(0xFF);
            continue;
        }
        write_xml_value(out, lob_value_bytes(c, *values[i]));
    }
}

void dp_row_writer::write_xml_value(byte_sink& out, const std::string& bytes) const {
    if (bytes.size() < 0xFE) {
        out.put_byte(uint8_t(bytes.size()));
        out.put(bytes);
        return;
    }
    // The first chunk has no lead byte. With chunks of 1000, 2500 bytes go as FE (1000), 03 FE
    // (1000) and 06 FE (500), while 254 to 1000 bytes make a single FE chunk.
    for (size_t at = 0; at < bytes.size(); at += lob_chunk_) {
        std::string_view part = std::string_view(bytes).substr(at, lob_chunk_);
        if (at) out.put_byte(at + lob_chunk_ >= bytes.size() ? 0x06 : 0x03);  // guess: 06 on the last chunk
        out.put_byte(0xFE);
        out.put_be16(uint16_t(part.size()));
        out.put(part);
    }
}

// guess: geometry rows take the marker 0C, whose LOB stage needs no filler count.
void dp_row_writer::write_geometry_row(byte_sink& out, const row_values& values) {
    size_t all = inline_count();
    out.put_byte(0x0C);
    out.put_byte(uint8_t(all));
    out.put(inline_columns(values, all));
    for (size_t i = 0; i < table_.columns.size(); ++i) {
        // A NULL geometry writes nothing here, as its FF already stands among the in-line columns.
        if (table_.columns[i].kind != col_kind::sdo_geometry || !values[i]) continue;
        std::string image = from_hex(*values[i]);
        // The length is given because the text starts with a zero byte and would otherwise count
        // as empty.
        out.put(std::string_view("\x00\x01\xFE", 3));  // guess: the first header byte
        out.put_be16(uint16_t(image.size()));
        out.put(image);
    }
}

}  // namespace dumpgen
