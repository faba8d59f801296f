// A LONG RAW bound with OCI_DATA_AT_EXEC takes its value from the bind's
// in-callback, piece after piece until the last: the bytes are stored whole
// and exact, in the middle of the row as at its end, without disturbing the
// row's other cells. A piece too many for the column, a callback that fails
// or never ends its value store nothing; a key over such a column holds the
// bytes, not the zeros the row is first stored with.
#include "engine/tests/oci_client.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

namespace engine_test {
namespace {

struct piece {
  ub1 kind = OCI_ONE_PIECE;
  std::string bytes;
};

// What the in-callback hands out, one piece a call.
struct piece_source {
  std::vector<piece> pieces;
  bool null = false;
  bool fails = false;
  bool never_ends = false;
  std::size_t next = 0;
  sb2 indicator = 0;
};

sb4 give_piece(void* context, OCIBind*, ub4, ub4, void** buffer, ub4* length, ub1* kind, void** indicator) {
  auto* source = static_cast<piece_source*>(context);
  if (source->fails) return OCI_ERROR;
  source->indicator = source->null ? -1 : 0;
  *indicator = &source->indicator;
  if (source->never_ends) {
    *buffer = nullptr, *length = 0, *kind = OCI_NEXT_PIECE;
    return OCI_CONTINUE;
  }
  piece& p = source->pieces.at(source->next++);
  *buffer = p.bytes.data(), *length = static_cast<ub4>(p.bytes.size()), *kind = p.kind;
  return OCI_CONTINUE;
}

// Every cell of a column as SQLite holds it ("null" or its bytes), by ID.
std::vector<std::string> stored(const std::string& path, const std::string& table, const std::string& column) {
  std::vector<std::string> out;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  const std::string sql = "SELECT \"" + column + "\" FROM \"" + table + "\" ORDER BY \"ID\"";
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    if (sqlite3_column_type(stmt, 0) == SQLITE_NULL) {
      out.push_back("null");
      continue;
    }
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, 0));
    out.emplace_back(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return out;
}

class piecewise_binds : public ::testing::Test {
 protected:
  void SetUp() override {
    path = new_database_path("pieces");
    ASSERT_EQ(c.connect(path), OCI_SUCCESS) << c.error_text();
    ASSERT_EQ(c.exec("CREATE TABLE \"T\" (\"ID\" NUMBER(5), \"L\" LONG RAW, \"TAIL\" VARCHAR2(5))"), OCI_SUCCESS)
        << c.error_text();
    ASSERT_EQ(c.exec("CREATE TABLE \"R\" (\"ID\" NUMBER(5), \"B\" RAW(4))"), OCI_SUCCESS) << c.error_text();
    ASSERT_EQ(c.exec("CREATE UNIQUE INDEX \"R_B\" ON \"R\" (\"B\")"), OCI_SUCCESS) << c.error_text();
  }

  // Runs `sql` (":1" the ID, ":2" the pieces' value) for one row.
  sword insert(const std::string& sql, int id, piece_source& source) {
    OCIStmt* stmt = nullptr;
    OCIHandleAlloc(c.env(), reinterpret_cast<void**>(&stmt), OCI_HTYPE_STMT, 0, nullptr);
    const std::u16string text = wide(sql);
    c.check(OCIStmtPrepare(stmt, c.err(), reinterpret_cast<const OraText*>(text.c_str()),
                           static_cast<ub4>(text.size() * 2), OCI_NTV_SYNTAX, OCI_DEFAULT));
    std::int64_t key = id;
    OCIBind* id_bind = nullptr;
    OCIBind* value_bind = nullptr;
    c.check(OCIBindByPos(stmt, &id_bind, c.err(), 1, &key, sizeof key, SQLT_INT, nullptr, nullptr, nullptr, 0, nullptr,
                         OCI_DEFAULT));
    c.check(OCIBindByPos(stmt, &value_bind, c.err(), 2, nullptr, 0x7FFFFFFF, SQLT_LBI, nullptr, nullptr, nullptr, 0,
                         nullptr, OCI_DATA_AT_EXEC));
    c.check(OCIBindDynamic(value_bind, c.err(), &source, give_piece, nullptr, nullptr));
    const sword status = c.check(OCIStmtExecute(c.svc(), stmt, c.err(), 1, 0, nullptr, nullptr, OCI_COMMIT_ON_SUCCESS));
    OCIHandleFree(stmt, OCI_HTYPE_STMT);
    return status;
  }

  oci_client c;
  std::string path;
};

TEST_F(piecewise_binds, a_value_given_in_pieces_is_stored_whole_mid_row) {
  std::string long_value;
  for (int i = 0; i < 200'000; ++i) long_value += static_cast<char>(i * 31 + 7);
  std::vector<piece> many;
  for (std::size_t at = 0; at < long_value.size(); at += 4096)
    many.push_back({at == 0 ? OCI_FIRST_PIECE : OCI_NEXT_PIECE, long_value.substr(at, 4096)});
  many.push_back({OCI_LAST_PIECE, ""});
  struct {
    const char* name;
    piece_source source;
    std::string expected;
  } cases[] = {
      {"three pieces, a zero byte inside",
       {{{OCI_FIRST_PIECE, "abc"}, {OCI_NEXT_PIECE, std::string("\0def", 4)}, {OCI_LAST_PIECE, "gh"}}},
       std::string("abc\0defgh", 9)},
      {"one piece", {{{OCI_ONE_PIECE, "xyz"}}}, "xyz"},
      {"an empty last piece", {{{OCI_FIRST_PIECE, "ab"}, {OCI_LAST_PIECE, ""}}}, "ab"},
      {"a NULL indicator", {{{OCI_ONE_PIECE, "ignored"}}, true}, "null"},
      {"no bytes at all", {{{OCI_ONE_PIECE, ""}}}, "null"},
      {"two hundred thousand bytes in 4 KB pieces", {many}, long_value},
  };
  int id = 0;
  std::vector<std::string> expected, tails;
  for (auto& one : cases) {
    SCOPED_TRACE(one.name);
    ASSERT_EQ(insert("INSERT INTO \"T\" (\"ID\", \"L\", \"TAIL\") VALUES(:1, :2, 'end')", ++id, one.source),
              OCI_SUCCESS)
        << c.error_text();
    expected.push_back(one.expected);
    tails.push_back("end");
  }
  c.disconnect();
  const std::vector<std::string> values = stored(path, "T", "L");
  ASSERT_EQ(values.size(), expected.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(values[i].size(), expected[i].size());
    EXPECT_TRUE(values[i] == expected[i]);
  }
  EXPECT_EQ(stored(path, "T", "TAIL"), tails);
}

TEST_F(piecewise_binds, a_value_refused_or_never_ended_stores_no_row) {
  struct {
    const char* name;
    std::string sql;
    piece_source source;
    int error;
  } cases[] = {
      {"five bytes for RAW(4)",
       "INSERT INTO \"R\" (\"ID\", \"B\") VALUES(:1, :2)",
       {{{OCI_FIRST_PIECE, "abc"}, {OCI_LAST_PIECE, "de"}}},
       12899},
      {"a callback that fails", "INSERT INTO \"T\" (\"ID\", \"L\") VALUES(:1, :2)", {{}, false, true}, 24343},
      {"a callback that never gives its last piece",
       "INSERT INTO \"T\" (\"ID\", \"L\") VALUES(:1, :2)",
       {{}, false, false, true},
       24343},
  };
  for (auto& one : cases) {
    SCOPED_TRACE(one.name);
    EXPECT_EQ(insert(one.sql, 1, one.source), OCI_ERROR);
    EXPECT_EQ(c.error_code(), one.error) << c.error_text();
  }
  EXPECT_EQ(c.query("SELECT COUNT(*) FROM \"R\""), (std::vector<row>{{"0"}}));
  EXPECT_EQ(c.query("SELECT COUNT(*) FROM \"T\""), (std::vector<row>{{"0"}}));
  // RAW(4) takes four bytes given in pieces, and its key holds them: the
  // same four bytes again are a repeated key.
  piece_source four{{{OCI_FIRST_PIECE, "ab"}, {OCI_LAST_PIECE, "cd"}}};
  ASSERT_EQ(insert("INSERT INTO \"R\" (\"ID\", \"B\") VALUES(:1, :2)", 2, four), OCI_SUCCESS) << c.error_text();
  piece_source again{{{OCI_ONE_PIECE, "abcd"}}};
  EXPECT_EQ(insert("INSERT INTO \"R\" (\"ID\", \"B\") VALUES(:1, :2)", 3, again), OCI_ERROR);
  EXPECT_EQ(c.error_code(), 1) << c.error_text();
  c.disconnect();
  EXPECT_EQ(stored(path, "R", "B"), std::vector<std::string>{"abcd"});
}

}  // namespace
}  // namespace engine_test
