#pragma once
// The engine's SQL front end: recognises the statement a text holds and runs
// it on a session. Queries come back as an open cursor; INSERT gives the new
// row's address; data definition commits as Oracle's does. A statement the
// engine does not run (GRANT, CREATE PROCEDURE, ...) is an ORA-00900 whose
// text says so; nothing is left half done.
// Thread use: the session's thread.

#include "engine/eng_cursor.h"
#include "engine/eng_rowid.h"

#include <memory>
#include <optional>
#include <string>

namespace engine {

class session;

// OCI_ATTR_STMT_TYPE values.
enum class statement_kind : unsigned short {
  unknown = 0,
  select = 1,
  update = 2,
  delete_ = 3,
  insert = 4,
  create = 5,
  drop = 6,
  alter = 7,
  begin = 8,
  declare = 9,
  other = 10
};

statement_kind classify(const std::string& sql);

struct statement_result {
  std::unique_ptr<cursor> rows;        // a query's rows, not yet fetched
  std::optional<row_address> new_row;  // INSERT ... RETURNING ROWID
  unsigned row_count = 0;              // rows inserted
};

struct prepared_insert;

// The INSERT that `sql` holds, read once per text while its placeholders
// keep it in the session. Throws ora_error 900, 911 and the INSERT's errors.
const prepared_insert& insert_statement(session& s, const std::string& sql, std::unique_ptr<prepared_insert>& holder);

// Runs `sql`. With `parse_only`, a query is prepared and described but the
// other statements are only checked for their kind.
statement_result run_statement(session& s, const std::string& sql, bool parse_only = false);

}  // namespace engine
