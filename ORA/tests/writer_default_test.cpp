// Defaults and NOT NULL on the embedded engine: an expression default the
// target computes (SYSDATE, USER, EMPTY_CLOB()) is created as one, a default
// the target column cannot take is named, and a NULL that lifts a NOT NULL
// constraint is named once.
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

std::unique_ptr<t_ftd> with_expression(std::unique_ptr<t_ftd> column, const char16_t* expression) {
  column->default_value = ole_variant(std::u16string(expression));
  column->default_is_expression = true;
  return column;
}

// SYSDATE and EMPTY_BLOB() defaults were dropped without a word (a DATE
// default had to read as a date, a LOB column took no default at all).
TEST_F(writer_defaults_engine_test, expression_defaults_are_created_and_the_rest_named) {
  error_handler handler{ora_error_texts_count, ora_error_texts};
  recording_front_end front;
  udb_schema schema(0);
  schema.push_back(column(u"ID", VT_I4, 0, true));
  schema.push_back(with_expression(column(u"D", VT_DATE), u"sysdate"));
  schema.push_back(with_expression(column(u"U", VT_BSTR, 30), u"USER"));
  schema.push_back(with_expression(column(u"C", VT_BSTR, 0), u"EMPTY_CLOB( )"));
  schema.push_back(with_expression(column(u"B", VT_BLOB, 0, false, {}, ole_variant(), u"BLOB"), u"EMPTY_BLOB()"));
  schema.push_back(column(u"N", VT_I8, 0, false, {}, ole_variant(u"7"), u"NUMBER(10)"));
  // What the target cannot take: a text default on a LONG and on a CLOB, an
  // expression it does not know, and one that does not fit the column.
  schema.push_back(column(u"L", VT_BSTR, 0, false, long_traits(), ole_variant(u"x")));
  schema.push_back(column(u"T", VT_BSTR, 0, false, {}, ole_variant(u"it's")));
  schema.push_back(with_expression(column(u"G", VT_BSTR, 36), u"SYS_GUID()"));
  schema.push_back(with_expression(column(u"E", VT_BSTR, 0), u"EMPTY_BLOB()"));
  auto table = db().create_table(u"DF", schema, udb_indexes());
  ASSERT_EQ(front.reports.size(), 4u);
  const char* named[][2] = {{"'x'", "\"L\""}, {"'it''s'", "\"T\""}, {"SYS_GUID()", "\"G\""}, {"EMPTY_BLOB()", "\"E\""}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(front.reports[i].rfind("DF: ", 0), 0u) << front.reports[i];
    EXPECT_NE(
        front.reports[i].find(std::string("The default ") + named[i][0] + " of column " + named[i][1] + " is left out"),
        std::string::npos)
        << front.reports[i];
  }
  table->append_record(*record({{u"ID", ole_variant(1)}}));
  table.reset();
  EXPECT_EQ(rows_of("SELECT column_name, data_default FROM _tessaly_columns WHERE table_name = 'DF' "
                    "ORDER BY column_id"),
            (std::vector<std::string>{"ID|~", "D|SYSDATE", "U|USER", "C|EMPTY_CLOB()", "B|EMPTY_BLOB()", "N|7", "L|~",
                                      "T|~", "G|~", "E|~"}));
  // The row that named only its key took them: the user, empty LOBs, 7.
  EXPECT_EQ(rows_of("SELECT D IS NOT NULL, U, C, quote(B), N, L, T, G, E FROM DF"),
            (std::vector<std::string>{"1|SCOTT||X''|7|~|~|~|~"}));
}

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
  EXPECT_EQ(front.reports[0].rfind("NN: ", 0), 0u) << front.reports[0];
  EXPECT_NE(front.reports[0].find("Column \"V\" is NOT NULL in the dump, but a row holds NULL in it"),
            std::string::npos)
      << front.reports[0];
  table.reset();
  EXPECT_EQ(rows_of("SELECT ID, V, W FROM NN ORDER BY ID"), (std::vector<std::string>{"1|a|b", "2|~|w", "3|~|w"}));
  EXPECT_EQ(rows_of("SELECT column_name, nullable FROM _tessaly_columns WHERE table_name = 'NN' ORDER BY column_id"),
            (std::vector<std::string>{"ID|N", "V|Y", "W|N"}));
}

// A table the target already held is the user's: a NULL for one of its NOT
// NULL columns is refused with its row, and the table keeps its constraint.
TEST_F(writer_defaults_engine_test, null_into_an_existing_tables_not_null_column_refuses_the_row) {
  error_handler handler{ora_error_texts_count, ora_error_texts};
  recording_front_end front;
  udb_schema schema(0);
  schema.push_back(column(u"ID", VT_I4, 0, true));
  schema.push_back(column(u"V", VT_BSTR, 10, true));
  db().create_table(u"THEIRS", schema, udb_indexes())
      ->append_record(*record({{u"ID", ole_variant(1)}, {u"V", ole_variant(u"a")}}));
  auto table = db().create_table(u"THEIRS", schema, udb_indexes());  // exists: opened, not made
  EXPECT_THROW(table->append_record(*record({{u"ID", ole_variant(2)}, {u"V", ole_variant::make_null()}})),
               tk_exception);
  table->append_record(*record({{u"ID", ole_variant(3)}, {u"V", ole_variant(u"c")}}));
  table.reset();
  EXPECT_TRUE(front.reports.empty());
  EXPECT_EQ(rows_of("SELECT ID, V FROM THEIRS ORDER BY ID"), (std::vector<std::string>{"1|a", "3|c"}));
  EXPECT_EQ(rows_of("SELECT column_name, nullable FROM _tessaly_columns WHERE table_name = 'THEIRS' "
                    "ORDER BY column_id"),
            (std::vector<std::string>{"ID|N", "V|N"}));
}

}  // namespace
