// A database file that cannot take more: each SQLite failure of that kind
// arrives as Oracle's nearest error, with SQLite's own words kept, so the
// writer can tell it from one row's own error and stop.
#include "engine/tests/oci_client.h"

#include "engine/eng_error.h"
#include "engine/eng_sqlite.h"
#include "engine/oci_handles.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace engine_test {
namespace {

struct mapping_case {
  int sqlite_code;
  int oracle_error;
};

TEST(exhausted_target, every_kind_of_full_or_unwritable_file_has_its_oracle_error) {
  const mapping_case cases[] = {
      {SQLITE_FULL, 1653},  {SQLITE_READONLY, 16000},   {SQLITE_READONLY_DBMOVED, 16000}, {SQLITE_PERM, 16000},
      {SQLITE_IOERR, 1114}, {SQLITE_IOERR_WRITE, 1114}, {SQLITE_IOERR_FSYNC, 1114},       {SQLITE_CANTOPEN, 1157},
  };
  for (const mapping_case& k : cases) {
    SCOPED_TRACE(sqlite3_errstr(k.sqlite_code));
    try {
      engine::throw_sqlite(nullptr, k.sqlite_code);
      ADD_FAILURE() << "nothing thrown";
    } catch (const engine::ora_error& e) {
      EXPECT_EQ(e.number(), k.oracle_error);
      const std::string text = e.what();
      EXPECT_EQ(text.rfind(engine::ora_message(k.oracle_error, ""), 0), 0u) << text;
      EXPECT_NE(text.find(sqlite3_errstr(k.sqlite_code)), std::string::npos) << "SQLite's words are kept: " << text;
    }
  }
}

// The SQLite connection behind a connected client (the engine is linked in).
sqlite3* database_of(oci_client& c) {
  auto* svc = dynamic_cast<engine::oci::svcctx_handle*>(engine::oci::find_handle(c.svc(), {OCI_HTYPE_SVCCTX}));
  return svc ? engine::oci::session_of(svc).db() : nullptr;
}

std::string count_of(oci_client& c) {
  auto rows = c.query("SELECT COUNT(*) FROM \"T\"");
  return rows.empty() || !rows[0][0] ? "<error " + std::to_string(c.error_code()) + ">" : *rows[0][0];
}

const std::string insert_sql =
    "INSERT /*+ APPEND */ INTO \"T\" (\"C\") VALUES('" + std::string(3000, 'x') + "') RETURNING ROWID INTO :1";

TEST(exhausted_target, a_full_file_gives_ora_01653_and_keeps_the_rows_before_it) {
  const std::string path = new_database_path("full");
  int stored = 0;
  {
    oci_client c;
    ASSERT_EQ(c.connect(path), OCI_SUCCESS) << c.error_text();
    ASSERT_EQ(c.exec("CREATE TABLE \"T\" (\"C\" VARCHAR2(4000))"), OCI_SUCCESS) << c.error_text();
    sqlite3* db = database_of(c);
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA max_page_count = 40", nullptr, nullptr, nullptr), SQLITE_OK);
    while (stored < 1000 && c.insert(insert_sql)) ++stored;
    ASSERT_LT(stored, 1000) << "the limited file never filled";
    EXPECT_EQ(c.error_code(), 1653) << c.error_text();
    const std::string text = c.error_text();
    EXPECT_NE(text.find("full"), std::string::npos) << text;
    // The latest rows are in the -wal: the message says to keep it.
    EXPECT_NE(text.find("; keep " + path + "-wal with the database"), std::string::npos) << text;
    // A page SQLite cannot add takes its whole transaction back: the rows
    // of the group waiting for its commit are lost, and the message says
    // how many.
    const std::size_t lost = text.find(" committed row(s) not yet in the file are lost");
    if (lost != std::string::npos) {
      const std::size_t count_at = text.rfind("; ", lost) + 2;
      stored -= std::stoi(text.substr(count_at, lost - count_at));
    }
  }
  oci_client again;
  ASSERT_EQ(again.connect(path), OCI_SUCCESS) << again.error_text();
  EXPECT_EQ(count_of(again), std::to_string(stored));
}

TEST(exhausted_target, a_file_that_turned_read_only_gives_ora_16000) {
  oci_client c;
  ASSERT_EQ(c.connect(new_database_path("query_only")), OCI_SUCCESS) << c.error_text();
  ASSERT_EQ(c.exec("CREATE TABLE \"T\" (\"C\" VARCHAR2(4000))"), OCI_SUCCESS) << c.error_text();
  ASSERT_TRUE(c.insert(insert_sql)) << c.error_text();
  sqlite3* db = database_of(c);
  ASSERT_NE(db, nullptr);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA query_only = 1", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_FALSE(c.insert(insert_sql));
  EXPECT_EQ(c.error_code(), 16000) << c.error_text();
  EXPECT_NE(c.error_text().find("readonly"), std::string::npos) << c.error_text();
  EXPECT_EQ(count_of(c), "1");
}

}  // namespace
}  // namespace engine_test
