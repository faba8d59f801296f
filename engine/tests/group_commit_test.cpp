// Commits in groups: a row committed with its statement is in the file
// within the group's delay, a failed row takes back only itself, and a
// process killed at any moment leaves a whole file in which every table
// holds a prefix of its rows.
#include "engine/tests/oci_client.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <random>
#include <string>

namespace engine_test {
namespace {

std::string insert_of(const std::string& table, const std::string& values) {
  return "INSERT /*+ APPEND */ INTO \"" + table + "\" VALUES(" + values + ") RETURNING ROWID INTO :1";
}

// Runs `work` in a child process that is killed with SIGKILL after `delay_ms`
// (or kills itself when `work` returns first).
template <class Work>
void run_and_kill(int delay_ms, Work&& work) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    work();
    ::raise(SIGKILL);
    _exit(9);
  }
  if (delay_ms >= 0) {
    usleep(static_cast<useconds_t>(delay_ms) * 1000);
    ::kill(child, SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own: " << status;
}

std::string integrity_of(const std::string& path) {
  sqlite3* db = nullptr;
  std::string result = "<cannot open>";
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW)
    result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return result;
}

TEST(group_commit, a_failed_row_takes_back_itself_and_never_the_rows_committed_before_it) {
  const std::string path = new_database_path("group_failed_row");
  run_and_kill(-1, [&] {
    oci_client c;
    if (c.connect(path) != OCI_SUCCESS) _exit(2);
    c.exec("CREATE TABLE \"T\" (\"N\" NUMBER PRIMARY KEY, \"D\" VARCHAR2(3) NOT NULL)");
    c.insert(insert_of("T", "1, 'a'"));
    c.insert(insert_of("T", "2, 'b'"));
    c.insert(insert_of("T", "2, 'dup'"));   // unique key
    c.insert(insert_of("T", "4, NULL"));    // NOT NULL
    c.insert(insert_of("T", "5, 'long'"));  // too long
    c.insert(insert_of("T", "'x', 'c'"));   // no number
    c.insert(insert_of("T", "3, 'c'"));
    c.exec("ROLLBACK");  // nothing uncommitted to take back
    usleep(300000);      // past the group's delay, with no call under way
  });
  oci_client c;
  ASSERT_EQ(c.connect(path), OCI_SUCCESS) << c.error_text();
  const auto rows = c.query("SELECT N, D FROM T ORDER BY N");
  ASSERT_EQ(rows.size(), 3u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(*rows[i][0], std::to_string(i + 1));
    EXPECT_EQ(*rows[i][1], std::string(1, static_cast<char>('a' + i)));
  }
}

TEST(group_commit, uncommitted_work_after_committed_rows_is_rolled_back_alone) {
  const std::string path = new_database_path("group_rollback");
  oci_client c;
  ASSERT_EQ(c.connect(path), OCI_SUCCESS) << c.error_text();
  ASSERT_EQ(c.exec("CREATE TABLE \"T\" (\"N\" NUMBER)"), OCI_SUCCESS);
  c.insert(insert_of("T", "1"));
  c.insert(insert_of("T", "2"), OCI_DEFAULT);
  ASSERT_EQ(c.exec("ROLLBACK"), OCI_SUCCESS) << c.error_text();
  c.insert(insert_of("T", "3"));
  c.insert(insert_of("T", "4"), OCI_DEFAULT);
  c.disconnect(false);  // a session never ended takes back its uncommitted row only
  oci_client again;
  ASSERT_EQ(again.connect(path), OCI_SUCCESS) << again.error_text();
  const auto rows = again.query("SELECT N FROM T ORDER BY N");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(*rows[0][0], "1");
  EXPECT_EQ(*rows[1][0], "3");
}

// Tables of rows 1, 2, 3 ... one after the other, each with its key, until
// the process is killed.
void convert_until_killed(const std::string& path) {
  oci_client c;
  if (c.connect(path) != OCI_SUCCESS) _exit(2);
  for (int t = 1;; ++t) {
    const std::string table = "T" + std::to_string(t);
    if (c.exec("CREATE TABLE \"" + table + "\" (\"N\" NUMBER, \"S\" VARCHAR2(40))") != OCI_SUCCESS) _exit(3);
    if (c.exec("ALTER TABLE \"" + table + "\" ADD CONSTRAINT \"PK_" + table + "\" PRIMARY KEY (\"N\")") != OCI_SUCCESS)
      _exit(4);
    for (int n = 1; n <= 3000; ++n)
      if (!c.insert(insert_of(table, std::to_string(n) + ", 'row " + std::to_string(n) + " of " + table + "'")))
        _exit(5);
  }
}

TEST(group_commit, a_kill_at_any_moment_leaves_a_whole_file_and_a_prefix_of_every_table) {
  std::mt19937 random(20261218);
  std::uniform_int_distribution<int> jitter(0, 40);
  for (int base : {0, 2, 10, 40, 90, 150, 300, 600}) {
    const int delay = base + jitter(random);
    SCOPED_TRACE("killed after " + std::to_string(delay) + " ms");
    const std::string path = new_database_path("killed");
    run_and_kill(delay, [&] { convert_until_killed(path); });
    {
      oci_client c;
      ASSERT_EQ(c.connect(path), OCI_SUCCESS) << c.error_text();
      const auto tables = c.query("SELECT TABLE_NAME FROM USER_TABLES");
      for (const auto& table : tables) {
        const std::string name = *table[0];
        const auto counts = c.query("SELECT COUNT(*), COUNT(DISTINCT N), MIN(N), MAX(N) FROM \"" + name + "\"");
        ASSERT_EQ(counts.size(), 1u) << name;
        const std::string count = *counts[0][0];
        EXPECT_EQ(*counts[0][1], count) << name;
        if (count != "0") {
          EXPECT_EQ(*counts[0][2], "1") << name << " holds a prefix of its rows";
          EXPECT_EQ(*counts[0][3], count) << name << " holds a prefix of its rows";
        }
      }
      // Every table but the last one created is whole.
      for (std::size_t t = 0; t + 1 < tables.size(); ++t)
        EXPECT_EQ(*c.query("SELECT COUNT(*) FROM T" + std::to_string(t + 1))[0][0], "3000");
    }
    EXPECT_EQ(integrity_of(path), "ok");
  }
}

}  // namespace
}  // namespace engine_test
