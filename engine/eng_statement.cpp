/*
 * Recognises an SQL text by its leading words and hands it to the code that runs it on a session.
 * Queries leave early on their first word; other text is tokenized, checked for a terminator, and
 * then dispatched on its verb. Inserts, updates, deletes and transaction control run directly,
 * while data definition goes through the session's own wrapper, which owns its transaction.
 * Inserts with placeholders can also be fetched as prepared objects that the session keeps by
 * their text.
 */
#include "engine/eng_statement.h"

#include "engine/eng_ddl.h"
#include "engine/eng_error.h"
#include "engine/eng_insert.h"
#include "engine/eng_lexer.h"
#include "engine/eng_session.h"
#include "engine/eng_text.h"
#include "engine/eng_update.h"

#include <cctype>

namespace engine {

namespace {

// The statement's first word, read without tokenizing the rest (a row's
// INSERT is classified on every prepare and execute).
std::string first_word(const std::string& sql) {
  std::size_t i = 0;
  for (;;) {
    while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
    if (sql.compare(i, 2, "--") == 0) {
      // Stops on the newline itself, which the next round skips as white space.
      i = sql.find('\n', i);
    } else if (sql.compare(i, 2, "/*") == 0) {
      i = sql.find("*/", i + 2);
      if (i != std::string::npos) i += 2;
    } else {
      break;
    }
    // An unclosed comment leaves i at npos, and compare would throw std::out_of_range from there
    // in the next round.
    if (i == std::string::npos) return {};
  }
  std::size_t start = i;
  while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i]))) ++i;
  return ascii_upper(std::string_view(sql).substr(start, i - start));
}

// The statement's first words name what is not run (GRANT, CREATE PACKAGE).
[[noreturn]] void not_supported(const token_reader& in) {
  std::string words;
  // Reads from the start of the token list, not the reader's position, so the verb is named even
  // after it was consumed.
  for (std::size_t i = 0; i < 3 && in.tokens()[i].kind == tok::word; ++i)
    words += (i ? " " : "") + ascii_upper(in.tokens()[i].text);
  throw ora_error(900, "the embedded engine does not run " + (words.empty() ? std::string("this statement") : words));
}

bool is_plsql(const token_reader& in) {
  if (in.is_word("BEGIN") || in.is_word("DECLARE")) return true;
  // Offset of the object word: 1 in CREATE TRIGGER, 3 in CREATE OR REPLACE TRIGGER.
  std::size_t i = in.is_word("OR", 1) ? 3 : 1;
  if (!in.is_word("CREATE")) return false;
  for (const char* w : {"TRIGGER", "PROCEDURE", "FUNCTION", "PACKAGE", "TYPE", "LIBRARY", "JAVA"})
    if (in.is_word(w, i)) return true;
  return false;
}

// Oracle takes no statement terminator in SQL; only PL/SQL has them.
void refuse_terminator(const token_reader& in) {
  if (is_plsql(in)) return;
  for (const token& t : in.tokens())
    if (t.kind == tok::symbol && t.text == ";") throw ora_error(911);
}

void run_create(ddl_input d) {
  bool replace = false;
  if (d.in.accept_word("OR")) {
    d.in.expect_word("REPLACE", 922);
    replace = true;
  }
  // After OR REPLACE only views and triggers are accepted; CREATE OR REPLACE TABLE falls through
  // to the refusal at the end.
  if (!replace && d.in.accept_word("TABLE")) return create_table(d);
  if (!replace && d.in.accept_word("UNIQUE")) {
    d.in.expect_word("INDEX", 901);
    return create_index(d, true);
  }
  if (!replace && d.in.accept_word("INDEX")) return create_index(d, false);
  if (!replace && d.in.accept_word("SEQUENCE")) return create_sequence(d);
  // Only looks at the word, so create_view still finds FORCE or NOFORCE in the reader.
  if (d.in.is_word("VIEW") || d.in.is_word("FORCE") || d.in.is_word("NOFORCE")) return create_view(d, replace);
  if (d.in.accept_word("TRIGGER")) return create_trigger(d, replace);
  not_supported(d.in);
}

void run_drop(ddl_input d) {
  if (d.in.accept_word("TABLE")) return drop_table(d);
  if (d.in.accept_word("INDEX")) return drop_index(d);
  if (d.in.accept_word("VIEW")) return drop_view(d);
  if (d.in.accept_word("SEQUENCE")) return drop_sequence(d);
  not_supported(d.in);
}

void run_ddl(session& s, token_reader& in, const std::string& sql, const std::string& verb) {
  ddl_input d{s, in, sql};
  if (verb == "CREATE") return s.run_ddl([&] { run_create(d); });
  if (verb == "DROP") return s.run_ddl([&] { run_drop(d); });
  if (verb == "ALTER") {
    // Refused before the session's run_ddl is entered, so the open transaction is not committed
    // for it.
    if (!in.accept_word("TABLE")) not_supported(in);
    return s.run_ddl([&] { alter_table(d); });
  }
  if (verb == "COMMENT") {
    in.expect_word("ON");
    return s.run_ddl([&] { comment_on(d); });
  }
  not_supported(in);
}

}  // namespace

statement_kind classify(const std::string& sql) {
  std::string w = first_word(sql);
  if (w == "SELECT" || w == "WITH") return statement_kind::select;
  if (w == "INSERT") return statement_kind::insert;
  if (w == "UPDATE") return statement_kind::update;
  if (w == "DELETE") return statement_kind::delete_;
  if (w == "CREATE") return statement_kind::create;
  if (w == "DROP") return statement_kind::drop;
  if (w == "ALTER") return statement_kind::alter;
  if (w == "BEGIN") return statement_kind::begin;
  if (w == "DECLARE") return statement_kind::declare;
  // Empty also covers text that starts with no letter: "(SELECT 1)" is unknown, while MERGE is
  // other.
  return w.empty() ? statement_kind::unknown : statement_kind::other;
}

// The result lives either in the session, until data definition lets it go, or in `holder`, so the
// caller must keep `holder` alive while using the reference.
const prepared_insert& insert_statement(session& s, const std::string& sql, std::unique_ptr<prepared_insert>& holder) {
  if (const prepared_insert* kept = s.kept_insert(sql)) return *kept;
  token_reader in(tokenize(sql));
  if (in.at_end()) throw ora_error(900);
  refuse_terminator(in);
  in.expect_word("INSERT", 900);
  prepared_insert insert = prepare_insert(s, in);
  if (insert.placeholders > 0) return s.keep_insert(sql, std::move(insert));
  // A statement with its values written in is not met again.
  holder = std::make_unique<prepared_insert>(std::move(insert));
  return *holder;
}

statement_result run_statement(session& s, const std::string& sql, bool parse_only) {
  statement_result result;
  statement_kind kind = classify(sql);
  if (kind == statement_kind::select) {
    result.rows = open_query(s, sql);
    return result;
  }
  token_reader in(tokenize(sql));
  if (in.at_end()) throw ora_error(900);
  refuse_terminator(in);
  // The verb has not been looked at yet, so an unsupported one is reported only on a real run.
  if (parse_only) return result;
  std::string verb = ascii_upper(in.next().text);
  if (verb == "INSERT") {
    insert_result r = run_insert(s, in);
    result.row_count = r.stored ? 1 : 0;
    if (r.returns_rowid && r.stored) result.new_row = r.address;
    return result;
  }
  if (verb == "UPDATE") {
    result.row_count = run_update(s, in);
    return result;
  }
  if (verb == "DELETE") {
    result.row_count = run_delete(s, in);
    return result;
  }
  if (verb == "COMMIT" || verb == "ROLLBACK") {
    in.accept_word("WORK");
    // Nothing may follow, so ROLLBACK TO a savepoint fails here instead of taking back the whole
    // transaction.
    in.expect_end();
    verb == "COMMIT" ? s.commit() : s.rollback();
    return result;
  }
  // Every remaining verb lands here, PL/SQL's BEGIN and DECLARE included, and those end in
  // ORA-00900.
  run_ddl(s, in, sql, verb);
  return result;
}

}  // namespace engine
