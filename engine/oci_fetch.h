#pragma once
// Moving a fetched row into the caller's defines: each column's value
// converted to the define's external type (text in the environment's form,
// integers, floating point, raw bytes, date-time descriptors, LOB locators),
// with indicators, lengths and return codes as OCI documents them.
// Thread use: the statement's thread.

#include "engine/oci_handles.h"

namespace engine::oci {

// Fills every define of `s` from its cursor's current row. Returns
// OCI_SUCCESS, or OCI_SUCCESS_WITH_INFO when a value was truncated.
sword fill_defines(stmt_handle& s);

// The text a value reads as (SQLT_STR and friends): numbers as Oracle prints
// them, dates in the engine's date form, bytes in hexadecimal.
std::string value_text(const stored_value& v, const ora_type& type);

// Sets a LOB locator to the value of column `column` of the current row.
void fill_locator(lob_handle& lob, const stmt_handle& s, int column);

}  // namespace engine::oci
