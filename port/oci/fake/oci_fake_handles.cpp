// The recording fake's environment, handle, attribute, error and connection
// calls.
#include "port/oci/fake/oci_fake_state.h"
#include "port/sys/codepage.h"

#include <algorithm>
#include <cstring>

namespace port::fake_detail {
namespace {

// The target is untyped, so the type named at each use fixes how many bytes are written and must
// match the caller's variable. Copying bytes also asks no alignment of the target.
template <typename T>
void put(void* target, T value) {
  std::memcpy(target, &value, sizeof value);
}

sword statement_attribute(object* stmt, void* value, ub4 attr) {
  switch (attr) {
    case OCI_ATTR_PARAM_COUNT: put<ub4>(value, static_cast<ub4>(stmt->result.columns.size())); return OCI_SUCCESS;
    // `next_row` doubles as the row count: after two fetched rows it reads 2, and an unscripted
    // INSERT with a bind sets it to 1 at execution.
    case OCI_ATTR_ROW_COUNT: put<ub4>(value, static_cast<ub4>(stmt->next_row)); return OCI_SUCCESS;
    default: return OCI_ERROR;
  }
}

sword parameter_attribute(object* param, void* value, ub4* size, ub4 attr) {
  const auto& c = param->column;
  switch (attr) {
    case OCI_ATTR_DATA_TYPE: put<ub2>(value, c.type); return OCI_SUCCESS;
    case OCI_ATTR_DATA_SIZE: put<ub2>(value, c.size); return OCI_SUCCESS;
    case OCI_ATTR_PRECISION: put<sb2>(value, c.precision); return OCI_SUCCESS;
    case OCI_ATTR_SCALE: put<sb1>(value, c.scale); return OCI_SUCCESS;
    case OCI_ATTR_IS_NULL: put<ub1>(value, c.nullable ? 1 : 0); return OCI_SUCCESS;
    case OCI_ATTR_NAME:
      // Hands out a pointer into the parameter object, not a copy; it stays good until the next
      // reset because the arena keeps the object. The size is in bytes: the name "ID" gives 4.
      put<const char16_t*>(value, param->name16.c_str());
      if (size) *size = static_cast<ub4>(param->name16.size() * 2);
      return OCI_SUCCESS;
    default: return OCI_ERROR;
  }
}

}  // namespace

extern "C" {

static sword fake_env_nls_create(OCIEnv** envhpp, ub4 mode, void*, OCIMallocFn, OCIReallocFn, OCIFreeFn, size_t, void**,
                                 ub2 charset, ub2) {
  auto& c = record("OCIEnvNlsCreate");
  c.mode = mode;
  c.kind = charset;
  // No error handle exists this early, so a scripted failure shows only as OCI_ERROR: its number
  // and message are dropped, and `*envhpp` stays as it was.
  const sword status = scripted_status(c.function, nullptr);
  if (status == OCI_ERROR) return status;
  *envhpp = reinterpret_cast<OCIEnv*>(new_object(OCI_HTYPE_ENV));
  return status;
}

static sword fake_handle_alloc(const void* parent, void** hndlpp, ub4 type, size_t, void**) {
  record("OCIHandleAlloc").kind = type;
  // The parent is checked but not remembered. Freeing it leaves its children live, so each child
  // needs its own free before `live_objects` can reach zero.
  if (!live(parent)) return OCI_INVALID_HANDLE;
  *hndlpp = new_object(type);
  return scripted_status("OCIHandleAlloc", nullptr);
}

// Only marks the object dead. Its memory stays in the arena, so a second free of the same handle
// finds `live` false, counts as stale and returns OCI_INVALID_HANDLE.
static sword release(const char* function, void* handle, ub4 type) {
  record(function).kind = type;
  object* o = live(handle);
  if (!o) return OCI_INVALID_HANDLE;
  o->live = false;
  return OCI_SUCCESS;
}

static sword fake_handle_free(void* hndlp, ub4 type) { return release("OCIHandleFree", hndlp, type); }

static sword fake_descriptor_alloc(const void* parent, void** descpp, ub4 type, size_t, void**) {
  record("OCIDescriptorAlloc").kind = type;
  if (!live(parent)) return OCI_INVALID_HANDLE;
  *descpp = new_object(type);
  return OCI_SUCCESS;
}

static sword fake_descriptor_free(void* descp, ub4 type) { return release("OCIDescriptorFree", descp, type); }

static sword fake_server_attach(OCIServer* srvhp, OCIError* errhp, const OraText* dblink, sb4 dblink_len, ub4 mode) {
  auto& c = record("OCIServerAttach");
  // The length is signed and in bytes; a negative one is taken as empty, since the cast to size_t
  // would otherwise make it huge.
  c.text = from_utf16(dblink, static_cast<size_t>(std::max(dblink_len, 0)));
  c.mode = mode;
  if (!live(srvhp)) return OCI_INVALID_HANDLE;
  // `live(errhp)` runs whether or not an error is scripted, so a null or freed error handle raises
  // the stale count even when the call succeeds. The same holds for the other calls that pass it
  // this way.
  return scripted_status(c.function, live(errhp));
}

static sword fake_server_detach(OCIServer* srvhp, OCIError* errhp, ub4 mode) {
  record("OCIServerDetach").mode = mode;
  if (!live(srvhp)) return OCI_INVALID_HANDLE;
  return scripted_status("OCIServerDetach", live(errhp));
}

static sword fake_session_begin(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4 credt, ub4 mode) {
  auto& c = record("OCISessionBegin");
  c.kind = credt;
  c.mode = mode;
  // The test stops at the first bad handle, so two stale handles in one call add one to the count,
  // not two.
  if (!live(svchp) || !live(usrhp)) return OCI_INVALID_HANDLE;
  return scripted_status(c.function, live(errhp));
}

static sword fake_session_end(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4 mode) {
  record("OCISessionEnd").mode = mode;
  if (!live(svchp) || !live(usrhp)) return OCI_INVALID_HANDLE;
  return scripted_status("OCISessionEnd", live(errhp));
}

static sword fake_attr_set(void* handle, ub4 htype, void* value, ub4 size, ub4 attr, OCIError* errhp) {
  auto& c = record("OCIAttrSet");
  c.kind = attr;
  c.count = htype;
  if (attr == OCI_ATTR_USERNAME) c.text = from_utf16(value, size);
  // A fixed text stands in for the value, so records that a failing test prints cannot show the
  // password.
  if (attr == OCI_ATTR_PASSWORD) c.text = "<password>";
  if (attr == OCI_ATTR_CHARSET_FORM && value) c.mode = *static_cast<const ub1*>(value);
  // Nothing is stored on the object: a set attribute is visible only in the record, and
  // `fake_attr_get` will not return it.
  if (!live(handle)) return OCI_INVALID_HANDLE;
  return scripted_status(c.function, live(errhp));
}

static sword fake_attr_get(const void* handle, ub4 htype, void* value, ub4* size, ub4 attr, OCIError* errhp) {
  auto& c = record("OCIAttrGet");
  c.kind = attr;
  c.count = htype;
  object* o = live(handle);
  if (!o) return OCI_INVALID_HANDLE;
  // The script is asked first, so a scripted failure leaves the caller's variable untouched.
  const sword scripted = scripted_status(c.function, live(errhp));
  if (scripted != OCI_SUCCESS) return scripted;
  // The caller's `htype` picks the reader, not the object's own type; everything that is not a
  // parameter is read as a statement.
  const sword status =
      htype == OCI_DTYPE_PARAM ? parameter_attribute(o, value, size, attr) : statement_attribute(o, value, attr);
  if (status == OCI_ERROR) set_error(live(errhp), 24315, "ORA-24315: illegal attribute type");
  return status;
}

static sword fake_param_get(const void* hndlp, ub4 htype, OCIError* errhp, void** parmdpp, ub4 pos) {
  auto& c = record("OCIParamGet");
  c.count = pos;
  c.kind = htype;
  object* stmt = live(hndlp);
  if (!stmt) return OCI_INVALID_HANDLE;
  // Positions count from 1. Testing for 0 first matters because `pos - 1` is unsigned and would
  // wrap. The columns are known only after execution has copied the scripted result.
  if (!stmt->executed || pos < 1 || pos > stmt->result.columns.size()) {
    set_error(live(errhp), 24334, "ORA-24334: no descriptor for this position");
    return OCI_ERROR;
  }
  // Each call makes a fresh parameter with its own copy of the column, so preparing the statement
  // again does not change one already handed out.
  object* param = new_object(OCI_DTYPE_PARAM, false);
  param->column = stmt->result.columns[pos - 1];
  param->name16 = utf8_to_utf16(param->column.name);
  *parmdpp = param;
  return OCI_SUCCESS;
}

static sword fake_error_get(void* hndlp, ub4 recordno, OraText*, sb4* errcodep, OraText* bufp, ub4 bufsiz, ub4 type) {
  auto& c = record("OCIErrorGet");
  c.count = recordno;
  c.kind = type;
  object* error = live(hndlp);
  if (!error) return OCI_INVALID_HANDLE;
  // An error handle holds a single record, the last error set. Success does not clear it, so the
  // code is meaningful only after a failed call.
  if (recordno != 1 || error->error_number == 0) return OCI_NO_DATA;
  *errcodep = error->error_number;
  // The buffer size is in bytes and one unit is kept for the terminator: 10 bytes are 5 units, so
  // at most 4 units of text fit. With no whole unit the code alone is returned, which also keeps
  // `units - 1` from wrapping.
  const size_t units = bufsiz / 2;
  if (units == 0) return OCI_SUCCESS;
  const size_t n = std::min(error->error_text.size(), units - 1);
  std::memcpy(bufp, error->error_text.data(), n * 2);
  std::memset(bufp + n * 2, 0, 2);
  return OCI_SUCCESS;
}

static sword fake_trans_commit(OCISvcCtx* svchp, OCIError* errhp, ub4 flags) {
  record("OCITransCommit").mode = flags;
  if (!live(svchp)) return OCI_INVALID_HANDLE;
  return scripted_status("OCITransCommit", live(errhp));
}

}  // extern "C"

// Called by `fake_oci_functions` while it builds the table; a new handle call must be entered here
// to be reachable through it.
void fill_handle_functions(oci_functions& t) {
  t.OCIEnvNlsCreate = fake_env_nls_create;
  t.OCIHandleAlloc = fake_handle_alloc;
  t.OCIHandleFree = fake_handle_free;
  t.OCIDescriptorAlloc = fake_descriptor_alloc;
  t.OCIDescriptorFree = fake_descriptor_free;
  t.OCIServerAttach = fake_server_attach;
  t.OCIServerDetach = fake_server_detach;
  t.OCISessionBegin = fake_session_begin;
  t.OCISessionEnd = fake_session_end;
  t.OCIAttrSet = fake_attr_set;
  t.OCIAttrGet = fake_attr_get;
  t.OCIParamGet = fake_param_get;
  t.OCIErrorGet = fake_error_get;
  t.OCITransCommit = fake_trans_commit;
}

}  // namespace port::fake_detail
