/*
 * Adds case and splitting helpers to std::string by passing the work to the port functions and
 * tk_split.
 */
#include "TK/tk_string.h"

#include "TK/tk_log.h"
#include "TK/tk_utils.h"
#include "port/sys/unicase.h"

namespace {

// Each text counts up to its first NUL.
std::string_view up_to_nul(const std::string& text) { return std::string_view(text.c_str()); }

}  // namespace

std::string tk_string::to_upper() {
  tk_trace(1, "tk_string::to_upper({})", static_cast<const std::string&>(*this));
  static_cast<std::string&>(*this) = port::ascii_upper(*this);
  return *this;
}

int tk_string::compare_nocase(const std::string& other) const {
  // Whatever follows an embedded NUL has no influence: "ab", NUL, "x" compares equal to "AB".
  return port::compare_nocase(up_to_nul(*this), up_to_nul(other));
}

bool tk_string::split(char separator, std::vector<std::string>& out) const {
  tk_trace(1, "tk_string::split({})", separator);
  out = tk_split(*this, separator);
  return true;
}
