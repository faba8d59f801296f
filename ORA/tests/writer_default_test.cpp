// NOT NULL on the embedded engine: a NULL that lifts a NOT NULL constraint
// is named once.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "ORA/tests/writer_fixture.h"
#include "TK/tk_errh.h"
#include "TK/tk_front.h"
#include "TK/tk_utils.h"

namespace {

using namespace writer_test;

class writer_defaults_engine_test : public WriterEngineTest {
 protected:
  // Each row of `sql` on the database file, its cells joined by "|" (NULL as ~).
  std::vector<std::string> rows_of(const std::string& sql) {
    disconnect();
    std::vector<std::string> out;
    sqlite3* raw = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(raw, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        if (c) row += "|";
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        row += sqlite3_column_type(stmt, c) == SQLITE_NULL ? "~" : std::string(text ? text : "");
      }
      out.push_back(row);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    return out;
  }
};

// A NULL for a NOT NULL column lifted the constraint so that the row is
// stored, and said nothing: the target no longer holds what the dump did.
TEST_F(writer_defaults_engine_test, null_that_lifts_not_null_is_named_once) {
  error_handler handler{ora_error_texts_count, ora_error_texts};
  recording_front_end front;
  udb_schema schema(0);
  schema.push_back(column(u"ID", VT_I4, 0, true));
  schema.push_back(column(u"V", VT_BSTR, 10, true));
  schema.push_back(column(u"W", VT_BSTR, 10, true));
  auto table = db().create_table(u"NN", schema, udb_indexes());
  table->append_record(*record({{u"ID", ole_variant(1)}, {u"V", ole_variant(u"a")}, {u"W", ole_variant(u"b")}}));
  EXPECT_TRUE(front.reports.empty());
  for (int id : {2, 3})
    table->append_record(
        *record({{u"ID", ole_variant(id)}, {u"V", ole_variant::make_null()}, {u"W", ole_variant(u"w")}}));
  ASSERT_EQ(front.reports.size(), 1u);
  EXPECT_NE(front.reports[0].find("Table \"NN\": column \"V\" is NOT NULL in the dump, but a row holds NULL in it"),
            std::string::npos)
      << front.reports[0];
  table.reset();
  EXPECT_EQ(rows_of("SELECT ID, V, W FROM NN ORDER BY ID"), (std::vector<std::string>{"1|a|b", "2|~|w", "3|~|w"}));
  EXPECT_EQ(rows_of("SELECT column_name, nullable FROM _tessaly_columns WHERE table_name = 'NN' ORDER BY column_id"),
            (std::vector<std::string>{"ID|N", "V|Y", "W|N"}));
}

}  // namespace
