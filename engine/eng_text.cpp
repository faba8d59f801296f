/*
 * Converts text between UTF-8 and UTF-16 by handing it to the port layer, and measures UTF-8 text
 * in UTF-16 units by converting it first. The ASCII helpers change or compare bytes without regard
 * to locale.
 */
#include "engine/eng_text.h"

#include "port/ole/text.h"
#include "port/sys/codepage.h"

#include <cstring>

namespace engine {

std::u16string utf8_to_utf16(std::string_view text) { return ole_utf8_to_utf16(text); }

std::string utf16_to_utf8(std::u16string_view text) { return ole_utf16_to_utf8(text); }

std::string utf16_bytes_to_utf8(const void* bytes, std::size_t byte_count) {
  std::string out;
  append_utf16_bytes_as_utf8(bytes, byte_count, out);
  return out;
}

void append_utf16_bytes_as_utf8(const void* bytes, std::size_t byte_count, std::string& out) {
  // The port call counts units, not bytes, so an odd last byte is dropped.
  port::append_utf16_bytes_as_utf8(static_cast<const unsigned char*>(bytes), byte_count / 2, &out);
}

std::size_t utf16_length(std::string_view text) { return utf8_to_utf16(text).size(); }

std::size_t utf8_offset_of_unit(std::string_view text, std::size_t units) {
  std::u16string wide = utf8_to_utf16(text);
  if (units >= wide.size()) return text.size();
  // A cut just after a high surrogate steps back one unit: in "a😀b", unit 2 becomes unit 1, which
  // gives byte offset 1.
  if (units > 0 && wide[units - 1] >= 0xD800 && wide[units - 1] < 0xDC00) --units;
  return utf16_to_utf8(std::u16string_view(wide).substr(0, units)).size();
}

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool iequals_ascii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace engine
