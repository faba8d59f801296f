// ora_engine: connecting to a server.
#include "ORA/ora_engi.h"

#include "TK/tk_log.h"
#include "port/oci/oci_loader.h"

namespace {

// OCI takes these lengths in bytes, two for each char16_t: a five-letter name gives 10.
ub4 byte_length(const std::u16string& text) { return static_cast<ub4>(text.size() * 2); }

}  // namespace

std::u16string ora_engine::make_connect_identifier(const std::u16string& host, const std::u16string& port,
                                                   const std::u16string& service) {
  // With neither host nor port the service goes out unchanged, for OCI to resolve as a net service
  // name. One of them is enough for the full form: host "db1", no port and service "ORCL" give
  // //db1:1521/ORCL.
  if (host.empty() && port.empty()) return service;
  return u"//" + (host.empty() ? u"localhost" : host) + u":" + (port.empty() ? u"1521" : port) + u"/" + service;
}

void ora_engine::connect(const std::u16string& data_source, const std::u16string& user,
                         const std::u16string& password) {
  const oci_functions& api = oci();
  tk_trace(3, "Connecting to Oracle data source '{}'", data_source);
  // The same srvhp is attached again below, so an earlier attachment is released first.
  if (server_attached) {
    api.OCIServerDetach(srvhp, errhp, OCI_DEFAULT);
    server_attached = false;
  }
  check_err(api.OCIServerAttach(srvhp, errhp, reinterpret_cast<const OraText*>(data_source.data()),
                                static_cast<sb4>(byte_length(data_source)), OCI_DEFAULT));
  server_attached = true;
  // OCISessionBegin logs in through svchp, so the attached server must be set in it beforehand.
  check_err(api.OCIAttrSet(svchp, OCI_HTYPE_SVCCTX, srvhp, 0, OCI_ATTR_SERVER, errhp));
  check_err(api.OCIAttrSet(usrhp, OCI_HTYPE_SESSION, const_cast<char16_t*>(user.data()), byte_length(user),
                           OCI_ATTR_USERNAME, errhp));
  check_err(api.OCIAttrSet(usrhp, OCI_HTYPE_SESSION, const_cast<char16_t*>(password.data()), byte_length(password),
                           OCI_ATTR_PASSWORD, errhp));
  check_err(api.OCISessionBegin(svchp, errhp, usrhp, OCI_CRED_RDBMS, OCI_DEFAULT));
  // Calls made on svchp run in this session only once it is set here.
  check_err(api.OCIAttrSet(svchp, OCI_HTYPE_SVCCTX, usrhp, 0, OCI_ATTR_SESSION, errhp));
}

void ora_engine::disconnect() {
  const oci_functions& api = oci();
  tk_trace(3, "Disconnecting from the Oracle data source");
  // The session ends before the detach because ending it still needs the server connection. Return
  // codes are ignored here.
  if (svchp && usrhp) api.OCISessionEnd(svchp, errhp, usrhp, OCI_DEFAULT);
  if (server_attached) api.OCIServerDetach(srvhp, errhp, OCI_DEFAULT);
  server_attached = false;
}
