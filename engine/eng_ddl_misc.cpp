/*
 * Runs the statements for views, comments, sequences and the auto-increment trigger, and drops
 * indexes. Each one reads its statement to the end and checks its names against the session's
 * catalog before it changes anything. Views and indexes exist both in SQLite and in the catalog,
 * so their routines change the two together, while sequences, triggers and comments are handed to
 * the catalog alone. A failure between two such steps is left for run_ddl to undo.
 */
#include "engine/eng_catalog.h"
#include "engine/eng_cursor.h"
#include "engine/eng_ddl.h"
#include "engine/eng_error.h"
#include "engine/eng_lexer.h"
#include "engine/eng_session.h"
#include "engine/eng_text.h"
#include "port/ole/oracle_number.h"

namespace engine {

namespace {

// The caller picks the error for a foreign schema: 1031 where an object is created, and the
// object's own "does not exist" error where one is looked up or dropped.
std::string own_name(ddl_input& d, int missing_error) {
  std::string schema;
  std::string name = d.in.qualified_name(&schema);
  if (!schema.empty() && schema != d.s.owner()) throw ora_error(missing_error);
  return name;
}

void exec(session& s, const std::string& sql) {
  int rc = sqlite3_exec(s.db(), sql.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw_sqlite(s.db(), rc);
}

std::int64_t read_integer(token_reader& in) {
  // The minus sign is a token of its own, so it is taken before the number.
  bool negative = in.accept_symbol("-");
  const token& t = in.next();
  const auto d = t.kind == tok::number ? oracle_number::parse(t.text) : oracle_number::result{};
  if (t.kind != tok::number || d.error == oracle_number::fault::not_a_number) throw ora_error(1722);
  // The sign is applied before the conversion, because -9223372036854775808 fits an int64 while
  // its positive form does not. A number that yields no int64 becomes the limit on its own side of
  // zero.
  const auto v = d.ok() ? (negative ? oracle_number::negated(d.value) : d.value).to_int64() : std::nullopt;
  return v.value_or(negative ? INT64_MIN : INT64_MAX);
}

// The statement text from `begin` up to `end`, without the blanks that end it.
std::string view_text(std::string_view sql, std::size_t begin, std::size_t end) {
  std::string text(sql.substr(begin, end - begin));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
    text.pop_back();
  return text;
}

// The index of the ")" that closes the "(" at `open`, or tokens.size().
std::size_t closing_parenthesis(const std::vector<token>& tokens, std::size_t open) {
  // Only symbol tokens count, so a parenthesis inside a string literal does not disturb the depth.
  // For (a) union (b) the answer is the first ")", which tells the caller that the outer two do
  // not belong together.
  int depth = 0;
  for (std::size_t i = open; i < tokens.size() && tokens[i].kind != tok::end; ++i) {
    if (tokens[i].kind != tok::symbol) continue;
    if (tokens[i].text == "(") ++depth;
    if (tokens[i].text == ")" && --depth == 0) return i;
  }
  return tokens.size();
}

// Finds the view's closing clause, WITH CHECK OPTION or WITH READ ONLY with
// an optional CONSTRAINT name, outside any parentheses; reads it to the end of
// the statement and returns the index of its first token (the end token when
// there is none). A view in the engine is a SQLite view, which takes no
// INSERT or UPDATE: it is read-only whatever the clause says, so the check
// option has nothing to check and the clause changes nothing.
std::size_t view_clause_start(token_reader& in) {
  const std::vector<token>& t = in.tokens();
  // The bounds check lets the loop below look one token past the current one, even at the end of
  // the list.
  auto word = [&](std::size_t i, std::string_view w) {
    return i < t.size() && t[i].kind == tok::word && iequals_ascii(t[i].text, w);
  };
  int depth = 0;
  std::size_t i = in.position();
  for (; t[i].kind != tok::end; ++i) {
    if (t[i].kind == tok::symbol && t[i].text == "(") ++depth;
    if (t[i].kind == tok::symbol && t[i].text == ")") --depth;
    // A WITH that opens the query begins a common table expression and is passed over by i >
    // in.position(). A later one counts only outside parentheses and with CHECK or READ right
    // after it.
    if (depth == 0 && i > in.position() && word(i, "WITH") && (word(i + 1, "CHECK") || word(i + 1, "READ"))) break;
  }
  // The reader is moved even when no clause was found, so it then stands on the end token.
  in.seek(i);
  if (t[i].kind == tok::end) return i;
  in.next();
  // The loop stopped at CHECK or READ only, so when it is not CHECK, the token skipped by next()
  // is READ.
  if (in.accept_word("CHECK")) in.expect_word("OPTION", 905);
  else in.next(), in.expect_word("ONLY", 905);
  if (in.accept_word("CONSTRAINT")) in.name(904);
  in.expect_end();
  return i;
}

}  // namespace

void create_view(ddl_input d, bool replace) {
  d.in.accept_word("FORCE") || d.in.accept_word("NOFORCE");
  d.in.expect_word("VIEW", 900);
  std::string name = own_name(d, 1031);
  std::vector<std::string> names;
  if (d.in.accept_symbol("(")) {
    do names.push_back(d.in.name(904));
    while (d.in.accept_symbol(","));
    d.in.expect_symbol(")");
  }
  d.in.expect_word("AS");
  // Token positions are kept here because both texts below are cut from the statement by token
  // offsets, which preserves the author's spelling and spacing.
  std::size_t query_start = d.in.position();
  std::size_t query_end = view_clause_start(d.in);
  const std::vector<token>& tokens = d.in.tokens();
  // This text, with any outer parentheses, goes to the catalog. The stripped `query` further down
  // is only what gets translated and run.
  std::string text = view_text(d.sql, tokens[query_start].offset, tokens[query_end].offset);
  // A query wholly in parentheses, as exp writes it, runs without them.
  std::size_t first = query_start, last = query_end;
  // last is one past the final token, so last - 1 is where the matching ")" must be. ((select 1
  // from dual)) loses both pairs in two rounds, while (select ...) union (select ...) keeps its
  // own, since the first "(" closes earlier.
  while (last > first + 1 && tokens[first].kind == tok::symbol && tokens[first].text == "(" &&
         closing_parenthesis(tokens, first) == last - 1)
    ++first, --last;
  std::string query = view_text(d.sql, tokens[first].offset, tokens[last].offset);
  auto kind = d.s.dictionary().object_kind(name);
  // An existing object gives way only when OR REPLACE was written and it is itself a view.
  if (kind && !(replace && *kind == "VIEW")) throw ora_error(955);
  if (kind) {
    // The old view has to go before CREATE VIEW, because SQLite refuses a name already in use.
    exec(d.s, "DROP VIEW " + sql_quote(name));
    d.s.dictionary().remove_table_entries(name);
    d.s.dictionary().remove_object(name);
  } else if (d.s.dictionary().sqlite_name_taken(name)) {
    throw ora_error(955);
  }
  std::string sql = "CREATE VIEW " + sql_quote(name);
  if (!names.empty()) {
    sql += " (";
    for (std::size_t i = 0; i < names.size(); ++i) sql += (i ? ", " : "") + sql_quote(names[i]);
    sql += ")";
  }
  exec(d.s, sql + " AS " + translate_query(d.s, query));
  catalog& cat = d.s.dictionary();
  cat.add_object(name, "VIEW");
  cat.add_view(name, text);
  // The columns are learned by opening a query on the new view, so this must follow CREATE VIEW.
  // Names given in the view's column list are thereby the ones recorded.
  auto described = open_query(d.s, "SELECT * FROM " + sql_quote(name));
  int position = 1;
  for (const result_column& r : described->columns())
    cat.add_column(name, position++, column_info{r.name, r.type, r.nullable, ""});
}

void drop_view(ddl_input d) {
  std::string name = own_name(d, 942);
  d.in.expect_end();
  if (d.s.dictionary().object_kind(name) != std::optional<std::string>("VIEW")) throw ora_error(942);
  exec(d.s, "DROP VIEW " + sql_quote(name));
  d.s.dictionary().remove_table_entries(name);
  d.s.dictionary().remove_object(name);
}

void comment_on(ddl_input d) {
  bool column = d.in.accept_word("COLUMN");
  if (!column) d.in.expect_word("TABLE", 905);
  std::vector<std::string> parts{d.in.name(942)};
  while (d.in.accept_symbol(".")) parts.push_back(d.in.name(904));
  // A table comment needs one part and a column comment two, and one part more is a leading
  // schema. For COLUMN o.t.c there are three parts with wanted 2, so the table is parts[1] and the
  // column is the last.
  std::size_t wanted = column ? 2 : 1;
  if (parts.size() < wanted || parts.size() > wanted + 1) throw ora_error(942);
  if (parts.size() == wanted + 1 && parts.front() != d.s.owner()) throw ora_error(942);
  std::string table = parts[parts.size() - wanted];
  // An empty column name stands for a comment on the table itself.
  std::string column_name = column ? parts.back() : std::string{};
  auto t_ref = d.s.dictionary().require_table(table);
  const table_info& t = *t_ref;
  if (column && t.find_column(column_name) < 0)
    throw ora_error::with_text(904, "\"" + column_name + "\": invalid identifier");
  d.in.expect_word("IS");
  const token& text = d.in.next();
  if (text.kind != tok::string) throw ora_error(1780);
  d.in.expect_end();
  d.s.dictionary().set_comment(table, column_name, text.text);
}

void create_sequence(ddl_input d) {
  std::string name = own_name(d, 1031);
  std::int64_t increment = 1, start = 0;
  bool has_start = false;
  // The limits are held as text because the default maximum has 28 digits, more than an int64 can
  // hold.
  std::string min_value = "1", max_value = "9999999999999999999999999999";
  // The options may come in any order, and a repeated one overrides the earlier. The first unknown
  // word ends the loop and is then refused by expect_end.
  for (;;) {
    if (d.in.accept_word("INCREMENT")) d.in.expect_word("BY"), increment = read_integer(d.in);
    else if (d.in.accept_word("START")) d.in.expect_word("WITH"), start = read_integer(d.in), has_start = true;
    else if (d.in.accept_word("MINVALUE")) min_value = std::to_string(read_integer(d.in));
    else if (d.in.accept_word("MAXVALUE")) {
      const token& t = d.in.peek();
      const auto v = t.kind == tok::number ? oracle_number::parse(t.text) : oracle_number::result{};
      if (t.kind != tok::number || v.error == oracle_number::fault::not_a_number) throw ora_error(1722);
      // MAXVALUE does not go through read_integer, which would cut it down to the int64 limit. A
      // number that cannot be represented is an error here.
      if (!v.ok()) throw ora_error(1426);
      max_value = oracle_number::plain_text(v.value);
      d.in.next();
    } else if (d.in.accept_word("CACHE")) read_integer(d.in);
    else if (!(d.in.accept_word("NOMINVALUE") || d.in.accept_word("NOMAXVALUE") || d.in.accept_word("CYCLE") ||
               d.in.accept_word("NOCYCLE") || d.in.accept_word("NOCACHE") || d.in.accept_word("ORDER") ||
               d.in.accept_word("NOORDER")))
      break;
  }
  d.in.expect_end();
  if (increment == 0) throw ora_error(4002);
  // Without START WITH the sequence starts at its minimum. stoll cannot overflow, as min_value is
  // either "1" or was printed from an int64.
  if (!has_start) start = std::stoll(min_value);
  if (d.s.dictionary().object_kind(name) || d.s.dictionary().sqlite_name_taken(name)) throw ora_error(955);
  d.s.dictionary().add_object(name, "SEQUENCE");
  d.s.dictionary().add_sequence(name, start, increment, min_value, max_value);
}

void drop_sequence(ddl_input d) {
  std::string name = own_name(d, 2289);
  d.in.expect_end();
  if (d.s.dictionary().object_kind(name) != std::optional<std::string>("SEQUENCE")) throw ora_error(2289);
  d.s.dictionary().remove_object(name);
}

void drop_index(ddl_input d) {
  std::string name = own_name(d, 1418);
  d.in.expect_end();
  auto index = d.s.dictionary().find_index(name);
  if (!index) throw ora_error(1418);
  // An index that carries a key constraint may not be dropped by itself, since the key would lose
  // what it rests on.
  for (const key_info& k : d.s.dictionary().constraints_of(index->table))
    if (k.index_name == name) throw ora_error(2429);
  exec(d.s, "DROP INDEX " + sql_quote(index->index_name));
  // The index has rows in two catalog tables, one for itself and one for its columns, and both
  // must be cleared under the same name.
  sqlite_stmt a(d.s.db(), "DELETE FROM _tessaly_indexes WHERE index_name = ?");
  a.bind(1, name).step();
  sqlite_stmt b(d.s.db(), "DELETE FROM _tessaly_ind_columns WHERE index_name = ?");
  b.bind(1, name).step();
}

// The one trigger form the writer makes for an auto-increment column:
// <name> BEFORE INSERT ON <table> FOR EACH ROW WHEN (new.<column> IS NULL)
// BEGIN select <sequence>.nextval into :new.<column> from dual; END;
void create_trigger(ddl_input d, bool replace) {
  auto unsupported = [] { return ora_error(900, "the embedded engine runs only the auto-increment trigger form"); };
  std::string name = own_name(d, 1031);
  // Matches the fixed words in order. The first one that differs raises the unsupported error, so
  // any other trigger body is refused, not half understood.
  auto expect = [&](std::initializer_list<const char*> words) {
    for (const char* w : words)
      if (!d.in.accept_word(w)) throw unsupported();
  };
  expect({"BEFORE", "INSERT", "ON"});
  std::string table = own_name(d, 942);
  expect({"FOR", "EACH", "ROW", "WHEN"});
  d.in.expect_symbol("(");
  expect({"NEW"});
  d.in.expect_symbol(".");
  std::string column = d.in.name(904);
  expect({"IS", "NULL"});
  d.in.expect_symbol(")");
  expect({"BEGIN", "SELECT"});
  std::string sequence = d.in.name(2289);
  d.in.expect_symbol(".");
  expect({"NEXTVAL", "INTO"});
  // The lexer delivers the colon and its word as one bind token, with the dot and the column
  // following as separate tokens.
  if (d.in.next().kind != tok::bind) throw unsupported();
  d.in.expect_symbol(".");
  // The column filled by the sequence must be the one tested for null in the WHEN clause.
  if (d.in.name(904) != column) throw unsupported();
  expect({"FROM", "DUAL"});
  d.in.expect_symbol(";");
  expect({"END"});
  d.in.accept_symbol(";");
  d.in.expect_end();
  auto t_ref = d.s.dictionary().require_table(table);
  const table_info& t = *t_ref;
  if (t.find_column(column) < 0) throw ora_error::with_text(904, "\"" + column + "\": invalid identifier");
  // The sequence has to exist already, so it must be created before its trigger.
  if (d.s.dictionary().object_kind(sequence) != std::optional<std::string>("SEQUENCE")) throw ora_error(2289);
  sqlite_stmt existing(d.s.db(), "SELECT 1 FROM _tessaly_triggers WHERE trigger_name = ?");
  existing.bind(1, name);
  if (existing.step() && !replace) throw ora_error(4081);
  // The parsed parts are stored beside the full statement text.
  d.s.dictionary().add_trigger(name, table, column, sequence, std::string(d.sql));
}

}  // namespace engine
