// sql_lint: a small tokenizer of Oracle SQL and the checks over its tokens.
#include "test/oracle_limits/sql_lint.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <string_view>

namespace sql_lint {

namespace {

constexpr std::size_t largest_literal_bytes = 4000;

struct token {
  enum class kind { word, quoted, text, number, placeholder, punct };
  kind k = kind::punct;
  std::string text;  // word: upper-case; quoted, text: what stands between the quotes
  bool national = false;
};

using tokens = std::vector<token>;

bool is_word_start(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool is_word_char(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80; }

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

tokens tokenize(const std::string& sql) {
  tokens out;
  std::size_t i = 0;
  const std::size_t n = sql.size();
  auto quoted_until = [&](char quote, std::size_t from, bool doubled) {
    std::size_t j = from;
    while (j < n) {
      if (sql[j] == quote) {
        if (doubled && j + 1 < n && sql[j + 1] == quote) {
          j += 2;
          continue;
        }
        break;
      }
      ++j;
    }
    return j;  // at the closing quote, or n
  };
  while (i < n) {
    const auto c = static_cast<unsigned char>(sql[i]);
    if (std::isspace(c)) {
      ++i;
    } else if (sql.compare(i, 2, "/*") == 0) {
      const std::size_t end = sql.find("*/", i + 2);
      i = end == std::string::npos ? n : end + 2;
    } else if (sql.compare(i, 2, "--") == 0) {
      const std::size_t end = sql.find('\n', i);
      i = end == std::string::npos ? n : end + 1;
    } else if (c == '"') {
      const std::size_t end = quoted_until('"', i + 1, false);
      out.push_back({token::kind::quoted, sql.substr(i + 1, end - i - 1)});
      i = end + 1;
    } else if ((c == 'N' || c == 'n') && i + 1 < n && sql[i + 1] == '\'') {
      const std::size_t end = quoted_until('\'', i + 2, true);
      out.push_back({token::kind::text, sql.substr(i + 2, end - i - 2), true});
      i = end + 1;
    } else if (c == '\'') {
      const std::size_t end = quoted_until('\'', i + 1, true);
      out.push_back({token::kind::text, sql.substr(i + 1, end - i - 1)});
      i = end + 1;
    } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(sql[i + 1])))) {
      std::size_t j = i;
      while (j < n && (std::isdigit(static_cast<unsigned char>(sql[j])) || sql[j] == '.')) ++j;
      if (j < n && (sql[j] == 'e' || sql[j] == 'E')) {
        ++j;
        if (j < n && (sql[j] == '+' || sql[j] == '-')) ++j;
        while (j < n && std::isdigit(static_cast<unsigned char>(sql[j]))) ++j;
      }
      if (j < n && std::string_view("fFdD").find(sql[j]) != std::string_view::npos) ++j;
      out.push_back({token::kind::number, sql.substr(i, j - i)});
      i = j;
    } else if (c == ':' && i + 1 < n && is_word_char(static_cast<unsigned char>(sql[i + 1]))) {
      std::size_t j = i + 1;
      while (j < n && is_word_char(static_cast<unsigned char>(sql[j]))) ++j;
      out.push_back({token::kind::placeholder, sql.substr(i, j - i)});
      i = j;
    } else if (is_word_start(c)) {
      std::size_t j = i;
      while (j < n && is_word_char(static_cast<unsigned char>(sql[j]))) ++j;
      out.push_back({token::kind::word, upper(sql.substr(i, j - i))});
      i = j;
    } else if (sql.compare(i, 2, "||") == 0) {
      out.push_back({token::kind::punct, "||"});
      i += 2;
    } else {
      out.push_back({token::kind::punct, std::string(1, static_cast<char>(c))});
      ++i;
    }
  }
  return out;
}

bool is_word(const tokens& t, std::size_t i, const char* word) {
  return i < t.size() && t[i].k == token::kind::word && t[i].text == word;
}
bool is_punct(const tokens& t, std::size_t i, const char* p) {
  return i < t.size() && t[i].k == token::kind::punct && t[i].text == p;
}

// A name as the dictionary keeps it: a quoted one as written, a bare one
// in upper case (the tokenizer made it so).
bool is_name(const token& t) { return t.k == token::kind::quoted || t.k == token::kind::word; }

// The position after the ')' that closes the '(' at `open`.
std::size_t after_close(const tokens& t, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < t.size(); ++i) {
    if (is_punct(t, i, "(")) ++depth;
    if (is_punct(t, i, ")") && --depth == 0) return i + 1;
  }
  return t.size();
}

// The ranges between the commas at the top level of the parentheses opened
// at `open`.
std::vector<std::pair<std::size_t, std::size_t>> elements(const tokens& t, std::size_t open) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  const std::size_t close = after_close(t, open) - 1;
  int depth = 0;
  std::size_t start = open + 1;
  for (std::size_t i = open + 1; i < close && i < t.size(); ++i) {
    if (is_punct(t, i, "(")) ++depth;
    else if (is_punct(t, i, ")")) --depth;
    else if (depth == 0 && is_punct(t, i, ",")) {
      out.emplace_back(start, i);
      start = i + 1;
    }
  }
  if (start < close) out.emplace_back(start, close);
  return out;
}

std::size_t utf8_length(unsigned char lead) { return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

// The bytes a literal's text takes on its way: a national literal's
// characters beyond ASCII travel as \XXXX escapes, five bytes a UTF-16 unit.
std::size_t literal_bytes(const token& t) {
  if (!t.national) return t.text.size();
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < t.text.size();) {
    const auto lead = static_cast<unsigned char>(t.text[i]);
    const std::size_t length = utf8_length(lead);
    bytes += length == 1 ? 1 : length == 4 ? 10 : 5;
    i += length;
  }
  return bytes;
}

bool is_lob_like(const std::string& type) {
  static const std::set<std::string> types = {"CLOB",     "NCLOB",   "BLOB",         "BFILE",  "LONG",
                                              "LONG RAW", "XMLTYPE", "SDO_GEOMETRY", "ANYDATA"};
  return types.count(type) != 0;
}

enum class category { numeric, text, raw, date, interval, xml, object, unknown };

category category_of(const std::string& type) {
  static const std::set<std::string> numeric = {"NUMBER",  "FLOAT",   "INTEGER", "INT",          "SMALLINT",
                                                "DECIMAL", "NUMERIC", "REAL",    "BINARY_FLOAT", "BINARY_DOUBLE"};
  static const std::set<std::string> text = {"VARCHAR2", "VARCHAR", "NVARCHAR2", "CHAR",
                                             "NCHAR",    "LONG",    "CLOB",      "NCLOB"};
  static const std::set<std::string> raw = {"RAW", "LONG RAW", "BLOB"};
  static const std::set<std::string> object = {"SDO_GEOMETRY", "ANYDATA"};
  if (numeric.count(type)) return category::numeric;
  if (text.count(type)) return category::text;
  if (raw.count(type)) return category::raw;
  if (type == "DATE" || type.rfind("TIMESTAMP", 0) == 0) return category::date;
  if (type.rfind("INTERVAL", 0) == 0) return category::interval;
  if (type == "XMLTYPE") return category::xml;
  if (object.count(type)) return category::object;
  return category::unknown;
}

enum class form { any, number, text, raw, date, interval, xml, empty_clob, empty_blob, unknown };

const char* form_name(form f) {
  switch (f) {
    case form::number: return "a number";
    case form::text: return "text";
    case form::raw: return "raw bytes";
    case form::date: return "a date";
    case form::interval: return "an interval";
    case form::xml: return "XML";
    case form::empty_clob: return "EMPTY_CLOB()";
    case form::empty_blob: return "EMPTY_BLOB()";
    default: return "a value";
  }
}

form form_of(const tokens& t, std::size_t begin, std::size_t end) {
  if (begin >= end) return form::unknown;
  const token& first = t[begin];
  if (first.k == token::kind::placeholder) return form::any;
  if (first.k == token::kind::number) return form::number;
  if (first.k == token::kind::text) return form::text;
  if (is_punct(t, begin, "-") || is_punct(t, begin, "+")) return form_of(t, begin + 1, end);
  if (first.k != token::kind::word) return form::unknown;
  const std::string& w = first.text;
  if (w == "NULL") return form::any;
  if (w == "EMPTY_CLOB") return form::empty_clob;
  if (w == "EMPTY_BLOB") return form::empty_blob;
  if (w == "HEXTORAW") return form::raw;
  if (w == "TO_DATE" || w == "TO_TIMESTAMP" || w == "TO_TIMESTAMP_TZ" || w == "SYSDATE" || w == "SYSTIMESTAMP")
    return form::date;
  if ((w == "DATE" || w == "TIMESTAMP") && begin + 1 < end && t[begin + 1].k == token::kind::text) return form::date;
  if (w == "TO_YMINTERVAL" || w == "TO_DSINTERVAL" || w == "INTERVAL") return form::interval;
  if (w == "XMLTYPE") return form::xml;
  if (w == "TO_CLOB" || w == "CHR" || w == "TO_NCLOB") return form::text;
  if (w.rfind("BINARY_DOUBLE_", 0) == 0 || w.rfind("BINARY_FLOAT_", 0) == 0) return form::number;
  return form::unknown;
}

bool takes(category c, form f, const std::string& type) {
  if (f == form::any || f == form::unknown || c == category::unknown) return true;
  switch (c) {
    case category::numeric: return f == form::number;
    case category::text:
      if (f == form::empty_clob) return type == "CLOB" || type == "NCLOB";
      return f == form::text || f == form::number;
    case category::raw:
      if (f == form::empty_blob) return type == "BLOB";
      return f == form::raw || f == form::text;
    case category::date: return f == form::date;
    case category::interval: return f == form::interval;
    case category::xml: return f == form::xml;
    case category::object: return false;
    default: return true;
  }
}

int days_in(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

// What is wrong with the date at the start of a literal's text
// ("YYYY-MM-DD[ HH:MI:SS...]"), or empty; a text of another form (a time
// alone) is not looked at.
std::string date_fault(const std::string& text) {
  if (!text.empty() && text[0] == '-') return "a year before 1 (the masks read YYYY)";
  std::size_t digits = 0;
  while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
  if (digits > 4 && digits < text.size() && text[digits] == '-') return "a year beyond 9999";
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return {};
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return {};
  const int year = std::stoi(text.substr(0, 4)), month = std::stoi(text.substr(5, 2)),
            day = std::stoi(text.substr(8, 2));
  if (year < 1) return "year 0";
  if (month < 1 || month > 12) return "month " + std::to_string(month);
  if (day < 1 || day > days_in(year, month)) return "day " + std::to_string(day) + " of month " + std::to_string(month);
  if (text.size() >= 19 && text[10] == ' ' && text[13] == ':' && text[16] == ':') {
    const int hour = std::stoi(text.substr(11, 2)), minute = std::stoi(text.substr(14, 2)),
              second = std::stoi(text.substr(17, 2));
    if (hour > 23 || minute > 59 || second > 59) return "time " + text.substr(11, 8);
  }
  return {};
}

// The range Oracle gives each sized type: {lowest, highest} of the first
// and (where there is one) second number.
struct size_rule {
  const char* word;
  long low1, high1, low2, high2;
};

const size_rule* size_rule_of(const std::string& word) {
  static const size_rule rules[] = {
      {"NUMBER", 1, 38, -84, 127},  {"FLOAT", 1, 126, 0, 0},   {"VARCHAR2", 1, 4000, 0, 0}, {"VARCHAR", 1, 4000, 0, 0},
      {"NVARCHAR2", 1, 2000, 0, 0}, {"CHAR", 1, 2000, 0, 0},   {"NCHAR", 1, 1000, 0, 0},    {"RAW", 1, 2000, 0, 0},
      {"UROWID", 1, 4000, 0, 0},    {"TIMESTAMP", 0, 9, 0, 0}, {"YEAR", 0, 9, 0, 0},        {"DAY", 0, 9, 0, 0},
      {"SECOND", 0, 9, 0, 0},
  };
  for (const auto& r : rules)
    if (word == r.word) return &r;
  return nullptr;
}

struct statement_checker {
  const tokens& t;
  const limits& lim;
  std::vector<checker::table>& tables;
  std::vector<finding>& out;
  std::size_t number;

  void add(rule r, std::string detail) { out.push_back({number, r, std::move(detail)}); }

  checker::table* find(const std::string& name) {
    for (auto& table : tables)
      if (table.name == name) return &table;
    return nullptr;
  }

  // Literals, names and dates, wherever they stand.
  void everywhere() {
    for (std::size_t i = 0; i < t.size(); ++i) {
      const token& k = t[i];
      if (k.k == token::kind::text && literal_bytes(k) > largest_literal_bytes)
        add(rule::literal_too_long, "a literal of " + std::to_string(literal_bytes(k)) + " bytes");
      if ((k.k == token::kind::quoted || k.k == token::kind::word) && k.text.size() > lim.identifier_bytes)
        add(rule::identifier_too_long, "\"" + k.text + "\" has " + std::to_string(k.text.size()) + " bytes");
      const bool date_function = k.k == token::kind::word &&
                                 (k.text == "TO_DATE" || k.text == "TO_TIMESTAMP" || k.text == "TO_TIMESTAMP_TZ") &&
                                 is_punct(t, i + 1, "(") && i + 2 < t.size() && t[i + 2].k == token::kind::text;
      const bool date_literal = k.k == token::kind::word && (k.text == "DATE" || k.text == "TIMESTAMP") &&
                                i + 1 < t.size() && t[i + 1].k == token::kind::text;
      if (date_function || date_literal) {
        const std::string fault = date_fault(t[i + (date_function ? 2 : 1)].text);
        if (!fault.empty()) add(rule::date_out_of_range, fault + " in '" + t[i + (date_function ? 2 : 1)].text + "'");
      }
    }
  }

  // Sizes of the sized types among [begin, end).
  void sizes(std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i + 1 < end; ++i) {
      if (t[i].k != token::kind::word || !is_punct(t, i + 1, "(")) continue;
      const size_rule* r = size_rule_of(t[i].text);
      if (!r) continue;
      const std::size_t close = after_close(t, i + 1);
      std::vector<std::string> numbers;
      for (std::size_t j = i + 2; j + 1 < close; ++j) {
        if (t[j].k == token::kind::number) numbers.push_back((is_punct(t, j - 1, "-") ? "-" : "") + t[j].text);
        if (is_punct(t, j, "*")) numbers.push_back("*");
      }
      for (std::size_t n = 0; n < numbers.size() && n < 2; ++n) {
        if (numbers[n] == "*") continue;
        const long value = std::stol(numbers[n]);
        const long low = n == 0 ? r->low1 : r->low2, high = n == 0 ? r->high1 : r->high2;
        if (n == 1 && r->high2 == 0 && r->low2 == 0) continue;
        if (value < low || value > high)
          add(rule::size_out_of_range, std::string(r->word) + "(" + numbers[0] +
                                           (numbers.size() > 1 ? "," + numbers[1] : "") + "): " + numbers[n] +
                                           " is outside " + std::to_string(low) + " to " + std::to_string(high));
      }
    }
  }

  static bool ends_type(const token& k) {
    static const std::set<std::string> words = {"DEFAULT", "NOT",        "NULL",   "CONSTRAINT", "PRIMARY", "UNIQUE",
                                                "CHECK",   "REFERENCES", "ENABLE", "DISABLE",    "COLLATE"};
    return k.k == token::kind::word && words.count(k.text) != 0;
  }

  // One column clause: name, type, DEFAULT and constraints.
  checker::column column_clause(std::size_t begin, std::size_t end) {
    checker::column c;
    if (begin >= end || !is_name(t[begin])) return c;
    c.name = t[begin].text;
    std::size_t i = begin + 1;
    int depth = 0;
    std::string type;
    for (; i < end; ++i) {
      if (depth == 0 && ends_type(t[i])) break;
      if (is_punct(t, i, "(")) ++depth;
      else if (is_punct(t, i, ")")) --depth;
      else if (depth == 0 && is_name(t[i])) {
        if (is_punct(t, i + 1, ".")) continue;  // an owner: "MDSYS"."SDO_GEOMETRY"
        type += (type.empty() ? "" : " ") + upper(t[i].text);
      }
    }
    // TIMESTAMP(6) WITH TIME ZONE is a TIMESTAMP as far as values go.
    c.type = type.rfind("TIMESTAMP", 0) == 0 ? "TIMESTAMP" : type.rfind("INTERVAL", 0) == 0 ? "INTERVAL" : type;
    sizes(begin + 1, i);
    std::size_t not_null = end, default_at = end;
    for (std::size_t j = i; j < end; ++j) {
      if (is_word(t, j, "NOT") && is_word(t, j + 1, "NULL") && not_null == end) not_null = j;
      if (is_word(t, j, "DEFAULT") && default_at == end) default_at = j;
    }
    if (default_at != end && not_null != end && default_at > not_null)
      add(rule::default_after_not_null, "column \"" + c.name + "\"");
    if (default_at != end) {
      std::size_t stop = default_at + 1;
      int d = 0;
      for (; stop < end; ++stop) {
        if (is_punct(t, stop, "(")) ++d;
        if (is_punct(t, stop, ")")) --d;
        if (d == 0 && stop > default_at + 1 && ends_type(t[stop])) break;
      }
      value(c, default_at + 1, stop);
    }
    for (std::size_t j = i; j < end; ++j)
      if ((is_word(t, j, "PRIMARY") && is_word(t, j + 1, "KEY")) || is_word(t, j, "UNIQUE")) key_column(c, "key");
    return c;
  }

  void value(const checker::column& c, std::size_t begin, std::size_t end) {
    const form f = form_of(t, begin, end);
    if (!takes(category_of(c.type), f, c.type))
      add(rule::value_form, std::string(form_name(f)) + " for column \"" + c.name + "\" of type " + c.type);
  }

  void key_column(const checker::column& c, const char* what) {
    if (is_lob_like(c.type))
      add(rule::key_on_lob, std::string(what) + " over column \"" + c.name + "\" of type " + c.type);
  }

  // The columns of a key or index list against the table's types.
  void key_columns(const std::string& table_name, std::size_t open, const char* what) {
    const checker::table* table = find(table_name);
    if (!table || !is_punct(t, open, "(")) return;
    for (const auto& [begin, end] : elements(t, open)) {
      if (begin >= end || !is_name(t[begin]) || is_punct(t, begin + 1, "(")) continue;  // an expression
      for (const auto& c : table->columns)
        if (c.name == t[begin].text) key_column(c, what);
    }
  }

  void create_table(std::size_t at) {
    std::size_t i = at;
    while (i < t.size() && is_name(t[i]) && is_punct(t, i + 1, ".")) i += 2;
    if (i >= t.size() || !is_name(t[i])) return;
    checker::table table{t[i].text, {}};
    if (!is_punct(t, i + 1, "(")) return;
    std::vector<std::pair<std::size_t, std::size_t>> constraints;
    for (const auto& [begin, end] : elements(t, i + 1)) {
      if (is_word(t, begin, "CONSTRAINT") || is_word(t, begin, "PRIMARY") || is_word(t, begin, "UNIQUE") ||
          is_word(t, begin, "FOREIGN") || is_word(t, begin, "CHECK")) {
        constraints.emplace_back(begin, end);
        continue;
      }
      table.columns.push_back(column_clause(begin, end));
    }
    if (checker::table* old = find(table.name)) *old = table;
    else tables.push_back(table);
    for (const auto& [begin, end] : constraints)
      for (std::size_t j = begin; j < end; ++j)
        if ((is_word(t, j, "KEY") && is_word(t, j - 1, "PRIMARY")) || is_word(t, j, "UNIQUE")) {
          key_columns(table.name, j + 1, "key");
          break;
        }
  }

  void create_index(std::size_t at) {
    // at: after INDEX; the index's name, ON, the table, the columns.
    std::size_t i = at;
    while (i < t.size() && !is_word(t, i, "ON")) ++i;
    ++i;
    while (i < t.size() && is_name(t[i]) && is_punct(t, i + 1, ".")) i += 2;
    if (i >= t.size() || !is_name(t[i])) return;
    key_columns(t[i].text, i + 1, "index");
  }

  void alter_table(std::size_t at) {
    std::size_t i = at;
    while (i < t.size() && is_name(t[i]) && is_punct(t, i + 1, ".")) i += 2;
    if (i >= t.size() || !is_name(t[i])) return;
    const std::string table = t[i].text;
    if (is_word(t, i + 1, "ADD")) {
      for (std::size_t j = i + 2; j < t.size(); ++j)
        if ((is_word(t, j, "KEY") && is_word(t, j - 1, "PRIMARY")) || is_word(t, j, "UNIQUE")) {
          key_columns(table, j + 1, "key");
          break;
        }
    }
    if (is_word(t, i + 1, "MODIFY")) {
      if (is_punct(t, i + 2, "(")) {
        for (const auto& [begin, end] : elements(t, i + 2)) column_clause(begin, end);
      } else {
        column_clause(i + 2, t.size());
      }
    }
  }

  void insert(std::size_t at) {
    std::size_t i = at;  // after INTO
    while (i < t.size() && is_name(t[i]) && is_punct(t, i + 1, ".")) i += 2;
    if (i >= t.size() || !is_name(t[i])) return;
    const checker::table* table = find(t[i].text);
    std::vector<std::string> names;
    std::size_t j = i + 1;
    if (is_punct(t, j, "(")) {
      for (const auto& [begin, end] : elements(t, j))
        if (begin < end) names.push_back(t[begin].text);
      j = after_close(t, j);
    } else if (table) {
      for (const auto& c : table->columns) names.push_back(c.name);
    }
    if (!is_word(t, j, "VALUES") || !is_punct(t, j + 1, "(") || !table) return;
    const auto values = elements(t, j + 1);
    for (std::size_t v = 0; v < values.size() && v < names.size(); ++v)
      for (const auto& c : table->columns)
        if (c.name == names[v]) value(c, values[v].first, values[v].second);
  }

  bool is_plsql() const {
    std::size_t i = 0;
    if (is_word(t, i, "BEGIN") || is_word(t, i, "DECLARE")) return true;
    if (!is_word(t, i, "CREATE")) return false;
    ++i;
    if (is_word(t, i, "OR") && is_word(t, i + 1, "REPLACE")) i += 2;
    static const std::set<std::string> units = {"TRIGGER", "PROCEDURE", "FUNCTION", "PACKAGE", "TYPE"};
    return i < t.size() && t[i].k == token::kind::word && units.count(t[i].text) != 0;
  }

  void run(const std::string& sql) {
    everywhere();
    std::size_t end = sql.find_last_not_of(" \t\r\n");
    if (end != std::string::npos && sql[end] == ';' && !is_plsql())
      add(rule::terminator, "the statement ends with ';'");
    if (is_word(t, 0, "CREATE")) {
      std::size_t i = 1;
      if (is_word(t, i, "OR") && is_word(t, i + 1, "REPLACE")) i += 2;
      if (is_word(t, i, "GLOBAL") && is_word(t, i + 1, "TEMPORARY")) i += 2;
      if (is_word(t, i, "TABLE")) return create_table(i + 1);
      if (is_word(t, i, "UNIQUE") || is_word(t, i, "BITMAP")) ++i;
      if (is_word(t, i, "INDEX")) return create_index(i + 1);
    }
    if (is_word(t, 0, "ALTER") && is_word(t, 1, "TABLE")) return alter_table(2);
    if (is_word(t, 0, "INSERT") && is_word(t, 1, "INTO")) return insert(2);
  }
};

}  // namespace

const char* name_of(rule r) {
  switch (r) {
    case rule::literal_too_long: return "literal_too_long";
    case rule::identifier_too_long: return "identifier_too_long";
    case rule::size_out_of_range: return "size_out_of_range";
    case rule::default_after_not_null: return "default_after_not_null";
    case rule::key_on_lob: return "key_on_lob";
    case rule::value_form: return "value_form";
    case rule::date_out_of_range: return "date_out_of_range";
    case rule::terminator: return "terminator";
  }
  return "?";
}

std::vector<finding> checker::check(const std::string& statement) {
  std::vector<finding> out;
  const tokens t = tokenize(statement);
  statement_checker{t, limits_, tables_, out, next_++}.run(statement);
  return out;
}

std::vector<finding> checker::check_all(const std::vector<std::string>& statements) {
  std::vector<finding> out;
  for (const auto& statement : statements) {
    auto found = check(statement);
    out.insert(out.end(), found.begin(), found.end());
  }
  return out;
}

std::string describe(const std::vector<finding>& findings, const std::vector<std::string>& statements) {
  std::string out;
  for (const auto& f : findings) {
    out += std::string(name_of(f.what)) + ": " + f.detail + " (statement " + std::to_string(f.statement) + ")";
    if (f.statement < statements.size()) out += ": " + statements[f.statement].substr(0, 200);
    out += "\n";
  }
  return out;
}

}  // namespace sql_lint
