#include "engine/eng_cursor.h"

#include "engine/eng_error.h"
#include "engine/eng_lexer.h"
#include "engine/eng_rowid.h"
#include "engine/eng_session.h"
#include "engine/eng_text.h"

#include <cctype>
#include <memory>

namespace engine {

namespace {

bool plain_word(std::string_view w) {
  for (char c : w)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// The table a query reads when it reads exactly one (FROM name, then WHERE,
// ORDER, GROUP, FOR or the end), else empty.
std::string single_table(const std::vector<token>& t, std::size_t from, std::size_t* after) {
  std::size_t i = from + 1;
  auto name_at = [&](std::size_t k) { return t[k].kind == tok::word ? ascii_upper(t[k].text) : t[k].text; };
  if (t[i].kind != tok::word && t[i].kind != tok::quoted) return {};
  std::string name = name_at(i);
  if (t[i + 1].kind == tok::symbol && t[i + 1].text == "." &&
      (t[i + 2].kind == tok::word || t[i + 2].kind == tok::quoted)) {
    i += 2;
    name = name_at(i);
  }
  const token& next = t[i + 1];
  bool ends = next.kind == tok::end ||
              (next.kind == tok::word && (iequals_ascii(next.text, "WHERE") || iequals_ascii(next.text, "ORDER") ||
                                          iequals_ascii(next.text, "GROUP") || iequals_ascii(next.text, "FOR")));
  if (!ends) return {};
  *after = i;
  return name;
}

struct translation {
  std::string sql;
  std::string table;       // the one user table read, or empty
  std::string row_handle;  // that table's name for its rowid
  int rowid_column = -1;
};

class query_translator {
 public:
  query_translator(session& s, std::vector<token> tokens, bool with_rowid)
      : s_(s), t_(std::move(tokens)), with_rowid_(with_rowid) {}

  translation run() {
    if (!(word_at(0, "SELECT") || word_at(0, "WITH"))) throw ora_error(900);
    if (!word_at(0, "WITH")) check_from_tables();
    find_single_table();
    int depth = 0;
    for (i_ = 0; t_[i_].kind != tok::end; ++i_) {
      const token& k = t_[i_];
      if (k.kind == tok::symbol && k.text == ";") throw ora_error(911);
      if (k.kind == tok::symbol && k.text == "(") ++depth;
      if (k.kind == tok::symbol && k.text == ")") {
        if (depth == order_depth_) end_order_item(true);
        --depth;
      }
      if (depth == 0 && word_at(i_, "FOR") && word_at(i_ + 1, "UPDATE")) break;
      if (depth == order_depth_ && (k.text == "," || is_order_end(i_)) && k.kind != tok::string)
        end_order_item(k.text != ",");
      if (depth == 0 && i_ == from_ && hidden_rowid_) append(", " + sql_quote(row_handle_));
      if (depth == 0 && is_select_star(i_) && !extra_row_column_columns_.empty()) {
        append(extra_row_column_columns_);
        continue;
      }
      emit(k);
      track_order(depth);
    }
    if (order_depth_ >= 0) end_order_item(true);
    return out_;
  }

 private:
  bool is_order_end(std::size_t i) const {
    for (const char* w : {"FOR", "UNION", "MINUS", "INTERSECT", "LIMIT", "FETCH", "OFFSET"})
      if (word_at(i, w)) return true;
    return false;
  }

  void track_order(int depth) {
    if (word_at(i_, "BY") && i_ > 0 && word_at(i_ - 1, "ORDER")) {
      order_depth_ = depth;
      item_desc_ = item_nulls_ = false;
    } else if (depth == order_depth_) {
      if (word_at(i_, "DESC")) item_desc_ = true;
      if (word_at(i_, "NULLS")) item_nulls_ = true;
    }
  }

  // Closes one ORDER BY item; `last` when the list ends with it.
  void end_order_item(bool last) {
    if (order_depth_ < 0) return;
    if (!item_nulls_) append(item_desc_ ? "NULLS FIRST" : "NULLS LAST");
    item_desc_ = item_nulls_ = false;
    if (last) order_depth_ = -1;
  }

  bool word_at(std::size_t i, std::string_view w) const {
    return i < t_.size() && t_[i].kind == tok::word && iequals_ascii(t_[i].text, w);
  }

  std::string name_at(std::size_t i) const { return t_[i].kind == tok::word ? ascii_upper(t_[i].text) : t_[i].text; }
  bool is_name(std::size_t i) const { return t_[i].kind == tok::word || t_[i].kind == tok::quoted; }
  bool symbol_at(std::size_t i, std::string_view s) const { return t_[i].kind == tok::symbol && t_[i].text == s; }

  // Oracle tells table names apart by case, SQLite does not: every table a
  // FROM list names must exist under exactly that name.
  void check_from_tables() const {
    for (std::size_t i = 0; t_[i].kind != tok::end; ++i) {
      if (!word_at(i, "FROM") && !word_at(i, "JOIN")) continue;
      std::size_t k = i + 1;
      for (;;) {
        if (!is_name(k)) break;  // a subquery or something SQLite will judge
        std::string schema, name = name_at(k);
        if (symbol_at(k + 1, ".") && is_name(k + 2)) schema = name, name = name_at(k + 2), k += 2;
        check_table(schema, name);
        ++k;
        if (is_name(k) && !is_clause_word(k)) ++k;  // an alias
        if (!symbol_at(k, ",")) break;
        ++k;
      }
    }
  }

  bool is_clause_word(std::size_t i) const {
    for (const char* w : {"WHERE", "GROUP", "ORDER", "HAVING", "FOR", "UNION", "MINUS", "INTERSECT", "JOIN", "INNER",
                          "LEFT", "RIGHT", "FULL", "CROSS", "ON", "CONNECT", "START"})
      if (word_at(i, w)) return true;
    return false;
  }

  void check_table(const std::string& schema, const std::string& name) const {
    bool dictionary_owner = schema.empty() || schema == "SYS" || schema == "PUBLIC";
    if (dictionary_owner && catalog::is_dictionary_view(name)) return;
    if (!schema.empty() && schema != s_.owner()) throw ora_error(942);
    auto kind = s_.dictionary().object_kind(name);
    if (!kind || (*kind != "TABLE" && *kind != "VIEW")) throw ora_error(942);
  }

  // True when each result row is one row of the table (no DISTINCT, no
  // grouping, no set operation), so that it can carry that row's rowid.
  bool rows_are_table_rows() const {
    if (word_at(1, "DISTINCT") || word_at(1, "UNIQUE")) return false;
    int depth = 0;
    for (std::size_t i = 0; t_[i].kind != tok::end; ++i) {
      if (t_[i].kind == tok::symbol) depth += t_[i].text == "(" ? 1 : t_[i].text == ")" ? -1 : 0;
      if (depth == 0 && (word_at(i, "GROUP") || word_at(i, "UNION") || word_at(i, "MINUS") || word_at(i, "INTERSECT")))
        return false;
    }
    return true;
  }

  void find_single_table() {
    int depth = 0;
    for (std::size_t i = 0; t_[i].kind != tok::end; ++i) {
      if (t_[i].kind == tok::symbol) depth += t_[i].text == "(" ? 1 : t_[i].text == ")" ? -1 : 0;
      if (depth != 0 || !word_at(i, "FROM")) continue;
      from_ = i;
      std::size_t after = 0;
      std::string name = single_table(t_, i, &after);
      auto table = name.empty() ? nullptr : s_.dictionary().find_table(name);
      if (table && !table->is_view) {
        object_id_ = table->object_id;
        row_handle_ = table->row_handle;
        if (with_rowid_ && rows_are_table_rows() && !row_handle_.empty())
          out_.table = name, out_.row_handle = row_handle_, hidden_rowid_ = true;
        if (is_extra_row_column(row_handle_)) extra_row_column_columns_ = column_list(*table);
      }
      return;
    }
  }

  // The * of the select list (not a product, not COUNT(*)).
  bool is_select_star(std::size_t i) const {
    return symbol_at(i, "*") && i > 0 &&
           (word_at(i - 1, "SELECT") || word_at(i - 1, "DISTINCT") || word_at(i - 1, "ALL") ||
            word_at(i - 1, "UNIQUE"));
  }

  // The table's Oracle columns, for a * that must not show the engine's own.
  static std::string column_list(const table_info& t) {
    std::string list;
    for (const column_info& c : t.columns) list += (list.empty() ? "" : ", ") + sql_quote(c.name);
    return list;
  }

  void emit(const token& k) {
    switch (k.kind) {
      case tok::word: return emit_word(k);
      case tok::quoted: return emit_name(k.text);
      case tok::string:
        if (k.text.empty()) return append("NULL");
        return append("'" + escape(k.text) + "'");
      case tok::number: {
        // SQLite knows no binary suffix: 1.5d is the number 1.5 there.
        const char last = k.text.empty() ? '0' : static_cast<char>(k.text.back() | 0x20);
        if (last == 'd' || last == 'f') return append(k.text.substr(0, k.text.size() - 1));
        return append(k.text);
      }
      case tok::bind: return append(":" + k.text);
      case tok::symbol:
        // SQLite divides two integers with truncation (7/2 is 3); Oracle's
        // NUMBER division does not. Multiplying the dividend by 1.0 first
        // keeps the operator's precedence and makes the division a real
        // one, whatever its operands.
        if (k.text == "/") {
          append("*");
          append("1.0");
          return append("/");
        }
        return append(k.text == "^=" ? "<>" : k.text);
      case tok::end: return;
    }
  }

  void emit_word(const token& k) {
    std::string w = ascii_upper(k.text);
    if (is_dropped_qualifier(w)) {
      ++i_;  // the "."
      return;
    }
    if (w == "ROWID" && t_[i_ + 1].text == "=" && t_[i_ + 2].kind == tok::string) {
      emit_rowid_test(t_[i_ + 2].text);
      i_ += 2;
      return;
    }
    // Oracle's NVL is SQLite's IFNULL: a view that uses it answers.
    if (w == "NVL" && symbol_at(i_ + 1, "(")) return append("IFNULL");
    if (plain_word(w)) return append(w);
    emit_name(w);
  }

  // SYS.USER_VIEWS, or OWNER.TABLE in a FROM list: the dictionary and the
  // schema's own tables are known without the owner's name.
  bool is_dropped_qualifier(const std::string& w) const {
    if (!(t_[i_ + 1].kind == tok::symbol && t_[i_ + 1].text == ".")) return false;
    if (t_[i_ + 2].kind != tok::word && t_[i_ + 2].kind != tok::quoted) return false;
    if (w == "SYS" || w == "PUBLIC") return true;
    if (w != s_.owner() || i_ == 0) return false;
    const token& before = t_[i_ - 1];
    return (before.kind == tok::word && (iequals_ascii(before.text, "FROM") || iequals_ascii(before.text, "JOIN"))) ||
           (before.kind == tok::symbol && before.text == ",");
  }

  void emit_rowid_test(const std::string& text) {
    auto address = decode_rowid(text);
    if (!address) throw ora_error(1410);
    if (address->object_id != object_id_ || row_handle_.empty()) return append("0 = 1");
    append(sql_quote(row_handle_) + " = " + std::to_string(address->rowid));
  }

  void emit_name(const std::string& name) { append(sql_quote(name)); }

  static std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
      if (c == '\'') out += '\'';
      out += c;
    }
    return out;
  }

  // Tokens are joined the way Oracle names an expression column (COUNT(*),
  // A.B), with a blank wherever joining could change the meaning.
  void append(const std::string& piece) {
    if (!out_.sql.empty() && needs_blank(last_, piece)) out_.sql += ' ';
    out_.sql += piece;
    last_ = piece;
  }

  static bool needs_blank(const std::string& before, const std::string& after) {
    auto tight = [](const std::string& p) { return p == "(" || p == ")" || p == "," || p == "."; };
    if (after == "(")
      return !(std::isalnum(static_cast<unsigned char>(before.back())) || before.back() == '"' ||
               before.back() == '_' || before.back() == '$');
    if (tight(after) || before == "(" || before == ".") return false;
    return true;
  }

  session& s_;
  std::vector<token> t_;
  std::size_t i_ = 0;
  std::size_t from_ = static_cast<std::size_t>(-1);
  std::int64_t object_id_ = -1;
  bool with_rowid_;
  bool hidden_rowid_ = false;
  std::string row_handle_;                // of the one table read, or empty
  std::string extra_row_column_columns_;  // what * stands for when the table has that column
  translation out_;
  std::string last_;
  // ORDER BY at paren depth order_depth_: Oracle sorts NULLs last when
  // ascending and first when descending; SQLite does the opposite.
  int order_depth_ = -1;
  bool item_desc_ = false, item_nulls_ = false;
};

ora_type named_type(ora_kind kind, int length = 0) {
  ora_type t;
  t.kind = kind;
  t.length = length;
  return t;
}

// Columns of the engine's catalog tables, as the dictionary describes them.
ora_type catalog_column_type(const std::string& column) {
  static const char* const numbers[] = {"column_id",    "data_length", "data_precision",  "data_scale",
                                        "char_length",  "position",    "column_position", "object_id",
                                        "increment_by", "last_number", "min_value",       "max_value"};
  for (const char* n : numbers)
    if (column == n) return named_type(ora_kind::number);
  if (column == "data_default" || column == "text") return named_type(ora_kind::long_);
  if (column == "data_type") return named_type(ora_kind::varchar2, 106);
  if (column == "comments") return named_type(ora_kind::varchar2, 4000);
  return named_type(ora_kind::varchar2, 30);
}

// A result column that no table column stands behind (an expression).
ora_type expression_type(const std::string& name) {
  for (const char* f : {"COUNT(", "SUM(", "AVG(", "LENGTH(", "TEXT_LENGTH"})
    if (name.rfind(f, 0) == 0) return named_type(ora_kind::number);
  if (name == "BANNER") return named_type(ora_kind::varchar2, 80);
  return named_type(ora_kind::varchar2, 4000);
}

result_column describe_column(session& s, sqlite3_stmt* stmt, int i) {
  result_column c;
  c.name = sqlite3_column_name(stmt, i);
  const char* table = sqlite3_column_table_name(stmt, i);
  const char* origin = sqlite3_column_origin_name(stmt, i);
  if (!table || !origin) {
    c.type = expression_type(c.name);
    return c;
  }
  std::string table_name(table);
  if (iequals_ascii(std::string_view(table_name).substr(0, catalog_prefix.size()), catalog_prefix)) {
    c.type = catalog_column_type(origin);
    return c;
  }
  auto info = s.dictionary().find_table(table_name);
  int position = info ? info->find_column(origin) : -1;
  if (position < 0) {
    c.type = expression_type(c.name);
    return c;
  }
  c.type = info->columns[static_cast<std::size_t>(position)].type;
  c.nullable = info->columns[static_cast<std::size_t>(position)].nullable;
  return c;
}

// SQLite's complaint about a query, in Oracle's words.
[[noreturn]] void throw_query_error(sqlite3* db, int rc) {
  std::string message = sqlite3_errmsg(db);
  auto starts = [&](const char* p) { return message.rfind(p, 0) == 0; };
  auto rest = [&](const char* p) { return message.substr(std::string_view(p).size()); };
  if (starts("no such table: ")) throw ora_error(942, rest("no such table: "));
  if (starts("no such column: "))
    throw ora_error::with_text(904, "\"" + rest("no such column: ") + "\": invalid identifier");
  if (starts("no such function: "))
    throw ora_error::with_text(904, "\"" + rest("no such function: ") + "\": invalid identifier");
  if (message.find("syntax error") != std::string::npos) throw ora_error(900, message);
  throw_sqlite(db, rc);
}

}  // namespace

std::unique_ptr<cursor> open_query(session& owner, const std::string& sql) {
  translation t = query_translator(owner, tokenize(sql), true).run();
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(owner.db(), t.sql.c_str(), static_cast<int>(t.sql.size()), &raw, &tail);
  if (rc != SQLITE_OK) throw_query_error(owner.db(), rc);
  sqlite_stmt stmt = sqlite_stmt::adopt(raw);
  if (tail && *tail) throw ora_error(933);
  int count = sqlite3_column_count(raw);
  int rowid_column = t.table.empty() ? -1 : count - 1;
  int visible = rowid_column < 0 ? count : count - 1;
  std::vector<result_column> columns;
  for (int i = 0; i < visible; ++i) columns.push_back(describe_column(owner, raw, i));
  return std::make_unique<cursor>(owner, std::move(stmt), std::move(columns), t.table, t.row_handle, rowid_column);
}

std::string translate_query(session& owner, const std::string& sql) {
  return query_translator(owner, tokenize(sql), false).run().sql;
}

}  // namespace engine
