/*
 * Creates primary and unique keys, plain indexes and foreign keys, and records them in the
 * engine's catalog. Uniqueness is enforced by a SQLite index, while a foreign key is only written
 * to the catalog here. The functions that add something check the request first, then build the
 * SQLite index where one is needed, and write the catalog last, so a duplicate found in existing
 * rows leaves no catalog entry. Their column names must already be known to belong to the table,
 * as those from read_column_list are.
 */
#include "engine/eng_keys.h"

#include "engine/eng_catalog.h"
#include "engine/eng_error.h"
#include "engine/eng_lexer.h"
#include "engine/eng_session.h"

#include <algorithm>

namespace engine {

namespace {

std::string column_list_sql(const std::vector<std::string>& columns) {
  std::string out = "(";
  for (std::size_t i = 0; i < columns.size(); ++i) out += (i ? ", " : "") + sql_quote(columns[i]);
  return out + ")";
}

// SQLite keys a CLOB or BLOB whole, whatever its length, so a key over a
// long text (a VARCHAR2 of more than 2000 characters, made a CLOB) is kept
// and enforced; a LONG or LONG RAW has no key, as in Oracle.
void check_indexable(const table_info& t, const std::vector<std::string>& columns, int error_number) {
  for (const std::string& c : columns) {
    // REQUIRES: each name is a column of the table. The position is used as an index without a
    // test, and a negative one would land far outside the vector.
    const column_info& col = t.columns[static_cast<std::size_t>(t.find_column(c))];
    if (col.type.kind == ora_kind::long_ || col.type.kind == ora_kind::long_raw) throw ora_error(error_number);
  }
}

// Takes copies so that sorting leaves the callers' lists in their declared order. (A, B) and (B,
// A) count as equal.
bool same_set(std::vector<std::string> a, std::vector<std::string> b) {
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}

// Creates the SQLite index; a duplicate key in the rows already there is
// `duplicate_error`.
void create_sqlite_index(session& s, const std::string& sqlite_name, const std::string& table, bool unique,
                         const std::vector<std::string>& columns, int duplicate_error, const std::string& detail) {
  std::string sql = std::string(unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + sql_quote(sqlite_name) + " ON " +
                    sql_quote(table) + " " + column_list_sql(columns);
  int rc = sqlite3_exec(s.db(), sql.c_str(), nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return;
  // The low byte is the primary result code, so this holds with extended codes too:
  // SQLITE_CONSTRAINT_UNIQUE is 2067, and 2067 & 0xFF is 19, SQLITE_CONSTRAINT.
  if ((rc & 0xFF) == SQLITE_CONSTRAINT) throw ora_error(duplicate_error, detail);
  // This code also covers causes other than a name in use, so SQLite's own text goes along as the
  // detail.
  if ((rc & 0xFF) == SQLITE_ERROR) throw ora_error(955, sqlite3_errmsg(s.db()));
  throw_sqlite(s.db(), rc);
}

// A unique index in SQLite accepts any number of NULLs, so a primary key needs this separate look
// at the rows. LIMIT 1 ends each probe at the first NULL found.
void require_not_null(session& s, const std::string& table, const std::vector<std::string>& columns) {
  for (const std::string& c : columns) {
    sqlite_stmt probe(s.db(), "SELECT 1 FROM " + sql_quote(table) + " WHERE " + sql_quote(c) + " IS NULL LIMIT 1");
    if (probe.step()) throw ora_error(1449);
  }
}

void mark_not_null(session& s, const std::string& table, const std::vector<std::string>& columns) {
  auto t_ref = s.dictionary().require_table(table);
  const table_info& t = *t_ref;
  std::vector<column_info> changed;
  for (const std::string& c : columns) {
    column_info col = t.columns[static_cast<std::size_t>(t.find_column(c))];
    // Columns that are already NOT NULL are left out, which saves a catalog write for each.
    if (col.nullable) col.nullable = false, changed.push_back(col);
  }
  for (const column_info& col : changed) s.dictionary().update_column(table, col);
}

}  // namespace

std::vector<std::string> read_column_list(token_reader& in, const table_info& table) {
  std::vector<std::string> out;
  in.expect_symbol("(");
  do {
    std::string name = in.name(904);
    if (table.find_column(name) < 0) throw ora_error::with_text(904, "\"" + name + "\": invalid identifier");
    if (std::find(out.begin(), out.end(), name) != out.end()) throw ora_error(957);
    // The direction is read and not kept: (A DESC, B) returns A, B.
    in.accept_word("ASC") || in.accept_word("DESC");
    out.push_back(name);
  } while (in.accept_symbol(","));
  in.expect_symbol(")");
  return out;
}

// The count is only a starting point, since dropped constraints can leave higher numbers in use.
// With 41 constraints the first try is SYS_C000042, and if that is taken SYS_C000043 follows.
// Index names are tested as well, because a new key's index takes the constraint's name.
std::string generated_constraint_name(session& s) {
  sqlite_stmt n(s.db(), "SELECT count(*) + 1 FROM _tessaly_constraints");
  n.step();
  for (std::int64_t i = n.integer(0);; ++i) {
    std::string name = std::to_string(i);
    name = "SYS_C" + std::string(name.size() < 6 ? 6 - name.size() : 0, '0') + name;
    if (!s.dictionary().find_constraint(name) && !s.dictionary().find_index(name)) return name;
  }
}

void add_key_constraint(session& s, const std::string& table, std::string name, bool primary,
                        const std::vector<std::string>& columns, bool enabled) {
  catalog& cat = s.dictionary();
  auto t_ref = cat.require_table(table);
  const table_info& t = *t_ref;
  check_indexable(t, columns, 2329);
  bool generated = name.empty();
  if (generated) name = generated_constraint_name(s);
  if (cat.find_constraint(name)) throw ora_error(2264);
  auto existing = cat.constraints_of(table);
  for (const key_info& k : existing) {
    // Tested ahead of the column comparison, so repeating the table's primary key raises 2260 and
    // not 2261.
    if (primary && k.type == "P") throw ora_error(2260);
    if ((k.type == "P" || k.type == "U") && same_set(k.columns, columns)) throw ora_error(2261);
  }
  key_info constraint{name, table, primary ? "P" : "U", columns, name};
  // A disabled key is a catalog entry alone: no index is made, the rows are not examined and the
  // columns stay nullable.
  if (!enabled) {
    constraint.index_name.clear();
    constraint.enabled = false;
    cat.add_constraint(constraint, generated);
    return;
  }
  // Runs before the index is created, so a NULL in the rows stops the call with nothing changed.
  if (primary) require_not_null(s, table, columns);
  std::string detail = "(" + s.owner() + "." + name + ")";
  const key_info* reuse = nullptr;
  auto indexes = cat.indexes_of(table);
  // An index serves the key only with the same columns in the same order, unlike the test for
  // duplicate constraints above. The pointer refers into the local list, which has to live as long
  // as it is used.
  for (const key_info& i : indexes)
    if (i.columns == columns) reuse = &i;
  if (reuse) {
    // The catalog names the existing index as the key's own, even when a second, unique one is
    // added in SQLite below.
    constraint.index_name = reuse->name;
    if (reuse->type != "UNIQUE")  // the key is still enforced by SQLite
      create_sqlite_index(s, table + "." + name, table, true, columns, primary ? 2437 : 2299, detail);
  } else {
    // The new index shares the constraint's name, which must therefore be free among the indexes
    // too.
    if (cat.find_index(name)) throw ora_error(955);
    create_sqlite_index(s, table + "." + name, table, true, columns, primary ? 2437 : 2299, detail);
    cat.add_index(key_info{name, table, "UNIQUE", columns, table + "." + name}, generated);
  }
  cat.add_constraint(constraint, generated);
  // Comes last, when the index stands and the key is recorded; a failure before this leaves the
  // columns as they were.
  if (primary) mark_not_null(s, table, columns);
}

void add_index(session& s, const std::string& table, const std::string& name, bool unique,
               const std::vector<std::string>& columns) {
  catalog& cat = s.dictionary();
  auto t_ref = cat.require_table(table);
  const table_info& t = *t_ref;
  if (t.is_view) throw ora_error(1702);
  check_indexable(t, columns, 2327);
  if (cat.find_index(name)) throw ora_error(955);
  // Order matters here: an index on (B, A) is allowed beside one on (A, B).
  for (const key_info& i : cat.indexes_of(table))
    if (i.columns == columns) throw ora_error(1408);
  std::string sqlite_name = table + "." + name;
  create_sqlite_index(s, sqlite_name, table, unique, columns, 1452, "");
  cat.add_index(key_info{name, table, unique ? "UNIQUE" : "NONUNIQUE", columns, sqlite_name}, false);
}

void add_foreign_key(session& s, const std::string& table, std::string name, const std::vector<std::string>& columns,
                     const std::string& parent, const std::vector<std::string>& parent_columns,
                     const std::string& rule) {
  catalog& cat = s.dictionary();
  cat.require_table(parent);
  bool generated = name.empty();
  if (generated) name = generated_constraint_name(s);
  if (cat.find_constraint(name)) throw ora_error(2264);
  if (columns.size() != parent_columns.size()) throw ora_error(2256);
  std::string referenced;
  // The parent columns must be exactly those of one primary or unique key, in any order; part of a
  // key does not count.
  for (const key_info& k : cat.constraints_of(parent))
    if ((k.type == "P" || k.type == "U") && same_set(k.columns, parent_columns)) referenced = k.name;
  if (referenced.empty()) throw ora_error(2270);
  cat.add_constraint(key_info{name, table, "R", columns, ""}, generated);
  // The entry just added lacks the referenced key and the delete rule, so they are set by a second
  // statement. It finds the row by constraint name alone, which relies on the name having been
  // free above.
  sqlite_stmt set(s.db(),
                  "UPDATE _tessaly_constraints SET r_constraint_name = ?, delete_rule = ? WHERE constraint_name = ?");
  set.bind(1, referenced).bind(2, rule).bind(3, name);
  set.step();
}

}  // namespace engine
