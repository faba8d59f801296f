#pragma once
// One session of the embedded engine: the database file a connect identifier
// names, opened for one user, with the engine's catalog, Oracle's transaction
// rules (data definition commits what came before it and itself; data
// manipulation waits for a commit) and a cache of prepared SQLite statements
// keyed by statement shape.
//
// The file is the session's alone while it is open: SQLite's exclusive locking
// mode, WAL journaling with synchronous=NORMAL, so that a committed row
// survives a crash of the program.
// Owned by the OCI session handle; used by one thread at a time.

#include "engine/eng_catalog.h"
#include "engine/eng_sqlite.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace engine {

class cursor;
struct prepared_insert;

// Where a connect identifier points: the database name alone, or
// //host[:port]/name with a local host. Throws ORA-12541 for any other host
// and ORA-12162 for an empty name.
std::string database_path(std::string_view connect_identifier);

class session {
 public:
  // Opens the database (creating the file, mode 0600, when missing) for
  // `user`; throws ora_error 1017 for another schema's file, 1157 for a
  // folder or an unwritable file, 1122 for a file that is no database of
  // ours, 54 for a file another session holds.
  session(const std::string& connect_identifier, const std::string& user);
  ~session();
  session(const session&) = delete;
  session& operator=(const session&) = delete;

  sqlite3* db() const { return db_.get(); }
  catalog& dictionary() { return *catalog_; }
  const std::string& owner() const { return owner_; }

  // Starts a transaction for data manipulation when none is open.
  void begin_work();
  void commit();
  void rollback();
  bool in_transaction() const;

  // Runs data definition: commits the open transaction, then runs `work` in a
  // transaction of its own that commits when it returns and rolls back when
  // it throws.
  void run_ddl(const std::function<void()>& work);

  // A prepared statement for `sql`, reset and ready to bind; kept for reuse.
  sqlite_stmt& cached(const std::string& sql);

  // An INSERT with placeholders, read once and kept until data definition
  // runs (it holds its table's description); null when not kept.
  const prepared_insert* kept_insert(const std::string& sql) const;
  const prepared_insert& keep_insert(const std::string& sql, prepared_insert insert);
  // Changes whenever kept INSERTs are let go.
  std::uint64_t insert_generation() const { return insert_generation_; }

  // Open query cursors of this session. Data definition ends them first, as
  // Oracle's own invalidates a cursor over a changed table: a half-read query
  // must not keep a table from being dropped.
  void track(cursor* c) { cursors_.insert(c); }
  void untrack(cursor* c) { cursors_.erase(c); }

 private:
  void open_file(const std::string& name);
  void claim_schema(const std::string& path, const std::string& user);
  // Runs one of the transaction statements below.
  void run(sqlite_stmt& statement);

  sqlite_db db_;
  // Every row commits on its own: its BEGIN and COMMIT are prepared once.
  sqlite_stmt begin_;
  sqlite_stmt commit_;
  sqlite_stmt rollback_;
  std::unique_ptr<catalog> catalog_;
  std::string owner_;
  std::unordered_map<std::string, sqlite_stmt> cache_;
  std::unordered_map<std::string, std::unique_ptr<prepared_insert>> inserts_;
  std::uint64_t insert_generation_ = 1;
  void forget_inserts();
  std::unordered_set<cursor*> cursors_;
};

}  // namespace engine
