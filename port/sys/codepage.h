// Text conversions between UTF-8, UTF-16 and the code pages of iconv.
//
// Narrow text in Tessaly is UTF-8; wide text is UTF-16 (std::u16string).
// The "ANSI code page" is the character set of the process's locale (UTF-8 on
// a usual system). Decoding never fails on data: bad UTF-8 becomes U+FFFD and
// a byte that a single-byte code page leaves undefined maps to the code point
// of the same value. Encoding replaces a character that the target cannot
// hold by '?' and reports that it did. Every function is free of shared state
// and may be called from any thread.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace port {

// Raised when a character set is unknown to iconv.
class codepage_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string utf16_to_utf8(std::u16string_view text);

// UTF-8 to UTF-16; each invalid or truncated sequence becomes U+FFFD.
std::u16string utf8_to_utf16(std::string_view text);

// The locale's character set as iconv names it ("UTF-8", "ISO-8859-1" ...).
std::string ansi_charset();

// The iconv name of a Windows code page number (1252 -> "CP1252",
// 65001 -> "UTF-8", -1 -> ansi_charset()). Unknown numbers give "CP<n>".
std::string charset_of_code_page(int code_page);

// Bytes in `charset` to UTF-16 (see the decoding rules above).
// Throws codepage_error when iconv does not know the character set.
std::u16string decode(std::string_view bytes, const std::string& charset);

// UTF-16 to bytes in `charset`; characters it cannot hold become '?', and
// `*lossless` (when given) tells whether every character was kept.
// Throws codepage_error when iconv does not know the character set.
std::string encode(std::u16string_view text, const std::string& charset,
                   bool* lossless = nullptr);

}  // namespace port
