/*
 * Turns a tab-separated manifest into a CSV file and a matching CREATE TABLE in one pass. The
 * first field of a line decides its use: table, column and pk lines fill a shape from which the
 * statement is built at the end, while row lines are converted and written at once, so rows do not
 * pile up in memory.
 */
#include "bench/bench_csv.h"

#include <fstream>
#include <stdexcept>
#include <vector>

namespace {

std::vector<std::string> split_tabs(const std::string& line) {
  // Starting with one empty field means f[0] exists even for an empty line.
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == '\t') out.emplace_back();
    else out.back() += c;
  }
  return out;
}

// The manifest's escapes undone, as one CSV field ("" inside quotes).
void append_csv_field(std::string& out, const std::string& text) {
  // Tested on the raw text, before escapes are undone: two backslashes and an N do not match and
  // decode to the two-character value \N.
  if (text == "\\N") return;  // NULL
  out += '"';
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      char e = text[++i];
      c = e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e == '0' ? '\0' : e;
    }
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

struct table_shape {
  std::string name;
  std::vector<std::string> columns;
  std::string key;
};

std::string create_sql(const table_shape& t) {
  std::string sql = "CREATE TABLE " + quoted(t.name) + "(";
  for (std::size_t i = 0; i < t.columns.size(); ++i) sql += (i ? ", " : "") + t.columns[i];
  if (!t.key.empty()) sql += ", PRIMARY KEY(" + quoted(t.key) + ")";
  return sql + ")";
}

}  // namespace

bench_csv_table write_csv_from_manifest(const std::string& manifest_path, const std::string& csv_path) {
  std::ifstream in(manifest_path);
  std::ofstream csv(csv_path, std::ios::binary);
  if (!in || !csv) throw std::runtime_error("cannot turn " + manifest_path + " into " + csv_path);
  table_shape shape;
  bench_csv_table table;
  std::string line, out;
  while (std::getline(in, line)) {
    auto f = split_tabs(line);
    if (f[0] == "table" && !shape.name.empty()) break;  // the first table only
    if (f[0] == "table" && f.size() > 1) shape.name = f[1];
    if (f[0] == "column" && f.size() > 3) shape.columns.push_back(quoted(f[2]) + " " + f[3]);
    // A key whose column list has a comma is left out, and create_sql then makes a table without a
    // primary key.
    if (f[0] == "pk" && f.size() > 3 && f[3].find(',') == std::string::npos) shape.key = f[3];
    if (f[0] != "row") continue;
    out.clear();
    for (std::size_t i = 2; i < f.size(); ++i) {
      if (i > 2) out += ',';
      append_csv_field(out, f[i]);
    }
    csv << out << '\n';
    ++table.rows;
  }
  // Flushing here brings out write errors still hidden by buffering, such as a full disk.
  if (table.rows == 0 || !csv.flush()) throw std::runtime_error("no rows written from " + manifest_path);
  table.name = shape.name;
  table.path = csv_path;
  table.create_sql = create_sql(shape);
  return table;
}
