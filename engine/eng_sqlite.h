#pragma once
// Small owners of SQLite resources for the engine: the database connection
// and a prepared statement. Both are non-copyable and free their handle in
// the destructor. A SQLite failure is turned into an Oracle error by the
// caller's choice of number (`check` below keeps SQLite's own text as the
// detail, so a log tells what SQLite said).
// Thread use: one session's objects on one thread at a time.

#include "engine/eng_value.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class sqlite_db {
 public:
  sqlite_db() = default;
  ~sqlite_db();
  sqlite_db(const sqlite_db&) = delete;
  sqlite_db& operator=(const sqlite_db&) = delete;

  // Opens (or creates) the file; returns SQLite's result code and leaves the
  // connection closed on failure. No URI flag: `path` should be one SQLite
  // cannot read as a URI or as ":memory:" (session::open_file sees to it).
  int open(const std::string& path, bool create);
  void close();
  sqlite3* get() const { return db_; }
  explicit operator bool() const { return db_ != nullptr; }

  // Runs statements without results; throws ora_error `error_number` with
  // SQLite's message as the detail.
  void exec(std::string_view sql, int error_number = 600);

 private:
  sqlite3* db_ = nullptr;
};

class sqlite_stmt {
 public:
  sqlite_stmt() = default;
  // Prepares `sql` on `db` (persistent when it goes into a cache); throws
  // ora_error 600 with SQLite's message when it does not prepare.
  sqlite_stmt(sqlite3* db, std::string_view sql, bool persistent = false);
  ~sqlite_stmt();
  // Takes ownership of a statement prepared elsewhere.
  static sqlite_stmt adopt(sqlite3_stmt* raw);
  sqlite_stmt(sqlite_stmt&& other) noexcept;
  sqlite_stmt& operator=(sqlite_stmt&& other) noexcept;
  sqlite_stmt(const sqlite_stmt&) = delete;
  sqlite_stmt& operator=(const sqlite_stmt&) = delete;

  sqlite3_stmt* get() const { return stmt_; }
  explicit operator bool() const { return stmt_ != nullptr; }

  sqlite_stmt& bind(int index, std::string_view text);
  sqlite_stmt& bind(int index, std::int64_t value);
  // Steps once: true for a row, false when done; other results throw
  // through `check` of the statement's connection.
  bool step();
  void reset();

  std::string text(int column) const;
  std::int64_t integer(int column) const;
  bool is_null(int column) const;

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Throws ora_error for a failing SQLite result `rc`: SQLITE_BUSY and
// SQLITE_LOCKED give ORA-00054; a file that cannot take more gives Oracle's
// nearest error (full ORA-01653, read-only ORA-16000, I/O ORA-01114, cannot
// open ORA-01157), which the writer takes as the end of the target; a corrupt
// file ORA-01122; anything else `error_number` (600, internal error, unless
// the caller knows better). SQLite's message follows as the detail.
[[noreturn]] void throw_sqlite(sqlite3* db, int rc, int error_number = 600);

// Binds a stored value with its own storage class.
void bind_value(sqlite3_stmt* stmt, int index, const stored_value& value);
// The same without SQLite's copy of text and bytes: `value` must stay as it
// is until the statement has run and its bindings are cleared (a row's
// cells bound for one step).
void bind_value_in_place(sqlite3_stmt* stmt, int index, const stored_value& value);

// What a caller remembers of the last statement the session's cache gave it
// (see session::cached): the session, the cache's generation and the text.
struct cached_statement {
  const void* owner = nullptr;
  std::uint64_t generation = 0;
  std::string sql;
  sqlite_stmt* stmt = nullptr;
};

// A name between double quotes for SQLite (the engine's names never hold a
// double quote; one would be doubled all the same).
std::string sql_quote(std::string_view name);

}  // namespace engine
