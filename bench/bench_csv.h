// bench_csv: the reference load's input, made from a dump's manifest.
//
// dumpgen's manifest lists every row of a generated dump as text; these are
// the same rows the conversion reads from the dump. They become a CSV file
// for the sqlite3 shell's .import and a CREATE TABLE with the manifest's
// column types and primary key. One thread.
#pragma once

#include <cstdint>
#include <string>

struct bench_csv_table {
  std::string name;
  std::string create_sql;  // CREATE TABLE "name"(...)
  std::int64_t rows = 0;
  std::string path;  // the CSV file
};

// Writes the rows of the manifest's first table to `csv_path`. NULL
// becomes an empty unquoted field, every other value a quoted one.
// Throws std::runtime_error when the manifest cannot be read or lists no rows.
bench_csv_table write_csv_from_manifest(const std::string& manifest_path, const std::string& csv_path);
