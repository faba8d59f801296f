// Oracle NUMBER values, decoded exactly.
//
// A NUMBER is an exponent byte and up to 20 base-100 digits: positive
// numbers have the sign bit of the exponent byte set and store each digit
// plus one; negative numbers store 101 minus each digit and, when shorter
// than 20 digits, end with 0x66. The decoding never passes through a
// double: the base-100 digits become an integer or a DECIMAL of every digit
// the dump holds (up to 40: 20 base-100 digits), and only a floating column
// turns that into a double. The bytes are read by port/ole/oracle_number_bytes
// (shared with the engine); here the value takes its column's type and an
// error its offset. Pure functions; any thread.
#pragma once

#include "KXR/kexo_byte_view.h"
#include "TK/ole_var.h"

// The exact value. Throws a level-0 tk_exception naming the offset for
// bytes that are no NUMBER (a digit out of range, an exponent out of range,
// no bytes at all).
DECIMAL kexo_number_decimal(kexo_byte_view bytes);

// The value for a column of value type `column_vt`: an integer column gets
// its own integer type when the value is whole and fits, else the smallest
// exact form that holds it (VT_I8, then VT_DECIMAL), so a value is never
// cut or zeroed; a floating column (`floating`) gets VT_R8; every other
// column VT_DECIMAL.
ole_variant kexo_number_value(kexo_byte_view bytes, VARTYPE column_vt, bool floating);
// The same into *out, refilled in place.
void kexo_number_into(kexo_byte_view bytes, VARTYPE column_vt, bool floating, ole_variant* out);
