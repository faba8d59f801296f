/*
 * Turns the tab-separated manifest into tables, one line at a time. A table line opens a new
 * entry; the column and row lines after it join that latest entry as long as their second field
 * repeats its key, and other lines are passed over. Row fields are unescaped only after the split,
 * so an escaped tab does not divide a field.
 */
#include "test/e2e/e2e_manifest.h"

#include <fstream>
#include <sstream>

namespace e2e {

namespace {

std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, '\t')) fields.push_back(field);
  // getline yields nothing after a final tab, so an empty last cell is added here: "a\t" gives "a"
  // and "".
  if (!line.empty() && line.back() == '\t') fields.emplace_back();
  return fields;
}

long rows_of(const std::vector<std::string>& fields) {
  for (const auto& f : fields)
    if (f.rfind("rows=", 0) == 0) return std::stol(f.substr(5));
  return 0;
}

}  // namespace

cell unescape_field(const std::string& field) {
  if (field == "\\N") return std::nullopt;
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // A lone backslash at the end of the field has nothing to escape and is kept.
    if (field[i] != '\\' || i + 1 == field.size()) {
      text += field[i];
      continue;
    }
    const char next = field[++i];
    text += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next == '0' ? '\0' : next;
  }
  return text;
}

std::vector<manifest_table> read_manifest(const std::string& path) {
  std::vector<manifest_table> tables;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = split_tabs(line);
    if (f.size() < 2) continue;
    if (f[0] == "table") {
      tables.push_back({f[1], rows_of(f), {}, {}});
    } else if (tables.empty() || f[1] != tables.back().key) {
      continue;
    } else if (f[0] == "column" && f.size() >= 4) {
      tables.back().columns.push_back({f[2], f[3]});
    } else if (f[0] == "row") {
      std::vector<cell> row;
      for (std::size_t i = 2; i < f.size(); ++i) row.push_back(unescape_field(f[i]));
      tables.back().row_values.push_back(std::move(row));
    }
  }
  return tables;
}

}  // namespace e2e
