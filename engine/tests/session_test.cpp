// Sessions: where a connect identifier points, who owns a database file,
// bad files, a file another session holds, and when work is committed.
#include "engine/tests/oci_client.h"

#include "testsupport/test_env.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

namespace engine_test {
namespace {

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string count_of(oci_client& c, const std::string& table) {
  auto rows = c.query("SELECT COUNT(*) FROM \"" + table + "\"");
  return rows.empty() ? "<error " + std::to_string(c.error_code()) + ">" : *rows[0][0];
}

TEST(connect_identifier, local_hosts_name_the_database_file_and_others_are_refused) {
  std::string path = new_database_path("ids");
  struct id_case {
    std::string id;
    int error;
  };
  const id_case cases[] = {
      {path, 0},
      {"//localhost:1521/" + path, 0},
      {"//:1521/" + path, 0},
      {"//127.0.0.1:1522/" + path, 0},
      {"//::1:1521/" + path, 0},
      {"//LOCALHOST/" + path, 0},
      {"//dbserver:1521/orcl", 12541},
      {"//10.0.0.7:1521/" + path, 12541},
      {"", 12162},
      {"//localhost:1521/", 12162},
  };
  for (const id_case& k : cases) {
    SCOPED_TRACE(k.id);
    oci_client c;
    c.connect(k.id);
    EXPECT_EQ(c.error_code(), k.error) << c.error_text();
  }
  oci_client remote;
  remote.connect("//dbserver:1521/orcl");
  EXPECT_NE(remote.error_text().find("local database files only"), std::string::npos) << remote.error_text();
}

TEST(connect_identifier, a_relative_name_is_taken_from_the_working_directory) {
  std::string dir = test_env::make_temp_dir("relative");
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  {
    oci_client c;
    EXPECT_EQ(c.connect("orcl"), OCI_SUCCESS) << c.error_text();
  }
  ASSERT_EQ(chdir(previous), 0);
  struct stat st {};
  ASSERT_EQ(stat((dir + "/orcl").c_str(), &st), 0) << "no extension is added";
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(schema_owner, the_first_user_owns_the_file_and_the_password_is_never_stored) {
  std::string path = new_database_path("owner");
  {
    oci_client c;
    ASSERT_EQ(c.connect(path, "scott", "s3cret-Passw0rd"), OCI_SUCCESS);
    c.exec("CREATE TABLE \"T\" (\"C\" NUMBER)");
  }
  {
    oci_client c;
    EXPECT_EQ(c.connect(path, "SCOTT", "anything"), OCI_SUCCESS) << "user names are not case-sensitive";
  }
  oci_client other;
  EXPECT_EQ(other.connect(path, "blake", "s3cret-Passw0rd"), OCI_ERROR);
  EXPECT_EQ(other.error_code(), 1017);
  // No password is checked: the refusal names the file's owner instead.
  EXPECT_NE(other.error_text().find(" belongs to user SCOTT, not BLAKE"), std::string::npos) << other.error_text();
  other.disconnect();
  for (const std::string& file : {path, path + "-wal"}) {
    std::string bytes = file_bytes(file);
    EXPECT_EQ(bytes.find("s3cret-Passw0rd"), std::string::npos) << file;
    EXPECT_EQ(bytes.find(narrow(u"s3cret")), std::string::npos) << file;
  }
}

TEST(bad_database_files, get_an_oracle_error_and_are_left_as_they_were) {
  std::string dir = test_env::make_temp_dir("badfiles");
  std::string corrupt = dir + "/corrupt.db";
  std::ofstream(corrupt, std::ios::binary) << std::string(4096, 'Q');
  std::string foreign = dir + "/foreign.db";
  {
    sqlite3* db = nullptr;
    sqlite3_open(foreign.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE mine(x); INSERT INTO mine VALUES(1);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  std::string corrupt_before = file_bytes(corrupt), foreign_before = file_bytes(foreign);
  struct bad_case {
    std::string id;
    int error;
    const char* text;
  };
  const bad_case cases[] = {
      {dir, 1157, "is a folder"},
      {dir + "/missing/sub/x.db", 1157, "cannot be created"},
      {corrupt, 1122, "not a database file"},
      {foreign, 1122, "did not create"},
  };
  for (const bad_case& k : cases) {
    SCOPED_TRACE(k.id);
    oci_client c;
    EXPECT_EQ(c.connect(k.id), OCI_ERROR);
    EXPECT_EQ(c.error_code(), k.error) << c.error_text();
    EXPECT_NE(c.error_text().find(k.text), std::string::npos) << c.error_text();
  }
  EXPECT_TRUE(file_bytes(corrupt) == corrupt_before) << "the corrupt file was changed";
  EXPECT_TRUE(file_bytes(foreign) == foreign_before) << "the foreign database was changed";
}

// The test for the engine's own files matched 'sqlite%' with LIKE, so a
// database whose only table was named sqlitelog looked empty and was taken
// over. Only SQLite's own sqlite_ names are passed over now.
TEST(bad_database_files, a_foreign_database_whose_tables_begin_with_sqlite_is_left_as_it_was) {
  std::string dir = test_env::make_temp_dir("sqlitenamed");
  for (const char* table : {"sqlitelog", "SQLITE", "sqliteXstat1", "Sqlite1"}) {
    SCOPED_TRACE(table);
    const std::string path = dir + "/" + table + ".db";
    {
      sqlite3* db = nullptr;
      sqlite3_open(path.c_str(), &db);
      sqlite3_exec(
          db,
          (std::string("CREATE TABLE \"") + table + "\"(line TEXT); INSERT INTO \"" + table + "\" VALUES('kept');")
              .c_str(),
          nullptr, nullptr, nullptr);
      sqlite3_close(db);
    }
    const std::string before = file_bytes(path);
    oci_client c;
    EXPECT_EQ(c.connect(path), OCI_ERROR);
    EXPECT_EQ(c.error_code(), 1122) << c.error_text();
    EXPECT_NE(c.error_text().find(path + " is a SQLite database that the embedded engine did not create"),
              std::string::npos)
        << c.error_text();
    c.disconnect();
    EXPECT_TRUE(file_bytes(path) == before) << "the foreign database was changed";
    struct stat st {};
    EXPECT_NE(stat((path + "-wal").c_str(), &st), 0);
    EXPECT_NE(stat((path + "-journal").c_str(), &st), 0);
  }
}

// A connect identifier is a file name as written: "file:..." was taken as a
// URI (mode=memory put the rows in memory, and file:other.db opened
// other.db), and ":memory:" named no file at all.
TEST(connect_identifier, a_name_that_looks_like_a_uri_or_memory_is_a_file_of_that_name) {
  std::string dir = test_env::make_temp_dir("uri");
  {
    sqlite3* db = nullptr;
    sqlite3_open((dir + "/other.db").c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE mine(x); INSERT INTO mine VALUES(1);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  const std::string other_before = file_bytes(dir + "/other.db");
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  for (const std::string name : {"file:x.db?mode=memory", "file:other.db", ":memory:"}) {
    SCOPED_TRACE(name);
    {
      oci_client c;
      ASSERT_EQ(c.connect(name), OCI_SUCCESS) << c.error_text();
      ASSERT_EQ(c.exec("CREATE TABLE \"T\" (\"C\" VARCHAR2(10))"), OCI_SUCCESS) << c.error_text();
      ASSERT_TRUE(c.insert("INSERT INTO \"T\" (\"C\") VALUES('arrived') RETURNING ROWID INTO :1")) << c.error_text();
    }
    {
      oci_client again;
      ASSERT_EQ(again.connect(name), OCI_SUCCESS) << again.error_text();
      auto rows = again.query("SELECT \"C\" FROM \"T\"");
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(*rows[0][0], "arrived");
    }
  }
  ASSERT_EQ(chdir(previous), 0);
  struct stat st {};
  EXPECT_EQ(stat((dir + "/file:x.db?mode=memory").c_str(), &st), 0);
  EXPECT_EQ(stat((dir + "/file:other.db").c_str(), &st), 0);
  EXPECT_EQ(stat((dir + "/:memory:").c_str(), &st), 0);
  EXPECT_TRUE(file_bytes(dir + "/other.db") == other_before) << "file:other.db opened other.db";
}

// A file and its journal files, byte for byte; absent ones as absent.
std::map<std::string, std::optional<std::string>> database_files(const std::string& path) {
  std::map<std::string, std::optional<std::string>> files;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    struct stat st {};
    const std::string file = path + suffix;
    files[suffix] = stat(file.c_str(), &st) == 0 ? std::optional<std::string>(file_bytes(file)) : std::nullopt;
  }
  return files;
}

void sqlite_exec(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

std::int64_t sqlite_integer(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_stmt* stmt = nullptr;
  std::int64_t value = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
    value = sqlite3_column_int64(stmt, 0);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return value;
}

// A database another program is writing in WAL mode, copied with its -wal
// and -shm while open: its table exists only in the -wal file.
void make_wal_only_database(const std::string& path) {
  const std::string live = path + ".live";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(live.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode = WAL; CREATE TABLE notes(x); INSERT INTO notes VALUES('mine');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::copy_file(live + suffix, path + suffix);
  sqlite3_close(db);
}

// Regression: an empty database another program made (application id and
// user version set, no tables) was taken over and filled; one whose tables
// were only in its -wal file was refused but checkpointed first.
TEST(bad_database_files, a_sqlite_file_the_engine_did_not_create_is_refused_whatever_it_holds_and_left_as_it_was) {
  const std::string dir = test_env::make_temp_dir("foreign");
  const struct {
    const char* name;
    void (*make)(const std::string& path);
  } cases[] = {
      {"header only",
       [](const std::string& path) { sqlite_exec(path, "PRAGMA application_id = 1234; PRAGMA user_version = 7;"); }},
      {"tables only in the wal", make_wal_only_database},
      {"zero bytes and a wal",
       [](const std::string& path) {
         make_wal_only_database(path + ".donor");
         std::ofstream(path, std::ios::binary);
         std::filesystem::copy_file(path + ".donor-wal", path + "-wal");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/" + c.name + ".db";
    c.make(path);
    const auto before = database_files(path);
    oci_client client;
    EXPECT_EQ(client.connect(path), OCI_ERROR);
    EXPECT_EQ(client.error_code(), 1122) << client.error_text();
    EXPECT_NE(client.error_text().find(path + " is a SQLite database that the embedded engine did not create"),
              std::string::npos)
        << client.error_text();
    client.disconnect();
    EXPECT_TRUE(database_files(path) == before) << "the database or a journal file was changed";
  }
  // A -wal with content beside a database not yet created belongs to
  // someone: the connect is refused and leaves no file behind.
  const std::string missing = dir + "/missing.db";
  std::filesystem::copy_file(dir + "/tables only in the wal.db-wal", missing + "-wal");
  const auto before = database_files(missing);
  oci_client client;
  EXPECT_EQ(client.connect(missing), OCI_ERROR);
  EXPECT_EQ(client.error_code(), 1122) << client.error_text();
  client.disconnect();
  EXPECT_TRUE(database_files(missing) == before);
}

// A zero-byte file is no one's and is used; the engine marks what it makes,
// so that its own file is known also when a crash left the catalog in the
// -wal file; a file made before the mark is known by its catalog.
TEST(ownership, the_engine_takes_an_empty_file_and_its_own_files_only) {
  const std::string dir = test_env::make_temp_dir("own");
  const std::string empty = dir + "/empty.db";
  std::ofstream(empty, std::ios::binary);
  {
    oci_client c;
    ASSERT_EQ(c.connect(empty), OCI_SUCCESS) << c.error_text();
  }
  EXPECT_EQ(sqlite_integer(empty, "PRAGMA application_id"), 0x54736C79);

  const std::string crashed = dir + "/crashed.db";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    oci_client c;
    if (c.connect(crashed) != OCI_SUCCESS) _exit(2);
    if (c.exec("CREATE TABLE \"T\" (\"C\" NUMBER)") != OCI_SUCCESS) _exit(3);
    _exit(0);  // the catalog and the table are in the -wal file only
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  struct stat st {};
  ASSERT_EQ(stat((crashed + "-wal").c_str(), &st), 0);
  {
    oci_client c;
    ASSERT_EQ(c.connect(crashed), OCI_SUCCESS) << c.error_text();
    EXPECT_EQ(count_of(c, "T"), "0");
  }

  const std::string unmarked = dir + "/unmarked.db";
  {
    oci_client c;
    ASSERT_EQ(c.connect(unmarked), OCI_SUCCESS);
  }
  sqlite_exec(unmarked, "PRAGMA application_id = 0");
  oci_client c;
  EXPECT_EQ(c.connect(unmarked), OCI_SUCCESS) << c.error_text();
}

// Regression: a run killed while it marked a new file left a zero-byte file
// and a journal whose header SQLite had not yet written, and the next run
// refused the file as someone else's. A journal that holds pages still
// keeps its file from the engine, byte for byte.
TEST(ownership, an_empty_file_is_taken_when_its_journal_holds_nothing_and_refused_when_it_holds_pages) {
  const std::string dir = test_env::make_temp_dir("journal");
  struct journal_case {
    const char* name;
    std::string suffix;
    std::string bytes;
    bool taken;
  };
  const std::string magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
  const journal_case cases[] = {
      {"zeroed_journal", "-journal", std::string(512, '\0'), true},
      {"short_journal", "-journal", std::string(3, '\0'), true},
      {"wal_header_only", "-wal", std::string(32, '\x37'), true},
      {"journal_of_an_empty_database", "-journal", magic + std::string(504, '\0'), true},
      {"journal_with_pages", "-journal",
       magic + std::string(8, '\0') + std::string("\0\0\0\1", 4) + std::string(492, '\0'), false},
      {"journal_header_cut_short", "-journal", magic + std::string(4, '\0'), false},
      {"wal_with_frames", "-wal", std::string(4200, '\x37'), false},
  };
  for (const journal_case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string path = dir + "/" + k.name + ".db";
    std::ofstream(path, std::ios::binary);
    std::ofstream(path + k.suffix, std::ios::binary) << k.bytes;
    oci_client c;
    if (k.taken) {
      ASSERT_EQ(c.connect(path), OCI_SUCCESS) << c.error_text();
      EXPECT_EQ(c.exec("CREATE TABLE \"T\" (\"C\" NUMBER)"), OCI_SUCCESS) << c.error_text();
      c.disconnect();
      EXPECT_EQ(sqlite_integer(path, "PRAGMA application_id"), 0x54736C79);
    } else {
      EXPECT_NE(c.connect(path), OCI_SUCCESS);
      EXPECT_EQ(c.error_code(), 1122) << c.error_text();
      EXPECT_EQ(file_bytes(path), "");
      EXPECT_EQ(file_bytes(path + k.suffix), k.bytes);
    }
  }
}

// Regression: with the database named through a link, SQLite kept its
// journal files beside the file the link names, where no check looked. The
// engine opens the resolved file itself; "//x" after the port is /x.
TEST(connect_identifier, a_link_or_a_doubled_slash_names_the_file_it_resolves_to) {
  const std::string dir = test_env::make_temp_dir("linked");
  ASSERT_EQ(mkdir((dir + "/real").c_str(), 0700), 0);
  ASSERT_EQ(symlink("real/t.db", (dir + "/link.db").c_str()), 0);
  {
    oci_client c;
    ASSERT_EQ(c.connect(dir + "/link.db"), OCI_SUCCESS) << c.error_text();
    ASSERT_EQ(c.exec("CREATE TABLE \"T\" (\"C\" NUMBER)"), OCI_SUCCESS);
    struct stat st {};
    EXPECT_EQ(stat((dir + "/real/t.db-wal").c_str(), &st), 0);
    EXPECT_NE(lstat((dir + "/link.db-wal").c_str(), &st), 0);
  }
  struct stat st {};
  ASSERT_EQ(lstat((dir + "/link.db").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
  oci_client c;
  ASSERT_EQ(c.connect("//localhost:1521//" + dir + "/real/t.db"), OCI_SUCCESS) << c.error_text();
  EXPECT_EQ(count_of(c, "T"), "0");
}

TEST(bad_database_files, a_read_only_file_is_refused) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  std::string path = new_database_path("readonly");
  {
    oci_client c;
    ASSERT_EQ(c.connect(path), OCI_SUCCESS);
  }
  chmod(path.c_str(), 0400);
  oci_client c;
  EXPECT_EQ(c.connect(path), OCI_ERROR);
  EXPECT_EQ(c.error_code(), 1157) << c.error_text();
}

TEST(locking, a_file_held_by_one_session_is_busy_for_another_until_it_is_released) {
  std::string path = new_database_path("locked");
  auto first = std::make_unique<oci_client>();
  ASSERT_EQ(first->connect(path), OCI_SUCCESS);
  first->exec("CREATE TABLE \"T\" (\"C\" NUMBER)");
  first->insert("INSERT /*+ APPEND */ INTO \"T\" (\"C\") VALUES(1) RETURNING ROWID INTO :1");
  {
    oci_client second;
    EXPECT_EQ(second.connect(path), OCI_ERROR);
    EXPECT_EQ(second.error_code(), 54);
    EXPECT_NE(second.error_text().find("in use by another session"), std::string::npos) << second.error_text();
  }
  first.reset();
  oci_client second;
  ASSERT_EQ(second.connect(path), OCI_SUCCESS) << second.error_text();
  EXPECT_EQ(count_of(second, "T"), "1");
}

TEST(transactions, data_definition_and_session_end_commit_and_a_lost_session_rolls_back) {
  std::string path = new_database_path("tx");
  {
    oci_client c;
    ASSERT_EQ(c.connect(path), OCI_SUCCESS);
    c.exec("CREATE TABLE \"T\" (\"C\" NUMBER)");
    c.insert("INSERT /*+ APPEND */ INTO \"T\" (\"C\") VALUES(1) RETURNING ROWID INTO :1", OCI_DEFAULT);
    c.exec("CREATE TABLE \"U\" (\"C\" NUMBER)");  // commits the row before it
    c.insert("INSERT /*+ APPEND */ INTO \"T\" (\"C\") VALUES(2) RETURNING ROWID INTO :1", OCI_DEFAULT);
    c.disconnect(false);  // detached without ending the session: row 2 is lost
  }
  {
    oci_client c;
    ASSERT_EQ(c.connect(path), OCI_SUCCESS);
    EXPECT_EQ(count_of(c, "T"), "1");
    c.insert("INSERT /*+ APPEND */ INTO \"T\" (\"C\") VALUES(3) RETURNING ROWID INTO :1", OCI_DEFAULT);
    // A failing statement takes nothing else back with it.
    c.insert("INSERT /*+ APPEND */ INTO \"T\" (\"C\") VALUES('x') RETURNING ROWID INTO :1", OCI_DEFAULT);
    EXPECT_EQ(c.error_code(), 1722);
    c.disconnect(true);  // ending the session commits row 3
  }
  oci_client c;
  ASSERT_EQ(c.connect(path), OCI_SUCCESS);
  EXPECT_EQ(count_of(c, "T"), "2");
}

TEST(transactions, a_closed_database_is_one_file_that_sqlite_opens_read_only) {
  std::string path = new_database_path("closed");
  {
    oci_client c;
    ASSERT_EQ(c.connect(path), OCI_SUCCESS);
    c.exec("CREATE TABLE \"T\" (\"C\" NUMBER)");
    c.insert("INSERT /*+ APPEND */ INTO \"T\" (\"C\") VALUES(1) RETURNING ROWID INTO :1");
  }
  struct stat st {};
  EXPECT_NE(stat((path + "-wal").c_str(), &st), 0) << "no WAL file is left behind";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "delete");
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

TEST(transactions, a_committed_row_survives_a_crash_of_the_program) {
  std::string path = new_database_path("crash");
  {
    oci_client c;
    ASSERT_EQ(c.connect(path), OCI_SUCCESS);
    c.exec("CREATE TABLE \"T\" (\"C\" NUMBER)");
  }
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    oci_client c;
    if (c.connect(path) != OCI_SUCCESS) _exit(2);
    c.insert("INSERT /*+ APPEND */ INTO \"T\" (\"C\") VALUES(1) RETURNING ROWID INTO :1", OCI_COMMIT_ON_SUCCESS);
    // A commit reaches the file with its group, within a tenth of a second.
    usleep(300000);
    c.insert("INSERT /*+ APPEND */ INTO \"T\" (\"C\") VALUES(2) RETURNING ROWID INTO :1", OCI_DEFAULT);
    _exit(0);  // no destructor, no session end: the process just stops
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  oci_client c;
  ASSERT_EQ(c.connect(path), OCI_SUCCESS) << c.error_text();
  auto rows = c.query("select C from T");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(*rows[0][0], "1");
}

}  // namespace
}  // namespace engine_test
