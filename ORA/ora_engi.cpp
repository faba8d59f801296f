/*
 * Loads the OCI library, builds the environment and the handles that connections share, and takes
 * them down again. Construction runs in a fixed order: library, entry points, environment, then
 * the error handle before the others. Statuses on that path go through check_err, which turns
 * OCI_ERROR into an ora_exception read from whichever handle exists by then. Teardown works on the
 * handles it finds, so it serves a finished engine and one whose construction stopped half-way.
 */
#include "ORA/ora_engi.h"

#include <vector>

#include "ORA/ora_excep.h"
#include "TK/tk_log.h"
#include "port/oci/oci_loader.h"

const char* const ora_client_missing_message =
    "The Oracle client and networking components were not found.\n"
    "These components are supplied by the Oracle Corporation and\n"
    "are part of the Oracle Version 7.3.4 (or later) client\n"
    "software installation. You will be unable to use this program\n"
    "until these components have been installed.";

namespace {

constexpr ub4 error_text_bytes = 512;

// The first error record of `handle`, or a message of our own when OCI
// gives none (the environment itself failed, or the handle is gone).
ora_exception read_error(const oci_functions& oci, void* handle, ub4 type) {
  // OCI writes UTF-16 here but counts the buffer in bytes: 512 bytes are 256 units, and the 257th
  // stays zero, so the text ends even when a record fills the buffer.
  std::vector<char16_t> text(error_text_bytes / 2 + 1, u'\0');
  sb4 number = 0;
  const sword status = handle ? oci.OCIErrorGet(handle, 1, nullptr, &number, reinterpret_cast<OraText*>(text.data()),
                                                error_text_bytes, type)
                              : OCI_INVALID_HANDLE;
  if (status != OCI_SUCCESS) return ora_exception(0, std::string("An Oracle call failed and left no error record"));
  return ora_exception(number, std::u16string(text.data()));
}

}  // namespace

ora_engine::ora_engine() {
  try {
    initialize();
  } catch (...) {
    // A constructor that throws never reaches ~ora_engine, so handles allocated before the failure
    // are freed here.
    clean();
    throw;
  }
}

ora_engine::~ora_engine() { clean(); }

void ora_engine::load_library() {
  std::vector<std::string> failures;
  const auto loaded = port::load_oci(&failures);
  for (const auto& failure : failures) tk_trace(2, "OCI library not loaded: {}", failure);
  if (!loaded) throw tk_exception(std::string(ora_client_missing_message), tk_level::ends_operation);
  embedded_ = loaded->embedded;
  tk_trace(3, "OCI library loaded: {}{}", loaded->path, loaded->embedded ? " (embedded engine)" : "");
}

void ora_engine::allocate(void** handle, ub4 type) { check_err(oci().OCIHandleAlloc(envhp, handle, type, 0, nullptr)); }

void ora_engine::initialize() {
  load_library();
  oci_ = &port::oci();
  // National literals keep characters the database character set lacks:
  // without the mode Oracle reads N'...' through that set, and a Chinese
  // name sent to a WE8MSWIN1252 database would arrive as question marks.
  check_err(oci().OCIEnvNlsCreate(&envhp, OCI_NCHAR_LITERAL_REPLACE_ON, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                                  OCI_UTF16ID, OCI_UTF16ID));
  allocate(reinterpret_cast<void**>(&errhp), OCI_HTYPE_ERROR);
  allocate(reinterpret_cast<void**>(&srvhp), OCI_HTYPE_SERVER);
  allocate(reinterpret_cast<void**>(&usrhp), OCI_HTYPE_SESSION);
  allocate(reinterpret_cast<void**>(&svchp), OCI_HTYPE_SVCCTX);
}

void ora_engine::check_err(sword status) {
  if (status == OCI_ERROR) {
    if (errhp) throw read_error(oci(), errhp, OCI_HTYPE_ERROR);
    // Before errhp is allocated the environment holds the record; if envhp is null too, read_error
    // falls back to its own message with number 0.
    throw read_error(oci(), envhp, OCI_HTYPE_ENV);
  }
  if (status == OCI_INVALID_HANDLE) tk_trace(2, "ERROR: Invalid handle");
}

void ora_engine::clean() {
  // Not oci_, which is still null when load_library throws inside the constructor.
  const oci_functions* oci = port::current_oci();
  if (!oci) return;
  // The session ends before its server is detached, and both before the loop below frees the
  // handles these calls use, errhp among them.
  if (svchp && usrhp) oci->OCISessionEnd(svchp, errhp, usrhp, OCI_DEFAULT);
  if (srvhp) oci->OCIServerDetach(srvhp, errhp, OCI_DEFAULT);
  server_attached = false;
  // The environment comes last because the other handles were allocated from it.
  for (auto [handle, type] : {std::pair<void*, ub4>{srvhp, OCI_HTYPE_SERVER},
                              {svchp, OCI_HTYPE_SVCCTX},
                              {errhp, OCI_HTYPE_ERROR},
                              {usrhp, OCI_HTYPE_SESSION},
                              {envhp, OCI_HTYPE_ENV}})
    if (handle) oci->OCIHandleFree(handle, type);
  // Cleared so that a second clean() finds nothing to end or free.
  srvhp = nullptr;
  svchp = nullptr;
  errhp = nullptr;
  usrhp = nullptr;
  envhp = nullptr;
}
