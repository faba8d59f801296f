/*
 * Runs ALTER TABLE: it settles that the name is a table of the session's owner, then lets one
 * routine per clause consume the tokens after ADD, MODIFY, ENABLE or DISABLE. Names and
 * definitions come from the session's catalog, and the stored rows are probed only where a column
 * change could conflict with them. The end of the statement is checked last, after the clause has
 * done its work, so a stray trailing word fails a statement whose changes are already made and
 * leaves it to run_ddl to undo them.
 */
#include "engine/eng_catalog.h"
#include "engine/eng_ddl.h"
#include "engine/eng_error.h"
#include "engine/eng_keys.h"
#include "engine/eng_lexer.h"
#include "engine/eng_session.h"
#include "engine/eng_value.h"

#include <algorithm>

namespace engine {

namespace {

// The state words after a constraint: ENABLE / VALIDATE change nothing
// here; DISABLE keeps the key in the catalog without enforcing it.
bool read_enabled(ddl_input& d) {
  // The state words may come in any number and order. The loop stops at the first other word and
  // leaves it unread for the caller.
  bool enabled = true;
  while (true) {
    if (d.in.accept_word("DISABLE")) enabled = false;
    else if (!d.in.accept_word("ENABLE") && !d.in.accept_word("VALIDATE") && !d.in.accept_word("NOVALIDATE")) break;
  }
  return enabled;
}

// The constraint clause after ADD: [CONSTRAINT n] PRIMARY KEY | UNIQUE |
// FOREIGN KEY, then its state words.
void add_constraint(ddl_input& d, const std::string& table) {
  catalog& cat = d.s.dictionary();
  // t refers into what t_ref points to, so t_ref has to stay in scope for as long as t is used.
  auto t_ref = cat.require_table(table);
  const table_info& t = *t_ref;
  std::string name;
  if (d.in.accept_word("CONSTRAINT")) name = d.in.name();
  // PRIMARY is consumed by this test but UNIQUE is only looked at. The accept_word below then
  // consumes UNIQUE and tells the two apart, as it finds nothing to accept after PRIMARY.
  if (d.in.accept_word("PRIMARY") || d.in.is_word("UNIQUE")) {
    const bool primary = !d.in.accept_word("UNIQUE");
    if (primary) d.in.expect_word("KEY");
    std::vector<std::string> columns = read_column_list(d.in, t);
    // read_enabled runs as an argument, so the state words are read before the key is made. The
    // return keeps them from being read a second time at the end.
    add_key_constraint(d.s, table, name, primary, columns, read_enabled(d));
    return;
  } else if (d.in.accept_word("FOREIGN")) {
    d.in.expect_word("KEY");
    std::vector<std::string> columns = read_column_list(d.in, t);
    d.in.expect_word("REFERENCES");
    std::string parent = d.in.qualified_name(nullptr);
    std::vector<std::string> parent_columns = read_column_list(d.in, *cat.require_table(parent));
    // The rule stays NO ACTION unless ON DELETE follows, and after that only CASCADE or SET NULL
    // is taken.
    std::string rule = "NO ACTION";
    if (d.in.accept_word("ON")) {
      d.in.expect_word("DELETE");
      if (d.in.accept_word("CASCADE")) rule = "CASCADE";
      else d.in.expect_word("SET"), d.in.expect_word("NULL"), rule = "SET NULL";
    }
    add_foreign_key(d.s, table, name, columns, parent, parent_columns, rule);
  } else if (d.in.is_word("CHECK")) {
    throw ora_error(900, "the embedded engine does not run CHECK constraints");
  } else {
    throw ora_error(902);
  }
  read_enabled(d);
}

// Asks for one row at most, so the probe ends at the first value found. An empty table counts as
// having no values.
bool column_has_values(session& s, const std::string& table, const std::string& column) {
  sqlite_stmt probe(s.db(),
                    "SELECT 1 FROM " + sql_quote(table) + " WHERE " + sql_quote(column) + " IS NOT NULL LIMIT 1");
  return probe.step();
}

bool column_has_nulls(session& s, const std::string& table, const std::string& column) {
  sqlite_stmt probe(s.db(), "SELECT 1 FROM " + sql_quote(table) + " WHERE " + sql_quote(column) + " IS NULL LIMIT 1");
  return probe.step();
}

// A change of type keeps the values only when it widens the same kind.
bool widens(const ora_type& from, const ora_type& to) {
  // A change of kind never widens, so modify_column allows it only for a column without values.
  if (from.kind != to.kind) return false;
  if (from.is_character() || from.kind == ora_kind::raw) return to.length >= from.length;
  // A negative precision in the target takes any source number. Otherwise the scale must match and
  // the precision may not shrink: (5,2) to (8,2) widens, (5,2) to (8,3) does not, because its
  // scale differs.
  if (from.kind == ora_kind::number)
    return to.precision < 0 || (from.precision >= 0 && to.scale == from.scale && to.precision >= from.precision);
  return type_source(from) == type_source(to);
}

bool in_primary_key(session& s, const std::string& table, const std::string& column) {
  for (const key_info& k : s.dictionary().constraints_of(table))
    if (k.type == "P" && std::find(k.columns.begin(), k.columns.end(), column) != k.columns.end()) return true;
  return false;
}

void modify_column(ddl_input& d, const std::string& table) {
  auto t_ref = d.s.dictionary().require_table(table);
  const table_info& t = *t_ref;
  std::string name = d.in.name(904);
  int position = t.find_column(name);
  if (position < 0) throw ora_error::with_text(904, "\"" + name + "\": invalid identifier");
  // A copy is edited and handed to update_column at the very end, so an error on the way leaves
  // this column's catalog entry as it was.
  column_info c = t.columns[static_cast<std::size_t>(position)];
  // The type is optional, as in MODIFY (c NOT NULL). The three words are ruled out first so that
  // they are not read as the name of a type.
  if (!d.in.is_word("DEFAULT") && !d.in.is_word("NULL") && !d.in.is_word("NOT") && d.in.at_name()) {
    ora_type type = parse_type(d.in);
    // The tests run from cheap to costly: the table is searched only when the type really changes
    // and does not widen.
    if (type_source(type) != type_source(c.type) && !widens(c.type, type) && column_has_values(d.s, table, name))
      throw ora_error(1439);
    c.type = type;
  }
  if (d.in.accept_word("DEFAULT")) {
    // The literal is read to check it and to find where it ends, while the text kept is cut from
    // the statement. For DEFAULT 5 NOT NULL the cut runs up to NOT, giving "5 ", and the trailing
    // blank is then dropped.
    std::size_t start = d.in.peek().offset;
    read_literal(d.in, d.s.owner());
    std::size_t end = d.in.peek().kind == tok::end ? d.sql.size() : d.in.peek().offset;
    c.default_text = std::string(d.sql.substr(start, end - start));
    while (!c.default_text.empty() && c.default_text.back() == ' ') c.default_text.pop_back();
  }
  if (d.in.accept_word("NOT")) {
    d.in.expect_word("NULL");
    if (!c.nullable) throw ora_error(1442);
    // Rows already stored must meet the new rule, so a single null is enough to refuse NOT NULL.
    if (column_has_nulls(d.s, table, name)) throw ora_error(2296);
    c.nullable = false;
  } else if (d.in.accept_word("NULL")) {
    // A primary key column may not become nullable, and NULL on a column that is nullable already
    // is an error too, not a no-op.
    if (c.nullable || in_primary_key(d.s, table, name)) throw ora_error(1451);
    c.nullable = true;
  }
  d.s.dictionary().update_column(table, c);
}

void modify(ddl_input& d, const std::string& table) {
  if (!d.in.accept_symbol("(")) return modify_column(d, table);
  // Each column is written to the catalog before the next one is read, so an error in a later
  // column comes after earlier ones have changed.
  do modify_column(d, table);
  while (d.in.accept_symbol(","));
  d.in.expect_symbol(")");
}

void switch_constraint(ddl_input& d, const std::string& table) {
  d.in.expect_word("CONSTRAINT", 1735);
  std::string name = d.in.name();
  auto k = d.s.dictionary().find_constraint(name);
  if (!k || k->table != table) throw ora_error(2431);
}

}  // namespace

void alter_table(ddl_input d) {
  std::string schema;
  std::string table = d.in.qualified_name(&schema);
  if (!schema.empty() && schema != d.s.owner()) throw ora_error(942);
  // object_kind may hold nothing, and an empty optional differs from "TABLE", so an unknown name
  // and a view both end in 942.
  if (d.s.dictionary().object_kind(table) != std::optional<std::string>("TABLE")) throw ora_error(942);
  if (d.in.accept_word("ADD")) {
    add_constraint(d, table);
  } else if (d.in.accept_word("MODIFY")) {
    modify(d, table);
  } else if (d.in.accept_word("ENABLE") || d.in.accept_word("DISABLE")) {
    switch_constraint(d, table);
  } else {
    throw ora_error(1735);
  }
  d.in.expect_end();
}

}  // namespace engine
