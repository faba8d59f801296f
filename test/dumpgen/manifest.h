// The manifest written beside each dump (FILE.manifest): what the dump holds,
// in a text form that a test or the benchmark compares with what a reader
// reads. The format is described in README.md.
//
// Tables are opened in dump order; each row's canonical texts go into the
// table's checksum, and into the manifest itself when rows are kept (small
// dumps). Memory stays flat when rows are not kept.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "test/dumpgen/model.h"

namespace dumpgen {

// Escapes a canonical text for a manifest field: \\ \t \n \r \0.
std::string escape_field(std::string_view text);
// The field of a cell: its escaped text, or \N for NULL.
std::string cell_field(const cell& c);

// The manifest's checksum: h = h * 1099511628211 + byte (mod 2^64) over
// every byte, starting from 0. Being a polynomial, the checksum of a text
// can be extended by the checksum of a known piece in one step.
class poly64 {
public:
    static constexpr uint64_t multiplier = 1099511628211ULL;

    void add(std::string_view bytes);
    // Appends a piece whose own checksum is `hash` and whose multiplier
    // power (multiplier ^ length) is `power`.
    void add_piece(uint64_t hash, uint64_t power) { h_ = h_ * power + hash; }
    uint64_t value() const { return h_; }

    static uint64_t of(std::string_view bytes);
    static uint64_t power(size_t length);

private:
    uint64_t h_ = 0;
};

// The hash and power of a pooled value's field, for poly64::add_piece.
void set_field_hash(pooled_value& v);

class manifest {
public:
    explicit manifest(bool keep_rows) : keep_rows_(keep_rows) {}

    void set_dump_field(const std::string& key, const std::string& value);
    // Starts a table; `key` is the name the dump shows it under.
    void begin_table(const std::string& key, const table_def& t);
    void add_row(const row_values& values);
    // A row given as its fields already joined: "f1\tf2...\n".
    void add_row_line(std::string_view fields);
    // A row of pooled values (`picks` from value_pool::pick_row).
    void add_pooled_row(const std::vector<const pooled_value*>& picks, uint64_t row);
    void add_statement(const std::string& expected);

    std::string text() const;
    void write(const std::string& path) const;

private:
    struct table_entry {
        std::string key;
        std::vector<std::string> head;  // lines written before the rows
        uint64_t rows = 0;
        poly64 checksum;
        std::vector<std::string> row_lines;
    };

    bool keep_rows_;
    std::vector<std::pair<std::string, std::string>> dump_fields_;
    std::vector<table_entry> tables_;
    std::vector<std::string> statements_;
    std::string scratch_;
};

}  // namespace dumpgen
