#include "test/dumpgen/manifest.h"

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

std::string hex64(uint64_t v) {
    char b[17];
    std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(v));
    return b;
}

std::vector<std::string> table_head_lines(const std::string& key, const table_def& t) {
    std::vector<std::string> out;
    for (const auto& c : t.columns) {
        std::string line = "column\t" + key + "\t" + c.name + "\t" + type_text(c) + "\t" +
                           (c.not_null ? "notnull" : "null");
        if (c.default_text) line += "\tdefault=" + escape_field(*c.default_text);
        out.push_back(line);
    }
    if (t.primary_key) out.push_back("pk\t" + key + "\t" + t.primary_key->name + "\t" + join(t.primary_key->columns));
    for (const auto& u : t.unique_keys) out.push_back("unique\t" + key + "\t" + u.name + "\t" + join(u.columns));
    for (const auto& i : t.indexes)
        out.push_back("index\t" + key + "\t" + i.name + "\t" + (i.unique ? "unique" : "nonunique") + "\t" +
                      join(i.columns));
    for (const auto& f : t.foreign_keys)
        out.push_back("fk\t" + key + "\t" + f.name + "\t" + join(f.columns) + "\t" + f.ref_table + "\t" +
                      join(f.ref_columns));
    return out;
}

}  // namespace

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

std::string cell_field(const cell& c) { return c ? escape_field(*c) : "\\N"; }

void fnv64::add(std::string_view bytes) {
    for (unsigned char b : bytes) {
        h_ ^= b;
        h_ *= 0x100000001b3ULL;
    }
}

void manifest::set_dump_field(const std::string& key, const std::string& value) {
    dump_fields_.emplace_back(key, value);
}

void manifest::begin_table(const std::string& key, const table_def& t) {
    table_entry e;
    e.key = key;
    e.head.push_back("owner=" + t.owner + "\tname=" + t.name + "\ttablespace=" + t.tablespace);
    for (auto& line : table_head_lines(key, t)) e.head.push_back(std::move(line));
    tables_.push_back(std::move(e));
}

void manifest::add_row(const row_values& values) {
    if (tables_.empty()) throw std::logic_error("row before any table");
    table_entry& t = tables_.back();
    scratch_.clear();
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) scratch_.push_back('\t');
        scratch_ += cell_field(values[i]);
    }
    scratch_.push_back('\n');
    t.checksum.add(scratch_);
    ++t.rows;
    if (keep_rows_) t.row_lines.push_back("row\t" + t.key + "\t" + scratch_.substr(0, scratch_.size() - 1));
}

void manifest::add_statement(const std::string& expected) { statements_.push_back(expected); }

std::string manifest::text() const {
    std::string out = "# dumpgen manifest 1\ndump";
    for (const auto& [k, v] : dump_fields_) out += "\t" + k + "=" + v;
    out += "\n";
    for (const auto& t : tables_) {
        out += "table\t" + t.key + "\t" + t.head[0] + "\trows=" + std::to_string(t.rows) +
               "\tchecksum=" + hex64(t.checksum.value()) + "\n";
        for (size_t i = 1; i < t.head.size(); ++i) out += t.head[i] + "\n";
        for (const auto& r : t.row_lines) out += r + "\n";
    }
    for (const auto& s : statements_) out += "statement\t" + escape_field(s) + "\n";
    out += "end\n";
    return out;
}

void manifest::write(const std::string& path) const {
    std::ofstream f(path, std::ios::binary);
    f << text();
    if (!f) throw std::runtime_error("cannot write " + path);
}

}  // namespace dumpgen
