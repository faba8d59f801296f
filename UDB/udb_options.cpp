// The checks the option table names, and profile access by option.
#include "UDB/udb_options.h"

#include <string>

#include "UDB/udb_prof.h"

// Links option ids to their profile entries through udb_option_of, and checks the text given for
// ports and on/off switches.
std::u16string udb_profile_value(const udb_profile& profile, udb_option_id id) {
  const udb_option& option = udb_option_of(id);
  return profile.get_value(option.profile_section, option.profile_key);
}

void udb_set_profile_value(udb_profile& profile, udb_option_id id, const std::u16string& value) {
  const udb_option& option = udb_option_of(id);
  profile.set_value(option.profile_section, option.profile_key, value);
}

bool udb_port_text_is_valid(std::u16string_view text) {
  if (text.empty()) return true;
  // Five digits at most keep the sum below 100000, so it cannot overflow. Refusing a leading zero
  // rules out both "0" and "080".
  if (text.size() > 5 || text[0] == u'0') return false;
  long number = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
    number = number * 10 + (c - u'0');
  }
  return number >= 1 && number <= 65535;
}

std::optional<bool> udb_switch_value(std::string_view text) {
  std::string lower;
  for (const char c : text) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  if (lower == "1" || lower == "yes" || lower == "true") return true;
  if (lower == "0" || lower == "no" || lower == "false") return false;
  // Empty text and words such as "on" end here, so a caller can tell them from a plain false.
  return std::nullopt;
}
