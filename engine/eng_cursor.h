#pragma once
// A query of the engine, executed: the SQLite statement stepped one row at a
// time as the fetches ask (a SELECT * over a big table is never held in
// memory), the Oracle description of each result column, and the current
// row's values. When the query reads one table, each row also carries its
// ROWID, so that a LOB column can be written through its locator.
// Owned by the OCI statement handle; used on the session's thread only.

#include "engine/eng_sqlite.h"
#include "engine/eng_types.h"
#include "engine/eng_value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class session;

struct result_column {
  std::string name;
  ora_type type;
  bool nullable = true;
};

// Where a LOB value lives: enough to read it again and to write it.
struct lob_address {
  std::string table;
  std::string column;
  std::string row_handle;  // the table's name for its rowid (row_handle_for)
  std::int64_t rowid = 0;
  bool writable = false;  // false when the query did not read a single table
};

class cursor {
 public:
  // `rowid_column` is the position of the hidden rowid in `stmt`, or -1;
  // `row_handle` the name that reaches it in `table`.
  cursor(session& owner, sqlite_stmt stmt, std::vector<result_column> columns, std::string table,
         std::string row_handle, int rowid_column);
  ~cursor();
  cursor(const cursor&) = delete;
  cursor& operator=(const cursor&) = delete;

  // Ends the query: later fetches find no more rows.
  void close();

  const std::vector<result_column>& columns() const { return columns_; }
  // Steps to the next row; false after the last one.
  bool fetch();

  stored_value value(int column) const;
  lob_address lob(int column) const;

 private:
  session& owner_;
  sqlite_stmt stmt_;
  std::vector<result_column> columns_;
  std::string table_;
  std::string row_handle_;
  int rowid_column_;
  bool has_row_ = false;
  bool done_ = false;
};

// Translates a query and prepares it: Oracle names to SQLite's, the schema's
// own name and SYS in front of a name dropped, '' as NULL, WHERE ROWID='...'
// resolved, FOR UPDATE dropped (the session holds the file alone). Throws
// ora_error 942, 904, 900 or 933 as Oracle would for a bad query.
std::unique_ptr<cursor> open_query(session& owner, const std::string& sql);

// The SQLite text of a query, as a view stores it.
std::string translate_query(session& owner, const std::string& sql);

}  // namespace engine
