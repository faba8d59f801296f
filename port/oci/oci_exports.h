#pragma once
// Prototypes of the OCI functions for a library that implements them (the
// embedded engine, exported with C linkage under Oracle's names). Including
// this beside the definitions makes the compiler check every signature against
// the one list in oci_api.h. The writer never calls these directly: it calls
// through the loaded `oci_functions` table (port/oci/oci_loader.h).

#include "port/oci/oci_api.h"

extern "C" {
#define TESSALY_OCI_PROTOTYPE(name, params) sword name params;
TESSALY_OCI_FUNCTIONS(TESSALY_OCI_PROTOTYPE)
#undef TESSALY_OCI_PROTOTYPE
}
