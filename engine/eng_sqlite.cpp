#include "engine/eng_sqlite.h"

#include "engine/eng_error.h"

#include <sys/stat.h>

namespace engine {

sqlite_db::~sqlite_db() { close(); }

int sqlite_db::open(const std::string& path, bool create) {
  // A path is a file name, never a URI: SQLite may be built to read
  // "file:..." as one, and this turns that off while SQLite still lets it be
  // set (before its first use in the process; later it answers
  // SQLITE_MISUSE and changes nothing). Callers also make names literal.
  static const int uri_off = sqlite3_config(SQLITE_CONFIG_URI, 0);
  (void)uri_off;
  close();
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  if (create) flags |= SQLITE_OPEN_CREATE;
  int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) close();
  return rc;
}

void sqlite_db::close() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void sqlite_db::exec(std::string_view sql, int error_number) {
  std::string text(sql);
  int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw_sqlite(db_, rc, error_number);
}

sqlite_stmt::sqlite_stmt(sqlite3* db, std::string_view sql, bool persistent) {
  int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), persistent ? SQLITE_PREPARE_PERSISTENT : 0,
                              &stmt_, nullptr);
  if (rc != SQLITE_OK) {
    stmt_ = nullptr;
    throw_sqlite(db, rc);
  }
}

sqlite_stmt sqlite_stmt::adopt(sqlite3_stmt* raw) {
  sqlite_stmt s;
  s.stmt_ = raw;
  return s;
}

sqlite_stmt::~sqlite_stmt() {
  if (stmt_) sqlite3_finalize(stmt_);
}

sqlite_stmt::sqlite_stmt(sqlite_stmt&& other) noexcept : stmt_(other.stmt_) { other.stmt_ = nullptr; }

sqlite_stmt& sqlite_stmt::operator=(sqlite_stmt&& other) noexcept {
  if (this != &other) {
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = other.stmt_;
    other.stmt_ = nullptr;
  }
  return *this;
}

sqlite_stmt& sqlite_stmt::bind(int index, std::string_view text) {
  sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}

sqlite_stmt& sqlite_stmt::bind(int index, std::int64_t value) {
  sqlite3_bind_int64(stmt_, index, value);
  return *this;
}

bool sqlite_stmt::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw_sqlite(sqlite3_db_handle(stmt_), rc);
}

void sqlite_stmt::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

std::string sqlite_stmt::text(int column) const {
  const unsigned char* p = sqlite3_column_text(stmt_, column);
  if (!p) return {};
  return std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::int64_t sqlite_stmt::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

bool sqlite_stmt::is_null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

namespace {

// A file that cannot take more: Oracle's nearest error, and its text. Each is
// one the writer knows to repeat for every later row, so the run stops.
struct exhausted_target {
  int number;
  std::string_view text;
};

const exhausted_target* exhausted_target_of(int primary_code) {
  static const exhausted_target full{1653, "unable to extend table (the database file is full)"};
  static const exhausted_target read_only{16000, "database open for read-only access"};
  static const exhausted_target io_error{1114, "IO error writing block to file"};
  static const exhausted_target cannot_open{1157, "cannot identify/lock data file"};
  switch (primary_code) {
    case SQLITE_FULL: return &full;
    case SQLITE_READONLY:
    case SQLITE_PERM: return &read_only;
    case SQLITE_IOERR: return &io_error;
    case SQLITE_CANTOPEN: return &cannot_open;
    default: return nullptr;
  }
}

// Where the committed rows are when the file could take no more: the
// latest of them may be in the -wal beside it, which must not be parted
// from it (SQLite moves them into the file at its next open).
std::string where_rows_are(sqlite3* db) {
  const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
  if (!file || !*file) return {};
  const std::string wal = std::string(file) + "-wal";
  struct stat st {};
  if (::stat(wal.c_str(), &st) != 0 || st.st_size == 0) return {};
  return "; keep " + wal + " with the database: it holds the latest rows";
}

}  // namespace

void throw_sqlite(sqlite3* db, int rc, int error_number) {
  std::string detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  if (const exhausted_target* target = exhausted_target_of(rc & 0xFF)) {
    throw ora_error::with_text(target->number, std::string(target->text) + " - SQLite: " + detail + where_rows_are(db));
  }
  switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: throw ora_error(54, detail);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: throw ora_error(1122, detail);
    default: throw ora_error(error_number, detail);
  }
}

namespace {

void bind_with(sqlite3_stmt* stmt, int index, const stored_value& v, sqlite3_destructor_type bytes_kept) {
  switch (v.k) {
    case stored_value::kind::null: sqlite3_bind_null(stmt, index); break;
    case stored_value::kind::integer: sqlite3_bind_int64(stmt, index, v.integer); break;
    case stored_value::kind::real: sqlite3_bind_double(stmt, index, v.real); break;
    case stored_value::kind::text:
      sqlite3_bind_text(stmt, index, v.bytes.data(), static_cast<int>(v.bytes.size()), bytes_kept);
      break;
    case stored_value::kind::blob:
      sqlite3_bind_blob(stmt, index, v.bytes.data(), static_cast<int>(v.bytes.size()), bytes_kept);
      break;
    case stored_value::kind::streamed_blob:
      // Refused only for its size; the row must not go in with NULL there.
      if (sqlite3_bind_zeroblob64(stmt, index, static_cast<sqlite3_uint64>(v.integer)) != SQLITE_OK)
        throw ora_error::with_text(1460, "a value of " + std::to_string(v.integer) +
                                             " bytes is longer than the embedded database stores in one cell");
      break;
  }
}

}  // namespace

void bind_value(sqlite3_stmt* stmt, int index, const stored_value& v) { bind_with(stmt, index, v, SQLITE_TRANSIENT); }

void bind_value_in_place(sqlite3_stmt* stmt, int index, const stored_value& v) {
  bind_with(stmt, index, v, SQLITE_STATIC);
}

std::string sql_quote(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace engine
