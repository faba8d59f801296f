// The SQL pass of the run: each statement the reader collected is judged
// (qto_sql_policy.h) and, when it is a kind that re-creates an exported
// object, sent to the target. A statement left out or failed is reported
// with its first line (and Oracle's error) and counted.
#include "app/qto_sql.h"

#include "ORA/ora_excep.h"
#include "TK/tk_errh.h"
#include "TK/tk_log.h"
#include "TK/tk_utils.h"
#include "app/qto_conv.h"
#include "app/qto_run_stop.h"
#include "app/qto_sql_policy.h"

std::string_view qto_strip_terminator(std::string_view statement) {
  if (statement.ends_with('/')) statement.remove_suffix(1);
  if (statement.ends_with('\n')) statement.remove_suffix(1);
  return statement;
}

void quarto_convertor::run_sql_statements() {
  const auto& statements = opener.reader.m_lst_statements;
  tk_trace(3, "Converting SQL statements ({} items)", statements.size());
  error_handler& handler = error_handler::instance();
  int number = 0;
  for (const std::string& statement : statements) {
    check_stop();
    ++number;
    // The statement's bytes are in the export session's character set, not the locale's.
    const std::u16string text = opener.reader.ddl_to_wide(qto_strip_terminator(statement));
    const std::string utf8 = tk_ucs2_to_utf8(text);
    const std::string first_line = qto_first_line(utf8);
    const qto_statement_verdict verdict = qto_judge_statement(utf8);
    if (!verdict.allowed) {
      ++summary_.statements_left_out;
      tk_trace(3, "LEFT OUT: {}", utf8);
      handler.handle(tk_exception("Statement #" + std::to_string(number) + " left out (" + verdict.reason +
                                      "): " + first_line, tk_level::recoverable),
                     false);
      continue;
    }
    try {
      database->query(text);
      ++summary_.statements_run;
    } catch (const ora_exception& e) {
      tk_trace(3, "ERROR: {}", utf8);
      ++summary_.statements_failed;
      handler.handle(tk_exception("Statement #" + std::to_string(number) + " failed: " + first_line + ": " +
                                      e.what(), tk_level::recoverable),
                     false);
      if (is_target_exhausted(e)) throw qto_run_stop("the target cannot take more");
    }
  }
}
