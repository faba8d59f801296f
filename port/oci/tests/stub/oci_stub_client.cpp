// A stand-in client library for the loader's tests: it exports every OCI
// function of the table, and each answers a status that no real library
// gives, so a test can tell that this library was the one loaded.
#include "port/oci/oci_exports.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

#define TESSALY_OCI_STUB(name, params) \
  extern "C" __attribute__((visibility("default"))) sword name params { return 4242; }
TESSALY_OCI_FUNCTIONS(TESSALY_OCI_STUB)
#undef TESSALY_OCI_STUB
