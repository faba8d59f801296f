/*
 * Steps a prepared SQLite statement row by row and hands out the current row's values and LOB
 * locations. The constructor registers the cursor with its session and the destructor takes it out
 * again. value() and lob() read straight from the statement, so they need a fetch() that returned
 * true before them. Once done_ is set, by close() or when the rows run out, fetch() returns false
 * without stepping.
 */
#include "engine/eng_cursor.h"

#include "engine/eng_session.h"

namespace engine {

cursor::cursor(session& owner, sqlite_stmt stmt, std::vector<result_column> columns, std::string table,
               std::string row_handle, int rowid_column)
    : owner_(owner),
      stmt_(std::move(stmt)),
      columns_(std::move(columns)),
      table_(std::move(table)),
      row_handle_(std::move(row_handle)),
      rowid_column_(rowid_column) {
  owner_.track(this);
}

cursor::~cursor() { owner_.untrack(this); }

void cursor::close() {
  if (done_) return;
  done_ = true;
  has_row_ = false;
  sqlite3_reset(stmt_.get());
}

bool cursor::fetch() {
  if (done_) return has_row_ = false;
  has_row_ = stmt_.step();
  if (!has_row_) {
    done_ = true;
    stmt_.reset();  // lets later data definition on the table go ahead
  }
  return has_row_;
}

stored_value cursor::value(int column) const {
  sqlite3_stmt* s = stmt_.get();
  stored_value v;
  switch (sqlite3_column_type(s, column)) {
    case SQLITE_INTEGER:
      v.k = stored_value::kind::integer;
      v.integer = sqlite3_column_int64(s, column);
      break;
    case SQLITE_FLOAT:
      v.k = stored_value::kind::real;
      v.real = sqlite3_column_double(s, column);
      break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
      bool blob = sqlite3_column_type(s, column) == SQLITE_BLOB;
      const void* p = blob ? sqlite3_column_blob(s, column) : static_cast<const void*>(sqlite3_column_text(s, column));
      v.k = blob ? stored_value::kind::blob : stored_value::kind::text;
      // The length is asked for after the pointer, as fetching the pointer may convert the value.
      // SQLite gives a null pointer for an empty blob.
      v.bytes.assign(static_cast<const char*>(p ? p : ""), static_cast<std::size_t>(sqlite3_column_bytes(s, column)));
      break;
    }
    default: break;
  }
  return v;
}

lob_address cursor::lob(int column) const {
  lob_address a;
  a.column = columns_[static_cast<std::size_t>(column)].name;
  if (rowid_column_ >= 0 && !table_.empty()) {
    a.table = table_;
    a.row_handle = row_handle_;
    a.rowid = sqlite3_column_int64(stmt_.get(), rowid_column_);
    // Null for an expression, which therefore stays read-only; for an aliased column it is the
    // table's own column name.
    const char* origin = sqlite3_column_origin_name(stmt_.get(), column);
    if (origin) a.column = origin;
    a.writable = origin != nullptr;
  }
  return a;
}

}  // namespace engine
