// The shared form of the embedded engine takes every object of the static
// library (linked whole); this file only gives the target a source of its own.
#include "port/oci/oci_exports.h"
