// The SQL pass of the run.
#include "app/qto_sql.h"

#include "ORA/ora_excep.h"
#include "TK/tk_log.h"
#include "app/qto_conv.h"

std::string_view qto_strip_terminator(std::string_view statement) {
  if (statement.ends_with('/')) statement.remove_suffix(1);
  if (statement.ends_with('\n')) statement.remove_suffix(1);
  return statement;
}

void quarto_convertor::run_sql_statements() {
  const auto& statements = opener.reader.m_lst_statements;
  tk_trace(3, "Converting SQL statements ({} items)", statements.size());
  for (const std::string& statement : statements) {
    check_stop();
    // The statement's bytes are in the dump's character set, not the locale's.
    const std::u16string text = opener.reader.to_wide(qto_strip_terminator(statement));
    try {
      database->query(text);
    } catch (const ora_exception&) {
      tk_trace(3, "ERROR: {}", text);
    }
  }
}
