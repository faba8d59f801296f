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

// FNV-1a, 64 bits.
class fnv64 {
public:
    void add(std::string_view bytes);
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 0xcbf29ce484222325ULL;
};

class manifest {
public:
    explicit manifest(bool keep_rows) : keep_rows_(keep_rows) {}

    void set_dump_field(const std::string& key, const std::string& value);
    // Starts a table; `key` is the name the dump shows it under.
    void begin_table(const std::string& key, const table_def& t);
    void add_row(const row_values& values);
    void add_statement(const std::string& expected);

    std::string text() const;
    void write(const std::string& path) const;

private:
    struct table_entry {
        std::string key;
        std::vector<std::string> head;  // lines written before the rows
        uint64_t rows = 0;
        fnv64 checksum;
        std::vector<std::string> row_lines;
    };

    bool keep_rows_;
    std::vector<std::pair<std::string, std::string>> dump_fields_;
    std::vector<table_entry> tables_;
    std::vector<std::string> statements_;
    std::string scratch_;
};

}  // namespace dumpgen
