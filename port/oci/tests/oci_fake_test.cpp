// The recording fake answers scripted queries through the OCI protocol the
// writer uses, and records every call with its statement text and mode.
#include "port/oci/fake/oci_fake.h"
#include "port/oci/oci_loader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using port::fake_oci;
using port::oci;

// Widens one char to one UTF-16 unit, which is right for ASCII alone: the two bytes of a UTF-8 "é"
// would become two wrong units.
std::u16string u16(const char* ascii) {
  std::u16string out;
  while (*ascii) out += static_cast<char16_t>(*ascii++);
  return out;
}

// The handles a test needs before its first statement. The fake has to be installed first, because
// every later oci() call goes through the table that is current at that moment.
struct Session {
  OCIEnv* env = nullptr;
  OCIError* err = nullptr;
  OCISvcCtx* svc = nullptr;
  Session() {
    fake_oci::install();
    oci().OCIEnvNlsCreate(&env, OCI_DEFAULT, nullptr, nullptr, nullptr, nullptr, 0, nullptr, OCI_UTF16ID, OCI_UTF16ID);
    oci().OCIHandleAlloc(env, reinterpret_cast<void**>(&err), OCI_HTYPE_ERROR, 0, nullptr);
    oci().OCIHandleAlloc(env, reinterpret_cast<void**>(&svc), OCI_HTYPE_SVCCTX, 0, nullptr);
  }
  // Drops the current table, so a later test has to install or load its own and cannot run against
  // the fake by accident.
  ~Session() { port::reset_oci(); }
  // Returns a statement that has its text but has not been executed, so a test can still add binds
  // or defines to it.
  OCIStmt* prepare(const char* text) {
    OCIStmt* stmt = nullptr;
    oci().OCIHandleAlloc(env, reinterpret_cast<void**>(&stmt), OCI_HTYPE_STMT, 0, nullptr);
    const std::u16string wide = u16(text);
    // The length is in bytes although the text is UTF-16: "select 1 from dual" has 18 units and is
    // passed as 36.
    oci().OCIStmtPrepare(stmt, err, reinterpret_cast<const OraText*>(wide.data()), static_cast<ub4>(wide.size() * 2),
                         OCI_NTV_SYNTAX, OCI_DEFAULT);
    return stmt;
  }
  // Reads record 1 of the session's error handle and overwrites `number` with its code. The buffer
  // starts zeroed, so the returned string ends at the first unit the call left untouched, and its
  // size is given in bytes (512), not units.
  std::u16string error_text(sb4& number) {
    char16_t buffer[256] = {};
    oci().OCIErrorGet(err, 1, nullptr, &number, reinterpret_cast<OraText*>(buffer), sizeof buffer, OCI_HTYPE_ERROR);
    return buffer;
  }
};

TEST(oci_fake, scripted_query_is_described_defined_and_fetched) {
  Session s;
  fake_oci::on_query("select A, B from T", {{{"A", SQLT_CHR, 30, 0, 0, true}, {"B", SQLT_NUM, 22, 10, 2, false}},
                                            {{"x", "1.5"}, {std::nullopt, "2"}}});
  OCIStmt* stmt = s.prepare("select A, B from T");
  // Zero iterations execute and describe the query without fetching. No output buffer is defined
  // yet, and the first OCIStmtFetch below must still find the first row.
  ASSERT_EQ(oci().OCIStmtExecute(s.svc, stmt, s.err, 0, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS);
  ub4 count = 0;
  oci().OCIAttrGet(stmt, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_PARAM_COUNT, s.err);
  EXPECT_EQ(count, 2u);

  void* param = nullptr;
  // Column positions count from one, so 2 is B, the last one; its attributes differ from those of
  // A, which shows that the position was honoured.
  ASSERT_EQ(oci().OCIParamGet(stmt, OCI_HTYPE_STMT, s.err, &param, 2), OCI_SUCCESS);
  ub2 type = 0;
  sb1 scale = 0;
  // Starts at 1 so that the 0 expected below can only come from the call and not from the initial
  // value.
  ub1 nullable = 1;
  const char16_t* name = nullptr;
  ub4 name_bytes = 0;
  oci().OCIAttrGet(param, OCI_DTYPE_PARAM, &type, nullptr, OCI_ATTR_DATA_TYPE, s.err);
  oci().OCIAttrGet(param, OCI_DTYPE_PARAM, &scale, nullptr, OCI_ATTR_SCALE, s.err);
  oci().OCIAttrGet(param, OCI_DTYPE_PARAM, &nullable, nullptr, OCI_ATTR_IS_NULL, s.err);
  oci().OCIAttrGet(param, OCI_DTYPE_PARAM, &name, &name_bytes, OCI_ATTR_NAME, s.err);
  EXPECT_EQ(type, SQLT_NUM);
  EXPECT_EQ(scale, 2);
  EXPECT_EQ(nullable, 0);
  // The name comes back as a pointer and a length in bytes. Halving gives units: 2 bytes for "B"
  // make one.
  EXPECT_EQ(std::u16string(name, name_bytes / 2), u"B");

  char16_t text[8] = {};
  sb2 indicator = 0;
  OCIDefine* define = nullptr;
  // Buffer and indicator are bound once and refilled by each fetch. SQLT_STR asks for a terminated
  // string, which is why `text` can be compared without a length.
  oci().OCIDefineByPos(stmt, &define, s.err, 1, text, sizeof text, SQLT_STR, &indicator, nullptr, nullptr, OCI_DEFAULT);
  EXPECT_EQ(oci().OCIStmtFetch(stmt, s.err, 1, OCI_FETCH_NEXT, OCI_DEFAULT), OCI_SUCCESS);
  EXPECT_EQ(std::u16string(text), u"x");
  EXPECT_EQ(indicator, 0);
  EXPECT_EQ(oci().OCIStmtFetch(stmt, s.err, 1, OCI_FETCH_NEXT, OCI_DEFAULT), OCI_SUCCESS);
  // The second row has no value for A. The fetch itself still succeeds, and the null shows in the
  // indicator alone, so a reader must look there before it uses the buffer.
  EXPECT_EQ(indicator, -1);
  EXPECT_EQ(oci().OCIStmtFetch(stmt, s.err, 1, OCI_FETCH_NEXT, OCI_DEFAULT), OCI_NO_DATA);
}

TEST(oci_fake, scripted_errors_leave_an_error_record) {
  Session s;
  fake_oci::fail_statement("DROP TABLE \"T\" CASCADE CONSTRAINTS", 54, "ORA-00054: resource busy");
  OCIStmt* stmt = s.prepare("DROP TABLE \"T\" CASCADE CONSTRAINTS");
  // A statement that is not a query runs with one iteration; zero is for queries that are fetched
  // later.
  EXPECT_EQ(oci().OCIStmtExecute(s.svc, stmt, s.err, 1, 0, nullptr, nullptr, OCI_DEFAULT), OCI_ERROR);
  sb4 number = 0;
  // This has to come before the check of `number`, because error_text is what fills it in.
  EXPECT_EQ(s.error_text(number), u"ORA-00054: resource busy");
  EXPECT_EQ(number, 54);

  // The scripted failure is used up by one call: the first OCISessionBegin fails and the identical
  // second one succeeds.
  fake_oci::fail_next("OCISessionBegin", 1017, "ORA-01017: invalid username/password");
  OCISession* user = nullptr;
  oci().OCIHandleAlloc(s.env, reinterpret_cast<void**>(&user), OCI_HTYPE_SESSION, 0, nullptr);
  EXPECT_EQ(oci().OCISessionBegin(s.svc, s.err, user, OCI_CRED_RDBMS, OCI_DEFAULT), OCI_ERROR);
  EXPECT_EQ(oci().OCISessionBegin(s.svc, s.err, user, OCI_CRED_RDBMS, OCI_DEFAULT), OCI_SUCCESS);
}

// Where the returned rowid lands. `length` goes in as the room in bytes (512) and comes out as the
// bytes written: 36 for a rowid of 18 characters.
struct RowidContext {
  char16_t buffer[256] = {};
  ub4 length = sizeof buffer;
};

// Input side of the RETURNING bind. The placeholder carries nothing into the statement, so it
// supplies a null buffer of length zero as one complete piece.
sb4 no_data(void*, OCIBind*, ub4, ub4, void** buf, ub4* len, ub1* piece, void** ind) {
  *buf = nullptr;
  *len = 0;
  *piece = OCI_ONE_PIECE;
  *ind = nullptr;
  return OCI_CONTINUE;
}

// Output side of the bind. It hands over the addresses of the context's buffer and length instead
// of copying, so the value is written straight into them and the context must outlive the execute.
sb4 get_data(void* ctx, OCIBind*, ub4, ub4, void** buf, ub4** len, ub1* piece, void**, ub2**) {
  auto* rowid = static_cast<RowidContext*>(ctx);
  *buf = rowid->buffer;
  *len = &rowid->length;
  *piece = OCI_ONE_PIECE;
  return OCI_CONTINUE;
}

TEST(oci_fake, insert_hands_the_rowid_to_the_out_bind_and_is_recorded_with_its_mode) {
  Session s;
  fake_oci::next_rowids({"AAAR3sAAEAAAACXAAA"});
  const char* insert = "INSERT /*+ APPEND */ INTO \"T\" (\"A\") VALUES(1) RETURNING ROWID INTO :1";
  OCIStmt* stmt = s.prepare(insert);
  RowidContext rowid;
  OCIBind* bind = nullptr;
  const std::u16string placeholder = u":1";
  // The placeholder's length is in bytes too: ":1" is two units, hence 4. OCI_DATA_AT_EXEC says
  // that the data passes through callbacks, so OCIBindDynamic has to register them before the
  // execute.
  oci().OCIBindByName(stmt, &bind, s.err, reinterpret_cast<const OraText*>(placeholder.data()), 4, rowid.buffer,
                      sizeof rowid.buffer, SQLT_STR, nullptr, nullptr, nullptr, 0, nullptr, OCI_DATA_AT_EXEC);
  oci().OCIBindDynamic(bind, s.err, &rowid, no_data, &rowid, get_data);
  ASSERT_EQ(oci().OCIStmtExecute(s.svc, stmt, s.err, 1, 0, nullptr, nullptr, OCI_COMMIT_ON_SUCCESS), OCI_SUCCESS);
  EXPECT_EQ(std::u16string(rowid.buffer, rowid.length / 2), u"AAAR3sAAEAAAACXAAA");

  const auto executions = fake_oci::calls_of("OCIStmtExecute");
  ASSERT_EQ(executions.size(), 1u);
  // The statement was prepared as UTF-16 but is compared with the narrow original, so the record
  // must hold it converted back.
  EXPECT_EQ(executions[0].text, insert);
  EXPECT_EQ(executions[0].mode, OCI_COMMIT_ON_SUCCESS);
  EXPECT_EQ(executions[0].count, 1u);
  EXPECT_EQ(fake_oci::calls_of("OCIBindByName")[0].text, ":1");
}

TEST(oci_fake, freed_handles_are_counted_and_calls_on_them_are_stale) {
  Session s;
  OCIStmt* stmt = s.prepare("select 1 from dual");
  // The environment is not in the count, although Session creates it as well.
  EXPECT_EQ(fake_oci::live_objects(), 3);  // error, service context, statement
  EXPECT_EQ(oci().OCIHandleFree(stmt, OCI_HTYPE_STMT), OCI_SUCCESS);
  EXPECT_EQ(fake_oci::live_objects(), 2);
  // The freed pointer is passed on purpose. The fake answers with a status and counts the call,
  // whereas a real client gives no such promise for a freed handle.
  EXPECT_EQ(oci().OCIStmtFetch(stmt, s.err, 1, OCI_FETCH_NEXT, OCI_DEFAULT), OCI_INVALID_HANDLE);
  EXPECT_EQ(fake_oci::stale_calls(), 1);
}

TEST(oci_fake, lobs_read_in_utf16_units_or_bytes) {
  Session s;
  // Cell text is UTF-8, so "é" is written as two bytes. The BLOB value needs its explicit length
  // of 3, because it begins with a zero byte and would otherwise end up empty.
  fake_oci::on_query("select C, B from T",
                     {{{"C", SQLT_CLOB}, {"B", SQLT_BLOB}}, {{"h\xC3\xA9llo", std::string("\x00\x01\x02", 3)}}});
  OCIStmt* stmt = s.prepare("select C, B from T");
  OCILobLocator* clob = nullptr;
  OCILobLocator* blob = nullptr;
  oci().OCIDescriptorAlloc(s.env, reinterpret_cast<void**>(&clob), OCI_DTYPE_LOB, 0, nullptr);
  oci().OCIDescriptorAlloc(s.env, reinterpret_cast<void**>(&blob), OCI_DTYPE_LOB, 0, nullptr);
  OCIDefine* d = nullptr;
  sb2 ind = 0;
  // A LOB column is defined with the address of the locator pointer instead of a data buffer, and
  // -1 is passed as the size.
  oci().OCIDefineByPos(stmt, &d, s.err, 1, &clob, -1, SQLT_CLOB, &ind, nullptr, nullptr, 0);
  oci().OCIDefineByPos(stmt, &d, s.err, 2, &blob, -1, SQLT_BLOB, &ind, nullptr, nullptr, 0);
  // With the defines already in place, one iteration makes the execute deliver the first row
  // itself, so no OCIStmtFetch follows.
  ASSERT_EQ(oci().OCIStmtExecute(s.svc, stmt, s.err, 1, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS);

  char16_t text[3] = {};
  ub4 amount = 0;
  // CLOB offsets count characters from one. Reading "héllo" from 2 into room for three units gives
  // "éll", and the amount comes back as 3 units, not as 6 bytes or as the 4 bytes those letters
  // take in UTF-8.
  oci().OCILobRead(s.svc, s.err, clob, &amount, 2, text, sizeof text, nullptr, nullptr, OCI_UTF16ID, SQLCS_IMPLICIT);
  EXPECT_EQ(amount, 3u);
  EXPECT_EQ(std::u16string(text, 3), u"\u00e9ll");

  unsigned char bytes[8] = {};
  amount = 0;
  oci().OCILobRead(s.svc, s.err, blob, &amount, 1, bytes, sizeof bytes, nullptr, nullptr, 0, SQLCS_IMPLICIT);
  EXPECT_EQ(amount, 3u);
  EXPECT_EQ(bytes[2], 2);
  amount = 0;
  // Offset 4 is one past the last of three bytes. The amount of 0 is what tells the caller that
  // the value has ended.
  oci().OCILobRead(s.svc, s.err, blob, &amount, 4, bytes, sizeof bytes, nullptr, nullptr, 0, SQLCS_IMPLICIT);
  EXPECT_EQ(amount, 0u);
}

}  // namespace
