// UTF-8 ↔ UTF-16 for BSTR text. Narrow text in Tessaly is UTF-8 (the
// "ANSI code page" on Linux). Bad UTF-8 becomes U+FFFD; a lone surrogate
// in UTF-16 becomes U+FFFD in UTF-8. Never throws on data.
#pragma once

#include <string>
#include <string_view>

std::u16string ole_utf8_to_utf16(std::string_view s);
std::string ole_utf16_to_utf8(std::u16string_view s);
