#include "app/qto_sql_policy.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace {

// One word of a statement as the database reads it: a keyword or plain name
// upper-cased, a quoted name as written (`quoted`), a literal, or one
// punctuation character.
struct sql_token {
  enum kind_t { word, quoted, literal, symbol } kind;
  std::string text;
};

bool is_word_char(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == '$' || c == '#' || u >= 0x80;
}

// Skips blanks and comments; false at the end.
bool skip_space(std::string_view s, std::size_t& i) {
  while (i < s.size()) {
    if (std::isspace(static_cast<unsigned char>(s[i]))) {
      ++i;
    } else if (s.substr(i, 2) == "--") {
      const std::size_t end = s.find('\n', i);
      i = end == std::string_view::npos ? s.size() : end + 1;
    } else if (s.substr(i, 2) == "/*") {
      const std::size_t end = s.find("*/", i + 2);
      i = end == std::string_view::npos ? s.size() : end + 2;
    } else {
      return true;
    }
  }
  return false;
}

// Reads up to the closing `quote`; a doubled quote stands for itself.
std::string read_quoted(std::string_view s, std::size_t& i, char quote) {
  std::string text;
  for (++i; i < s.size(); ++i) {
    if (s[i] != quote) {
      text.push_back(s[i]);
    } else if (i + 1 < s.size() && s[i + 1] == quote) {
      text.push_back(quote);
      ++i;
    } else {
      ++i;
      break;
    }
  }
  return text;
}

std::vector<sql_token> tokens_of(std::string_view s) {
  std::vector<sql_token> tokens;
  std::size_t i = 0;
  while (skip_space(s, i)) {
    const char c = s[i];
    if (c == '"') {
      tokens.push_back({sql_token::quoted, read_quoted(s, i, '"')});
    } else if (c == '\'') {
      tokens.push_back({sql_token::literal, read_quoted(s, i, '\'')});
    } else if (is_word_char(c)) {
      std::string text;
      for (; i < s.size() && is_word_char(s[i]); ++i)
        text.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(s[i]))));
      tokens.push_back({sql_token::word, std::move(text)});
    } else {
      tokens.push_back({sql_token::symbol, std::string(1, c)});
      ++i;
    }
  }
  return tokens;
}

class token_cursor {
 public:
  explicit token_cursor(const std::vector<sql_token>& tokens) : tokens_(tokens) {}
  bool at_end() const { return pos_ >= tokens_.size(); }
  // The current token is the keyword `word`.
  bool is(std::string_view word) const {
    return !at_end() && tokens_[pos_].kind == sql_token::word && tokens_[pos_].text == word;
  }
  bool take(std::string_view word) {
    if (!is(word)) return false;
    ++pos_;
    return true;
  }
  template <std::size_t N>
  bool take_any(const std::array<std::string_view, N>& words) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return take(w); });
  }
  // A name, schema-qualified or not.
  bool take_name() {
    if (!take_name_part()) return false;
    while (!at_end() && tokens_[pos_].kind == sql_token::symbol && tokens_[pos_].text == ".") {
      ++pos_;
      if (!take_name_part()) return false;
    }
    return true;
  }
  // A name, schema-qualified or not, with its parts; false (nothing taken
  // for sure) when none follows.
  bool read_name(std::vector<std::string>& parts) {
    parts.clear();
    do {
      if (at_end() || (tokens_[pos_].kind != sql_token::word && tokens_[pos_].kind != sql_token::quoted)) return false;
      parts.push_back(tokens_[pos_++].text);
    } while (take_symbol("."));
    return true;
  }
  bool take_symbol(std::string_view symbol) {
    if (at_end() || tokens_[pos_].kind != sql_token::symbol || tokens_[pos_].text != symbol) return false;
    ++pos_;
    return true;
  }
  // Steps over one token.
  void skip() { ++pos_; }
  // The current token is a word, not a quoted name.
  bool at_word() const { return !at_end() && tokens_[pos_].kind == sql_token::word; }
  // The leading word, for a message.
  std::string first_word() const { return tokens_.empty() ? std::string() : tokens_.front().text; }

 private:
  bool take_name_part() {
    if (at_end() || (tokens_[pos_].kind != sql_token::word && tokens_[pos_].kind != sql_token::quoted)) return false;
    ++pos_;
    return true;
  }
  const std::vector<sql_token>& tokens_;
  std::size_t pos_ = 0;
};

// The kinds a CREATE may make; the first group holds PL/SQL bodies.
constexpr std::array<std::string_view, 5> program_units{"TRIGGER", "PROCEDURE", "FUNCTION", "PACKAGE", "TYPE"};
constexpr std::array<std::string_view, 5> plain_objects{"VIEW", "SEQUENCE", "SYNONYM", "INDEX", "LIBRARY"};

// A top-level ";" before the end: a second statement would follow.
bool holds_two_statements(const std::vector<sql_token>& tokens) {
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i)
    if (tokens[i].kind == sql_token::symbol && tokens[i].text == ";") return true;
  return false;
}

// Words that make an ALTER change or remove what exists.
bool has_destructive_word(const std::vector<sql_token>& tokens) {
  constexpr std::array<std::string_view, 11> words{"DROP",  "TRUNCATE", "RENAME", "MOVE",   "EXCHANGE", "SPLIT",
                                                   "MERGE", "COALESCE", "MODIFY", "UNUSED", "DELETE"};
  return std::any_of(tokens.begin(), tokens.end(), [&](const sql_token& t) {
    return t.kind == sql_token::word && std::find(words.begin(), words.end(), t.text) != words.end();
  });
}

qto_statement_verdict allowed() { return {true, {}}; }
qto_statement_verdict refused(std::string reason) { return {false, std::move(reason)}; }

qto_statement_verdict judge_create(token_cursor& c, const std::vector<sql_token>& tokens) {
  if (c.take("OR") && !c.take("REPLACE")) return refused("not a CREATE form an export writes");
  // The modifiers, in whichever order they come.
  for (bool more = true; more;) {
    if (c.take("NO") && !c.is("FORCE")) return refused("not a CREATE form an export writes");
    more =
        c.take_any(std::array<std::string_view, 5>{"EDITIONABLE", "NONEDITIONABLE", "EDITIONING", "FORCE", "PUBLIC"});
  }
  if (c.take_any(program_units)) return allowed();
  if (c.take_any(std::array<std::string_view, 2>{"UNIQUE", "BITMAP"}) && !c.is("INDEX"))
    return refused("not a CREATE form an export writes");
  c.take("MATERIALIZED");
  if (!c.take_any(plain_objects)) return refused("it creates a kind of object the run does not create from statements");
  if (holds_two_statements(tokens)) return refused("it holds more than one statement");
  return allowed();
}

qto_statement_verdict judge_alter(token_cursor& c, const std::vector<sql_token>& tokens) {
  const char* const reason = "ALTER statements that change or remove objects are never run from a dump";
  if (has_destructive_word(tokens) || holds_two_statements(tokens)) return refused(reason);
  if (c.take("TABLE")) {
    if (!c.take_name()) return refused(reason);
    if (!c.take_any(std::array<std::string_view, 2>{"ADD", "ENABLE"})) return refused(reason);
    // The run creates no foreign keys: the note about them counts this one.
    const bool foreign_key = std::any_of(tokens.begin(), tokens.end(), [](const sql_token& t) {
      return t.kind == sql_token::word && (t.text == "FOREIGN" || t.text == "REFERENCES");
    });
    if (!foreign_key) return allowed();
    qto_statement_verdict verdict = refused("the run creates no foreign keys in the target");
    verdict.by_design = true;
    return verdict;
  }
  if (c.take("TRIGGER")) {
    if (!c.take_name()) return refused(reason);
    return c.take_any(std::array<std::string_view, 3>{"ENABLE", "DISABLE", "COMPILE"}) ? allowed() : refused(reason);
  }
  if (c.take_any(std::array<std::string_view, 6>{"VIEW", "PROCEDURE", "FUNCTION", "PACKAGE", "TYPE", "MATERIALIZED"})) {
    c.take("VIEW");
    c.take("BODY");
    if (!c.take_name()) return refused(reason);
    return c.take("COMPILE") ? allowed() : refused(reason);
  }
  return refused(reason);
}

// GRANT <privileges> ON <object> TO ...: system privileges and roles are not
// part of a schema's objects.
qto_statement_verdict judge_grant(const std::vector<sql_token>& tokens) {
  if (holds_two_statements(tokens)) return refused("it holds more than one statement");
  const bool on_object = std::any_of(tokens.begin(), tokens.end(),
                                     [](const sql_token& t) { return t.kind == sql_token::word && t.text == "ON"; });
  return on_object ? allowed() : refused("only grants on objects are run from a dump");
}

}  // namespace

qto_statement_verdict qto_judge_statement(std::string_view statement) {
  const std::vector<sql_token> tokens = tokens_of(statement);
  token_cursor c(tokens);
  if (c.at_end()) return refused("it is empty");
  if (c.take("CREATE")) return judge_create(c, tokens);
  if (c.take("ALTER")) return judge_alter(c, tokens);
  if (c.take("GRANT")) return judge_grant(tokens);
  if (c.take("COMMENT")) {
    if (!c.take("ON") || holds_two_statements(tokens)) return refused("not a COMMENT form an export writes");
    return allowed();
  }
  constexpr std::array<std::string_view, 8> changing{"INSERT",   "UPDATE", "DELETE", "MERGE",
                                                     "TRUNCATE", "DROP",   "UPSERT", "REPLACE"};
  const std::string word = c.first_word();
  if (std::find(changing.begin(), changing.end(), word) != changing.end())
    return refused(word + " changes or removes data or objects; it is never run from a dump");
  return refused(word + " is not among the statements an export writes for its objects");
}

namespace {

// The name a statement gives last: the object itself; a schema before it is
// noted.
std::string object_of(token_cursor& c, qto_statement_objects& o) {
  std::vector<std::string> parts;
  if (!c.read_name(parts)) return {};
  if (parts.size() > 1) o.schemas.push_back(parts[parts.size() - 2]);
  return parts.back();
}

// CREATE [OR REPLACE] [modifiers] <kind> name ...
qto_statement_objects objects_of_create(token_cursor& c) {
  qto_statement_objects o;
  if (c.take("OR")) o.replaces = c.take("REPLACE");
  for (bool more = true; more;) {
    c.take("NO");
    // A public synonym lives outside the schema: one it replaces is no
    // object of the run.
    if (c.take("PUBLIC")) o.whole_schema = o.replaces;
    more = c.take_any(std::array<std::string_view, 4>{"EDITIONABLE", "NONEDITIONABLE", "EDITIONING", "FORCE"});
  }
  if (c.take("TRIGGER")) {
    o.creates = object_of(c, o);
    // BEFORE | AFTER | INSTEAD OF <events> ON <table, view, SCHEMA or DATABASE>
    while (!c.at_end() && !c.take("ON")) c.skip();
    if (c.at_end()) {
      o.whole_schema = true;
      return o;
    }
    if (c.take("NESTED")) {  // ON NESTED TABLE column OF view
      c.take("TABLE");
      object_of(c, o);
      c.take("OF");
    }
    if (c.at_word() && (c.is("SCHEMA") || c.is("DATABASE"))) {
      o.whole_schema = true;
      return o;
    }
    o.changes = object_of(c, o);
    if (o.changes.empty()) o.whole_schema = true;
    return o;
  }
  c.take_any(std::array<std::string_view, 2>{"UNIQUE", "BITMAP"});
  c.take("MATERIALIZED");
  const bool index = c.is("INDEX");
  if (!c.take_any(program_units) && !c.take_any(plain_objects)) {
    o.whole_schema = true;
    return o;
  }
  c.take("BODY");  // PACKAGE BODY, TYPE BODY
  o.creates = object_of(c, o);
  if (o.creates.empty()) o.whole_schema = true;
  if (index) {
    if (!c.take("ON")) o.whole_schema = true;
    else c.take("CLUSTER");
    o.changes = object_of(c, o);
    if (o.changes.empty()) o.whole_schema = true;
  }
  return o;
}

}  // namespace

qto_statement_objects qto_objects_of_statement(std::string_view statement) {
  const std::vector<sql_token> tokens = tokens_of(statement);
  token_cursor c(tokens);
  qto_statement_objects o;
  if (c.take("CREATE")) return objects_of_create(c);
  if (c.take("ALTER")) {
    // ALTER TABLE | TRIGGER | VIEW | MATERIALIZED VIEW | PROCEDURE ... name
    c.take("MATERIALIZED");
    if (c.take_any(std::array<std::string_view, 10>{"TABLE", "TRIGGER", "VIEW", "PROCEDURE", "FUNCTION", "PACKAGE",
                                                    "TYPE", "SEQUENCE", "INDEX", "SYNONYM"})) {
      c.take("BODY");
      o.changes = object_of(c, o);
    }
  } else if (c.take("COMMENT")) {
    // COMMENT ON TABLE t | COLUMN t.c | MATERIALIZED VIEW v | ... IS '...'
    c.take("ON");
    const bool column = c.take("COLUMN");
    if (!column) {
      c.take("MATERIALIZED");
      if (c.at_word()) c.skip();
    }
    std::vector<std::string> parts;
    const std::size_t object_at = column ? 2 : 1;  // from the end
    if (c.read_name(parts) && parts.size() >= object_at) {
      o.changes = parts[parts.size() - object_at];
      if (parts.size() > object_at) o.schemas.push_back(parts[parts.size() - object_at - 1]);
    }
  } else if (c.take("GRANT")) {
    // GRANT <privileges> ON [DIRECTORY | ...] object TO ...
    while (!c.at_end() && !c.take("ON")) c.skip();
    if (c.at_word() &&
        (c.is("DIRECTORY") || c.is("JAVA") || c.is("EDITION") || c.is("MINING") || c.is("SQL") || c.is("USER")))
      o.whole_schema = true;
    else o.changes = object_of(c, o);
  }
  if (o.changes.empty()) o.whole_schema = true;
  return o;
}

std::string qto_first_line(std::string_view statement, std::size_t limit) {
  std::size_t start = 0;
  while (start < statement.size()) {
    std::size_t end = statement.find('\n', start);
    if (end == std::string_view::npos) end = statement.size();
    std::string_view line = statement.substr(start, end - start);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.remove_suffix(1);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front()))) line.remove_prefix(1);
    if (!line.empty()) {
      if (line.size() <= limit) return std::string(line);
      std::size_t cut = limit;
      while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
      return std::string(line.substr(0, cut)) + "...";
    }
    start = end + 1;
  }
  return {};
}
