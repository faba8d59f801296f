// One cell of a converted table against the manifest's field text: values,
// not counts. NUMBER compares as an exact decimal (an INTEGER, a REAL read
// back with at most 15 significant digits, or TEXT), BINARY_FLOAT and
// BINARY_DOUBLE as the same IEEE value, dates and timestamps as text (the
// fraction's trailing zeros and a +00:00 zone aside), RAW/BLOB as lowercase
// hex, text as UTF-8; Oracle's empty text is NULL, an empty LOB is not.
#pragma once

#include <cstdint>
#include <string>

#include "test/e2e/e2e_manifest.h"

namespace e2e {

// A value as SQLite hands it back.
struct stored_cell {
  int type = 5;  // SQLITE_INTEGER 1, FLOAT 2, TEXT 3, BLOB 4, NULL 5
  std::int64_t integer = 0;
  double real = 0;
  std::string bytes;  // TEXT and BLOB
};

bool same_cell(const std::string& oracle_type, const cell& expected, const stored_cell& got);

// How a stored value reads in a difference line.
std::string shown(const stored_cell& got);
std::string shown(const cell& expected);

// Plain decimal text of a double read with 15 significant digits.
std::string decimal_of(double value);

}  // namespace e2e
