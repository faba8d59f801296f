#pragma once
// Oracle's words for the generic model: the column type of a column
// description, the SQL literal of a value or of a column default, and the
// value type under which a NUMBER column read back from Oracle is handled.
//
// Into Oracle every value travels as a literal inside the statement text
// (the embedded engine takes its rows' values bound, `ora_table` and
// ora_rowid.cpp; a traced run writes literals there too), so every literal
// made here is quoted (text, dates, bytes) or checked to be a plain number.
// An unusable value gives an empty text or "''", which the callers write as
// NULL (values) or leave out (defaults).
// Free functions without state; any thread may call them.

#include <string>

#include "port/ole/ole_types.h"

class t_ftd;
class udb_field;

// "NUMBER(5,0)", "NVARCHAR2(30)", "CLOB", "RAW(16)" ... by the column's
// value type, size and reserved word; `bare` gives the type name alone.
// REQUIRES: a value type of the model's table (internal error ora_util 178).
std::u16string get_ora_native_type(const t_ftd& column, bool bare);

// The literal of a value given as text of type `type`.
std::u16string to_oracle_str(const std::u16string& text, VARTYPE type);

// The literal of a field's value going into `column` (null when the column
// is not known). A text that names a GUID ("guid" ... "{...}") becomes
// HEXTORAW(...) only for a byte column.
// REQUIRES: field != nullptr (internal error ora_util 331).
std::u16string to_oracle_str(const udb_field* field, const t_ftd* column);

// The literal of the column's default value, or empty when it has none or
// the default does not pass the checks of its type.
// `national`: the column is made NVARCHAR2, and a text default that holds a
// character beyond ASCII is written N'...' so that it does not pass through
// the database character set.
// REQUIRES: column != nullptr (internal error ora_util 223).
std::u16string make_ora_def_val(const t_ftd* column, bool national = false);

// The value type of an Oracle NUMBER(precision, scale); raises the
// precision by one when it equals a non-zero scale. Only an unconstrained
// NUMBER or FLOAT (precision 0 or above 38) is handled as a double.
VARTYPE get_refined_num_type(int& precision, int& scale);

// Whether a type text is a text type of a length (VARCHAR2(20 BYTE),
// CHAR(1), NVARCHAR2(10) ...): such a column is made from its value type and
// size, in the national character set, so that no character of the dump is
// lost to the database character set.
bool is_sized_text_type(const std::u16string& native);

// The value types of byte data: 65 (a column's), 70, and a byte array.
bool is_byte_vartype(VARTYPE type);
