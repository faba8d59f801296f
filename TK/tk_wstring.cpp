/*
 * Edits the string in place and returns a copy of the result, leaving case rules to the port
 * layer.
 */
#include "TK/tk_wstring.h"

#include "TK/tk_log.h"
#include "port/sys/unicase.h"

std::u16string tk_wstring::to_upper() {
  tk_trace(1, "tk_wstring::to_upper({})", static_cast<const std::u16string&>(*this));
  static_cast<std::u16string&>(*this) = port::ascii_upper(*this);
  return *this;
}

int tk_wstring::compare_nocase(const std::u16string& other) const {
  return port::compare_nocase(std::u16string_view(*this), std::u16string_view(other));
}

std::u16string tk_wstring::replace_all(const std::u16string& what, const std::u16string& with) {
  tk_trace(1, "tk_wstring::replace_all({},{})", what, with);
  if (what.empty()) return *this;
  // The search resumes behind the inserted text; otherwise replacing "a" by "aa" would never end.
  for (size_type at = find(what); at != npos; at = find(what, at + with.size())) replace(at, what.size(), with);
  return *this;
}
