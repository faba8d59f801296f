// The SQL pass of the run: each statement the reader collected is judged
// (qto_sql_policy.h) and, when it is a kind that re-creates an exported
// object, sent to the target. A statement left out or failed is reported
// with its first line (and Oracle's error) and counted.
#include "app/qto_sql.h"

#include <cctype>

#include "ORA/ora_db.h"
#include "ORA/ora_engi.h"
#include "ORA/ora_excep.h"
#include "TK/tk_errh.h"
#include "TK/tk_log.h"
#include "TK/tk_utils.h"
#include "app/qto_check.h"
#include "app/qto_conv.h"
#include "app/qto_run_stop.h"
#include "app/qto_sql_policy.h"

std::string_view qto_strip_terminator(std::string_view statement) {
  if (statement.ends_with('/')) statement.remove_suffix(1);
  if (statement.ends_with('\n')) statement.remove_suffix(1);
  return statement;
}

int quarto_convertor::statements_handled() const {
  return summary_.statements_run + summary_.statements_failed + summary_.statements_left_out;
}

void quarto_convertor::run_sql_statements() {
  const auto& statements = opener.reader.m_lst_statements;
  const std::size_t count = statements.size() + check_statements_.size();
  tk_trace(3, "Converting SQL statements ({} {})", count, count == 1 ? "statement" : "statements");
  int number = 0;
  try {
    for (const std::string& statement : statements) {
      check_stop();
      run_sql_statement(statement, ++number);
    }
    for (const std::u16string& statement : check_statements_) {
      check_stop();
      run_statement_text(statement, ++number);
    }
  } catch (...) {
    // A stop: each statement not reached is counted, and named by number.
    summary_.statements_not_run = static_cast<int>(statements.size() + check_statements_.size()) - statements_handled();
    throw;
  }
}

void quarto_convertor::take_checks(const std::u16string& name, const std::u16string& target_name,
                                   const udb_recordset& dump_table) {
  for (const udb_check& check : dump_table.checks) {
    const qto_check_statement statement = qto_check_constraint_statement(target_name, check);
    const std::u16string said = u"CHECK constraint \"" + check.name + u"\" of table \"" + target_name + u"\"";
    if (!statement.refused.empty()) {
      error_handler::instance().set_context(name);
      error_handler::instance().handle(
          tk_exception(tk_ucs2_to_utf8(said) + " is not created: " + statement.refused, tk_level::recoverable), false);
    } else if (convert_sql) {
      check_statements_.push_back(statement.text);
    } else {
      // Left out by the user's choice, as the classic dump's statements are:
      // noted once for the run, not counted as a loss.
      ++checks_left_out_;
    }
  }
}

void quarto_convertor::run_sql_statement(const std::string& statement, int number) {
  // The statement's bytes are in the export session's character set, not the locale's.
  run_statement_text(opener.reader.ddl_to_wide(qto_strip_terminator(statement)), number);
}

void quarto_convertor::run_statement_text(const std::u16string& text, int number) {
  error_handler& handler = error_handler::instance();
  const std::string utf8 = tk_ucs2_to_utf8(text);
  const std::string first_line = qto_first_line(utf8);
  qto_statement_verdict verdict = qto_judge_statement(utf8);
  if (verdict.allowed) {
    const std::string beyond = reaches_beyond_the_run(utf8);
    if (!beyond.empty()) verdict = {false, beyond};
  }
  if (!verdict.allowed && verdict.by_design) {
    // Named and counted, but no loss: the foreign-key note covers it.
    ++summary_.statements_left_out;
    ++summary_.statements_by_design;
    const std::string note =
        "Note: statement #" + std::to_string(number) + " left out (" + verdict.reason + "): " + first_line + "\n";
    note_run(note);
    return;
  }
  if (!verdict.allowed) {
    ++summary_.statements_left_out;
    tk_trace(3, "LEFT OUT: {}", utf8);
    handler.handle(
        tk_exception("Statement #" + std::to_string(number) + " left out (" + verdict.reason + "): " + first_line,
                     tk_level::recoverable),
        false);
    return;
  }
  try {
    database->query(text);
    ++summary_.statements_run;
    const qto_statement_objects objects = qto_objects_of_statement(utf8);
    if (!objects.creates.empty()) created_objects_.insert(objects.creates);
  } catch (const ora_exception& e) {
    tk_trace(3, "ERROR: {}", utf8);
    ++summary_.statements_failed;
    handler.handle(tk_exception("Statement #" + std::to_string(number) + " failed: " + first_line + ": " + e.what(),
                                tk_level::recoverable),
                   false);
    if (is_target_exhausted(e)) throw qto_run_stop("the target cannot take more");
  }
}

std::string quarto_convertor::reaches_beyond_the_run(std::string_view statement) {
  const qto_statement_objects objects = qto_objects_of_statement(statement);
  if (objects.whole_schema) return "it acts on the whole schema or on an object it does not name";
  // The target's schema is the user's, named as Oracle reads an unquoted name.
  std::string own_schema = tk_ucs2_to_utf8(user);
  for (char& ch : own_schema) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  for (const std::string& schema : objects.schemas)
    if (schema != own_schema) return "it names the schema \"" + schema + "\", which is not the target's";
  if (!objects.changes.empty() && !created_objects_.count(objects.changes))
    return "it would change \"" + objects.changes + "\", which this run did not create";
  if (objects.replaces && !objects.creates.empty() && !created_objects_.count(objects.creates) &&
      target_holds_object(objects.creates))
    return "it would replace \"" + objects.creates + "\", which this run did not create";
  return {};
}

// Asked of the dictionary; a target that cannot answer is taken to hold it.
bool quarto_convertor::target_holds_object(const std::string& name) {
  ora_engine& engine = dynamic_cast<ora_database&>(*database).engine();
  const std::u16string literal = u"'" + ora_escaped(tk_utf8_to_ucs2(name)) + u"'";
  try {
    return engine.get_records_cnt(u"SELECT OBJECT_NAME FROM USER_OBJECTS WHERE OBJECT_NAME = " + literal, true) > 0 ||
           engine.get_records_cnt(u"SELECT TRIGGER_NAME FROM USER_TRIGGERS WHERE TRIGGER_NAME = " + literal, true) > 0;
  } catch (const tk_exception& e) {
    tk_trace(2, "Whether the target holds {} cannot be told: {}", name, e.what());
    return true;
  }
}
