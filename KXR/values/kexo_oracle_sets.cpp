/*
 * Finds the character sets whose row carries a mapping, and measures a character by its first
 * byte.
 */
#include "KXR/values/kexo_oracle_sets.h"

#include <algorithm>

const kexo_oracle_set* kexo_oracle_set_of(std::uint16_t id) {
  const kexo_charset_row* row = kexo_charset_row_of(id);
  return row && row->mapping ? row : nullptr;
}
std::size_t kexo_char_length(kexo_char_form form, const std::uint8_t* data, std::size_t n) {
  if (n == 0) return 0;
  const std::uint8_t b = data[0];
  std::size_t length = 1;
  switch (form) {
    case kexo_char_form::single: break;
    case kexo_char_form::shift_jis: length = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) ? 2 : 1; break;
    case kexo_char_form::euc_jp: length = b == 0x8F ? 3 : (b == 0x8E || (b >= 0xA1 && b <= 0xFE)) ? 2 : 1; break;
    case kexo_char_form::euc: length = b >= 0xA1 && b <= 0xFE ? 2 : 1; break;
  }
  // A character cut off by the end of the data counts only the bytes left, so a caller's step
  // never passes n.
  return std::min(length, n);
}
