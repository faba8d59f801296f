// A trigger the file's owner added in SQLite (RAISE(IGNORE)) drops a row
// without an error. The engine answers as Oracle answers an INSERT that
// wrote nothing: success, a row count of 0 and no ROWID returned, so the
// writer cannot take the previous row's address for this one.
#include "engine/tests/oci_client.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace engine_test {
namespace {

// Runs INSERT statements with RETURNING ROWID through OCI and counts how often the engine hands a
// ROWID back, apart from the status and the row count. insert_returning_rowid gives the bind two
// callbacks: no_input for the input side, and take_rowid, which lends the buffer of a rowid_out
// and counts its calls. The test creates its table in one session, adds the trigger through SQLite
// itself once that session has ended, then inserts from a second session and compares the three
// results for each row.
struct rowid_out {
  char16_t buffer[64] = {};
  ub4 length = 0;
  int calls = 0;
};

// A dynamic bind has an input side too; a RETURNING bind has nothing to send, so the answer is one
// empty piece.
sb4 no_input(void*, OCIBind*, ub4, ub4, void** buffer, ub4* length, ub1* piece, void** indicator) {
  *buffer = nullptr, *length = 0, *piece = OCI_ONE_PIECE, *indicator = nullptr;
  return OCI_CONTINUE;
}

sb4 take_rowid(void* context, OCIBind*, ub4, ub4, void** buffer, ub4** length, ub1* piece, void** indicator,
               ub2** code) {
  auto* out = static_cast<rowid_out*>(context);
  ++out->calls;
  // The length works both ways in OCI: it goes in as the room in the buffer, 64 units of 2 bytes
  // or 128, and comes back as the bytes written.
  out->length = sizeof out->buffer;
  *buffer = out->buffer, *length = &out->length, *piece = OCI_ONE_PIECE, *indicator = nullptr, *code = nullptr;
  return OCI_CONTINUE;
}

void run_in_sqlite(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

struct insert_outcome {
  sword status = OCI_ERROR;
  // 99 is no expected count, so an OCIAttrGet that leaves the value alone cannot pass for 0 rows.
  ub4 row_count = 99;
  int rowid_calls = 0;
};

insert_outcome insert_returning_rowid(oci_client& c, const std::string& sql) {
  insert_outcome out;
  OCIStmt* stmt = nullptr;
  OCIHandleAlloc(c.env(), reinterpret_cast<void**>(&stmt), OCI_HTYPE_STMT, 0, nullptr);
  const std::u16string text = wide(sql), name = u":1";
  rowid_out rowid;
  OCIBind* bind = nullptr;
  OCIStmtPrepare(stmt, c.err(), reinterpret_cast<const OraText*>(text.c_str()), static_cast<ub4>(text.size() * 2),
                 OCI_NTV_SYNTAX, OCI_DEFAULT);
  // Lengths are bytes of UTF-16 text: ":1" is two units, so 4.
  OCIBindByName(stmt, &bind, c.err(), reinterpret_cast<const OraText*>(name.c_str()), 4, rowid.buffer,
                sizeof rowid.buffer, SQLT_STR, nullptr, nullptr, nullptr, 0, nullptr, OCI_DATA_AT_EXEC);
  OCIBindDynamic(bind, c.err(), &rowid, no_input, &rowid, take_rowid);
  out.status = c.check(OCIStmtExecute(c.svc(), stmt, c.err(), 1, 0, nullptr, nullptr, OCI_COMMIT_ON_SUCCESS));
  OCIAttrGet(stmt, OCI_HTYPE_STMT, &out.row_count, nullptr, OCI_ATTR_ROW_COUNT, c.err());
  out.rowid_calls = rowid.calls;
  OCIHandleFree(stmt, OCI_HTYPE_STMT);
  return out;
}

TEST(ignored_row, a_row_a_trigger_drops_is_a_success_with_no_row_and_no_rowid) {
  const std::string path = new_database_path("ignored");
  {
    oci_client c;
    ASSERT_EQ(c.connect(path), OCI_SUCCESS) << c.error_text();
    ASSERT_EQ(c.exec("CREATE TABLE \"T\" (\"ID\" NUMBER(5), \"C\" CLOB)"), OCI_SUCCESS) << c.error_text();
  }
  run_in_sqlite(path,
                "CREATE TRIGGER skip_four BEFORE INSERT ON \"T\" WHEN NEW.ID = 4 BEGIN SELECT RAISE(IGNORE); "
                "END");
  oci_client c;
  ASSERT_EQ(c.connect(path), OCI_SUCCESS) << c.error_text();
  const struct {
    const char* sql;
    ub4 rows;
  } cases[] = {
      {"INSERT /*+ APPEND */ INTO \"T\" (\"ID\", \"C\") VALUES(3, EMPTY_CLOB()) RETURNING ROWID INTO :1", 1},
      {"INSERT /*+ APPEND */ INTO \"T\" (\"ID\", \"C\") VALUES(4, EMPTY_CLOB()) RETURNING ROWID INTO :1", 0},
      {"INSERT /*+ APPEND */ INTO \"T\" (\"ID\", \"C\") VALUES(5, EMPTY_CLOB()) RETURNING ROWID INTO :1", 1},
  };
  // Only ID 4 meets the trigger's WHEN; the insert of 5 after it shows that the session goes on
  // returning ROWIDs.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.sql);
    const insert_outcome out = insert_returning_rowid(c, k.sql);
    EXPECT_EQ(out.status, OCI_SUCCESS) << c.error_text();
    EXPECT_EQ(out.row_count, k.rows);
    EXPECT_EQ(out.rowid_calls, static_cast<int>(k.rows)) << "a ROWID only for a row written";
  }
  EXPECT_EQ(c.query("SELECT \"ID\" FROM \"T\" ORDER BY \"ID\""), (std::vector<row>{{"3"}, {"5"}}));
}

}  // namespace
}  // namespace engine_test
