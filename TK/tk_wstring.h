// tk_wstring: std::u16string (UTF-16) with the toolkit's helpers. A plain
// value; any thread may use its own.
#pragma once

#include <string>

class tk_wstring : public std::u16string {
 public:
  using std::u16string::u16string;
  tk_wstring() = default;
  tk_wstring(const std::u16string& s) : std::u16string(s) {}
  tk_wstring(std::u16string&& s) : std::u16string(std::move(s)) {}

  // Upper-cases the ASCII letters a-z in place; returns a copy.
  std::u16string to_upper();
  // Negative, 0 or positive, ignoring case over all of Unicode.
  int compare_nocase(const std::u16string& other) const;
  // Replaces every `what` by `with` from the left; the inserted text is not
  // searched again. An empty `what` changes nothing. Returns a copy.
  std::u16string replace_all(const std::u16string& what, const std::u16string& with);
};
