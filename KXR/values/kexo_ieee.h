// Oracle BINARY_FLOAT and BINARY_DOUBLE values: IEEE 754 numbers stored
// big-endian with the sign bit flipped for positive numbers and every bit
// inverted for negative ones, so that the bytes sort as the numbers do.
// Pure functions; any thread.
#pragma once

#include "KXR/kexo_byte_view.h"
#include "TK/ole_var.h"

// 4 bytes -> VT_R4. Other lengths: a level-0
// tk_exception naming the offset.
ole_variant kexo_binary_float_value(kexo_byte_view bytes);
// 8 bytes -> VT_R8.
ole_variant kexo_binary_double_value(kexo_byte_view bytes);
