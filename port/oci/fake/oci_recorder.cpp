// oci_recorder: the recording table, each entry the inner one's but two.
#include "port/oci/fake/oci_recorder.h"

#include "port/oci/fake/oci_fake_state.h"
#include "port/oci/oci_loader.h"

namespace port {

namespace {

// The replacement functions must have the plain OCI signatures, with no room for a context
// argument, so they reach this data through the_record().
struct recorded {
  oci_functions inner;
  std::vector<std::string> statements;
  std::vector<ub4> modes;
};

recorded& the_record() {
  static recorded r;
  return r;
}

sword recording_env_create(OCIEnv** envhpp, ub4 mode, void* ctxp, OCIMallocFn malocfp, OCIReallocFn ralocfp,
                           OCIFreeFn mfreefp, size_t xtramem_sz, void** usrmempp, ub2 charset, ub2 ncharset) {
  // The mode is kept before the call is forwarded, so a creation that fails is recorded too.
  the_record().modes.push_back(mode);
  return the_record().inner.OCIEnvNlsCreate(envhpp, mode, ctxp, malocfp, ralocfp, mfreefp, xtramem_sz, usrmempp,
                                            charset, ncharset);
}

sword recording_prepare(OCIStmt* stmtp, OCIError* errhp, const OraText* stmt, ub4 stmt_len, ub4 language, ub4 mode) {
  // The writer's environment is UTF-16: the length counts bytes.
  the_record().statements.push_back(fake_detail::from_utf16(stmt, stmt_len));
  // The inner table gets the caller's own UTF-16 bytes and byte length; the converted text is only
  // for the record.
  return the_record().inner.OCIStmtPrepare(stmtp, errhp, stmt, stmt_len, language, mode);
}

}  // namespace

void oci_recorder::install_over(const oci_functions& inner, const std::string& description) {
  recorded& r = the_record();
  r.inner = inner;
  r.statements.clear();
  r.modes.clear();
  // Entries not replaced below still point straight at the inner functions. `inner` must not
  // already hold the two recording functions, or they would call themselves without end.
  oci_functions table = inner;
  table.OCIEnvNlsCreate = recording_env_create;
  table.OCIStmtPrepare = recording_prepare;
  install_oci(table, description, false);
}

// This is a reference to the live list: later prepares append to it, and clear() or a new install
// empties it.
const std::vector<std::string>& oci_recorder::statements() { return the_record().statements; }

const std::vector<ub4>& oci_recorder::environment_modes() { return the_record().modes; }

void oci_recorder::clear() {
  the_record().statements.clear();
  the_record().modes.clear();
}

}  // namespace port
