// How a test failure shows an error's place: "offset 12, row 4, table "T",
// column "C"", unknown members left out.
#pragma once

#include <ostream>
#include <string>

#include "TK/tk_excep.h"

inline void PrintTo(const tk_error_place& place, std::ostream* os) {
  auto narrow = [](const std::u16string& text) {
    std::string out;
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
  };
  const char* sep = "";
  *os << "{";
  if (place.offset) *os << sep << "offset " << *place.offset, sep = ", ";
  if (place.row_offset) *os << sep << "row " << *place.row_offset, sep = ", ";
  if (!place.table.empty()) *os << sep << "table \"" << narrow(place.table) << "\"", sep = ", ";
  if (!place.column.empty()) *os << sep << "column \"" << narrow(place.column) << "\"";
  *os << "}";
}
