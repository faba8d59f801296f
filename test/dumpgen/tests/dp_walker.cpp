/*
 * Locates the tables in a Data Pump dump and splits their rows into raw values. find_dp_segments
 * looks for STRMTABLE_T documents in either text width and keeps those with a row marker behind
 * the zero bytes; read_dp_rows puts a cursor on that marker and calls read_row until the next byte
 * is not one. read_row takes the in-line values in column order and the out-of-line ones after
 * them, all through the same cursor, so lob_value and xml_value must stop exactly behind their
 * value. Column kinds come from the caller's table_def and decide how the bytes are read.
 */
#include "test/dumpgen/tests/dp_walker.h"

#include <stdexcept>

#include "test/dumpgen/charsets.h"

namespace dumpgen::testing {

namespace {

bool is_marker(uint8_t b) { return b == 0x08 || b == 0x09 || b == 0x0C || b == 0x18 || b == 0x1C || b == 0x3C; }

// Returns an empty string when the opening tag is absent, and the rest of the text when the
// closing one is.
std::string between(const std::string& text, const std::string& open, const std::string& close, size_t from) {
    size_t a = text.find(open, from);
    if (a == std::string::npos) return "";
    a += open.size();
    return text.substr(a, text.find(close, a) - a);
}

// UTF-16 big-endian text (no surrogates) as UTF-8.
std::string utf16_to_utf8(const std::string& s) {
    std::string out;
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        // U+00E9 arrives as 00 E9 and leaves as C3 A9. An odd byte at the end is dropped by the
        // loop condition.
        unsigned u = static_cast<uint8_t>(s[i]) << 8 | static_cast<uint8_t>(s[i + 1]);
        if (u < 0x80) {
            out.push_back(char(u));
        } else if (u < 0x800) {
            out.push_back(char(0xC0 | u >> 6));
            out.push_back(char(0x80 | (u & 0x3F)));
        } else {
            out.push_back(char(0xE0 | u >> 12));
            out.push_back(char(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(char(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

class cursor {
public:
    cursor(const std::string& b, size_t at) : b_(b), at_(at) {}
    uint8_t byte() {
        if (at_ >= b_.size()) throw std::runtime_error("read past the end");
        return static_cast<uint8_t>(b_[at_++]);
    }
    uint8_t peek(size_t ahead = 0) const { return static_cast<uint8_t>(b_.at(at_ + ahead)); }
    uint16_t be16() {
        uint16_t hi = byte();
        return static_cast<uint16_t>(hi << 8 | byte());
    }
    std::string take(size_t n) {
        if (at_ + n > b_.size()) throw std::runtime_error("value past the end");
        std::string s = b_.substr(at_, n);
        at_ += n;
        return s;
    }
    size_t at() const { return at_; }
    bool has(size_t n) const { return at_ + n <= b_.size(); }
    void seek(size_t p) { at_ = p; }
    bool done() const { return at_ >= b_.size() || !is_marker(peek()); }

private:
    const std::string& b_;
    size_t at_;
};

bool stays_out_of_line(col_kind k) { return is_lob(k) || k == col_kind::xmltype; }

std::optional<std::string> lob_value(cursor& c, uint8_t marker, bool& last) {
    size_t q = c.at();
    uint8_t b0 = c.byte(), b1 = c.byte(), b2 = c.byte();
    // Tells the caller that no LOB bytes follow in this row. For a value in several chunks this is
    // provisional: its closing tag decides below, 6 for the last LOB and 2 for one with more
    // behind it.
    last = marker == 0x0C || b0 == 0x04;
    if ((b0 == 0 || b0 == 4) && b1 == 1 && b2 == 0) return std::string();
    // In this form the length follows FE directly, so two of the three bytes just read were the
    // length; going back to q + 1 reads them again.
    if (b0 == 0xFE) c.seek(q + 1);
    else if ((b0 == 0 || b0 == 4) && b1 == 1 && b2 == 0xFF) return std::nullopt;
    std::string value = c.take(c.be16());
    if (b0 != 1 && b0 != 9) return value;
    for (;;) {
        uint8_t tag = c.byte();
        if (tag != 2 && tag != 3 && tag != 6) throw std::runtime_error("unknown chunk tag");
        uint8_t x = c.byte(), y = c.byte();
        // 01 FE announces a 2-byte length; otherwise the second byte is itself the length.
        value += c.take(x == 0x01 && y == 0xFE ? c.be16() : y);
        if (tag != 3) {
            last = tag == 6;
            return value;
        }
    }
}

std::optional<std::string> xml_value(cursor& c) {
    uint8_t l = c.byte();
    if (l == 0xFF) return std::nullopt;
    if (l != 0xFE) return c.take(l);
    std::string value = c.take(c.be16());
    // Longer values go on in pieces of a tag byte, FE and a 2-byte length; a tag without FE behind
    // it belongs to whatever comes next.
    while ((c.peek() == 0x03 || c.peek() == 0x06) && c.peek(1) == 0xFE) {
        c.take(2);
        value += c.take(c.be16());
    }
    return value;
}

raw_row read_row(cursor& c, const table_def& t) {
    raw_row row(t.columns.size());
    uint8_t marker = c.byte();
    // Rows under 08, 09 and 0C give the field count right after the marker. The others have a
    // 2-byte record length first, which the comma expression reads and drops.
    size_t f = marker == 0x08 || marker == 0x09 || marker == 0x0C ? c.byte() : (c.be16(), c.byte());
    size_t in_line = 0;
    std::vector<size_t> lobs;
    bool xml = false, ended = false;
    for (size_t i = 0; i < t.columns.size() && !ended; ++i) {
        col_kind k = t.columns[i].kind;
        if (stays_out_of_line(k)) {
            lobs.push_back(i);
            xml |= k == col_kind::xmltype;
            continue;
        }
        if (k == col_kind::sdo_geometry) {
            ++in_line;
            if (c.peek() == 0xFF) c.byte();
            else c.take(2), lobs.push_back(i);
            continue;
        }
        // Trailing NULLs are not stored: with a count of 1 and two in-line columns the second ends
        // the row and stays nullopt. A count of 255 switches this check off.
        if (++in_line > f && f != 255) {
            ended = true;
            break;
        }
        uint8_t l = c.byte();
        if (l == 0) throw std::runtime_error("length 0 in a row");
        if (l == 0xFF) continue;
        row[i] = c.take(l == 0xFE ? c.be16() : l);
        while (k == col_kind::long_raw && c.has(2) && c.peek() == 0x06 && c.peek(1) == 0x01) {
            c.take(3);
            *row[i] += c.take(c.be16());
        }
    }
    // A row cut short has no LOB bytes behind it, so its queued columns stay NULL and nothing more
    // may be read.
    if (ended) return row;
    // One XMLTYPE column changes the form of every queued value in the row, LOBs included.
    if (xml) {
        for (size_t i : lobs) row[i] = xml_value(c);
        return row;
    }
    bool last = false;
    for (size_t i : lobs) {
        if (t.columns[i].kind == col_kind::sdo_geometry) {
            c.take(3);
            row[i] = c.take(c.be16());
            continue;
        }
        row[i] = lob_value(c, marker, last);
        // LOB columns after the last stored one have no bytes and stay NULL.
        if (last) break;
    }
    return row;
}

}  // namespace

std::vector<dp_segment> find_dp_segments(const std::string& bytes) {
    std::vector<dp_segment> out;
    const std::string single = "<STRMTABLE_T>", utf16 = utf8_to_utf16be("<STRMTABLE_T>");
    const std::string end_single = "</ROW></ROWSET>", end_utf16 = utf8_to_utf16be("</ROW></ROWSET>");
    for (size_t at = 0;;) {
        size_t a = bytes.find(single, at), b = bytes.find(utf16, at);
        if (a == std::string::npos && b == std::string::npos) break;
        // npos is the largest size_t, so the comparison also picks the right form when one of the
        // two is not found.
        bool wide = b < a;
        size_t start = wide ? b : a;
        size_t end = bytes.find(wide ? end_utf16 : end_single, start);
        if (end == std::string::npos) break;
        end += (wide ? end_utf16 : end_single).size();
        std::string text = bytes.substr(start, end - start);
        if (wide) text = utf16_to_utf8(text);
        dp_segment s{between(text, "<OWNER_NAME>", "</OWNER_NAME>", 0), between(text, "<NAME>", "</NAME>", 0), end,
                     wide};
        while (s.data_start < bytes.size() && bytes[s.data_start] == 0) ++s.data_start;
        // A description without rows behind it, such as one followed directly by other data, gives
        // no segment.
        if (s.data_start < bytes.size() && is_marker(static_cast<uint8_t>(bytes[s.data_start]))) out.push_back(s);
        at = end;
    }
    return out;
}

std::vector<raw_row> read_dp_rows(const std::string& bytes, size_t data_start, const table_def& t) {
    std::vector<raw_row> rows;
    cursor c(bytes, data_start);
    while (!c.done()) rows.push_back(read_row(c, t));
    return rows;
}

}  // namespace dumpgen::testing
