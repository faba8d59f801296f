/*
 * Runs CREATE TABLE and DROP TABLE. Creation first reads the whole list into memory, columns on
 * one side and keys on the other, then makes the SQLite table, records it in the catalog, and adds
 * the keys last, when every column is known. Dropping goes the same way, SQLite first and the
 * catalog after it. An error halfway is left for run_ddl to undo.
 */
#include "engine/eng_catalog.h"
#include "engine/eng_ddl.h"
#include "engine/eng_error.h"
#include "engine/eng_keys.h"
#include "engine/eng_lexer.h"
#include "engine/eng_session.h"
#include "engine/eng_text.h"
#include "engine/eng_value.h"

#include <algorithm>
#include <unordered_set>

namespace engine {

namespace {

// A key read from the list but not yet made, since a table constraint may name columns that come
// after it. An empty name means the statement gave none.
struct pending_key {
  std::string name;
  bool primary = false;
  std::vector<std::string> columns;
};

// DEFAULT <expression>: checked by reading it, kept as written.
std::string read_default(ddl_input& d) {
  // The text runs from the literal's first token to the start of the next one, or to the end of
  // the statement. DEFAULT 0 NOT NULL is cut as "0 " and trimmed to "0".
  std::size_t start = d.in.peek().offset;
  read_literal(d.in, d.s.owner());
  std::size_t end = d.in.peek().kind == tok::end ? d.sql.size() : d.in.peek().offset;
  std::string text(d.sql.substr(start, end - start));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Column constraints: [CONSTRAINT n] NOT NULL | NULL | PRIMARY KEY | UNIQUE.
void read_column_constraints(ddl_input& d, column_info& c, std::vector<pending_key>& keys) {
  for (;;) {
    // The name is fresh in each round, so it belongs only to the constraint right after it. A name
    // followed by no constraint is error 2253, while an unknown word without a name simply ends
    // the column.
    std::string name;
    if (d.in.accept_word("CONSTRAINT")) name = d.in.name();
    if (d.in.accept_word("NOT")) {
      d.in.expect_word("NULL");
      c.nullable = false;
    } else if (d.in.accept_word("NULL")) {
      c.nullable = true;
    } else if (d.in.accept_word("PRIMARY")) {
      d.in.expect_word("KEY");
      keys.push_back({name, true, {c.name}});
    } else if (d.in.accept_word("UNIQUE")) {
      keys.push_back({name, false, {c.name}});
    } else if (!name.empty()) {
      throw ora_error(2253);
    } else {
      return;
    }
  }
}

column_info read_column(ddl_input& d, std::vector<pending_key>& keys) {
  column_info c;
  // The name must be set before the constraints are read, because an inline PRIMARY KEY or UNIQUE
  // copies it into its pending key.
  c.name = d.in.name(904);
  c.type = parse_type(d.in);
  if (d.in.accept_word("DEFAULT")) c.default_text = read_default(d);
  read_column_constraints(d, c, keys);
  return c;
}

// Unlike read_column_list, this takes no table to check against, because none exists yet.
// create_table checks the names afterwards.
std::vector<std::string> read_names(token_reader& in) {
  std::vector<std::string> out;
  in.expect_symbol("(");
  do out.push_back(in.name(904));
  while (in.accept_symbol(","));
  in.expect_symbol(")");
  return out;
}

bool read_table_constraint(ddl_input& d, std::vector<pending_key>& keys) {
  std::string name;
  // The position is saved so that a CONSTRAINT name already consumed can be given back when no
  // table key follows, and the item is then read as a column.
  std::size_t start = d.in.position();
  if (d.in.accept_word("CONSTRAINT")) name = d.in.name();
  if (d.in.accept_word("PRIMARY")) {
    d.in.expect_word("KEY");
    keys.push_back({name, true, read_names(d.in)});
    return true;
  }
  if (d.in.accept_word("UNIQUE")) {
    keys.push_back({name, false, read_names(d.in)});
    return true;
  }
  d.in.seek(start);
  return false;
}

void check_table_name_free(session& s, const std::string& name) {
  if (s.dictionary().object_kind(name) || s.dictionary().sqlite_name_taken(name)) throw ora_error(955);
  // SQLite reserves this prefix in any mix of case. substr stops at the end of a shorter name, so
  // no length check is needed.
  if (iequals_ascii(std::string_view(name).substr(0, 7), "sqlite_"))
    throw ora_error(955, "names beginning with sqlite_ belong to SQLite");
}

std::string sqlite_table_ddl(const std::string& name, const std::vector<column_info>& columns) {
  std::string sql = "CREATE TABLE " + sql_quote(name) + " (";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    sql += (i ? ", " : "") + sql_quote(columns[i].name);
    // An empty declared type leaves the column without one in SQLite. The Oracle type is kept by
    // the catalog.
    std::string type = sqlite_declared_type(columns[i].type);
    if (!type.empty()) sql += " " + type;
  }
  const std::string handle = row_handle_for(columns);
  // When the row handle is not one of the table's own columns, it is added as INTEGER PRIMARY KEY,
  // which SQLite makes an alias of the rowid.
  if (is_extra_row_column(handle)) sql += ", " + sql_quote(handle) + " INTEGER PRIMARY KEY";
  return sql + ")";
}

// Oracle's limit, checked as the columns are read, before a table of many
// thousands costs anything more.
constexpr std::size_t most_columns = 1000;

}  // namespace

void create_table(ddl_input d) {
  std::string schema;
  std::string name = d.in.qualified_name(&schema);
  if (!schema.empty() && schema != d.s.owner()) throw ora_error(1031);
  std::vector<column_info> columns;
  std::unordered_set<std::string> names;
  std::vector<pending_key> keys;
  d.in.expect_symbol("(");
  do {
    // continue in a do-while jumps to the condition, so the comma after a table constraint is
    // still consumed there.
    if (read_table_constraint(d, keys)) continue;
    // The check comes before the column is read: column 1000 is accepted and column 1001 raises
    // the error.
    if (columns.size() == most_columns) throw ora_error(1792, "table " + name + " has more than 1000 columns");
    column_info c = read_column(d, keys);
    if (!names.insert(c.name).second) throw ora_error(957);
    columns.push_back(std::move(c));
  } while (d.in.accept_symbol(","));
  d.in.expect_symbol(")");
  if (!d.in.at_end()) throw ora_error(922);
  // A list made up of constraints alone gets this far, so the lack of columns needs its own check.
  if (columns.empty()) throw ora_error(904);
  auto is_long = [](const column_info& c) {
    return c.type.kind == ora_kind::long_ || c.type.kind == ora_kind::long_raw;
  };
  // A table may have one LONG or LONG RAW column, the two kinds counted together.
  if (std::count_if(columns.begin(), columns.end(), is_long) > 1) throw ora_error(1754);
  check_table_name_free(d.s, name);
  int rc = sqlite3_exec(d.s.db(), sqlite_table_ddl(name, columns).c_str(), nullptr, nullptr, nullptr);
  // The set above compares names exactly, so "a" and "A" both pass it, but SQLite ignores case and
  // refuses the pair. Only its message tells this failure from others, and it must be read before
  // another call on the connection replaces it.
  if (rc != SQLITE_OK && std::string_view(sqlite3_errmsg(d.s.db())).rfind("duplicate column name", 0) == 0)
    throw ora_error(957, "column names that differ only in case cannot share a table in the embedded engine");
  if (rc != SQLITE_OK) throw_sqlite(d.s.db(), rc);
  catalog& cat = d.s.dictionary();
  cat.add_object(name, "TABLE");
  for (std::size_t i = 0; i < columns.size(); ++i) cat.add_column(name, static_cast<int>(i + 1), columns[i]);
  // Fetched after the add_column calls, so that t holds the new columns the keys are checked
  // against.
  auto t_ref = cat.require_table(name);
  const table_info& t = *t_ref;
  for (const pending_key& k : keys) {
    for (const std::string& c : k.columns)
      if (t.find_column(c) < 0) throw ora_error::with_text(904, "\"" + c + "\": invalid identifier");
    add_key_constraint(d.s, name, k.name, k.primary, k.columns);
  }
}

void drop_table(ddl_input d) {
  std::string schema;
  std::string name = d.in.qualified_name(&schema);
  if (!schema.empty() && schema != d.s.owner()) throw ora_error(942);
  if (d.in.accept_word("CASCADE")) d.in.expect_word("CONSTRAINTS");
  d.in.accept_word("PURGE");
  d.in.expect_end();
  // This also refuses a view of that name, which DROP TABLE must not remove.
  if (d.s.dictionary().object_kind(name) != std::optional<std::string>("TABLE")) throw ora_error(942);
  int rc = sqlite3_exec(d.s.db(), ("DROP TABLE " + sql_quote(name)).c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw_sqlite(d.s.db(), rc);
  d.s.dictionary().remove_table_entries(name);
  d.s.dictionary().remove_object(name);
}

}  // namespace engine
