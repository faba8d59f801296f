// The hook for custom type and value conversion rules.
//
// The target's row insertion asks is_acceptable2/handle2 for every value
// before it writes a literal (or binds it). The column side
// (is_acceptable1/handle1) is answered the same way, but table creation does
// not ask it today. This system installs no rules, so the hook always
// answers "no" and empty text, and the writer takes its own path.
// Stateless; any thread may call it.
#pragma once

#include <string>

class t_ftd;
class udb_field;

class udb_custom_conversion {
 public:
  // Whether some rule accepts the column description / the value.
  static bool is_acceptable1(const t_ftd& column);
  static bool is_acceptable2(const udb_field& field);
  // The column type text / literal text of the first accepting rule.
  static std::u16string handle1(const t_ftd& column);
  static std::u16string handle2(const udb_field& field);
};
