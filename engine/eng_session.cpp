#include "engine/eng_session.h"

#include "engine/eng_cursor.h"
#include "engine/eng_error.h"
#include "engine/eng_insert.h"
#include "engine/eng_text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

bool is_local_host(std::string_view host) {
  return host.empty() || iequals_ascii(host, "localhost") || host == "127.0.0.1" ||
         host == "::1" || host == "[::1]";
}

// Splits "host[:port]" (an IPv6 host in brackets, or ::1 alone).
std::string_view host_of(std::string_view address) {
  if (!address.empty() && address.front() == '[') return address.substr(0, address.find(']') + 1);
  if (address.rfind("::1", 0) == 0) return "::1";
  return address.substr(0, address.find(':'));
}

void create_private_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0 && errno != EEXIST)
    throw ora_error(1157, path + " cannot be created: " + std::strerror(errno));
  if (fd >= 0) ::close(fd);
}

void check_file(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    create_private_file(path);
    return;
  }
  if (S_ISDIR(st.st_mode)) throw ora_error(1157, path + " is a folder, not a database file");
  if (!S_ISREG(st.st_mode)) throw ora_error(1157, path + " is not a regular file");
  if (::access(path.c_str(), R_OK | W_OK) != 0)
    throw ora_error(1157, path + " cannot be written: " + std::strerror(errno));
}

// The path as SQLite takes it literally: a relative path gets "./" in front,
// so that neither "file:..." (a URI, when URIs are on in this SQLite) nor
// ":memory:" can mean anything but the file of that name.
std::string literal_file_name(const std::string& path) {
  return path.front() == '/' ? path : "./" + path;
}

}  // namespace

std::string database_path(std::string_view id) {
  if (id.rfind("//", 0) != 0) {
    if (id.empty()) throw ora_error(12162);
    return std::string(id);
  }
  std::string_view rest = id.substr(2);
  std::size_t slash = rest.find('/');
  std::string_view address = rest.substr(0, slash);
  std::string_view host = host_of(address);
  if (!is_local_host(host))
    throw ora_error(12541, "the embedded engine serves local database files only, not host " +
                               std::string(host));
  if (slash == std::string_view::npos || slash + 1 == rest.size()) throw ora_error(12162);
  return std::string(rest.substr(slash + 1));
}

session::session(const std::string& connect_identifier, const std::string& user) {
  std::string path = database_path(connect_identifier);
  std::string name = ascii_upper(user);
  // The engine checks no password: a refused login is always about the user.
  if (name.empty()) throw ora_error(1017, "no user name given; the embedded engine needs the user that owns the database file");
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

void session::open_file(const std::string& path) {
  check_file(path);
  int rc = db_.open(literal_file_name(path), false);
  if (rc != SQLITE_OK) throw ora_error(1157, path + ": " + sqlite3_errstr(rc));
  sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  sqlite3_busy_timeout(db_.get(), 200);
  bool foreign = false;
  try {
    db_.exec("PRAGMA locking_mode = EXCLUSIVE");
    foreign = is_foreign_database();
    if (foreign) throw ora_error::with_text(1122, std::string(ora_standard_text(1122)) + " - " + path +
                                                      " is a SQLite database that the embedded engine did not create");
    db_.exec("PRAGMA journal_mode = WAL");
    db_.exec("PRAGMA synchronous = NORMAL");
  } catch (const ora_error& e) {
    if (foreign) throw;
    if (e.number() == 54) throw ora_error(54, path + " is in use by another session");
    if (e.number() == 1122 || e.number() == 600) throw ora_error(1122, path + " is not a database file");
    throw;
  }
  catalog_ = std::make_unique<catalog>(db_.get());
}

// A SQLite database made by something else is left alone: its tables are no
// Oracle schema, and switching it to WAL would already change it.
bool session::is_foreign_database() {
  sqlite_stmt probe(db_.get(),
      "SELECT (SELECT count(*) FROM sqlite_schema WHERE substr(name, 1, 7) <> 'sqlite_' COLLATE NOCASE),"
      " (SELECT count(*) FROM sqlite_schema WHERE name = '_tessaly_meta' AND type = 'table')");
  probe.step();
  return probe.integer(0) > 0 && probe.integer(1) == 0;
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
      throw ora_error(1017, path + " belongs to user " + owner + ", not " + user +
                                "; connect as " + owner + " or name another database file");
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
