#pragma once
// The data definition statements the engine runs, each reading its tokens
// after the leading words that chose it (for instance after CREATE TABLE).
// Each runs inside `session::run_ddl`, so it commits what came before it and
// itself, and leaves nothing behind when it fails.
// Thread use: the session's thread.

#include <string_view>

namespace engine {

class session;
class token_reader;

struct ddl_input {
  session& s;
  token_reader& in;
  std::string_view sql;  // the statement text, for source text kept as written
};

void create_table(ddl_input d);
void drop_table(ddl_input d);
void alter_table(ddl_input d);
void create_index(ddl_input d, bool unique);
void drop_index(ddl_input d);
void create_view(ddl_input d, bool replace);
void drop_view(ddl_input d);
void comment_on(ddl_input d);
void create_sequence(ddl_input d);
void drop_sequence(ddl_input d);
void create_trigger(ddl_input d, bool replace);

}  // namespace engine
