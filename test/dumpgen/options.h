// dumpgen's command line: parsing and the --help text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dumpgen {

struct options {
    std::string format = "classic";  // classic | datapump
    std::string version;             // classic: 7 .. 12 (8.0.5, 8.1 ...); datapump: major.minor
    std::string version_word;        // classic: the header's version word as given (bad-input dumps)
    std::string charset;             // Oracle name; default per format
    std::string ncharset = "AL16UTF16";
    std::string session_charset;  // classic: the exporting session's set (DDL); empty: the database set
    std::optional<uint64_t> rows;
    std::optional<uint64_t> value_bytes;  // upper bound of LONG RAW and BLOB values (preset default)
    uint64_t columns = 100;               // wide preset: columns, ID included
    uint64_t table_count = 1000;          // many preset: tables
    std::string out;
    std::string preset = "sample";
    std::vector<std::string> tables;
    uint64_t seed = 1;
    std::string multipart;  // single | first | later | compound (default from the preset)
    std::optional<uint16_t> multipart_word;
    size_t block_size = 0;  // Data Pump block size (0: 16, 4096 for big)
    size_t chunk = 0;       // chunk size of chunked values (0: the format's default)
    bool row_terminator = true;
    std::string manifest_rows = "auto";  // auto | all | none
    std::string xml = "single";          // single | utf16 | master
    std::string job;                     // Data Pump: the job's master table OWNER.NAME, "none" (empty: default)
    bool job_named = true;               // Data Pump: the header names the job
    std::string compressed = "none";     // none | metadata | data | all
    std::string encrypted = "none";      // none | metadata | data | all
    bool keys_first = false;             // Data Pump: the key lists before COL_LIST in TABLE_T
    bool constraint_docs = false;        // Data Pump: keys also as CONSTRAINT_T / REF_CONSTRAINT_T documents
    std::string large_text;              // Data Pump: where the first table's TABLE_T holds a large text
    uint64_t large_text_bytes = 0;       // and how long it is
    bool schema_twice = false;           // classic: every table section written twice
    bool nested_storage = false;         // classic: a nested table and its storage block in the first table
    bool object_columns = false;         // classic: the first table holds an object-typed column (not in the manifest)
    bool metric_lines = false;           // classic: METRICST and METRICET lines after each block of rows
    std::string broken_definition;       // classic (test only): this table's CREATE TABLE line does not parse
    bool help = false;
};

// Throws std::invalid_argument with a message for bad arguments.
options parse_options(int argc, char** argv);
std::string help_text();

}  // namespace dumpgen
