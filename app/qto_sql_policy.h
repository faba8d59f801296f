// Which statements of a dump the run may send to the target. A classic dump
// carries the SQL that re-creates the other objects of the exported schema;
// only those kinds are run: views, sequences, synonyms, triggers,
// procedures, functions, packages, types, libraries and indexes (CREATE,
// with OR REPLACE and the editioning and FORCE words), comments (COMMENT ON),
// object grants (GRANT ... ON ...), and the ALTER forms an export writes
// after them (ALTER TABLE ... ADD or ENABLE, but never a foreign key, which
// the run does not create; ALTER TRIGGER ... ENABLE,
// DISABLE or COMPILE, ALTER <program unit> ... COMPILE). Anything else,
// above all every statement that changes or removes data or objects
// (INSERT, UPDATE, DELETE, MERGE, TRUNCATE, DROP, ALTER ... DROP, PL/SQL
// blocks, session settings), is never run from a dump. The decision reads
// the statement's words as the database would: comments, blanks, letter
// case and quoted names do not change it. Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct qto_statement_verdict {
  bool allowed = false;
  std::string reason;  // why it is left out; empty when allowed
  // Left out by design, not lost: a foreign key, which the run never
  // creates (it notes the dump's foreign keys instead).
  bool by_design = false;
};

qto_statement_verdict qto_judge_statement(std::string_view statement);

// The objects a statement the policy allows acts on, named as the database
// reads them (a plain name upper-cased, a quoted one as written; a schema
// before the name is left out).
struct qto_statement_objects {
  std::string creates;    // the object a CREATE makes; empty for none
  bool replaces = false;  // CREATE OR REPLACE: an object of that name is replaced
  // The existing object it alters, indexes, comments on, grants on or puts
  // a trigger on; empty for none.
  std::string changes;
  // A trigger on the database or the schema, or a statement whose object
  // cannot be told: it acts on more than any one object.
  bool whole_schema = false;
  // The schemas named before those objects (as the database reads them).
  std::vector<std::string> schemas;
};

qto_statement_objects qto_objects_of_statement(std::string_view statement);

// The statement's first line that holds more than blanks, without its line
// end, cut to `limit` bytes (a UTF-8 sequence is never split).
std::string qto_first_line(std::string_view statement, std::size_t limit = 200);
