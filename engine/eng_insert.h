#pragma once
// INSERT [/*+ hint */] INTO table [(columns)] VALUES (values)
// [RETURNING ROWID INTO :n]: values are the literals of `read_literal`,
// converted for their columns; columns left out take their DEFAULT (or the
// sequence of an auto-increment trigger). The SQLite statement is prepared
// once per table and column list and the values are bound to it.
// Thread use: the session's thread.

#include "engine/eng_rowid.h"

namespace engine {

class session;
class token_reader;

struct insert_result {
  row_address address;
  bool returns_rowid = false;
};

// Reads the tokens after INSERT and stores the row in the session's open
// transaction. Throws ora_error 1, 904, 913, 942, 947, 957, 1400 and the
// value conversion errors.
insert_result run_insert(session& s, token_reader& in);

}  // namespace engine
