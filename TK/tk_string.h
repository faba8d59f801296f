// tk_string: std::string (UTF-8) with the toolkit's helpers. A plain value;
// any thread may use its own.
#pragma once

#include <string>
#include <vector>

class tk_string : public std::string {
 public:
  using std::string::string;
  tk_string() = default;
  tk_string(const std::string& s) : std::string(s) {}
  tk_string(std::string&& s) : std::string(std::move(s)) {}

  // Upper-cases the ASCII letters a-z in place; returns a copy.
  std::string to_upper();
  // Negative, 0 or positive, ignoring case over all of Unicode (each text
  // up to its first NUL).
  int compare_nocase(const std::string& other) const;
  // Replaces `out` with the pieces (see tk_split); always true.
  bool split(char separator, std::vector<std::string>& out) const;
};
