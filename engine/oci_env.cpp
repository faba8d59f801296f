// Environment, handles, descriptors and error records of the embedded engine.
#include "engine/eng_error.h"
#include "engine/oci_handles.h"
#include "port/oci/oci_exports.h"

#include <algorithm>
#include <cstring>

using namespace engine;
using namespace engine::oci;

namespace {

// Ties each type code to its class. Casts elsewhere rely on this pairing, such as the static_cast
// to datetime_handle after a lookup by type, so a new code needs its class here. An unknown code
// gives null, which `allocate` turns into OCI_INVALID_HANDLE.
handle* make_handle(env_handle* env, ub4 type) {
  switch (type) {
    case OCI_HTYPE_ERROR: return new error_handle(type, env);
    case OCI_HTYPE_SERVER: return new server_handle(type, env);
    case OCI_HTYPE_SESSION: return new session_handle(type, env);
    case OCI_HTYPE_SVCCTX: return new svcctx_handle(type, env);
    case OCI_HTYPE_STMT: return new stmt_handle(type, env);
    case OCI_DTYPE_LOB: return new lob_handle(type, env);
    case OCI_DTYPE_TIMESTAMP:
    case OCI_DTYPE_DATE:
    case OCI_DTYPE_TIMESTAMP_TZ:
    case OCI_DTYPE_TIMESTAMP_LTZ: return new datetime_handle(type, env);
    default: return nullptr;
  }
}

// Shared by handle and descriptor allocation. The output is cleared before the checks, so a
// refused call leaves null there and not an old pointer. The parent must be an environment.
sword allocate(const void* parent, void** out, ub4 type, std::initializer_list<ub4> allowed) {
  if (!out) return OCI_INVALID_HANDLE;
  *out = nullptr;
  auto* env = find<env_handle>(parent, OCI_HTYPE_ENV);
  if (!env) return OCI_INVALID_HANDLE;
  // make_handle knows handles and descriptors alike; this list keeps each entry point to its own
  // kind.
  if (std::find(allowed.begin(), allowed.end(), type) == allowed.end()) return OCI_INVALID_HANDLE;
  handle* h = make_handle(env, type);
  if (!h) return OCI_INVALID_HANDLE;
  // From here the environment owns the handle and deletes it in its destructor if the caller never
  // frees it. Publishing then makes it visible to find_handle.
  env->children.insert(h);
  *out = publish(h);
  return OCI_SUCCESS;
}

// The lookup is made under the engine's work lock, so that a handle cannot be freed by another
// thread between being found and being destroyed here.
sword release(void* p, ub4 type) {
  std::lock_guard<std::recursive_mutex> work(engine_work_lock());
  handle* h = find_handle(p, {type});
  if (!h) return OCI_INVALID_HANDLE;
  destroy(h);
  return OCI_SUCCESS;
}

}  // namespace

extern "C" {

sword OCIEnvNlsCreate(OCIEnv** envhpp, ub4 /*mode*/, void* /*ctxp*/, OCIMallocFn, OCIReallocFn, OCIFreeFn,
                      size_t /*xtramem_sz*/, void** usrmempp, ub2 charset, ub2 /*ncharset*/) {
  if (!envhpp) return OCI_INVALID_HANDLE;
  auto* env = new env_handle();
  // This flag sets the text form for all handles of the environment: text_in and text_out convert
  // from and to UTF-16 when it is set, and pass bytes through unchanged otherwise.
  env->utf16 = charset == OCI_UTF16ID || charset == 2000;
  if (usrmempp) *usrmempp = nullptr;
  *envhpp = static_cast<OCIEnv*>(publish(env));
  return OCI_SUCCESS;
}

sword OCIHandleAlloc(const void* parenth, void** hndlpp, ub4 type, size_t, void** usrmempp) {
  if (usrmempp) *usrmempp = nullptr;
  return allocate(parenth, hndlpp, type,
                  {OCI_HTYPE_ERROR, OCI_HTYPE_SERVER, OCI_HTYPE_SESSION, OCI_HTYPE_SVCCTX, OCI_HTYPE_STMT});
}

sword OCIHandleFree(void* hndlp, ub4 type) { return release(hndlp, type); }

sword OCIDescriptorAlloc(const void* parenth, void** descpp, ub4 type, size_t, void** usrmempp) {
  if (usrmempp) *usrmempp = nullptr;
  return allocate(
      parenth, descpp, type,
      {OCI_DTYPE_LOB, OCI_DTYPE_TIMESTAMP, OCI_DTYPE_DATE, OCI_DTYPE_TIMESTAMP_TZ, OCI_DTYPE_TIMESTAMP_LTZ});
}

sword OCIDescriptorFree(void* descp, ub4 type) { return release(descp, type); }

// An error handle keeps one record, so record 2 gives OCI_NO_DATA, as does a handle whose code is
// 0. That ends a caller's loop over the records.
sword OCIErrorGet(void* hndlp, ub4 recordno, OraText* sqlstate, sb4* errcodep, OraText* bufp, ub4 bufsiz, ub4 type) {
  if (type != OCI_HTYPE_ERROR && type != OCI_HTYPE_ENV) return OCI_INVALID_HANDLE;
  auto* err = find<error_handle>(hndlp, OCI_HTYPE_ERROR);
  if (!err) return OCI_INVALID_HANDLE;
  if (recordno != 1 || err->code == 0) return OCI_NO_DATA;
  if (errcodep) *errcodep = err->code;
  // Six bytes: the five characters and their terminating zero.
  if (sqlstate) std::memcpy(sqlstate, "HY000", 6);
  if (bufp && bufsiz > 0) {
    std::string text = text_out(err->env, err->message);
    std::size_t unit = err->env->utf16 ? 2 : 1;
    // Room is counted in whole text units, less one for the terminator. With UTF-16 and an 11-byte
    // buffer that is (5 - 1) * 2 = 8 bytes of text, followed by a 2-byte zero.
    std::size_t room = (bufsiz / unit - 1) * unit;
    std::size_t n = std::min(text.size(), room);
    std::memcpy(bufp, text.data(), n);
    std::memset(bufp + n, 0, unit);
  }
  return OCI_SUCCESS;
}

}  // extern "C"
