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

}  // namespace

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
}

session::~session() {
  inserts_.clear();
  cache_.clear();
  begin_ = sqlite_stmt();
  commit_ = sqlite_stmt();
  rollback_ = sqlite_stmt();
  catalog_.reset();
  if (!db_) return;
  if (!sqlite3_get_autocommit(db_.get())) sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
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
    db_.exec("PRAGMA synchronous = NORMAL");
    // Every CREATE reads SQLite's whole schema table back (a scan of it):
    // once that table outgrows the default 2 MB cache, each scan reads it
    // from the file again, and a table costs far more the more came before
    // it. 64 MB holds the schema of tens of thousands of tables; the cache
    // only fills as far as pages are used.
    db_.exec("PRAGMA cache_size = -65536");
  } catch (const ora_error& e) {
    if (e.number() == 54) throw ora_error(54, name + " is in use by another session");
    if (e.number() == 1122 || e.number() == 600) throw ora_error(1122, name + " is not a database file");
    throw;
  }
  catalog_ = std::make_unique<catalog>(db_.get());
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
  if (!in_transaction()) run(begin_);
}

void session::commit() {
  if (in_transaction()) run(commit_);
}

void session::rollback() {
  if (in_transaction()) run(rollback_);
  catalog_->invalidate();
  forget_inserts();
}

void session::run_ddl(const std::function<void()>& work) {
  commit();
  cache_.clear();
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
}

sqlite_stmt& session::cached(const std::string& sql) {
  auto it = cache_.find(sql);
  if (it == cache_.end()) it = cache_.emplace(sql, sqlite_stmt(db_.get(), sql, true)).first;
  it->second.reset();
  return it->second;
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
