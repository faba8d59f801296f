// The checks the option table names.
#include "UDB/udb_options.h"

bool udb_port_text_is_valid(std::u16string_view text) {
  if (text.empty()) return true;
  if (text.size() > 5 || text[0] == u'0') return false;
  long number = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
    number = number * 10 + (c - u'0');
  }
  return number >= 1 && number <= 65535;
}
