/*
 * Runs CREATE INDEX: it reads the index name, the table and the columns, accepts only the session
 * owner's schema for both names, and calls add_index once the statement has been read to its end.
 */
#include "engine/eng_catalog.h"
#include "engine/eng_ddl.h"
#include "engine/eng_error.h"
#include "engine/eng_keys.h"
#include "engine/eng_lexer.h"
#include "engine/eng_session.h"

namespace engine {

void create_index(ddl_input d, bool unique) {
  std::string schema;
  std::string name = d.in.qualified_name(&schema);
  if (!schema.empty() && schema != d.s.owner()) throw ora_error(1031);
  d.in.expect_word("ON", 969);
  std::string table_schema;
  std::string table = d.in.qualified_name(&table_schema);
  if (!table_schema.empty() && table_schema != d.s.owner()) throw ora_error(942);
  auto t = d.s.dictionary().require_table(table);
  std::vector<std::string> columns = read_column_list(d.in, *t);
  d.in.expect_end();
  add_index(d.s, table, name, unique, columns);
}

}  // namespace engine
