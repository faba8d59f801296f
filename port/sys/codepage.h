// Text conversions between UTF-8, UTF-16 and the code pages of iconv.
//
// Narrow text in Tessaly is UTF-8; wide text is UTF-16 (std::u16string).
// The "ANSI code page" is the character set of the process's locale (UTF-8 on
// a usual system). Decoding never fails on data: bad UTF-8 becomes U+FFFD and
// a byte that a single-byte code page leaves undefined maps to the code point
// of the same value. This is the process's one UTF-8 decoder: every caller
// that turns UTF-8 into UTF-16 comes here, so one rule decides what bad
// input becomes. Encoding replaces a character that the target cannot
// hold by '?' and reports that it did. Every function is free of shared state
// and may be called from any thread.
#pragma once

#include <cstddef>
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

// Appends to *out the UTF-8 of the `units` UTF-16 units at `bytes` (in host
// byte order, at any alignment), by the rule above.
void append_utf16_bytes_as_utf8(const unsigned char* bytes, std::size_t units, std::string* out);

// What a UTF-8 decoder makes of a surrogate written as a 3-byte sequence:
// replace it, or keep it as that UTF-16 unit (Oracle's UTF8 writes a
// character above U+FFFF as two such sequences, CESU-8).
enum class utf8_surrogates { replace, keep };

// Appends the UTF-16 of UTF-8 `text` to *out. Each maximal ill-formed
// subpart becomes one U+FFFD: a byte that cannot lead a sequence is one; a
// lead followed by fewer continuation bytes than it needs (a byte out of
// range, or the end of the text) is one together with those that fit, and
// decoding goes on at the byte that did not fit. Overlong forms, code points
// above U+10FFFF and (unless kept) surrogates fail at their second byte.
// first_replaced, when given and still SIZE_MAX, receives the index of the
// first replaced subpart (a U+FFFD written in the text replaces nothing).
void append_utf8_as_utf16(const unsigned char* text, std::size_t n, std::u16string* out,
                          utf8_surrogates surrogates = utf8_surrogates::replace, std::size_t* first_replaced = nullptr);

// UTF-8 to UTF-16 by the rule above, surrogates replaced.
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
std::string encode(std::u16string_view text, const std::string& charset, bool* lossless = nullptr);

}  // namespace port
