#pragma once
// UPDATE table SET column = value, ... [WHERE column = value AND ...] and
// DELETE [FROM] table [WHERE column = value AND ...]: the forms the writer's
// update of a row by its key takes. Values are the literals of
// `read_literal`, converted for their columns as INSERT converts them; the
// work goes into the session's open transaction.
// Thread use: the session's thread.

namespace engine {

class session;
class token_reader;

// Each reads the tokens after its verb and returns the number of rows it
// changed. Throws ora_error 1, 904, 942, 1407, 933 and the conversion errors.
unsigned run_update(session& s, token_reader& in);
unsigned run_delete(session& s, token_reader& in);

}  // namespace engine
