// Attributes of handles and the implicit describe of a query's columns.
#include "engine/eng_error.h"
#include "engine/eng_text.h"
#include "engine/oci_handles.h"
#include "port/oci/oci_exports.h"

#include <cstring>

using namespace engine;
using namespace engine::oci;

namespace {

// Copies the value byte for byte, since the caller's buffer is untyped and may not be aligned. The
// template argument at each call fixes the width the caller sees: put<ub2> writes 2 bytes and
// reports 2, whatever type the engine keeps the value in. `sizep` is optional; a null buffer gives
// OCI_ERROR without throwing.
template <class T>
sword put(void* attributep, ub4* sizep, T value) {
  if (!attributep) return OCI_ERROR;
  std::memcpy(attributep, &value, sizeof value);
  if (sizep) *sizep = sizeof value;
  return OCI_SUCCESS;
}

// Links a service context to a server or session handle. The value is looked up by its type first,
// so a handle of the wrong type leaves the old link in place. Only the pointer is kept: the
// context does not own what it points at.
sword set_service_attribute(svcctx_handle* svc, void* value, ub4 attr) {
  if (attr == OCI_ATTR_SERVER) {
    auto* srv = find<server_handle>(value, OCI_HTYPE_SERVER);
    if (!srv) return OCI_INVALID_HANDLE;
    svc->server = srv;
    return OCI_SUCCESS;
  }
  if (attr == OCI_ATTR_SESSION) {
    auto* usr = find<session_handle>(value, OCI_HTYPE_SESSION);
    if (!usr) return OCI_INVALID_HANDLE;
    svc->user_session = usr;
    return OCI_SUCCESS;
  }
  throw ora_error::with_text(24315, "illegal attribute type");
}

// The user name arrives in the environment's text form, with `size` in bytes, and is kept as
// UTF-8. OCISessionBegin reads it when it opens the database, so it must be set before that call.
sword set_session_attribute(session_handle* usr, void* value, ub4 size, ub4 attr) {
  if (attr == OCI_ATTR_USERNAME) {
    usr->user = text_in(usr->env, value, size);
    return OCI_SUCCESS;
  }
  if (attr == OCI_ATTR_PASSWORD) return OCI_SUCCESS;  // the engine never keeps a password
  throw ora_error::with_text(24315, "illegal attribute type");
}

// Each case names the exact integer width it writes, which must match the variable the caller
// passes; widening one here would write past that variable.
sword get_param_attribute(param_handle* p, void* out, ub4* sizep, ub4 attr) {
  describe_info d = describe(p->column.type);
  switch (attr) {
    case OCI_ATTR_DATA_TYPE: return put<ub2>(out, sizep, d.type_code);
    case OCI_ATTR_DATA_SIZE: return put<ub2>(out, sizep, d.data_size);
    case OCI_ATTR_PRECISION: return put<sb2>(out, sizep, d.precision);
    case OCI_ATTR_SCALE: return put<sb1>(out, sizep, d.scale);
    case OCI_ATTR_IS_NULL: return put<ub1>(out, sizep, p->column.nullable ? 1 : 0);
    case OCI_ATTR_CHARSET_FORM: return put<ub1>(out, sizep, d.charset_form);
    case OCI_ATTR_CHAR_USED: return put<ub1>(out, sizep, p->column.type.char_semantics ? 1 : 0);
    case OCI_ATTR_CHAR_SIZE: return put<ub2>(out, sizep, static_cast<ub2>(dictionary_char_length(p->column.type)));
    case OCI_ATTR_FSPRECISION: return put<ub1>(out, sizep, static_cast<ub1>(p->column.type.fraction));
    // The name is handed out as a pointer into the descriptor's own `name_bytes`, not copied, so
    // it is good only while this descriptor lives. The size is in bytes: the column ID in a UTF-16
    // environment reports 4.
    case OCI_ATTR_NAME:
      if (!out) return OCI_ERROR;
      *static_cast<const OraText**>(out) = reinterpret_cast<const OraText*>(p->name_bytes.c_str());
      if (sizep) *sizep = static_cast<ub4>(p->name_bytes.size());
      return OCI_SUCCESS;
    default: throw ora_error::with_text(24315, "illegal attribute type");
  }
}

sword get_stmt_attribute(stmt_handle* s, void* out, ub4* sizep, ub4 attr) {
  switch (attr) {
    case OCI_ATTR_PARAM_COUNT:
      // Columns are known only while the statement has a cursor; without one the count raises
      // ORA-24338 rather than reading as 0.
      if (!s->rows) throw ora_error(24338);
      return put<ub4>(out, sizep, static_cast<ub4>(s->rows->columns().size()));
    case OCI_ATTR_ROW_COUNT: return put<ub4>(out, sizep, s->row_count);
    case OCI_ATTR_STMT_TYPE: return put<ub2>(out, sizep, static_cast<ub2>(s->kind));
    default: throw ora_error::with_text(24315, "illegal attribute type");
  }
}

}  // namespace

extern "C" {

// The handle is found by the type the caller names, outside `guarded`, so an unknown handle
// returns OCI_INVALID_HANDLE and records no error. After that its class decides which attributes
// it takes, and those left over raise ORA-24315.
sword OCIAttrSet(void* trgthndlp, ub4 trghndltyp, void* attributep, ub4 size, ub4 attrtype, OCIError* errhp) {
  handle* h = find_handle(trgthndlp, {trghndltyp});
  if (!h) return OCI_INVALID_HANDLE;
  return guarded(errhp, [&]() -> sword {
    if (auto* svc = dynamic_cast<svcctx_handle*>(h)) return set_service_attribute(svc, attributep, attrtype);
    if (auto* usr = dynamic_cast<session_handle*>(h)) return set_session_attribute(usr, attributep, size, attrtype);
    // A prefetch count is accepted so that callers can set it, but it is stored nowhere and
    // changes nothing.
    if (dynamic_cast<stmt_handle*>(h) && attrtype == OCI_ATTR_PREFETCH_ROWS) return OCI_SUCCESS;
    // Every text reaches the engine in UTF-16 and is kept so: a bind's
    // national form changes nothing here.
    if (dynamic_cast<bind_handle*>(h) && attrtype == OCI_ATTR_CHARSET_FORM) return OCI_SUCCESS;
    throw ora_error::with_text(24315, "illegal attribute type");
  });
}

sword OCIAttrGet(const void* trgthndlp, ub4 trghndltyp, void* attributep, ub4* sizep, ub4 attrtype, OCIError* errhp) {
  ub4 type = trghndltyp == OCI_DTYPE_PARAM ? OCI_DTYPE_PARAM : trghndltyp;
  handle* h = find_handle(trgthndlp, {type});
  if (!h) return OCI_INVALID_HANDLE;
  return guarded(errhp, [&]() -> sword {
    if (auto* p = dynamic_cast<param_handle*>(h)) return get_param_attribute(p, attributep, sizep, attrtype);
    if (auto* s = dynamic_cast<stmt_handle*>(h)) return get_stmt_attribute(s, attributep, sizep, attrtype);
    if (auto* svc = dynamic_cast<svcctx_handle*>(h)) {
      // Writes the linked handle's pointer itself, which is null when none was set, and reports
      // the size of a pointer.
      if (attrtype == OCI_ATTR_SERVER) return put<void*>(attributep, sizep, svc->server);
      if (attrtype == OCI_ATTR_SESSION) return put<void*>(attributep, sizep, svc->user_session);
    }
    throw ora_error::with_text(24315, "illegal attribute type");
  });
}

// Makes a descriptor for one column of the open cursor. Each call creates a new one, so asking
// twice for the same position gives two handles.
sword OCIParamGet(const void* hndlp, ub4 htype, OCIError* errhp, void** parmdpp, ub4 pos) {
  // A handle type other than a statement is turned into 0, which finds no handle, so the call ends
  // as OCI_INVALID_HANDLE.
  auto* s = find<stmt_handle>(hndlp, htype == OCI_HTYPE_STMT ? OCI_HTYPE_STMT : 0);
  if (!s || !parmdpp) return OCI_INVALID_HANDLE;
  return guarded(errhp, [&] {
    if (!s->rows) throw ora_error(24338);
    const auto& columns = s->rows->columns();
    // Positions count from 1: with 3 columns, 1 to 3 are taken and 3 reads columns[2]. Refusing 0
    // here also keeps the unsigned `pos - 1` below from wrapping.
    if (pos < 1 || pos > columns.size()) throw ora_error::with_text(24334, "no descriptor for this position");
    auto* p = new param_handle(OCI_DTYPE_PARAM, s->env);
    p->column = columns[pos - 1];
    p->name_bytes = text_out(s->env, p->column.name);
    // The statement owns the descriptor, which is not among the environment's children. It is
    // deleted with the statement or when its results are cleared, unless the caller frees it
    // first.
    s->params.push_back(p);
    *parmdpp = publish(p);
    return OCI_SUCCESS;
  });
}

}  // extern "C"
