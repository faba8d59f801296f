// Connecting and disconnecting: the server attach names the database file,
// the session opens it for its user, and the transaction calls commit.
#include "engine/eng_error.h"
#include "engine/oci_handles.h"
#include "port/oci/oci_exports.h"

using namespace engine;
using namespace engine::oci;

namespace {

void end_session(session_handle* s, bool commit) {
  if (!s || !s->db) return;
  s->close_results();
  if (commit) s->db->commit();
  s->db.reset();
  if (s->server && s->server->active == s) s->server->active = nullptr;
  s->server = nullptr;
}

}  // namespace

extern "C" {

sword OCIServerAttach(OCIServer* srvhp, OCIError* errhp, const OraText* dblink, sb4 dblink_len, ub4) {
  auto* srv = find<server_handle>(srvhp, OCI_HTYPE_SERVER);
  if (!srv) return OCI_INVALID_HANDLE;
  return guarded(errhp, [&] {
    std::string id = text_in(srv->env, dblink, static_cast<std::size_t>(dblink_len < 0 ? 0 : dblink_len));
    database_path(id);  // a remote host or an empty name fails here, as a listener would
    srv->connect_identifier = id;
    srv->attached = true;
    return OCI_SUCCESS;
  });
}

sword OCIServerDetach(OCIServer* srvhp, OCIError* errhp, ub4) {
  auto* srv = find<server_handle>(srvhp, OCI_HTYPE_SERVER);
  if (!srv) return OCI_INVALID_HANDLE;
  return guarded(errhp, [&] {
    end_session(srv->active, false);  // a session never ended rolls back
    srv->attached = false;
    return OCI_SUCCESS;
  });
}

sword OCISessionBegin(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4 credt, ub4) {
  auto* svc = find<svcctx_handle>(svchp, OCI_HTYPE_SVCCTX);
  auto* usr = find<session_handle>(usrhp, OCI_HTYPE_SESSION);
  if (!svc || !usr) return OCI_INVALID_HANDLE;
  return guarded(errhp, [&] {
    if (credt != OCI_CRED_RDBMS) throw ora_error(1017);
    if (!svc->server || !svc->server->attached) throw ora_error::with_text(3114, "not connected to ORACLE");
    end_session(usr, false);
    usr->db = std::make_unique<session>(svc->server->connect_identifier, usr->user);
    usr->server = svc->server;
    svc->server->active = usr;
    svc->user_session = usr;
    return OCI_SUCCESS;
  });
}

sword OCISessionEnd(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4) {
  auto* svc = find<svcctx_handle>(svchp, OCI_HTYPE_SVCCTX);
  if (!svc) return OCI_INVALID_HANDLE;
  auto* usr = usrhp ? find<session_handle>(usrhp, OCI_HTYPE_SESSION) : svc->user_session;
  return guarded(errhp, [&] {
    end_session(usr, true);  // ending a session commits its transaction
    return OCI_SUCCESS;
  });
}

sword OCITransCommit(OCISvcCtx* svchp, OCIError* errhp, ub4) {
  auto* svc = find<svcctx_handle>(svchp, OCI_HTYPE_SVCCTX);
  if (!svc) return OCI_INVALID_HANDLE;
  return guarded(errhp, [&] {
    session_of(svc).commit();
    return OCI_SUCCESS;
  });
}

}  // extern "C"
