// End to end: the destination is the file named, as written, and a SQLite
// database that the embedded engine did not create is never written into.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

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
  make_foreign_database(db, "CREATE TABLE sqlitelog(at TEXT, line TEXT);"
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
