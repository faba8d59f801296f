/*
 * Wraps the OCI calls in a small client that tests use with UTF-8 strings. The constructor creates
 * the environment and the long-lived handles, connect ties them into a session, and the statement
 * methods then each allocate a statement handle, prepare and execute on it. The environment speaks
 * UTF-16, so text is converted on the way in and out and lengths are counted in bytes. Statuses
 * that matter to the caller go through check, which keeps the last Oracle error for later reading.
 */
#include "engine/tests/oci_client.h"

#include "engine/eng_text.h"
#include "testsupport/test_env.h"

#include <cstring>

namespace engine_test {

std::u16string wide(const std::string& utf8) { return engine::utf8_to_utf16(utf8); }
std::string narrow(const std::u16string& utf16) { return engine::utf16_to_utf8(utf16); }

std::string new_database_path(const std::string& hint) { return test_env::make_temp_dir(hint) + "/" + hint + ".db"; }

namespace {

// The pointer is borrowed from the string, which must outlive the OCI call that uses it.
const OraText* text_of(const std::u16string& s) { return reinterpret_cast<const OraText*>(s.c_str()); }
ub4 bytes_of(const std::u16string& s) { return static_cast<ub4>(s.size() * 2); }

// Receives the rowid of a RETURNING clause. The length works both ways: it offers 512 bytes of
// room before the execute and holds the bytes written after it.
struct rowid_sink {
  char buffer[512];
  ub4 length = 512;
};

// OCI asks for input for every dynamic bind, even one that only returns data; this answers with a
// null value of length zero in one piece.
sb4 no_data(void*, OCIBind*, ub4, ub4, void** bufpp, ub4* alenp, ub1* piecep, void** indp) {
  *bufpp = nullptr;
  *alenp = 0;
  *piecep = OCI_ONE_PIECE;
  *indp = nullptr;
  return OCI_CONTINUE;
}

// Gives OCI the place to write to: the sink's buffer and the address of its length, so that the
// real length lands in the sink. Every call offers the same buffer, which suits a statement
// returning one row.
sb4 get_data(void* ctx, OCIBind*, ub4, ub4, void** bufpp, ub4** alenp, ub1* piecep, void** indp, ub2** rcodep) {
  auto* sink = static_cast<rowid_sink*>(ctx);
  *bufpp = sink->buffer;
  *alenp = &sink->length;
  *piecep = OCI_ONE_PIECE;
  *indp = nullptr;
  *rcodep = nullptr;
  return OCI_CONTINUE;
}

}  // namespace

oci_client::oci_client() {
  // Comes first, because the other handles are allocated from the environment. OCI_UTF16ID for
  // both character sets makes statement text, names and messages UTF-16.
  OCIEnvNlsCreate(&env_, OCI_DEFAULT, nullptr, nullptr, nullptr, nullptr, 0, nullptr, OCI_UTF16ID, OCI_UTF16ID);
  OCIHandleAlloc(env_, reinterpret_cast<void**>(&err_), OCI_HTYPE_ERROR, 0, nullptr);
  OCIHandleAlloc(env_, reinterpret_cast<void**>(&srv_), OCI_HTYPE_SERVER, 0, nullptr);
  OCIHandleAlloc(env_, reinterpret_cast<void**>(&usr_), OCI_HTYPE_SESSION, 0, nullptr);
  OCIHandleAlloc(env_, reinterpret_cast<void**>(&svc_), OCI_HTYPE_SVCCTX, 0, nullptr);
}

// Freeing the environment also frees the handles allocated from it, so they are not freed one by
// one. The disconnect must precede this, as it still uses them.
oci_client::~oci_client() {
  disconnect();
  OCIHandleFree(env_, OCI_HTYPE_ENV);
}

// Has to follow its call directly, before another call replaces the record in err_. Any status but
// OCI_ERROR, so OCI_NO_DATA too, clears the remembered code and text.
sword oci_client::check(sword status) {
  if (status == OCI_ERROR) {
    sb4 code = 0;
    char16_t buffer[256] = {};
    OCIErrorGet(err_, 1, nullptr, &code, reinterpret_cast<OraText*>(buffer), sizeof buffer, OCI_HTYPE_ERROR);
    last_code_ = code;
    last_text_ = narrow(buffer);
  } else {
    last_code_ = 0;
    last_text_.clear();
  }
  return status;
}

// The order is fixed by OCI: attach to the server, put it and the credentials in place, begin the
// session, then make it the service context's session. A failed attach or begin returns its status
// at once, with in_session_ still false.
sword oci_client::connect(const std::string& identifier, const std::string& user, const std::string& password) {
  std::u16string id = wide(identifier), u = wide(user), p = wide(password);
  sword s = check(OCIServerAttach(srv_, err_, text_of(id), static_cast<sb4>(bytes_of(id)), OCI_DEFAULT));
  if (s != OCI_SUCCESS) return s;
  OCIAttrSet(svc_, OCI_HTYPE_SVCCTX, srv_, 0, OCI_ATTR_SERVER, err_);
  OCIAttrSet(usr_, OCI_HTYPE_SESSION, const_cast<char16_t*>(u.c_str()), bytes_of(u), OCI_ATTR_USERNAME, err_);
  OCIAttrSet(usr_, OCI_HTYPE_SESSION, const_cast<char16_t*>(p.c_str()), bytes_of(p), OCI_ATTR_PASSWORD, err_);
  s = check(OCISessionBegin(svc_, err_, usr_, OCI_CRED_RDBMS, OCI_DEFAULT));
  if (s != OCI_SUCCESS) return s;
  OCIAttrSet(svc_, OCI_HTYPE_SVCCTX, usr_, 0, OCI_ATTR_SESSION, err_);
  in_session_ = true;
  return s;
}

// With end_session false the server is detached without ending the session first. Clearing
// in_session_ keeps a second call, such as the destructor's, from ending a session twice.
void oci_client::disconnect(bool end_session) {
  if (in_session_ && end_session) OCISessionEnd(svc_, err_, usr_, OCI_DEFAULT);
  OCIServerDetach(srv_, err_, OCI_DEFAULT);
  in_session_ = false;
}

sword oci_client::exec(const std::string& sql, ub4 mode) {
  OCIStmt* stmt = nullptr;
  OCIHandleAlloc(env_, reinterpret_cast<void**>(&stmt), OCI_HTYPE_STMT, 0, nullptr);
  std::u16string text = wide(sql);
  sword s = check(OCIStmtPrepare(stmt, err_, text_of(text), bytes_of(text), OCI_NTV_SYNTAX, OCI_DEFAULT));
  // One iteration runs DML or DDL once; for a query it asks for the first row, so an empty result
  // gives OCI_NO_DATA.
  if (s == OCI_SUCCESS) s = check(OCIStmtExecute(svc_, stmt, err_, 1, 0, nullptr, nullptr, mode));
  OCIHandleFree(stmt, OCI_HTYPE_STMT);
  return s;
}

// Returns the new row's rowid, or nothing if any step fails; each step runs only if the one before
// succeeded. OCI_DATA_AT_EXEC leaves the value of :1 to the two callbacks, which must be
// registered before the execute. The name's length, 4, is two characters of two bytes.
std::optional<std::string> oci_client::insert(const std::string& sql, ub4 mode) {
  OCIStmt* stmt = nullptr;
  OCIHandleAlloc(env_, reinterpret_cast<void**>(&stmt), OCI_HTYPE_STMT, 0, nullptr);
  std::u16string text = wide(sql);
  std::u16string name = u":1";
  rowid_sink sink;
  OCIBind* bind = nullptr;
  std::optional<std::string> result;
  sword s = check(OCIStmtPrepare(stmt, err_, text_of(text), bytes_of(text), OCI_NTV_SYNTAX, OCI_DEFAULT));
  if (s == OCI_SUCCESS)
    s = check(OCIBindByName(stmt, &bind, err_, text_of(name), 4, sink.buffer, sizeof sink.buffer, SQLT_STR, nullptr,
                            nullptr, nullptr, 0, nullptr, OCI_DATA_AT_EXEC));
  if (s == OCI_SUCCESS) s = check(OCIBindDynamic(bind, err_, &sink, no_data, &sink, get_data));
  if (s == OCI_SUCCESS) s = check(OCIStmtExecute(svc_, stmt, err_, 1, 0, nullptr, nullptr, mode));
  // The length is in bytes, so 36 would give a text of 18 characters.
  if (s == OCI_SUCCESS)
    result = narrow(std::u16string(reinterpret_cast<const char16_t*>(sink.buffer), sink.length / 2));
  OCIHandleFree(stmt, OCI_HTYPE_STMT);
  return result;
}

// The caller owns the handle and frees it, even after a failure. The count is written only on
// success, so callers start it at 0. No row is fetched, which lets them set up defines once the
// number of columns is known.
sword oci_client::execute_query(const std::string& sql, OCIStmt** stmt, ub4* count) {
  OCIHandleAlloc(env_, reinterpret_cast<void**>(stmt), OCI_HTYPE_STMT, 0, nullptr);
  std::u16string text = wide(sql);
  sword s = check(OCIStmtPrepare(*stmt, err_, text_of(text), bytes_of(text), OCI_NTV_SYNTAX, OCI_DEFAULT));
  if (s == OCI_SUCCESS) s = check(OCIStmtExecute(svc_, *stmt, err_, 0, 0, nullptr, nullptr, OCI_DEFAULT));
  if (s == OCI_SUCCESS) OCIAttrGet(*stmt, OCI_HTYPE_STMT, count, nullptr, OCI_ATTR_PARAM_COUNT, err_);
  return s;
}

std::vector<column_description> oci_client::describe(const std::string& sql) {
  std::vector<column_description> out;
  OCIStmt* stmt = nullptr;
  ub4 count = 0;
  execute_query(sql, &stmt, &count);
  // Column positions start at 1. After a failed execute the count is still 0 and the result is
  // empty.
  for (ub4 i = 1; i <= count; ++i) {
    OCIParam* param = nullptr;
    OCIParamGet(stmt, OCI_HTYPE_STMT, err_, reinterpret_cast<void**>(&param), i);
    column_description c;
    OraText* name = nullptr;
    ub4 name_size = 0;
    OCIAttrGet(param, OCI_DTYPE_PARAM, &name, &name_size, OCI_ATTR_NAME, err_);
    // The name comes with a byte size, so N with size 2 is one character. It is copied here,
    // before the descriptor it belongs to is freed.
    c.name = narrow(std::u16string(reinterpret_cast<const char16_t*>(name), name_size / 2));
    OCIAttrGet(param, OCI_DTYPE_PARAM, &c.type, nullptr, OCI_ATTR_DATA_TYPE, err_);
    OCIAttrGet(param, OCI_DTYPE_PARAM, &c.size, nullptr, OCI_ATTR_DATA_SIZE, err_);
    OCIAttrGet(param, OCI_DTYPE_PARAM, &c.precision, nullptr, OCI_ATTR_PRECISION, err_);
    OCIAttrGet(param, OCI_DTYPE_PARAM, &c.scale, nullptr, OCI_ATTR_SCALE, err_);
    OCIAttrGet(param, OCI_DTYPE_PARAM, &c.nullable, nullptr, OCI_ATTR_IS_NULL, err_);
    OCIDescriptorFree(param, OCI_DTYPE_PARAM);
    out.push_back(c);
  }
  OCIHandleFree(stmt, OCI_HTYPE_STMT);
  return out;
}

std::vector<row> oci_client::query(const std::string& sql) {
  std::vector<row> rows;
  OCIStmt* stmt = nullptr;
  ub4 count = 0;
  sword s = execute_query(sql, &stmt, &count);
  // Room for 100000 code units and a terminator per column. Both vectors get their final size
  // before the defines, because OCI keeps the addresses of their elements for every fetch.
  std::vector<std::u16string> buffers(count, std::u16string(100001, u'\0'));
  std::vector<sb2> indicators(count, 0);
  for (ub4 i = 0; i < count && s == OCI_SUCCESS; ++i) {
    OCIDefine* define = nullptr;
    s = check(OCIDefineByPos(stmt, &define, err_, i + 1, buffers[i].data(), static_cast<sb4>(buffers[i].size() * 2),
                             SQLT_STR, &indicators[i], nullptr, nullptr, OCI_DEFAULT));
  }
  while (s == OCI_SUCCESS) {
    s = check(OCIStmtFetch(stmt, err_, 1, OCI_FETCH_NEXT, OCI_DEFAULT));
    if (s != OCI_SUCCESS && s != OCI_SUCCESS_WITH_INFO) break;
    row r;
    // The buffers are reused for each row, so the text is read up to its terminator: a short value
    // may be followed by the rest of a longer one. An indicator of -1 means NULL, and the buffer
    // is then ignored.
    for (ub4 i = 0; i < count; ++i)
      r.push_back(indicators[i] == -1 ? std::nullopt : std::optional<std::string>(narrow(buffers[i].c_str())));
    rows.push_back(std::move(r));
  }
  OCIHandleFree(stmt, OCI_HTYPE_STMT);
  return rows;
}

sword oci_client::commit() { return check(OCITransCommit(svc_, err_, OCI_DEFAULT)); }

}  // namespace engine_test
