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
//
// Commits come in groups: a commit asked with a row (`promise`) reaches the
// file with the others of its group, at most `group_delay` after the first of
// them or once `group_rows` are waiting, whichever comes first; an explicit
// commit, data definition, the end of the session, or any work that is not
// committed with its own call (LOB writes, a statement without commit) makes
// every waiting commit durable at once. The open transaction therefore holds
// either only committed work or only uncommitted work, never both, and a
// rollback never takes back a committed row.
// Owned by the OCI session handle; used by one thread at a time, holding
// `engine_work_lock`, which the session's flusher thread takes too.

#include "engine/eng_catalog.h"
#include "engine/eng_error.h"
#include "engine/eng_sqlite.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace engine {

class cursor;
struct prepared_insert;

// Where a connect identifier points: the database name alone, or
// //host[:port]/name with a local host. Throws ORA-12541 for any other host
// and ORA-12162 for an empty name.
std::string database_path(std::string_view connect_identifier);

// Held by every OCI call that reaches a session's database, and by a
// session's flusher while it commits a waiting group.
std::recursive_mutex& engine_work_lock();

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

  // Starts a transaction for work that will be committed in the same call
  // (a row with its commit) when none is open.
  void begin_work();
  // Starts work that stays uncommitted after its call: every waiting commit
  // is made durable first.
  void open_work();
  // A commit asked with a row of about `bytes`: durable within the group's
  // bound.
  void promise(std::size_t bytes = 0);
  // Every commit asked so far is durable when it returns.
  void commit();
  // Takes back the uncommitted work; committed rows stay.
  void rollback();
  bool in_transaction() const;
  // After a statement failed: throws `failure` again, saying so when SQLite
  // took back the whole transaction and with it committed rows of the group.
  [[noreturn]] void rethrow_failure(const ora_error& failure);

  static constexpr std::chrono::milliseconds group_delay{75};
  static constexpr std::size_t group_rows = 10000;
  static constexpr std::size_t group_bytes = 1 << 20;

  // Runs data definition: commits the open transaction, then runs `work` in a
  // transaction of its own that commits when it returns and rolls back when
  // it throws.
  void run_ddl(const std::function<void()>& work);

  // A prepared statement for `sql`, reset and ready to bind; kept for reuse.
  sqlite_stmt& cached(const std::string& sql);
  // The same, found through `last` without hashing the text again when it
  // names the statement this session's cache still holds for `sql` (a
  // statement of a thousand columns is run row after row).
  sqlite_stmt& cached(const std::string& sql, cached_statement& last);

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

  // Room in the -wal for a whole group, taken before its first row is
  // promised: a full disk then fails a row, never a group's commit.
  bool reserve_group_room();
  static int wal_written(void* self, sqlite3* db, const char* schema, int frames);
  // The page cache sized for the schema the file holds.
  void size_cache();
  static constexpr std::uint64_t schema_check = 128;
  // Throws, once, what the flusher's commit met.
  void report_flusher_failure();
  void start_flusher();
  void stop_flusher();
  void flusher_loop();

  sqlite_db db_;
  // Every row commits on its own: its BEGIN and COMMIT are prepared once.
  sqlite_stmt begin_;
  sqlite_stmt commit_;
  sqlite_stmt rollback_;
  std::unique_ptr<catalog> catalog_;
  std::string owner_;
  std::unordered_map<std::string, sqlite_stmt> cache_;
  // Changes whenever the cache drops its statements; unique to the process,
  // so that no other session's remembered statement can match this one's.
  std::uint64_t cache_generation_ = next_cache_generation();
  static std::uint64_t next_cache_generation();
  std::unordered_map<std::string, std::unique_ptr<prepared_insert>> inserts_;
  std::uint64_t insert_generation_ = 1;
  void forget_inserts();
  std::unordered_set<cursor*> cursors_;

  // The open transaction holds committed rows only (waiting for their group).
  // Atomic: the flusher looks at it under `engine_work_lock`, which code
  // driving a session without OCI (the engine's own tests) does not take.
  std::atomic<bool> promised_ = false;
  std::size_t group_size_ = 0;
  std::size_t group_bytes_ = 0;
  std::size_t wal_frames_ = 0;
  std::size_t wal_reserved_ = 0;  // bytes of the -wal known to be allocated
  std::size_t page_size_ = 0;
  std::int64_t cache_kib_ = 0;
  std::uint64_t definitions_ = 0;
  std::string wal_path_;
  std::chrono::steady_clock::time_point group_opened_;

  std::thread flusher_;
  std::mutex flusher_mutex_;
  std::condition_variable flusher_wake_;
  bool stopping_ = false;
  std::unique_ptr<ora_error> flusher_failure_;
};

}  // namespace engine
