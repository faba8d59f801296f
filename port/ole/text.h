// UTF-8 ↔ UTF-16 for BSTR text, under the names the value layer uses: the
// process's one codec (port/sys/codepage.h) decides. Narrow text in Tessaly
// is UTF-8 (the "ANSI code page" on Linux). Bad UTF-8 becomes U+FFFD; a lone
// surrogate in UTF-16 becomes U+FFFD in UTF-8. Never throws on data.
#pragma once

#include <string>
#include <string_view>

#include "port/sys/codepage.h"

inline std::u16string ole_utf8_to_utf16(std::string_view s) { return port::utf8_to_utf16(s); }
inline std::string ole_utf16_to_utf8(std::u16string_view s) { return port::utf16_to_utf8(s); }
