/*
 * Runs UPDATE and DELETE statements made of simple column = literal terms joined by AND. Each
 * statement is parsed to its end against the catalog, with literals converted to stored values on
 * the way, and then rebuilt as SQLite text with numbered parameters. Both entry points finish in
 * run, which starts the session's work, binds the values by position and returns the number of
 * rows changed.
 */
#include "engine/eng_update.h"

#include "engine/eng_catalog.h"
#include "engine/eng_error.h"
#include "engine/eng_lexer.h"
#include "engine/eng_session.h"
#include "engine/eng_value.h"

#include <memory>

namespace engine {

namespace {

struct assignment {
  int column;
  stored_value value;
};

// A schema prefix must equal the session's owner, and a view is refused with the same 942 as a
// missing table.
std::shared_ptr<const table_info> target_table(session& s, token_reader& in) {
  std::string schema;
  std::string name = in.qualified_name(&schema);
  if (!schema.empty() && schema != s.owner()) throw ora_error(942);
  auto t = s.dictionary().find_table(name);
  if (!t || t->is_view) throw ora_error(942);
  return t;
}

// column = literal, converted for the column.
assignment read_assignment(session& s, token_reader& in, const table_info& t) {
  std::string name = in.name(904);
  int position = t.find_column(name);
  if (position < 0) throw ora_error::with_text(904, "\"" + name + "\": invalid identifier");
  in.expect_symbol("=", 927);
  const column_info& c = t.columns[static_cast<std::size_t>(position)];
  // WHERE literals take this path too, so a test value is converted for its column just as a value
  // to be stored is.
  return {position, store_value(read_literal(in, s.owner()), c.type, column_ref{s.owner(), t.name, c.name})};
}

std::vector<assignment> read_where(session& s, token_reader& in, const table_info& t) {
  std::vector<assignment> out;
  if (!in.accept_word("WHERE")) return out;
  do out.push_back(read_assignment(s, in, t));
  while (in.accept_word("AND"));
  return out;
}

// " WHERE a = ?n AND b IS NULL ..." from `first` on; a NULL never matches.
std::string where_sql(const table_info& t, const std::vector<assignment>& tests, int first) {
  std::string sql;
  for (std::size_t i = 0; i < tests.size(); ++i)
    sql += (i ? " AND " : " WHERE ") + sql_quote(t.columns[static_cast<std::size_t>(tests[i].column)].name) + " = ?" +
           std::to_string(first + static_cast<int>(i));
  return sql;
}

unsigned run(session& s, const table_info& t, const std::string& sql, const std::vector<assignment>& values) {
  s.begin_work();
  sqlite_stmt stmt(s.db(), sql);
  for (std::size_t i = 0; i < values.size(); ++i) bind_value(stmt.get(), static_cast<int>(i + 1), values[i].value);
  int rc = sqlite3_step(stmt.get());
  // These are extended result codes, so the match depends on the connection having them switched
  // on.
  if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
    throw ora_error::with_text(1, "unique constraint violated in " + t.name);
  if (rc != SQLITE_DONE) throw_sqlite(s.db(), rc);
  return static_cast<unsigned>(sqlite3_changes(s.db()));
}

}  // namespace

unsigned run_update(session& s, token_reader& in) {
  auto t = target_table(s, in);
  in.expect_word("SET", 971);
  std::vector<assignment> sets;
  do sets.push_back(read_assignment(s, in, *t));
  while (in.accept_symbol(","));
  std::vector<assignment> tests = read_where(s, in, *t);
  in.expect_end();
  std::string sql = "UPDATE " + sql_quote(t->name) + " SET ";
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const column_info& c = t->columns[static_cast<std::size_t>(sets[i].column)];
    // Checked before any SQL runs, so the error comes even when no row would match.
    if (sets[i].value.is_null() && !c.nullable)
      throw ora_error::with_text(1407, "cannot update (" + column_ref{s.owner(), t->name, c.name}.path() + ") to NULL");
    sql += (i ? ", " : "") + sql_quote(c.name) + " = ?" + std::to_string(i + 1);
  }
  sql += where_sql(*t, tests, static_cast<int>(sets.size()) + 1);
  // Tests go after the SET values because run binds element i to parameter i + 1, the order the
  // SQL was numbered in.
  sets.insert(sets.end(), tests.begin(), tests.end());
  return run(s, *t, sql, sets);
}

unsigned run_delete(session& s, token_reader& in) {
  in.accept_word("FROM");
  auto t = target_table(s, in);
  std::vector<assignment> tests = read_where(s, in, *t);
  // Leftover tokens are refused before anything is deleted. Without a WHERE clause the statement
  // covers the whole table.
  in.expect_end();
  return run(s, *t, "DELETE FROM " + sql_quote(t->name) + where_sql(*t, tests, 1), tests);
}

}  // namespace engine
