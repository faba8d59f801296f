/*
 * Reads a classic export dump from its raw bytes and returns the values of its rows undecoded.
 * walk_classic takes the version and character sets from the header, then searches for INSERT
 * lines; behind such a line a cursor starts on the binary data, skip_description consumes the
 * column descriptions and walk_block reads rows until the word 0xFFFF. Which fields exist depends
 * on the version, so version_rules is handed down to the readers that need it. The readers of a
 * block advance one shared cursor, and one that takes a byte too many or too few shifts whatever
 * is read after it.
 */
#include "test/dumpgen/tests/classic_walker.h"

#include <cstdio>
#include <stdexcept>

namespace dumpgen::testing {

namespace {

// Keeps a reference to the bytes, so the string must outlive the cursor. Reads that go through
// need() throw std::runtime_error at the end; peek_le16() relies on at() and throws
// std::out_of_range instead.
class cursor {
public:
    explicit cursor(const std::string& b, size_t at = 0) : b_(b), at_(at) {}
    uint8_t byte() {
        need(1);
        return static_cast<uint8_t>(b_[at_++]);
    }
    uint16_t le16() {
        // The first byte gets its own statement because C++ leaves the evaluation order of the
        // operands of | open. Bytes 05 01 give 0x0105.
        uint16_t lo = byte();
        return static_cast<uint16_t>(lo | byte() << 8);
    }
    uint16_t be16() {
        uint16_t hi = byte();
        return static_cast<uint16_t>(hi << 8 | byte());
    }
    std::string take(size_t n) {
        need(n);
        std::string s = b_.substr(at_, n);
        at_ += n;
        return s;
    }
    uint16_t peek_le16() const { return static_cast<uint16_t>(uint8_t(b_.at(at_)) | uint8_t(b_.at(at_ + 1)) << 8); }
    size_t at() const { return at_; }
    void seek(size_t p) { at_ = p; }
    size_t left() const { return b_.size() - at_; }

private:
    void need(size_t n) const {
        if (at_ + n > b_.size()) throw std::runtime_error("read past the end at " + std::to_string(at_));
    }
    const std::string& b_;
    size_t at_;
};

struct version_rules {
    int major, minor, patch;
    bool v804_805() const { return major == 8 && minor == 0 && (patch == 4 || patch == 5); }
    bool v806() const { return major == 8 && minor == 0 && patch == 6; }
};

// Skips the column description; returns whether rows carry the LOB section.
bool skip_description(cursor& c, const version_rules& v) {
    uint16_t n = c.le16();
    std::vector<uint16_t> types;
    bool mark = false;
    for (uint16_t i = 0; i < n; ++i) {
        uint16_t type = c.le16();
        c.le16();
        types.push_back(type);
        // Extra bytes by type and version: type 1 takes 4 bytes in version 7 and 8 from version 8
        // on, type 112 takes 8 from version 9 on.
        if (v.major >= 8 && (type == 1 || type == 96)) c.take(4);
        if (v.major >= 9 && type == 112) c.take(4);
        if (v.major == 9 && (type == 112 || type == 113 || type == 121)) mark = true;
        if (v.major >= 10 && (type == 58 || (type >= 112 && type <= 114) || (type >= 121 && type <= 123))) mark = true;
    }
    if (v.major == 7) return false;
    if (v.major == 8) {
        uint16_t descriptors = c.le16();
        // 8.0.4 to 8.0.6 settle the answer by version and must not read a word here; other 8.x
        // dumps store one, where 0 means the section is present.
        bool section = v.v804_805() ? true : v.v806() ? false : c.le16() == 0;
        // The length byte is signed and two short of the real size: 5 skips 7 bytes, 0xFE is -2
        // and skips none.
        for (uint16_t i = 0; i < descriptors; ++i) c.take(static_cast<int8_t>(c.byte()) + 2);
        return section;
    }
    if (!mark) {
        c.le16();
        return c.le16() == 0;
    }
    // The column count comes a second time for the descriptions below; a mismatch shows that the
    // cursor has lost its place.
    if (c.le16() != n) throw std::runtime_error("second count differs");
    for (uint16_t type : types) {
        if (type == 58 || (type >= 121 && type <= 123)) {
            for (int k = 0; k < 3; ++k) c.take(c.byte());
        } else if (type >= 112 && type <= 114) {
            c.take(2);
            c.take(static_cast<int8_t>(c.byte()));
        } else {
            c.take(3);
        }
    }
    while (c.left() && c.byte() == 0) {
    }
    // The loop has already consumed the first nonzero byte, which belongs to the first row, so the
    // cursor steps back onto it.
    c.seek(c.at() - 1);
    return true;
}

// S, S, ..., then a differing size for the last chunk.
std::string equal_run_chunks(cursor& c, uint16_t* last_size = nullptr) {
    uint16_t size = c.le16();
    std::string out = c.take(size);
    for (;;) {
        uint16_t next = c.le16();
        out += c.take(next);
        // The differing chunk is still part of the value, so it is appended before this test.
        // Sizes 1000, 1000, 500 give 2500 bytes; a value that fills its chunks exactly ends with
        // size 0.
        if (next != size) {
            if (last_size) *last_size = next;
            return out;
        }
    }
}

// The first word picks the form: 0 is an empty LOB, 0xFFFC a little-endian 8-byte total with
// chunks, 0xFFFA a run of equal chunks, and other words are the length itself.
std::string lob_entry(cursor& c) {
    uint16_t w = c.le16();
    if (w == 0) return "";
    if (w == 0xFFFC) {
        uint64_t total = 0;
        for (int i = 0; i < 8; ++i) total |= uint64_t(c.byte()) << (8 * i);
        std::string out;
        while (out.size() < total) out += c.take(c.le16());
        if (out.size() != total) throw std::runtime_error("FFFC chunks overrun their total");
        return out;
    }
    if (w == 0xFFFA) {
        int k = 0;
        uint16_t word;
        do {
            word = c.le16();
            ++k;
        } while (word == 0xFFFA);
        // As many filler words follow as there were 0xFFFA words. With three of those k ends at 3;
        // the loop has read one filler, so two words, 4 bytes, remain to be skipped.
        c.take(2 * (k - 1));
        return equal_run_chunks(c);
    }
    return c.take(w);
}

std::string chunked_raw(cursor& c, const version_rules& v, bool is_long) {
    uint16_t last = 0;
    std::string out = equal_run_chunks(c, &last);
    // A 2-byte word closes the chunks, except for a non-LONG value in version 8 whose last size
    // was 0.
    if (is_long || !(v.major == 8 && last == 0)) c.take(2);
    return out;
}

std::string in_row_value(cursor& c, uint16_t n, const std::string& type, const version_rules& v) {
    if (n == 0xFFFD) return chunked_raw(c, v, type == "LONG");
    std::string out = c.take(n);
    if (type == "LONG RAW" && v.major >= 9) {
        // Further pieces start with bytes 06 01, which read as 0x0106 here; a third byte is
        // skipped, and the piece's length is big-endian, unlike the row's own lengths.
        while (c.left() >= 3 && c.peek_le16() == 0x0106) {
            c.take(3);
            out += c.take(c.be16());
        }
    }
    return out;
}

walked_block walk_block(cursor& c, const std::string& table, std::vector<std::string> cols, const version_rules& v,
                        const std::map<std::string, std::string>& types) {
    walked_block b{table, cols, {}};
    bool section = skip_description(c, v);
    while (c.peek_le16() != 0xFFFF) {
        std::vector<std::optional<std::string>> row(cols.size());
        std::vector<size_t> lobs;
        for (size_t i = 0; i < cols.size(); ++i) {
            auto t = types.find(table + "." + cols[i]);
            std::string type = t == types.end() ? "" : t->second;
            uint16_t n = c.le16();
            if (n == 0 || n == 0xFFFF) throw std::runtime_error("early end of a row at " + std::to_string(c.at()));
            // The NULL word. The cell stays nullopt and is not queued in lobs, so no entry is
            // expected for it in the LOB section.
            if (n == 0xFFFE) continue;
            bool lob = type == "CLOB" || type == "NCLOB" || type == "BLOB";
            row[i] = in_row_value(c, n, type, v);
            // What the row held for a queued LOB is overwritten from the section below. A chunked
            // value (0xFFFD) is complete already and has no entry there.
            if (lob && section && n != 0xFFFD) lobs.push_back(i);
        }
        if (section) {
            c.take(2);
            for (size_t i : lobs) row[i] = lob_entry(c);
        }
        // A zero word here closes the row. It cannot be the next row's first length, since 0 is
        // refused as one above.
        if (c.left() >= 3 && c.peek_le16() == 0) c.take(2);
        b.rows.push_back(std::move(row));
    }
    c.take(2);
    return b;
}

std::vector<std::string> quoted_names(const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at)) {
        size_t end = text.find('"', at + 1);
        out.push_back(text.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    return out;
}

}  // namespace

walked_dump walk_classic(const std::string& bytes, const std::map<std::string, std::string>& types) {
    walked_dump d;
    size_t word = bytes.find("EXPORT:V");
    if (word == std::string::npos ||
        std::sscanf(bytes.c_str() + word, "EXPORT:V%d.%d.%d", &d.major, &d.minor, &d.patch) != 3)
        throw std::runtime_error("no version word");
    d.charset = uint16_t(uint8_t(bytes[1]) << 8 | uint8_t(bytes[2]));
    // The binary tail follows the version, user and tablespace lines and four more.
    size_t tail = word;
    for (int lf = 0; lf < 7; ++lf) tail = bytes.find('\n', tail) + 1;
    if (d.major >= 8) {
        cursor c(bytes, tail + 2);
        d.charset = c.be16();
        d.ncharset = c.be16();
        d.multipart_word = c.be16();
    }
    version_rules v{d.major, d.minor, d.patch};
    size_t end = bytes.size();
    if (d.major >= 8 && d.multipart_word != 0x20) {
        for (int i = 0; i < 8; ++i) d.first_length = d.first_length << 8 | uint8_t(bytes[tail + 8 + i]);
        if (d.multipart_word == 1 && d.first_length < end) end = d.first_length;
    }
    for (size_t at = bytes.find("\nINSERT INTO \""); at != std::string::npos && at < end;
         at = bytes.find("\nINSERT INTO \"", at + 1)) {
        size_t line_end = bytes.find('\n', at + 1);
        std::string line = bytes.substr(at + 1, line_end - at - 1);
        std::string table = quoted_names(line).at(0);
        // Cuts from the first parenthesis to VALUES, which keeps the quoted table name out of the
        // column names.
        std::string list = line.substr(line.find('('), line.find(") VALUES (") - line.find('('));
        cursor c(bytes, line_end + 1);
        d.blocks.push_back(walk_block(c, table, quoted_names(list), v, types));
        // With the loop's at + 1 the search resumes exactly at the cursor, so text inside row data
        // that looks like an INSERT line is not matched.
        at = c.at() - 1;
    }
    return d;
}

}  // namespace dumpgen::testing
