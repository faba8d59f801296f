// Name comparisons shared by the model: equality ignoring case over all of
// Unicode (full case folding) and exact equality of UTF-16 code units.
// Free of shared state; any thread may call them.
#pragma once

#include <string_view>

#include "port/sys/unicase.h"

inline bool udb_same_name_nocase(std::u16string_view a, std::u16string_view b) {
  return port::compare_nocase(a, b) == 0;
}

// Exact when `exact`, else ignoring case.
inline bool udb_same_name(std::u16string_view a, std::u16string_view b, bool exact) {
  return exact ? a == b : udb_same_name_nocase(a, b);
}
