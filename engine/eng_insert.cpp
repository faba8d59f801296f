/*
 * Parses an INSERT once into a prepared form and runs that form for one row at a time. Parsing
 * settles the target columns and where each value comes from; a run converts the values into a row
 * of stored cells, fills the columns left out, binds every cell to one SQLite statement and steps
 * it. Streamed values come last, because their bytes are written over a cell that must already
 * exist. The cells are bound in place, so the row must not change between binding and stepping.
 */
#include "engine/eng_insert.h"

#include "engine/eng_catalog.h"
#include "engine/eng_error.h"
#include "engine/eng_lexer.h"
#include "engine/eng_session.h"
#include "engine/eng_text.h"
#include "engine/eng_value.h"
#include "port/sys/spill_file.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {

// Names every column in table order, whichever ones the statement listed, so cell i of the row
// always belongs to parameter i + 1. Quoting aside, a table T of A and B gives INSERT INTO T (A,
// B) VALUES (?, ?).
std::string insert_sql(const table_info& t) {
  std::string sql = "INSERT INTO " + sql_quote(t.name) + " (";
  std::string marks;
  for (std::size_t i = 0; i < t.columns.size(); ++i) {
    sql += (i ? ", " : "") + sql_quote(t.columns[i].name);
    marks += i ? ", ?" : "?";
  }
  return sql + ") VALUES (" + marks + ")";
}

// Returns column positions in the order the values will come. For a table of A, B, C the list (C,
// A) gives 2, 0; without a list the result is 0, 1, 2.
std::vector<int> read_target_columns(token_reader& in, const table_info& t) {
  std::vector<int> out;
  if (!in.accept_symbol("(")) {
    for (std::size_t i = 0; i < t.columns.size(); ++i) out.push_back(static_cast<int>(i));
    return out;
  }
  do {
    std::string name = in.name(904);
    int position = t.find_column(name);
    if (position < 0) throw ora_error::with_text(904, "\"" + name + "\": invalid identifier");
    // Two values for one column would overwrite each other in the row, so a repeated name is
    // refused.
    if (std::find(out.begin(), out.end(), position) != out.end()) throw ora_error(957);
    out.push_back(position);
  } while (in.accept_symbol(","));
  in.expect_symbol(")");
  return out;
}

// A placeholder, or a conversion of one ("TO_NUMBER(:2)", "TO_TIMESTAMP(:3,
// 'mask')"); anything else is a constant expression.
insert_source read_source(token_reader& in, const std::string& user, std::vector<std::string>& placeholders) {
  insert_source out;
  if (in.peek().kind == tok::bind) {
    // The number is the count of placeholders read so far, and a repeated name gets a new number
    // each time. VALUES (:a, 5, :a) gives the sources 0, -1 and 1, where -1 marks the constant.
    out.placeholder = static_cast<int>(placeholders.size());
    placeholders.push_back(ascii_upper(in.next().text));
    return out;
  }
  // Only peeks until the word is known to be a conversion with a placeholder inside; otherwise the
  // tokens are still unread and read_literal below gets the whole expression.
  if (in.peek().kind == tok::word && in.is_symbol("(", 1) && in.peek(2).kind == tok::bind) {
    if (auto how = conversion_named(ascii_upper(in.peek().text))) {
      // Steps over the conversion's name and its opening parenthesis.
      in.next();
      in.next();
      out.placeholder = static_cast<int>(placeholders.size());
      placeholders.push_back(ascii_upper(in.next().text));
      out.how = *how;
      if (in.accept_symbol(",")) {
        const token& mask = in.next();
        // The mask has to be a string literal; a placeholder in its place is refused.
        if (mask.kind != tok::string) throw ora_error(936);
        out.mask = mask.text;
      }
      in.expect_symbol(")");
      return out;
    }
  }
  // Read once, at parse time; each run then converts the same literal for its column.
  out.constant = read_literal(in, user);
  return out;
}

std::vector<insert_source> read_values(token_reader& in, std::size_t expected, const std::string& user,
                                       std::vector<std::string>& placeholders) {
  in.expect_word("VALUES", 926);
  in.expect_symbol("(");
  std::vector<insert_source> out;
  do {
    // Tested before a further value is read, so with two targets the third value raises 913
    // whatever it contains.
    if (out.size() == expected) throw ora_error(913);
    out.push_back(read_source(in, user, placeholders));
  } while (in.accept_symbol(","));
  in.expect_symbol(")");
  if (out.size() < expected) throw ora_error(947);
  return out;
}

// Returns false with nothing consumed when the clause is absent. The placeholder's name goes to
// its own string and not into the list of value placeholders, so it needs no bound value.
bool read_returning(token_reader& in, std::string& placeholder) {
  if (!in.accept_word("RETURNING") && !in.accept_word("RETURN")) return false;
  in.expect_word("ROWID", 904);
  in.expect_word("INTO", 925);
  const token& t = in.next();
  if (t.kind != tok::bind) throw ora_error(1036);
  placeholder = ascii_upper(t.text);
  return true;
}

column_ref column_path(const session& s, const table_info& t, const column_info& c) {
  return {s.owner(), t.name, c.name};
}

// The default is kept as SQL text and is read again for every row that needs it.
literal default_of(const session& s, const column_info& c) {
  if (c.default_text.empty()) return {};
  token_reader in(tokenize(c.default_text));
  return read_literal(in, s.owner());
}

// "UNIQUE constraint failed: T.A, T.B" names the columns; the key over them
// names the error.
[[noreturn]] void throw_unique_violation(session& s, const table_info& t) {
  // Copied first, because the catalog lookups below may use the same connection and replace its
  // message.
  std::string message = sqlite3_errmsg(s.db());
  std::vector<std::string> columns;
  std::string prefix = t.name + ".";
  for (std::size_t at = message.find(prefix); at != std::string::npos; at = message.find(prefix, at)) {
    at += prefix.size();
    // A name runs up to the next ", T." and not to the next comma, so a column name that contains
    // a comma stays whole.
    std::size_t end = message.find(", " + prefix, at);
    columns.push_back(message.substr(at, end == std::string::npos ? std::string::npos : end - at));
  }
  // Both sides are sorted, so the key is found whatever order its columns were declared in. The
  // loops take each key by value, which leaves the catalog's own lists unsorted.
  std::sort(columns.begin(), columns.end());
  std::string name = "?";
  for (key_info k : s.dictionary().constraints_of(t.name)) {
    std::sort(k.columns.begin(), k.columns.end());
    if (k.columns == columns) name = k.name;
  }
  // A unique index made without a constraint is known only to the index list. If that has no match
  // either, the message shows "?" as the name.
  if (name == "?")
    for (key_info k : s.dictionary().indexes_of(t.name)) {
      std::sort(k.columns.begin(), k.columns.end());
      if (k.columns == columns) name = k.name;
    }
  throw ora_error::with_text(1, "unique constraint (" + s.owner() + "." + name + ") violated");
}

// Writes a streamed value's bytes over the zeros its cell was stored with,
// a piece at a time through SQLite's blob handle.
void write_streamed(session& s, const table_info& t, const column_info& c, std::int64_t rowid,
                    const port::spill_file& file) {
  sqlite3_blob* blob = nullptr;
  if (sqlite3_blob_open(s.db(), "main", t.name.c_str(), c.name.c_str(), rowid, 1, &blob) != SQLITE_OK) {
    sqlite3_blob_close(blob);
    throw ora_error::with_text(22990, sqlite3_errmsg(s.db()));
  }
  std::vector<char> piece(64 * 1024);
  // Moves on by the bytes really read, since a read may return less than a full piece. With full
  // reads, 150000 bytes go out at offsets 0, 65536 and 131072.
  for (std::uint64_t at = 0; at < file.size();) {
    const std::size_t n = file.read_at(at, piece.data(), piece.size());
    // The blob handle cannot lengthen a value, so the cell must have been stored at its full size.
    // A read of nothing before the end would loop forever and is treated as a failure.
    if (n == 0 || sqlite3_blob_write(blob, piece.data(), static_cast<int>(n), static_cast<int>(at)) != SQLITE_OK) {
      const std::string why = n == 0 ? std::string("the bound value ended early") : sqlite3_errmsg(s.db());
      sqlite3_blob_close(blob);
      throw ora_error::with_text(22990, why);
    }
    at += n;
  }
  // The handle is released even when closing reports an error, so it must not be closed again.
  if (sqlite3_blob_close(blob) != SQLITE_OK) throw ora_error::with_text(22990, sqlite3_errmsg(s.db()));
}

}  // namespace

prepared_insert prepare_insert(session& s, token_reader& in) {
  in.expect_word("INTO", 925);
  std::string schema;
  std::string name = in.qualified_name(&schema);
  // Only the session's own schema is served; a table qualified with another one is reported as not
  // existing.
  if (!schema.empty() && schema != s.owner()) throw ora_error(942);
  prepared_insert out;
  out.table = s.dictionary().find_table(name);
  if (!out.table || out.table->is_view) throw ora_error(942);
  out.targets = read_target_columns(in, *out.table);
  // Needs the targets first: their count decides between too many and not enough values.
  out.values = read_values(in, out.targets.size(), s.owner(), out.placeholder_names);
  out.placeholders = out.placeholder_names.size();
  out.sqlite_sql = insert_sql(*out.table);
  out.returns_rowid = read_returning(in, out.returning_name);
  in.expect_end();
  return out;
}

insert_result execute_insert(session& s, const prepared_insert& insert,
                             const std::vector<std::optional<literal>>& bound) {
  insert_buffers buffers;
  return execute_insert(s, insert, bound, buffers);
}

insert_result execute_insert(session& s, const prepared_insert& insert,
                             const std::vector<std::optional<literal>>& bound, insert_buffers& buffers) {
  const table_info& t = *insert.table;
  // Every cell of the row is written below; those kept from the last row
  // lend their room.
  std::vector<stored_value>& row = buffers.row;
  // The buffers may come from a row of another table, so the size is set anew; the flags are all
  // cleared, or a column given last time would miss its default.
  row.resize(t.columns.size());
  std::vector<unsigned char>& given = buffers.given;
  given.assign(t.columns.size(), 0);
  for (std::size_t i = 0; i < insert.targets.size(); ++i) {
    const std::size_t target = static_cast<std::size_t>(insert.targets[i]);
    const column_info& c = t.columns[target];
    const insert_source& source = insert.values[i];
    if (source.placeholder < 0) {
      row[target] = store_value(source.constant, c.type, column_path(s, t, c));
    } else {
      const std::size_t at = static_cast<std::size_t>(source.placeholder);
      // An empty optional means the placeholder was never bound. A placeholder bound to NULL holds
      // a null literal and passes.
      if (at >= bound.size() || !bound[at]) throw ora_error(1008);
      const literal& value = *bound[at];
      // NULL skips the conversion and is stored as NULL, whatever the mask.
      if (source.how == conversion::none || value.k == literal::kind::null) {
        store_value(value, c.type, column_path(s, t, c), row[target]);
      } else {
        // A conversion reads the bound value as its text.
        std::string text = value.k == literal::kind::text ? value.text : text_of_literal(value);
        row[target] = store_value(convert_text(source.how, std::move(text), source.mask), c.type, column_path(s, t, c));
      }
    }
    given[target] = 1;
  }
  // The bound and constant values are converted by now, so an error in one of them is thrown
  // before any work is begun.
  s.begin_work();
  for (std::size_t i = 0; i < t.columns.size(); ++i) {
    const column_info& c = t.columns[i];
    // Goes by the flag and not by NULL: an explicit NULL does not bring in the default.
    if (!given[i]) row[i] = store_value(default_of(s, c), c.type, column_path(s, t, c));
    // Applies to a NULL from the statement as well as to a column left out, and must come before
    // the NOT NULL check, which such a key column would otherwise fail.
    if (row[i].is_null() && !t.autofill[i].empty()) {
      row[i].k = stored_value::kind::integer;
      row[i].integer = s.dictionary().next_sequence_value(t.autofill[i]);
    }
    if (row[i].is_null() && !c.nullable)
      throw ora_error::with_text(1400, "cannot insert NULL into (" + column_path(s, t, c).path() + ")");
  }
  sqlite_stmt& stmt = s.cached(insert.sqlite_sql, buffers.statement);
  // The cells stay as they are until the step has run; the cache clears the
  // bindings before the statement is used again.
  for (std::size_t i = 0; i < row.size(); ++i) bind_value_in_place(stmt.get(), static_cast<int>(i + 1), row[i]);
  int rc = sqlite3_step(stmt.get());
  if (rc != SQLITE_DONE) {
    if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) throw_unique_violation(s, t);
    throw_sqlite(s.db(), rc);
  }
  insert_result result;
  // A trigger of the file's own (RAISE(IGNORE)) may drop the row without an
  // error: then no row was written and none has an address to return.
  result.stored = sqlite3_changes(s.db()) > 0;
  // For a dropped row SQLite would still report the rowid of an earlier insert.
  if (result.stored) result.address = {t.object_id, sqlite3_last_insert_rowid(s.db())};
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (row[i].k != stored_value::kind::streamed_blob) continue;
    const std::shared_ptr<const port::spill_file> file = std::move(row[i].stream);
    // The cell is reset even when no row was stored, so that the reused buffers do not hold the
    // spill file until the next row.
    row[i] = stored_value();
    if (!result.stored) continue;
    try {
      write_streamed(s, t, t.columns[i], result.address.rowid, *file);
    } catch (...) {
      // A failed statement leaves nothing behind: not a row of zeros.
      if (!t.row_handle.empty()) {
        sqlite_stmt undo(s.db(), "DELETE FROM " + sql_quote(t.name) + " WHERE " + sql_quote(t.row_handle) + " = ?");
        undo.bind(1, result.address.rowid);
        undo.step();
      }
      throw;
    }
  }
  result.returns_rowid = insert.returns_rowid;
  result.returning_name = insert.returning_name;
  // RETURNING comes after all values: with two value placeholders its own is number 3.
  result.returning_position = insert.placeholders + 1;
  return result;
}

// Nothing is bound, so a value placeholder in the statement raises 1008.
insert_result run_insert(session& s, token_reader& in) { return execute_insert(s, prepare_insert(s, in), {}); }

}  // namespace engine
