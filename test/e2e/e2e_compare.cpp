/*
 * Compares the tables of a manifest with a converted SQLite database and returns the differences
 * as a list. read_renames first collects, from the converter's console text, the names that were
 * changed; compare_database needs that result to find tables and columns under their new names. It
 * opens the database once and runs one table_check per manifest table, and these all append to the
 * same list. A table that cannot be read becomes an entry there, and the remaining tables are
 * still checked.
 */
#include "test/e2e/e2e_compare.h"

#include <sqlite3.h>

#include <memory>
#include <sstream>
#include <unordered_map>

#include "test/e2e/e2e_cells.h"

namespace e2e {

namespace {

using database = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;
using statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

std::string quoted(const std::string& name) {
  std::string q = "\"";
  for (char c : name) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

// The text between the first pair of double quotes at or after `from`.
bool quoted_at(const std::string& line, std::size_t& from, std::string& name) {
  const std::size_t open = line.find('"', from);
  if (open == std::string::npos) return false;
  const std::size_t close = line.find("\" is created as \"", open + 1);
  // An old name may hold quotes itself: in "a"b" is created as "ab" the separator marks its true
  // end. The new name has no separator after it and ends at the next quote.
  const std::size_t end = close != std::string::npos ? close : line.find('"', open + 1);
  if (end == std::string::npos) return false;
  name = line.substr(open + 1, end - open - 1);
  from = end + 1;
  return true;
}

stored_cell read_cell(sqlite3_stmt* stmt, int column) {
  stored_cell c;
  // The type is asked for before the value is fetched, as a fetch may convert the column. The
  // bytes are copied below because SQLite's pointer does not outlast the next step.
  c.type = sqlite3_column_type(stmt, column);
  if (c.type == SQLITE_INTEGER) c.integer = sqlite3_column_int64(stmt, column);
  if (c.type == SQLITE_FLOAT) c.real = sqlite3_column_double(stmt, column);
  if (c.type == SQLITE_TEXT || c.type == SQLITE_BLOB) {
    const void* p = c.type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(stmt, column))
                                          : sqlite3_column_blob(stmt, column);
    c.bytes.assign(static_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
  }
  return c;
}

// Checks one table. The connection, manifest entry, renames and output list are borrowed, so all
// four must outlive the object.
class table_check {
 public:
  table_check(sqlite3* db, const manifest_table& t, const renames& names, std::vector<difference>& out)
      : db_(db), t_(t), names_(names), out_(out) {
    auto found = names.tables.find(t.key);
    target_ = found == names.tables.end() ? t.key : found->second;
  }

  void run() {
    std::string select;
    // Columns are selected in manifest order, so index i means the same column in the stored row,
    // the manifest row and t_.columns.
    for (const auto& c : t_.columns) select += (select.empty() ? "" : ", ") + quoted(target_column(c.name));
    const std::string sql = "SELECT " + select + " FROM " + quoted(target_) + " ORDER BY rowid";
    sqlite3_stmt* raw = nullptr;
    // A failed prepare leaves raw null, so the early return has no statement to finalize.
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
      report("*", "cannot be read: " + std::string(sqlite3_errmsg(db_)));
      return;
    }
    statement stmt(raw, &sqlite3_finalize);
    std::vector<std::vector<stored_cell>> rows;
    while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
      std::vector<stored_cell> row;
      for (int i = 0; i < int(t_.columns.size()); ++i) row.push_back(read_cell(stmt.get(), i));
      rows.push_back(std::move(row));
    }
    if (long(rows.size()) != t_.rows) report("*", std::to_string(rows.size()) + " rows of " + std::to_string(t_.rows));
    compare_rows(rows);
  }

 private:
  std::string target_column(const std::string& column) const {
    // The key pairs the table's new name with the column's old one, so target_ has to be settled
    // before this is called.
    auto found = names_.columns.find({target_, column});
    return found == names_.columns.end() ? column : found->second;
  }

  // Rows are matched by their first column when its values are unique
  // (a lost row then spoils no other), else by position.
  void compare_rows(const std::vector<std::vector<stored_cell>>& rows) {
    std::unordered_map<std::string, std::size_t> seen;
    bool unique = !t_.columns.empty();
    // A NULL or repeated first value switches the whole table to matching by position, which
    // relies on the rowid order of the query.
    for (std::size_t i = 0; i < t_.row_values.size() && unique; ++i) {
      const cell& first = t_.row_values[i][0];
      unique = first && seen.emplace(*first, i).second;
    }
    // The manifest row whose first value the stored row holds (row counts are small).
    auto matching_row = [&](const stored_cell& got) -> long {
      // The rows are searched with same_cell, not looked up in seen, because the spelling can
      // differ: a stored REAL 1.5 matches the field "1.50".
      for (std::size_t i = 0; i < t_.row_values.size(); ++i)
        if (same_cell(t_.columns[0].type, t_.row_values[i][0], got)) return long(i);
      return -1;
    };
    std::vector<int> first_bad(t_.columns.size(), -1);
    std::vector<long> bad_count(t_.columns.size(), 0);
    std::vector<std::string> first_detail(t_.columns.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
      std::size_t m = r;
      if (unique) {
        const long found = matching_row(rows[r][0]);
        if (found < 0) continue;  // counted by the row figure
        m = std::size_t(found);
      }
      // Stored rows beyond those the manifest lists have nothing to be compared with. When it
      // lists none, the row count is the one check left.
      if (m >= t_.row_values.size()) continue;
      for (std::size_t c = 0; c < t_.columns.size() && c < t_.row_values[m].size(); ++c) {
        if (same_cell(t_.columns[c].type, t_.row_values[m][c], rows[r][c])) continue;
        // The first mismatch of a column is kept in detail and later ones are just counted. The
        // number shown is the manifest's row, starting at 1.
        if (bad_count[c]++ == 0) {
          first_bad[c] = int(m) + 1;
          first_detail[c] = "expected " + shown(t_.row_values[m][c]) + ", got " + shown(rows[r][c]);
        }
      }
    }
    for (std::size_t c = 0; c < t_.columns.size(); ++c) {
      if (bad_count[c] == 0) continue;
      report(t_.columns[c].name, std::to_string(bad_count[c]) + " cells differ; first row " +
                                     std::to_string(first_bad[c]) + ": " + first_detail[c]);
    }
  }

  void report(const std::string& column, const std::string& detail) {
    out_.push_back({t_.key, column, (target_ != t_.key ? "(as " + target_ + ") " : "") + detail});
  }

  sqlite3* db_;
  const manifest_table& t_;
  const renames& names_;
  std::vector<difference>& out_;
  std::string target_;
};

}  // namespace

renames read_renames(const std::string& console) {
  renames names;
  std::istringstream in(console);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t as = line.find("\" is created as \"");
    if (as == std::string::npos) continue;
    const bool table = line.find(": Table \"") != std::string::npos;
    const bool column = line.find(": Column \"") != std::string::npos;
    if (!table && !column) continue;
    // For a column, everything before the marker serves as the table name: EMP: Column "a b" is
    // created as "a_b" gives the key {EMP, a b}. It has to equal the target_ of table_check to be
    // found.
    const std::string context = line.substr(0, line.find(table ? ": Table \"" : ": Column \""));
    std::size_t from = line.find(table ? ": Table \"" : ": Column \"") + 2;
    std::string old_name, new_name;
    if (!quoted_at(line, from, old_name)) continue;
    // Leaves from on the opening quote of the new name.
    from = as + std::string("\" is created as ").size();
    if (!quoted_at(line, from, new_name)) continue;
    if (table) names.tables[old_name] = new_name;
    else names.columns[{context, old_name}] = new_name;
  }
  return names;
}

std::vector<difference> compare_database(const std::string& db_path, const std::vector<manifest_table>& tables,
                                         const renames& names) {
  std::vector<difference> out;
  sqlite3* raw = nullptr;
  if (sqlite3_open_v2(db_path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // A failed open can still hand back a handle that has to be closed; closing a null one does
    // nothing.
    sqlite3_close(raw);
    out.push_back({"*", "*", "the database cannot be opened"});
    return out;
  }
  // Declared ahead of the checks so that it closes last: sqlite3_close refuses while a statement
  // is open, and run() finalizes its own before it returns.
  database db(raw, &sqlite3_close);
  for (const auto& t : tables) table_check(db.get(), t, names, out).run();
  return out;
}

}  // namespace e2e
