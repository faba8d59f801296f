#pragma once
// ora_exception: the error of the whole Oracle writer, one Oracle error.
//
// Level 0 (recoverable); code 0x100000 + the Oracle error number (the whole
// number, so error numbers above 65535 never alias smaller ones); message
// the Oracle error text as OCI gives it ("ORA-00942: ..."), as UTF-8. Code
// that tolerates an error compares `oracle_error()` with its number. A plain
// value; any thread may use its own.

#include <string>

#include "TK/tk_excep.h"

class ora_exception : public tk_exception {
 public:
  static constexpr int code_base = 0x100000;

  // An empty message becomes the base's "Unknown exception".
  ora_exception(int oracle_error, const std::string& message);
  // The message given as UTF-16, as OCI returns it.
  ora_exception(int oracle_error, const std::u16string& message);

  // The Oracle error number (955 for ORA-00955).
  int oracle_error() const { return code - code_base; }
};

// Whether `e` is an ora_exception of Oracle error `number`.
bool is_oracle_error(const std::exception& e, int number);

// Whether `e` says that the target cannot take more rows at all (out of
// space, a quota reached, a read-only database or file, a data file that
// cannot be written): the same error would come back for every row that
// follows, so the run stops instead of repeating it.
bool is_target_exhausted(const std::exception& e);
