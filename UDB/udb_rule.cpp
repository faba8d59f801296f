// The custom conversion hook: no rules are installed, so it never accepts.
#include "UDB/udb_rule.h"

#include "TK/tk_log.h"

bool udb_custom_conversion::is_acceptable1(const t_ftd&) {
  tk_trace(1, "udb_custom_conversion::is_acceptable1");
  return false;
}

bool udb_custom_conversion::is_acceptable2(const udb_field&) {
  tk_trace(1, "udb_custom_conversion::is_acceptable2");
  return false;
}

std::u16string udb_custom_conversion::handle1(const t_ftd&) {
  tk_trace(1, "udb_custom_conversion::handle1");
  return {};
}

std::u16string udb_custom_conversion::handle2(const udb_field&) {
  tk_trace(1, "udb_custom_conversion::handle2");
  return {};
}
