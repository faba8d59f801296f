#include "engine/eng_session.h"

#include "engine/eng_cursor.h"
#include "engine/eng_error.h"
#include "engine/eng_file_owner.h"
#include "engine/eng_insert.h"
#include "engine/eng_text.h"
#include "port/sys/database_location.h"
#include "port/sys/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {

namespace {

// Messages name the file as the identifier wrote it (`name`); `path` is
// the resolved path that is opened.
// True when it made the file (another may have made it meanwhile).
bool create_private_file(const std::string& path, const std::string& name) {
  int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0 && errno != EEXIST) throw ora_error(1157, name + " cannot be created: " + std::strerror(errno));
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// True when it created the file.
bool check_file(const std::string& path, const std::string& name) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    return create_private_file(path, name);
  }
  if (S_ISDIR(st.st_mode)) throw ora_error(1157, name + " is a folder, not a database file");
  if (!S_ISREG(st.st_mode)) throw ora_error(1157, name + " is not a regular file");
  if (::access(path.c_str(), R_OK | W_OK) != 0)
    throw ora_error(1157, name + " cannot be written: " + std::strerror(errno));
  return false;
}

// Only a file the engine made, or an empty one, is opened for writing: any
// other is refused before SQLite could recover, checkpoint or journal it.
bool check_owner(const std::string& path, const std::string& name) {
  switch (inspect_database_file(path)) {
    case database_file_kind::empty: return true;
    case database_file_kind::ours: return false;
    case database_file_kind::foreign:
      throw ora_error::with_text(1122, std::string(ora_standard_text(1122)) + " - " + name +
                                           " is a SQLite database that the embedded engine did not create");
    case database_file_kind::not_database: break;
  }
  throw ora_error(1122, name + " is not a database file");
}

// The path as SQLite takes it literally: a relative path gets "./" in front,
// so that neither "file:..." (a URI, when URIs are on in this SQLite) nor
// ":memory:" can mean anything but the file of that name.
std::string literal_file_name(const std::string& path) { return path.front() == '/' ? path : "./" + path; }

// The same error, saying that the committed rows of a group SQLite took
// back with it are gone: a loss is never silent.
ora_error with_group_lost(const ora_error& e, std::size_t rows) {
  constexpr std::size_t head = 11;  // "ORA-nnnnn: "
  std::string text = std::string(e.what()).substr(std::min(head, std::string_view(e.what()).size()));
  // Said before where the rows are: a client may keep only the start.
  const std::size_t where = std::min(text.find("; keep "), text.size());
  text.insert(where, "; " + std::to_string(rows) + " committed row(s) not yet in the file are lost");
  return ora_error::with_text(e.number(), text);
}

}  // namespace

std::recursive_mutex& engine_work_lock() {
  static std::recursive_mutex lock;
  return lock;
}

std::string database_path(std::string_view id) {
  const port::database_location location = port::locate_database(id);
  switch (location.what) {
    case port::database_location::kind::file: return location.file;
    case port::database_location::kind::remote_host:
      throw ora_error(12541, "the embedded engine serves local database files only, not host " + location.host);
    case port::database_location::kind::no_name: break;
  }
  throw ora_error(12162);
}

session::session(const std::string& connect_identifier, const std::string& user) {
  std::string path = database_path(connect_identifier);
  std::string name = ascii_upper(user);
  // The engine checks no password: a refused login is always about the user.
  if (name.empty())
    throw ora_error(1017, "no user name given; the embedded engine needs the user that owns the database file");
  open_file(path);
  claim_schema(path, name);
  catalog_->create_dictionary_views();
  begin_ = sqlite_stmt(db_.get(), "BEGIN", true);
  commit_ = sqlite_stmt(db_.get(), "COMMIT", true);
  rollback_ = sqlite_stmt(db_.get(), "ROLLBACK", true);
  start_flusher();
}

session::~session() {
  stop_flusher();
  // Committed rows waiting for their group reach the file; uncommitted work
  // does not.
  if (db_ && promised_) {
    try {
      commit();
    } catch (const ora_error&) {
    }
  }
  inserts_.clear();
  cache_.clear();
  cache_generation_ = next_cache_generation();
  begin_ = sqlite_stmt();
  commit_ = sqlite_stmt();
  rollback_ = sqlite_stmt();
  catalog_.reset();
  if (!db_) return;
  if (!sqlite3_get_autocommit(db_.get())) sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
  // Every row goes into the file itself first: that needs room only for
  // the pages, where the change of journal mode below also needs a journal.
  sqlite3_exec(db_.get(), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  // Left in rollback-journal mode, the file is one self-contained database
  // that any SQLite tool opens, also from a read-only place.
  sqlite3_exec(db_.get(), "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
}

void session::open_file(const std::string& name) {
  const std::string path = port::resolved_path(name);
  const bool created = check_file(path, name);
  bool empty = true;
  try {
    empty = check_owner(path, name);
  } catch (const ora_error&) {
    if (created) ::unlink(path.c_str());  // the file it just made for a foreign -wal
    throw;
  }
  int rc = db_.open(literal_file_name(path), false);
  if (rc != SQLITE_OK) throw ora_error(1157, name + ": " + sqlite3_errstr(rc));
  sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  sqlite3_busy_timeout(db_.get(), 200);
  try {
    db_.exec("PRAGMA locking_mode = EXCLUSIVE");
    // The mark goes into the header while the file is in rollback-journal
    // mode, so that it is in the file itself before any table is.
    if (empty) db_.exec("PRAGMA application_id = " + std::to_string(engine_application_id));
    db_.exec("PRAGMA journal_mode = WAL");
    wal_path_ = path + "-wal";
    sqlite3_wal_hook(db_.get(), &session::wal_written, this);
    db_.exec("PRAGMA synchronous = NORMAL");
  } catch (const ora_error& e) {
    if (e.number() == 54) throw ora_error(54, name + " is in use by another session");
    if (e.number() == 1122 || e.number() == 600) throw ora_error(1122, name + " is not a database file");
    throw;
  }
  catalog_ = std::make_unique<catalog>(db_.get());
  size_cache();
}

// Every CREATE reads SQLite's whole schema table back (a scan of it): once
// that table outgrows the cache, each scan reads it from the file again, and
// a table costs far more the more came before it. A larger cache costs rows
// time of their own, so the cache is SQLite's default until the schema needs
// more, then about twice the schema, up to 64 MB (tens of thousands of
// tables). Looked at again every `schema_check` statements of definition.
void session::size_cache() {
  constexpr std::int64_t default_kib = 2000, largest_kib = 65536;
  sqlite_stmt bytes(db_.get(), "SELECT coalesce(sum(length(sql)), 0) + 100 * count(*) FROM sqlite_schema");
  const std::int64_t schema_kib = bytes.step() ? bytes.integer(0) / 1024 : 0;
  const std::int64_t wanted = std::clamp(2 * schema_kib + default_kib / 2, default_kib, largest_kib);
  if (wanted == cache_kib_) return;
  cache_kib_ = wanted;
  db_.exec("PRAGMA cache_size = -" + std::to_string(wanted));
}

void session::claim_schema(const std::string& path, const std::string& user) {
  int rc = sqlite3_exec(db_.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED)
    throw ora_error(54, path + " is in use by another session");
  if (rc != SQLITE_OK) throw_sqlite(db_.get(), rc, 1122);
  try {
    catalog_->install();
    std::string owner = catalog_->owner();
    if (owner.empty()) catalog_->set_owner(user);
    else if (owner != user)
      throw ora_error(1017, path + " belongs to user " + owner + ", not " + user + "; connect as " + owner +
                                " or name another database file");
    owner_ = user;
    db_.exec("COMMIT");
  } catch (...) {
    sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

bool session::in_transaction() const { return !sqlite3_get_autocommit(db_.get()); }

void session::run(sqlite_stmt& statement) {
  int rc = sqlite3_step(statement.get());
  sqlite3_reset(statement.get());
  if (rc != SQLITE_DONE) throw_sqlite(db_.get(), rc);
}

void session::begin_work() {
  report_flusher_failure();
  if (!in_transaction()) run(begin_);
}

void session::report_flusher_failure() {
  if (!flusher_failure_) return;
  const ora_error failure = *flusher_failure_;
  flusher_failure_.reset();
  throw failure;
}

void session::open_work() {
  if (promised_) commit();
  begin_work();
}

void session::promise(std::size_t bytes) {
  if (!in_transaction()) return;
  const auto now = std::chrono::steady_clock::now();
  if (!promised_) {
    // Without room for a group, each row is committed on its own.
    if (!reserve_group_room()) return commit();
    promised_ = true;
    group_size_ = 0;
    group_bytes_ = 0;
    group_opened_ = now;
  }
  group_bytes_ += bytes;
  if (++group_size_ >= group_rows || group_bytes_ >= group_bytes || now - group_opened_ >= group_delay) commit();
}

int session::wal_written(void* self, sqlite3* db, const char* schema, int frames) {
  static_cast<session*>(self)->wal_frames_ = static_cast<std::size_t>(frames);
  // What SQLite's own hook, which this one replaces, does.
  constexpr int checkpoint_frames = 1000;
  if (frames >= checkpoint_frames) sqlite3_wal_checkpoint(db, schema);
  return SQLITE_OK;
}

bool session::reserve_group_room() {
  if (wal_path_.empty()) return false;
  if (page_size_ == 0) {
    sqlite_stmt size(db_.get(), "PRAGMA page_size");
    page_size_ = size.step() ? static_cast<std::size_t>(size.integer(0)) : 4096;
  }
  constexpr std::size_t wal_header = 32, frame_header = 24;
  // A group's pages (the rows twice over, for their indexes and the
  // b-tree's own), after the frames already in the -wal.
  const std::size_t pages = 2 * group_bytes / page_size_ + 2 * group_rows / 64 + 64;
  const std::size_t frame = frame_header + page_size_;
  const std::size_t wanted = wal_header + (wal_frames_ + pages) * frame;
  if (wanted <= wal_reserved_) return true;
  // Taken a group ahead, so that rows do not each extend the file.
  const std::size_t reserve = wanted + pages * frame;
  const int fd = ::open(wal_path_.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool room = ::posix_fallocate(fd, 0, static_cast<off_t>(reserve)) == 0;
  ::close(fd);
  if (room) wal_reserved_ = reserve;
  return room;
}

void session::commit() {
  report_flusher_failure();
  const std::size_t waiting = promised_ ? group_size_ : 0;
  promised_ = false;
  group_size_ = 0;
  if (!in_transaction()) return;
  int rc = sqlite3_step(commit_.get());
  sqlite3_reset(commit_.get());
  if (rc == SQLITE_DONE) return;
  try {
    throw_sqlite(db_.get(), rc);
  } catch (const ora_error& e) {
    // SQLite takes the transaction back when its commit cannot be written.
    if (waiting == 0 || in_transaction()) throw;
    throw with_group_lost(e, waiting);
  }
}

void session::rethrow_failure(const ora_error& failure) {
  if (!promised_ || in_transaction()) throw failure;
  // The statement's failure took the whole transaction back.
  const std::size_t waiting = group_size_;
  promised_ = false;
  group_size_ = 0;
  catalog_->invalidate();
  forget_inserts();
  throw with_group_lost(failure, waiting);
}

void session::rollback() {
  // Committed rows waiting for their group are not taken back.
  if (promised_) commit();
  else if (in_transaction()) run(rollback_);
  catalog_->invalidate();
  forget_inserts();
}

void session::start_flusher() {
  flusher_ = std::thread([this] { flusher_loop(); });
}

void session::stop_flusher() {
  if (!flusher_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(flusher_mutex_);
    stopping_ = true;
  }
  flusher_wake_.notify_all();
  flusher_.join();
}

// Commits a waiting group once it is due while the engine is between calls;
// a call under way commits it itself when it promises the next row.
void session::flusher_loop() {
  constexpr std::chrono::milliseconds tick{25};
  std::unique_lock<std::mutex> lock(flusher_mutex_);
  while (!flusher_wake_.wait_for(lock, tick, [this] { return stopping_; })) {
    std::unique_lock<std::recursive_mutex> work(engine_work_lock(), std::try_to_lock);
    if (!work || !promised_ || std::chrono::steady_clock::now() - group_opened_ < group_delay) continue;
    try {
      commit();
    } catch (const ora_error& e) {
      // Said by the next call that works on the session.
      flusher_failure_ = std::make_unique<ora_error>(e);
    }
  }
}

void session::run_ddl(const std::function<void()>& work) {
  commit();
  // Prepared statements are kept: SQLite prepares one again by itself when
  // the schema it was made for changed.
  forget_inserts();
  for (cursor* c : cursors_) c->close();
  db_.exec("BEGIN");
  try {
    work();
    db_.exec("COMMIT");
  } catch (...) {
    sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    catalog_->invalidate();
    throw;
  }
  catalog_->invalidate();
  if (++definitions_ % schema_check == 0) size_cache();
}

sqlite_stmt& session::cached(const std::string& sql) {
  auto it = cache_.find(sql);
  if (it == cache_.end()) {
    // A run's tables each bring their own INSERT: memory stays flat.
    constexpr std::size_t most_cached = 256;
    if (cache_.size() >= most_cached) {
      cache_.clear();
      cache_generation_ = next_cache_generation();
    }
    it = cache_.emplace(sql, sqlite_stmt(db_.get(), sql, true)).first;
  }
  it->second.reset();
  return it->second;
}

sqlite_stmt& session::cached(const std::string& sql, cached_statement& last) {
  // The cache's statements stay where they are until it drops them all,
  // which changes its generation.
  if (last.stmt && last.owner == this && last.generation == cache_generation_ && last.sql == sql) {
    last.stmt->reset();
    return *last.stmt;
  }
  sqlite_stmt& stmt = cached(sql);
  last.owner = this;
  last.generation = cache_generation_;
  last.sql = sql;
  last.stmt = &stmt;
  return stmt;
}

std::uint64_t session::next_cache_generation() {
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

void session::forget_inserts() {
  inserts_.clear();
  ++insert_generation_;
}

const prepared_insert* session::kept_insert(const std::string& sql) const {
  auto it = inserts_.find(sql);
  return it == inserts_.end() ? nullptr : it->second.get();
}

const prepared_insert& session::keep_insert(const std::string& sql, prepared_insert insert) {
  // A writer keeps a few statement shapes per table; more means texts that
  // are not reused, and memory stays flat.
  constexpr std::size_t most_kept = 64;
  if (inserts_.size() >= most_kept) forget_inserts();
  auto& slot = inserts_[sql];
  slot = std::make_unique<prepared_insert>(std::move(insert));
  return *slot;
}

}  // namespace engine
