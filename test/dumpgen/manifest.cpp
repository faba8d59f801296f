/*
 * Collects what a dump holds and renders it as lines of tab-separated fields. Each row is hashed
 * into its table's running checksum as escaped text with tabs and a closing newline, and its text
 * is stored only when rows are kept. Rows always go to the table begun last, so begin_table must
 * come before the rows of that table. Pooled rows can be hashed from precomputed pieces, and the
 * result has to equal the hash of the same row written out as text.
 */
#include "test/dumpgen/manifest.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace dumpgen {

namespace {

std::string join(const std::vector<std::string>& items, const char* sep = ",") {
    std::string out;
    for (const auto& s : items) out += (out.empty() ? "" : sep) + s;
    return out;
}

// The buffer holds 16 digits and the terminating zero. Zero padding gives checksums a fixed width,
// so they can be compared as text.
std::string hex64(uint64_t v) {
    char b[17];
    std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(v));
    return b;
}

std::vector<std::string> table_head_lines(const std::string& key, const table_def& t) {
    std::vector<std::string> out;
    for (const auto& c : t.columns) {
        std::string line =
            "column\t" + key + "\t" + c.name + "\t" + type_text(c) + "\t" + (c.not_null ? "notnull" : "null");
        if (c.default_text) line += "\tdefault=" + escape_field(*c.default_text);
        out.push_back(line);
    }
    // An enabled key adds nothing to its line; a disabled one adds a final field with its own
    // leading tab.
    auto state = [](const key_def& k) { return k.enabled ? std::string() : std::string("\tdisabled"); };
    if (t.primary_key)
        out.push_back("pk\t" + key + "\t" + t.primary_key->name + "\t" + join(t.primary_key->columns) +
                      state(*t.primary_key));
    for (const auto& u : t.unique_keys)
        out.push_back("unique\t" + key + "\t" + u.name + "\t" + join(u.columns) + state(u));
    for (const auto& i : t.indexes)
        out.push_back("index\t" + key + "\t" + i.name + "\t" + (i.unique ? "unique" : "nonunique") + "\t" +
                      join(i.columns));
    for (const auto& f : t.foreign_keys)
        out.push_back("fk\t" + key + "\t" + f.name + "\t" + join(f.columns) + "\t" + f.ref_table + "\t" +
                      join(f.ref_columns));
    return out;
}

}  // namespace

// Tabs and line breaks separate fields and lines, so they must not appear raw inside a value. The
// backslash is escaped as well, which keeps the mapping reversible.
std::string escape_field(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        switch (ch) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\0': out += "\\0"; break;
        default: out.push_back(ch);
        }
    }
    return out;
}

// A real text of backslash and N cannot be mistaken for NULL, because escaping doubles its
// backslash.
std::string cell_field(const cell& c) { return c ? escape_field(*c) : "\\N"; }

void poly64::add(std::string_view bytes) {
    uint64_t h = h_;
    // The bytes are read as unsigned; with a signed char, values from 0x80 up would be added as
    // negative numbers and change the checksum. The arithmetic wraps modulo 2^64 by design of the
    // unsigned type.
    for (unsigned char b : bytes) h = h * multiplier + b;
    h_ = h;
}

uint64_t poly64::of(std::string_view bytes) {
    poly64 p;
    p.add(bytes);
    return p.value();
}

uint64_t poly64::power(size_t length) {
    uint64_t result = 1, base = multiplier;
    // Squaring takes one turn per bit of the length. For 5, binary 101, the first turn multiplies
    // in the base, the second only squares, and the third multiplies in its fourth power. Length 0
    // gives 1, so adding an empty piece changes nothing.
    for (; length; length >>= 1, base *= base)
        if (length & 1) result *= base;
    return result;
}

// Run this after the field has its final text: unkept rows are hashed from these two numbers
// alone, so a later edit of the field would not reach the checksum.
void set_field_hash(pooled_value& v) {
    v.field_hash = poly64::of(v.field);
    v.field_power = poly64::power(v.field.size());
}

void manifest::set_dump_field(const std::string& key, const std::string& value) {
    dump_fields_.emplace_back(key, value);
}

void manifest::begin_table(const std::string& key, const table_def& t) {
    table_entry e;
    e.key = key;
    // The first head entry has no line of its own: text() puts it into the table line, between the
    // key and the row count.
    e.head.push_back("owner=" + t.owner + "\tname=" + t.name + "\ttablespace=" + t.tablespace);
    for (auto& line : table_head_lines(key, t)) e.head.push_back(std::move(line));
    tables_.push_back(std::move(e));
}

// The closing newline is part of the hashed text, so the values a and NULL give a, tab, \N,
// newline. The scratch member is reused to save an allocation per row.
void manifest::add_row(const row_values& values) {
    scratch_.clear();
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) scratch_.push_back('\t');
        scratch_ += cell_field(values[i]);
    }
    scratch_.push_back('\n');
    add_row_line(scratch_);
}

void manifest::add_pooled_row(const std::vector<const pooled_value*>& picks, uint64_t row) {
    char id[24];
    // A null pick stands for the row's id, which is the zero-based row number plus one. The digits
    // need no escaping, and 24 characters hold the longest 64-bit number.
    std::string_view id_text(id, std::to_chars(id, id + sizeof id, row + 1).ptr - id);
    if (keep_rows_) {
        std::string line;
        for (size_t j = 0; j < picks.size(); ++j)
            line += (j ? "\t" : "") + (picks[j] ? picks[j]->field : std::string(id_text));
        add_row_line(line + "\n");
        return;
    }
    // Hashes the row without building its text. The order of fields, tabs and newline must match
    // the branch above, or the checksum would depend on whether rows are kept. A table must
    // already have been begun.
    table_entry& t = tables_.back();
    for (size_t j = 0; j < picks.size(); ++j) {
        if (j) t.checksum.add("\t");
        if (picks[j]) t.checksum.add_piece(picks[j]->field_hash, picks[j]->field_power);
        else t.checksum.add(id_text);
    }
    t.checksum.add("\n");
    ++t.rows;
}

void manifest::add_row_line(std::string_view fields) {
    if (tables_.empty()) throw std::logic_error("row before any table");
    table_entry& t = tables_.back();
    t.checksum.add(fields);
    ++t.rows;
    // The last character is dropped as the closing newline, since text() adds its own; the input
    // must therefore end with one.
    if (keep_rows_) t.row_lines.push_back("row\t" + t.key + "\t" + std::string(fields.substr(0, fields.size() - 1)));
}

void manifest::add_statement(const std::string& expected) { statements_.push_back(expected); }

std::string manifest::text() const {
    std::string out = "# dumpgen manifest 1\ndump";
    for (const auto& [k, v] : dump_fields_) out += "\t" + k + "=" + v;
    out += "\n";
    for (const auto& t : tables_) {
        // Row count and checksum stand ahead of the rows, so the text is complete only after the
        // last row has been added.
        out += "table\t" + t.key + "\t" + t.head[0] + "\trows=" + std::to_string(t.rows) +
               "\tchecksum=" + hex64(t.checksum.value()) + "\n";
        for (size_t i = 1; i < t.head.size(); ++i) out += t.head[i] + "\n";
        for (const auto& r : t.row_lines) out += r + "\n";
    }
    for (const auto& s : statements_) out += "statement\t" + escape_field(s) + "\n";
    out += "end\n";
    return out;
}

// Binary mode keeps line ends as a single newline on every platform. A failed open also leaves the
// stream in a failed state, so the test after writing reports that too.
void manifest::write(const std::string& path) const {
    std::ofstream f(path, std::ios::binary);
    f << text();
    if (!f) throw std::runtime_error("cannot write " + path);
}

}  // namespace dumpgen
