// Support of the end-to-end tests: running the built programs, reading the
// generator's manifest, and comparing a converted database, read through
// SQLite's own API, with it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct program_result {
  int status = -1;  // exit status (255 for -1), or -1 when it did not exit
  std::string out;
  std::string err;
};

// Runs a built program (bin/<name>; a name that begins with "/" is a path
// as it stands) with the arguments; `env` adds
// "NAME=value" entries to the inherited environment.
program_result run(const std::string& name, const std::vector<std::string>& args,
                   const std::vector<std::string>& env = {});

// Runs dumpgen with the options; fails the test when it fails.
void generate(const std::string& dump, const std::vector<std::string>& options);

struct manifest_column {
  std::string name, type;
  bool not_null = false;
};
struct manifest_index {
  std::string name;
  bool unique = false;
  std::vector<std::string> columns;
  bool disabled = false;  // a key the dump declares disabled
};
using manifest_row = std::vector<std::optional<std::string>>;
struct manifest_table {
  std::string key;
  long rows = 0;
  std::vector<manifest_column> columns;
  std::optional<manifest_index> primary_key;
  std::vector<manifest_index> unique_keys, indexes;
  std::vector<manifest_row> row_values;  // when the manifest lists rows
};
struct manifest {
  std::vector<manifest_table> tables;
  std::vector<std::string> statements;
  const manifest_table& table(const std::string& key) const;
};
manifest read_manifest(const std::string& path);

// What to compare.
struct compare_options {
  bool rows = true;
  bool indexes = true;  // keys and indexes
  bool types = true;    // each column's type text
};
// The differences between the database file and the manifest's tables
// (`only`: these keys only; empty: all). Empty when they agree.
std::vector<std::string> compare(const std::string& db_path, const manifest& m,
                                 const std::vector<std::string>& only = {}, compare_options options = {});

// The user tables of the database file (no catalog tables), sorted.
std::vector<std::string> tables_of(const std::string& db_path);
// Rows of a table, -1 when it is missing.
long row_count(const std::string& db_path, const std::string& table);
// Every row of `sql` as text fields ("\N" for NULL, BLOBs as lowercase hex).
std::vector<std::vector<std::string>> query(const std::string& db_path, const std::string& sql);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

}  // namespace e2e
