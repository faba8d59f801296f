// The wide_cells workload: the embedded engine's CPU time per cell of a
// 1 000-column row, driven in this process through its OCI functions as the
// Oracle writer drives it (UTF-16 text, integers, dates; a bind per column by
// position and the ROWID returned), against SQLite's floor for the same rows:
// one prepared INSERT with a parameter per column, under the engine's
// settings, committed in the engine's groups. Only the inserts are timed.
#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_dumps.h"
#include "bench/bench_process.h"
#include "bench/bench_report.h"
#include "bench/bench_workloads.h"
#include "port/oci/oci_exports.h"

namespace {

// Columns 0 to 999 take their types in turn, giving 334 numbers, 333 texts and 333 dates; C1 and
// C1000 are both numbers.
constexpr int cell_columns = 1000;
constexpr std::int64_t group_rows = 10000, group_bytes = 1 << 20;  // the engine's group of commits

// The environment is created with OCI_UTF16ID, so OCI takes UTF-16 through its byte-typed OraText
// pointer and wants lengths in bytes: five characters are passed as 10.
const OraText* text_of(const std::u16string& s) { return reinterpret_cast<const OraText*>(s.c_str()); }
ub4 bytes_of(const std::u16string& s) { return static_cast<ub4>(s.size() * 2); }
// Widens byte by byte without decoding, so it is right for ASCII only.
std::u16string wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The column's type by its place: a number, a text and a date in turn.
int kind_of(int column) { return column % 3; }

// Gives CREATE TABLE CELLS (C1 NUMBER(12), C2 VARCHAR2(40), C3 DATE, C4 NUMBER(12), and so on to
// C1000. read_stored() later finds the table by that last column name.
std::string table_sql() {
  std::string sql = "CREATE TABLE CELLS (";
  for (int c = 0; c < cell_columns; ++c) {
    static const char* const types[] = {"NUMBER(12)", "VARCHAR2(40)", "DATE"};
    sql += (c ? ", C" : "C") + std::to_string(c + 1) + " " + types[kind_of(c)];
  }
  return sql + ")";
}

// Receives the ROWID of each inserted row. length is the buffer's capacity going into the callback
// and the returned length afterwards.
struct rowid_sink {
  char buffer[512];
  ub4 length = 512;
};

// The input half of the ROWID bind: a RETURNING variable supplies nothing, but OCIBindDynamic
// takes a callback for each direction.
sb4 no_data(void*, OCIBind*, ub4, ub4, void** bufpp, ub4* alenp, ub1* piecep, void** indp) {
  *bufpp = nullptr, *alenp = 0, *piecep = OCI_ONE_PIECE, *indp = nullptr;
  return OCI_CONTINUE;
}

sb4 get_data(void* ctx, OCIBind*, ub4, ub4, void** bufpp, ub4** alenp, ub1* piecep, void** indp, ub2** rcodep) {
  auto* sink = static_cast<rowid_sink*>(ctx);
  // Set back to the full capacity for every row, because the previous row's returned length was
  // written here. OCI gets pointers into the sink, so it must live as long as the executions.
  sink->length = sizeof sink->buffer;
  *bufpp = sink->buffer, *alenp = &sink->length, *piecep = OCI_ONE_PIECE, *indp = nullptr, *rcodep = nullptr;
  return OCI_CONTINUE;
}

// The engine's side: a session on a new file, the table, and `rows` rows
// each committed with its statement. Returns the time of the inserts.
class engine_client {
 public:
  engine_client() {
    OCIEnvNlsCreate(&env_, OCI_DEFAULT, nullptr, nullptr, nullptr, nullptr, 0, nullptr, OCI_UTF16ID, OCI_UTF16ID);
    OCIHandleAlloc(env_, reinterpret_cast<void**>(&err_), OCI_HTYPE_ERROR, 0, nullptr);
    OCIHandleAlloc(env_, reinterpret_cast<void**>(&srv_), OCI_HTYPE_SERVER, 0, nullptr);
    OCIHandleAlloc(env_, reinterpret_cast<void**>(&usr_), OCI_HTYPE_SESSION, 0, nullptr);
    OCIHandleAlloc(env_, reinterpret_cast<void**>(&svc_), OCI_HTYPE_SVCCTX, 0, nullptr);
    OCIHandleAlloc(env_, reinterpret_cast<void**>(&stmt_), OCI_HTYPE_STMT, 0, nullptr);
  }
  ~engine_client() {
    // The session ends before its server is detached, and freeing the environment last releases
    // the handles allocated from it. Nothing is ended when connect() did not get as far as a
    // session.
    if (in_session_) OCISessionEnd(svc_, err_, usr_, OCI_DEFAULT);
    OCIServerDetach(srv_, err_, OCI_DEFAULT);
    OCIHandleFree(env_, OCI_HTYPE_ENV);
  }
  engine_client(const engine_client&) = delete;
  engine_client& operator=(const engine_client&) = delete;

  void connect(const std::string& path) {
    const std::u16string id = wide(path), user = u"scott", password = u"tiger";
    check(OCIServerAttach(srv_, err_, text_of(id), static_cast<sb4>(bytes_of(id)), OCI_DEFAULT), "attach");
    // The service context needs its server before OCISessionBegin, and the credentials must be on
    // the session handle by then; the session joins the context only once it has begun.
    OCIAttrSet(svc_, OCI_HTYPE_SVCCTX, srv_, 0, OCI_ATTR_SERVER, err_);
    OCIAttrSet(usr_, OCI_HTYPE_SESSION, const_cast<char16_t*>(user.c_str()), bytes_of(user), OCI_ATTR_USERNAME, err_);
    OCIAttrSet(usr_, OCI_HTYPE_SESSION, const_cast<char16_t*>(password.c_str()), bytes_of(password), OCI_ATTR_PASSWORD,
               err_);
    check(OCISessionBegin(svc_, err_, usr_, OCI_CRED_RDBMS, OCI_DEFAULT), "session");
    OCIAttrSet(svc_, OCI_HTYPE_SVCCTX, usr_, 0, OCI_ATTR_SESSION, err_);
    in_session_ = true;
  }

  void run(const std::string& sql) {
    prepare(sql);
    check(OCIStmtExecute(svc_, stmt_, err_, 1, 0, nullptr, nullptr, OCI_COMMIT_ON_SUCCESS), sql.substr(0, 30));
  }

  // Prepares one INSERT with binds :1 to :1000 for the columns and :1001 for the returned ROWID,
  // then executes it once per row. The buffers are sized before the loop and never grow, since the
  // binds hold their addresses.
  bench_timing insert_rows(std::int64_t rows) {
    std::string sql = "INSERT INTO CELLS VALUES (";
    for (int c = 1; c <= cell_columns; ++c) sql += (c > 1 ? ", :" : ":") + std::to_string(c);
    sql += ") RETURNING ROWID INTO :" + std::to_string(cell_columns + 1);
    prepare(sql);
    rowid_sink sink;
    OCIBind* rowid = nullptr;
    check(OCIBindByPos(stmt_, &rowid, err_, cell_columns + 1, sink.buffer, sizeof sink.buffer, SQLT_STR, nullptr,
                       nullptr, nullptr, 0, nullptr, OCI_DATA_AT_EXEC),
          "bind");
    check(OCIBindDynamic(rowid, err_, &sink, no_data, &sink, get_data), "bind");
    std::vector<OCIBind*> binds(cell_columns, nullptr);
    std::vector<std::int64_t> integers(cell_columns);
    std::vector<std::u16string> texts(cell_columns);
    // The longest text, with a 19-digit row number and a 3-digit column, has 34 characters, so
    // assign() never reallocates within 64.
    for (std::u16string& t : texts) t.reserve(64);  // a bind keeps its buffer's address
    std::vector<unsigned char> dates(7 * cell_columns);
    // No real size is -1, so every column is bound in the first row.
    std::vector<sb4> bound_size(cell_columns, -1);
    std::vector<sb2> indicators(cell_columns, 0);
    // Starts after the prepare and the ROWID bind; the column binds inside the loop are part of
    // the measured time, as they are part of the writer's work.
    const bench_stopwatch watch;
    for (std::int64_t r = 0; r < rows; ++r) {
      // As the writer: a column is bound again only when its buffer's size
      // changes; the statement reads what the buffers hold now.
      for (int c = 0; c < cell_columns; ++c) {
        void* data = nullptr;
        sb4 size = 0;
        ub2 type = 0;
        switch (kind_of(c)) {
          case 0:
            // Distinct for every cell, because c stays below 1000: row 2, column 3 gives 2003.
            integers[c] = r * 1000 + c;
            data = &integers[c], size = sizeof(std::int64_t), type = SQLT_INT;
            break;
          case 1: {
            const std::string text = "row " + std::to_string(r) + " column " + std::to_string(c);
            texts[c].assign(text.begin(), text.end());
          }
            data = texts[c].data(), size = static_cast<sb4>(texts[c].size() * 2), type = SQLT_CHR;
            break;
          default: {
            unsigned char* d = &dates[7 * c];
            // The month stays within 1 to 12 and the day within 1 to 28, so the date exists in
            // every month: row 13, column 30 gives month 2 and day 3.
            const unsigned char date[7] = {
                120, 126, static_cast<unsigned char>(1 + r % 12), static_cast<unsigned char>(1 + c % 28), 11, 31, 1};
            std::copy(date, date + 7, d);
            data = d, size = 7, type = SQLT_DAT;
          }
        }
        // Numbers and dates keep their size and are bound in the first row only. Texts are bound
        // again when the row number gains a digit: "row 9 column 1" takes 28 bytes, "row 10 column
        // 1" takes 30.
        if (size == bound_size[c]) continue;
        bound_size[c] = size;
        check(OCIBindByPos(stmt_, &binds[c], err_, static_cast<ub4>(c + 1), data, size, type, &indicators[c], nullptr,
                           nullptr, 0, nullptr, OCI_DEFAULT),
              "bind");
      }
      check(OCIStmtExecute(svc_, stmt_, err_, 1, 0, nullptr, nullptr, OCI_COMMIT_ON_SUCCESS),
            "insert of row " + std::to_string(r));
    }
    // Kept inside the timed span, as sqlite_floor() keeps its last COMMIT.
    check(OCITransCommit(svc_, err_, OCI_DEFAULT), "commit");
    return watch.elapsed();
  }

 private:
  void prepare(const std::string& sql) {
    const std::u16string text = wide(sql);
    check(OCIStmtPrepare(stmt_, err_, text_of(text), bytes_of(text), OCI_NTV_SYNTAX, OCI_DEFAULT), "prepare");
  }
  // Turns a failed OCI status into an exception carrying OCI's message; success with information
  // passes. The message arrives as UTF-16, and each unit outside ASCII becomes a question mark.
  void check(sword status, const std::string& what) {
    if (status == OCI_SUCCESS || status == OCI_SUCCESS_WITH_INFO) return;
    sb4 code = 0;
    char16_t buffer[256] = {};
    OCIErrorGet(err_, 1, nullptr, &code, reinterpret_cast<OraText*>(buffer), sizeof buffer, OCI_HTYPE_ERROR);
    std::string message;
    for (const char16_t* p = buffer; *p; ++p) message += *p < 0x80 ? static_cast<char>(*p) : '?';
    throw std::runtime_error("wide_cells: " + what + " failed: " + message);
  }

  OCIEnv* env_ = nullptr;
  OCIError* err_ = nullptr;
  OCIServer* srv_ = nullptr;
  OCISvcCtx* svc_ = nullptr;
  OCISession* usr_ = nullptr;
  OCIStmt* stmt_ = nullptr;
  bool in_session_ = false;
};

// Owns one SQLite connection and turns its errors into exceptions.
class sqlite_file {
 public:
  explicit sqlite_file(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("wide_cells: cannot open " + path);
  }
  // sqlite3_close refuses to close while a statement is open, so whoever calls prepare() finalizes
  // the statement before this object goes.
  ~sqlite_file() { sqlite3_close(db_); }
  sqlite_file(const sqlite_file&) = delete;
  sqlite_file& operator=(const sqlite_file&) = delete;
  void exec(const std::string& sql) {
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
      throw std::runtime_error("wide_cells: " + sql.substr(0, 40) + ": " + sqlite3_errmsg(db_));
  }
  sqlite3_stmt* prepare(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
      throw std::runtime_error("wide_cells: " + sql.substr(0, 40) + ": " + sqlite3_errmsg(db_));
    return s;
  }

 private:
  sqlite3* db_ = nullptr;
};

// The rows the engine stored, as SQLite values, and its table's definition.
struct stored_rows {
  std::string create;
  // Owned copies made by sqlite3_value_dup, which stay valid after the database they came from is
  // closed. The destructor frees them, and copying is deleted because two owners would free them
  // twice.
  std::vector<std::vector<sqlite3_value*>> rows;
  stored_rows() = default;
  stored_rows(const stored_rows&) = delete;
  stored_rows& operator=(const stored_rows&) = delete;
  ~stored_rows() {
    for (auto& row : rows)
      for (sqlite3_value* v : row) sqlite3_value_free(v);
  }
};

void read_stored(const std::string& path, stored_rows& out) {
  sqlite_file db(path);
  // Looks the table up by its last column, so the name the engine stored it under need not be
  // known.
  sqlite3_stmt* s = db.prepare("SELECT name, sql FROM sqlite_schema WHERE type = 'table' AND sql LIKE '%C1000%'");
  std::string name;
  if (sqlite3_step(s) == SQLITE_ROW) {
    name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    out.create = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
  }
  sqlite3_finalize(s);
  if (name.empty()) throw std::runtime_error("wide_cells: the engine's table is not in " + path);
  std::string quoted;
  // Doubles each quotation mark so that the name can stand inside a quoted SQL identifier.
  for (char ch : name) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  s = db.prepare("SELECT * FROM \"" + quoted + "\" ORDER BY rowid");
  while (sqlite3_step(s) == SQLITE_ROW) {
    std::vector<sqlite3_value*> row;
    // A column's value is valid only until the next step, so each is duplicated.
    for (int c = 0; c < sqlite3_column_count(s); ++c) row.push_back(sqlite3_value_dup(sqlite3_column_value(s, c)));
    out.rows.push_back(std::move(row));
  }
  sqlite3_finalize(s);
}

// A value bound as SQLite's cheapest bind of its type: text and bytes
// without a copy, as the floor should be.
void bind_static(sqlite3_stmt* insert, int at, sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: sqlite3_bind_int64(insert, at, sqlite3_value_int64(v)); break;
    case SQLITE_FLOAT: sqlite3_bind_double(insert, at, sqlite3_value_double(v)); break;
    case SQLITE_TEXT:
      sqlite3_bind_text(insert, at, reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v),
                        SQLITE_STATIC);
      break;
    case SQLITE_BLOB:
      sqlite3_bind_blob(insert, at, sqlite3_value_blob(v), sqlite3_value_bytes(v), SQLITE_STATIC);
      break;
    default: sqlite3_bind_null(insert, at);
  }
}

// SQLite alone: the engine's table and rows in a new file under the engine's
// settings, one prepared INSERT, committed in the engine's groups.
bench_timing sqlite_floor(const std::string& path, const stored_rows& stored) {
  sqlite_file db(path);
  // Set before WAL is entered, which lets SQLite keep the WAL index in its own memory instead of a
  // shared -shm file.
  db.exec("PRAGMA locking_mode = EXCLUSIVE");
  db.exec("PRAGMA journal_mode = WAL");
  db.exec("PRAGMA synchronous = NORMAL");
  db.exec(stored.create);
  const std::size_t columns = stored.rows.empty() ? 0 : stored.rows.front().size();
  // Skips the 13 characters of "CREATE TABLE " and takes what stands before the first parenthesis,
  // so the name keeps whatever quoting the definition has.
  std::string sql = "INSERT INTO " + stored.create.substr(13, stored.create.find('(') - 13) + " VALUES (";
  for (std::size_t c = 1; c <= columns; ++c) sql += c > 1 ? ", ?" : "?";
  sqlite3_stmt* insert = db.prepare(sql + ")");
  const bench_stopwatch watch;
  // Without an open transaction SQLite would commit every INSERT on its own.
  db.exec("BEGIN");
  std::int64_t waiting_rows = 0, waiting_bytes = 0;
  for (const auto& row : stored.rows) {
    for (std::size_t c = 0; c < columns; ++c) {
      bind_static(insert, static_cast<int>(c + 1), row[c]);
      // Comes after the bind because sqlite3_value_bytes may convert a number to text, while
      // bind_static() needs the type as stored.
      waiting_bytes += sqlite3_value_bytes(row[c]) + 8;
    }
    if (sqlite3_step(insert) != SQLITE_DONE) throw std::runtime_error("wide_cells: SQLite refused a row");
    sqlite3_reset(insert);
    // With 1,000 columns the 8 bytes added per cell make at least 8,000 a row, so the byte limit
    // of 1,048,576 is reached after at most 132 rows, long before the row limit.
    if (++waiting_rows >= group_rows || waiting_bytes >= group_bytes) {
      db.exec("COMMIT");
      db.exec("BEGIN");
      waiting_rows = waiting_bytes = 0;
    }
  }
  db.exec("COMMIT");
  const bench_timing t = watch.elapsed();
  sqlite3_finalize(insert);
  return t;
}

void remove_database(const std::string& path) {
  // The side files go too, since a WAL left beside a new database could be taken for its own. A
  // file that does not exist is passed over.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::remove((path + suffix).c_str());
}

}  // namespace

// Each round has the engine store the rows in a new file, reads them back and gives the same
// values to SQLite alone. The fastest round of each side is kept and reported per cell.
void wide_cells_workload(const bench_options& options, bench_scratch& scratch, bench_report& report) {
  // At least 200 rows: 50,000 values would make 50 and are raised to 200, while 1,000,000 make
  // 1,000.
  const std::int64_t rows = std::max<std::int64_t>(200, options.wide_values / cell_columns);
  const std::string engine_path = scratch.file("cells_engine.db"), sqlite_path = scratch.file("cells_sqlite.db");
  bench_timing engine, floor;
  for (std::int64_t round = 0; round < options.rounds; ++round) {
    remove_database(engine_path);
    {
      // The scope ends the session and detaches the server before read_stored() opens the same
      // file.
      engine_client client;
      client.connect(engine_path);
      client.run(table_sql());
      engine = fastest(engine, client.insert_rows(rows));
    }
    stored_rows stored;
    read_stored(engine_path, stored);
    // A short or overfull table would make the two times cover different work, so the run stops
    // here.
    if (static_cast<std::int64_t>(stored.rows.size()) != rows)
      throw std::runtime_error("wide_cells: the engine stored " + std::to_string(stored.rows.size()) + " rows of " +
                               std::to_string(rows));
    remove_database(sqlite_path);
    floor = fastest(floor, sqlite_floor(sqlite_path, stored));
  }
  remove_database(engine_path);
  remove_database(sqlite_path);
  const double cells = static_cast<double>(rows * cell_columns);
  // CPU seconds become nanoseconds per cell: 0.1 s over 200 rows, or 200,000 cells, is 500 ns.
  // Against a floor of 400 ns the ratio reported below would be 1.25.
  const double engine_ns = engine.cpu_seconds * 1e9 / cells, floor_ns = floor.cpu_seconds * 1e9 / cells;
  report.result("wide_cells_ns_per_cell", engine_ns, 0, "ns CPU",
                bench_rows_text(rows) + " of 1,000 columns through the engine's OCI; wall " +
                    bench_number(engine.seconds * 1e9 / cells, 0) + " ns");
  report.result("wide_cells_vs_sqlite_floor", engine_ns / floor_ns, 2, "times SQLite's cell",
                "by CPU time; target at most 1.25; SQLite's prepared INSERT " + bench_number(floor_ns, 0) +
                    " ns a cell (wall " + bench_number(floor.seconds * 1e9 / cells, 0) + " ns)");
}
