#pragma once
// INSERT [/*+ hint */] INTO table [(columns)] VALUES (values)
// [RETURNING ROWID INTO :n]: values are the literals of `read_literal`,
// converted for their columns; columns left out take their DEFAULT (or the
// sequence of an auto-increment trigger). The SQLite statement is prepared
// once per table and column list and the values are bound to it.
// Thread use: the session's thread.

#include "engine/eng_rowid.h"
#include "engine/eng_sqlite.h"
#include "engine/eng_value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class session;
class token_reader;
struct table_info;

// One value of an INSERT: a constant, or a placeholder (the n-th of the
// statement, counted from 0) with the conversion it stands in.
struct insert_source {
  literal constant;
  int placeholder = -1;
  conversion how = conversion::none;
  std::string mask;  // of a date conversion; empty: the default
};

// An INSERT read once, to run with the values bound to its placeholders.
struct prepared_insert {
  std::shared_ptr<const table_info> table;
  std::vector<int> targets;  // column positions, in VALUES order
  std::vector<insert_source> values;
  std::size_t placeholders = 0;                // value placeholders, RETURNING's not counted
  std::vector<std::string> placeholder_names;  // upper case, without ':'
  std::string sqlite_sql;                      // the SQLite INSERT of every column
  bool returns_rowid = false;
  std::string returning_name;  // the RETURNING placeholder, without ':'
};

struct insert_result {
  bool stored = false;  // false: a trigger dropped the row, which has no address
  row_address address;
  bool returns_rowid = false;
  std::string returning_name;
  std::size_t returning_position = 0;  // 1-based among all placeholders
};

// Reads the tokens after INSERT. Throws ora_error 904, 913, 942, 947, 957.
prepared_insert prepare_insert(session& s, token_reader& in);

// The working vectors of one row's insert, kept by a caller that inserts row
// after row so that they are not allocated anew for each.
struct insert_buffers {
  std::vector<stored_value> row;
  std::vector<unsigned char> given;
  cached_statement statement;  // the SQLite INSERT the last row ran
};

// Stores one row of `insert` in the session's open transaction; `bound`
// holds the placeholders' values (NULL for a placeholder bound to none).
// Throws ora_error 1, 1008, 1400 and the value conversion errors.
insert_result execute_insert(session& s, const prepared_insert& insert,
                             const std::vector<std::optional<literal>>& bound);
insert_result execute_insert(session& s, const prepared_insert& insert,
                             const std::vector<std::optional<literal>>& bound, insert_buffers& buffers);

// Reads the tokens after INSERT and stores the row in the session's open
// transaction: a statement without bound values.
insert_result run_insert(session& s, token_reader& in);

}  // namespace engine
