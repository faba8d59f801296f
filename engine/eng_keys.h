#pragma once
// Keys and indexes of the engine's tables: every primary key, unique key and
// index is a real SQLite index named "<table>.<index>" (so that it never
// collides with a table name, which Oracle keeps apart), with its Oracle name,
// kind and columns in the catalog.
// Thread use: the session's thread, inside a data definition transaction.

#include <string>
#include <vector>

namespace engine {

class session;
struct table_info;

// Reads "(A, B DESC, ...)" as names of `table`'s columns; ORA-00904 for a
// name the table lacks, ORA-00957 for a repeated one.
class token_reader;
std::vector<std::string> read_column_list(token_reader& in, const table_info& table);

// ALTER TABLE ... ADD CONSTRAINT name PRIMARY KEY / UNIQUE (columns)
// [DISABLE]. A disabled key is in the catalog (status DISABLED) with no
// index behind it: it refuses no row, as in Oracle.
void add_key_constraint(session& s, const std::string& table, std::string name, bool primary,
                        const std::vector<std::string>& columns, bool enabled = true);

// CREATE [UNIQUE] INDEX name ON table (columns).
void add_index(session& s, const std::string& table, const std::string& name, bool unique,
               const std::vector<std::string>& columns);

// ALTER TABLE ... ADD CONSTRAINT name FOREIGN KEY (columns) REFERENCES ...
void add_foreign_key(session& s, const std::string& table, std::string name, const std::vector<std::string>& columns,
                     const std::string& parent, const std::vector<std::string>& parent_columns,
                     const std::string& rule);

// A name Oracle would generate for an unnamed constraint (SYS_C000123).
std::string generated_constraint_name(session& s);

}  // namespace engine
