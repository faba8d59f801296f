#include "test/dumpgen/classic_desc.h"

#include "test/dumpgen/byte_sink.h"

namespace dumpgen {

namespace {

bool any_of_types(const std::vector<const column_def*>& cols, std::initializer_list<int> types) {
    for (const auto* c : cols)
        for (int t : types)
            if (column_type_number(*c) == t) return true;
    return false;
}

bool has_lob(const std::vector<const column_def*>& cols) { return any_of_types(cols, {112, 113}); }

// Types that make versions 9 and 10+ write the extra description.
bool has_extra_description(const classic_version& v, const std::vector<const column_def*>& cols) {
    if (v.major == 9) return any_of_types(cols, {112, 113, 121});
    return any_of_types(cols, {58, 121, 122, 123, 112, 113, 114});
}

bool is_806(const classic_version& v) { return v.major == 8 && v.minor == 0 && v.patch == 6; }
bool is_804_805(const classic_version& v) { return v.major == 8 && v.minor == 0 && (v.patch == 4 || v.patch == 5); }

// guess: the 4 bytes behind CHAR and VARCHAR2 entries are the character
// set id and the charset form (1 database, 2 national), little-endian.
std::string charset_bytes(const column_def& c, const text_sets& sets) {
    return le16(column_charset_id(c.kind, sets)) + le16(is_national(c.kind) ? 2 : 1);
}

std::string entries(const classic_version& v, const std::vector<const column_def*>& cols, const text_sets& sets) {
    std::string out = le16(uint16_t(cols.size()));
    for (const auto* c : cols) {
        int type = column_type_number(*c);
        // guess: the size is the column's largest value in bytes.
        out += le16(uint16_t(type)) + le16(uint16_t(column_byte_length(*c, sets)));
        if (v.major >= 8 && (type == 1 || type == 96)) out += charset_bytes(*c, sets);
        if (v.major >= 9 && type == 112) out += charset_bytes(*c, sets);
        // A user-defined type's column: its type's name, then its own name,
        // each behind a length byte (09 ADDRESS_T 04 ADDR), as Oracle writes them.
        if (!c->user_type.empty()) out += char(c->user_type.size()) + c->user_type + char(c->name.size()) + c->name;
    }
    return out;
}

// guess: each LOB descriptor is 4 + 2 bytes: the column's position and zeros.
std::string v8_lob_descriptors(const std::vector<const column_def*>& cols) {
    std::string out;
    for (size_t i = 0; i < cols.size(); ++i) {
        if (!is_lob(cols[i]->kind)) continue;
        out.push_back(char(4));
        out += le16(uint16_t(i + 1)) + std::string(4, '\0');
    }
    return out;
}

uint16_t lob_count(const std::vector<const column_def*>& cols) {
    uint16_t n = 0;
    for (const auto* c : cols) n += is_lob(c->kind);
    return n;
}

// guess: the contents of the extra description's blocks; only their
// lengths matter to a reader.
std::string extra_description(const std::vector<const column_def*>& cols) {
    std::string out = le16(uint16_t(cols.size()));
    for (const auto* c : cols) {
        int type = column_type_number(*c);
        if (type == 58 || (type >= 121 && type <= 123)) {
            out += char(16) + std::string(16, '\x11') + char(2) + std::string(2, '\x01') + char(0);
        } else if (type >= 112 && type <= 114) {
            out += std::string(2, '\0') + char(10) + std::string(10, '\x22');
        } else {
            out += std::string(3, '\0');
        }
    }
    return out;
}

}  // namespace

bool rows_have_lob_section(const classic_version& v, const std::vector<const column_def*>& cols) {
    if (v.major == 7 || is_806(v)) return false;
    if (is_804_805(v)) return true;
    if (v.major >= 9 && has_extra_description(v, cols)) return true;
    // guess: the written flag asks for a LOB section only when a LOB column is listed.
    return has_lob(cols);
}

std::string column_description(const classic_version& v, const std::vector<const column_def*>& cols,
                               const text_sets& sets) {
    std::string out = entries(v, cols, sets);
    if (v.major == 7) return out;
    uint16_t skip_lob_flag = rows_have_lob_section(v, cols) ? 0 : 1;
    if (v.major == 8) {
        out += le16(lob_count(cols));
        if (!is_804_805(v) && !is_806(v)) out += le16(skip_lob_flag);
        return out + v8_lob_descriptors(cols);
    }
    if (!has_extra_description(v, cols)) return out + le16(lob_count(cols)) + le16(skip_lob_flag);
    // guess: zero bytes between the description and the first row.
    return out + extra_description(cols) + std::string(2, '\0');
}

}  // namespace dumpgen
