// End to end: the destination is the file named, as written, and a SQLite
// database that the embedded engine did not create is never written into.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>

#include "app/agent/tests/e2e_fixture.h"

namespace {

void make_foreign_database(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Runs `work` in `dir` as the working folder.
template <class Work>
void in_folder(const std::string& dir, Work work) {
  char previous[4096];
  ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(::chdir(dir.c_str()), 0);
  work();
  ASSERT_EQ(::chdir(previous), 0);
}

}  // namespace

// Its only table was named sqlitelog, which the test for the engine's own
// files took for one of SQLite's: the file was taken over and changed.
TEST_F(agent_e2e, a_sqlite_database_whose_table_is_named_sqlitelog_is_refused_and_left_byte_identical) {
  const std::string db = dir + "/log.db";
  make_foreign_database(db,
                        "CREATE TABLE sqlitelog(at TEXT, line TEXT);"
                        "INSERT INTO sqlitelog VALUES('2026-12-01', 'started'), ('2026-12-02', 'stopped');");
  const std::string before = e2e::read_file(db);
  const auto r = convert(dump({"--preset=sample"}), db);
  EXPECT_EQ(r.status, 255) << r.out << r.err;
  EXPECT_NE((r.out + r.err).find(db + " is a SQLite database that the embedded engine did not create"),
            std::string::npos)
      << r.out << r.err;
  EXPECT_TRUE(e2e::read_file(db) == before) << "the database was changed";
  EXPECT_FALSE(exists(db + "-wal"));
  EXPECT_FALSE(exists(db + "-journal"));
  EXPECT_EQ(e2e::query(db, "select line from sqlitelog order by at"),
            (std::vector<std::vector<std::string>>{{"started"}, {"stopped"}}));
}

// Every file of a database, byte for byte; absent ones as absent.
std::map<std::string, std::optional<std::string>> database_files(const std::string& path) {
  std::map<std::string, std::optional<std::string>> files;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"})
    files[suffix] = exists(path + suffix) ? std::optional<std::string>(e2e::read_file(path + suffix)) : std::nullopt;
  return files;
}

// Regression: an empty database another program made (application id and
// user version set, no tables) was taken over and filled, exit 0; one whose
// tables were only in its -wal file was refused but checkpointed first.
TEST_F(agent_e2e, a_sqlite_file_the_engine_did_not_create_is_refused_whatever_it_holds_and_left_as_it_was) {
  const std::string header_only = dir + "/header.db";
  make_foreign_database(header_only, "PRAGMA application_id = 1234; PRAGMA user_version = 7;");
  // Copied while another program writes it in WAL mode.
  const std::string wal_only = dir + "/wal.db";
  sqlite3* live = nullptr;
  ASSERT_EQ(sqlite3_open((dir + "/live.db").c_str(), &live), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(live, "PRAGMA journal_mode = WAL; CREATE TABLE notes(x); INSERT INTO notes VALUES('mine');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  for (const char* suffix : {"", "-wal", "-shm"})
    std::filesystem::copy_file(dir + "/live.db" + suffix, wal_only + suffix);
  sqlite3_close(live);
  for (const std::string& db : {header_only, wal_only}) {
    const auto before = database_files(db);
    const auto r = convert(dump({"--preset=sample"}), db);
    EXPECT_EQ(r.status, 255) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(db + " is a SQLite database that the embedded engine did not create"),
              std::string::npos)
        << r.out << r.err;
    EXPECT_TRUE(database_files(db) == before) << db << ": the database or a journal file was changed";
  }
  EXPECT_EQ(e2e::query(header_only, "PRAGMA user_version"), (std::vector<std::vector<std::string>>{{"7"}}));
}

// A zero-byte file is no one's database: it is used.
TEST_F(agent_e2e, a_zero_byte_destination_is_converted_into) {
  const std::string dump_path = dump({"--preset=sample"});
  const std::string db = dir + "/empty.db";
  e2e::write_file(db, "");
  const auto r = convert(dump_path, db);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(e2e::compare(db, manifest_of(dump_path)), std::vector<std::string>{});
}

// --dest='file:x.db?mode=memory' ended with status 0 and every row in a
// database in memory, gone at the end; file:other.db wrote into other.db.
TEST_F(agent_e2e, a_destination_that_looks_like_a_uri_is_the_file_of_exactly_that_name) {
  const std::string dump_path = dump({"--preset=sample"});
  make_foreign_database(dir + "/other.db", "CREATE TABLE notes(x); INSERT INTO notes VALUES('mine');");
  const std::string other_before = e2e::read_file(dir + "/other.db");
  for (const std::string name : {"file:x.db?mode=memory", "file:other.db"}) {
    SCOPED_TRACE(name);
    e2e::program_result r;
    in_folder(dir, [&] { r = convert(dump_path, name); });
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string made = dir + "/" + name;  // an absolute path: no URI for SQLite here either
    ASSERT_TRUE(exists(made)) << r.out << r.err;
    EXPECT_EQ(e2e::compare(made, manifest_of(dump_path)), std::vector<std::string>{});
    EXPECT_EQ(e2e::row_count(made, "EMP"), 14);
  }
  EXPECT_TRUE(e2e::read_file(dir + "/other.db") == other_before) << "file:other.db wrote into other.db";
  EXPECT_FALSE(exists(dir + "/x.db"));
}
