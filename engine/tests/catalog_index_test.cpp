// The catalog is looked up by table, key and index name through indexes, so
// that a table's keys are found without reading every other table's: a new
// file has them, and a file made before them gets them when next opened.
#include "engine/tests/oci_client.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace engine_test {
namespace {

// Checks through SQLite itself that the engine's catalog tables answer lookups by name from an
// index. The database is made through the OCI client, then opened directly: the planner is asked
// how it would run each listed query, and its answer is searched for an index. The test then drops
// the indexes, reconnects and looks again. A file that can't be opened or a statement that can't
// be prepared yields an empty list, on which the plan checks fail.
std::vector<std::string> column_of(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::vector<std::string> out;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return out;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK)
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(stmt, sqlite3_column_count(stmt) - 1);
      out.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return out;
}

// Explains the statement without running it. A plan row ends with its readable detail, which is
// why column_of takes the last column; one-column SELECTs fit the same rule.
std::string plan_of(const std::string& path, const std::string& sql) {
  std::string plan;
  for (const std::string& step : column_of(path, "EXPLAIN QUERY PLAN " + sql)) plan += step + "\n";
  return plan;
}

const std::vector<std::string> by_name = {
    "SELECT * FROM _tessaly_constraints WHERE table_name = 'T'",
    "SELECT * FROM _tessaly_constraints WHERE r_constraint_name = 'PK_T'",
    "SELECT * FROM _tessaly_cons_columns WHERE constraint_name = 'PK_T'",
    "SELECT * FROM _tessaly_cons_columns WHERE table_name = 'T'",
    "SELECT * FROM _tessaly_indexes WHERE table_name = 'T'",
    "SELECT * FROM _tessaly_ind_columns WHERE index_name = 'IX_T'",
    "SELECT * FROM _tessaly_ind_columns WHERE table_name = 'T'",
    "SELECT * FROM _tessaly_triggers WHERE table_name = 'T' AND column_name = 'ID'",
};

void expect_indexed(const std::string& path) {
  for (const std::string& sql : by_name) {
    const std::string plan = plan_of(path, sql);
    EXPECT_NE(plan.find("USING INDEX"), std::string::npos) << sql << "\n" << plan;
  }
}

// The names to drop are gathered before the first DROP, so the schema isn't being read while it
// changes. Indexes without SQL text are SQLite's own for keys and can't be dropped, hence the
// filter.
TEST(catalog_indexes, every_lookup_by_name_uses_an_index_in_new_and_older_files) {
  const std::string path = new_database_path("catalog");
  {
    oci_client c;
    ASSERT_EQ(c.connect(path), OCI_SUCCESS) << c.error_text();
    ASSERT_EQ(c.exec("CREATE TABLE \"T\" (\"ID\" NUMBER(5))"), OCI_SUCCESS) << c.error_text();
    ASSERT_EQ(c.exec("ALTER TABLE \"T\" ADD CONSTRAINT \"PK_T\" PRIMARY KEY (\"ID\")"), OCI_SUCCESS) << c.error_text();
  }
  expect_indexed(path);

  // An older file: the same catalog without the indexes.
  for (const std::string& name :
       column_of(path,
                 "SELECT name FROM sqlite_schema WHERE type = 'index' AND name LIKE '\\_tessaly\\_%' ESCAPE '\\' "
                 "AND sql IS NOT NULL"))
    column_of(path, "DROP INDEX \"" + name + "\"");
  // Proves the drop took effect; otherwise the last check would pass even if connecting restored
  // nothing.
  ASSERT_NE(plan_of(path, by_name[0]).find("SCAN"), std::string::npos);
  {
    oci_client c;
    ASSERT_EQ(c.connect(path), OCI_SUCCESS) << c.error_text();
    EXPECT_EQ(c.query("SELECT CONSTRAINT_NAME FROM USER_CONSTRAINTS WHERE TABLE_NAME = 'T'"),
              (std::vector<row>{{"PK_T"}}));
  }
  expect_indexed(path);
}

}  // namespace
}  // namespace engine_test
