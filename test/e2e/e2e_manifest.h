// The generator's manifest as the end-to-end check reads it: every table
// (by the name the reader shows it under) with its columns' names and type
// texts and every row's field texts, unescaped (NULL is nullopt).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace e2e {

using cell = std::optional<std::string>;

struct manifest_column {
  std::string name;
  std::string type;  // Oracle's type text, e.g. NUMBER(10,2), TIMESTAMP(6) WITH TIME ZONE
};

struct manifest_table {
  std::string key;
  long rows = 0;
  std::vector<manifest_column> columns;
  std::vector<std::vector<cell>> row_values;
};

// Reads FILE.manifest; an unreadable file gives no tables.
std::vector<manifest_table> read_manifest(const std::string& path);

// A field text with its escapes undone (\\N is NULL).
cell unescape_field(const std::string& field);

}  // namespace e2e
