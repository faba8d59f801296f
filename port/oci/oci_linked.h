#pragma once
// The function table of an OCI implementation linked into the program (the
// embedded engine's static library, in tests): every entry points at the C
// function of that name. Including this header makes the program need all
// the functions at link time; the loader never uses it.

#include "port/oci/oci_exports.h"

namespace port {

inline oci_functions oci_linked_functions() {
  oci_functions table;
#define TESSALY_OCI_LINKED_ENTRY(name, params) table.name = &::name;
  TESSALY_OCI_FUNCTIONS(TESSALY_OCI_LINKED_ENTRY)
#undef TESSALY_OCI_LINKED_ENTRY
  return table;
}

}  // namespace port
