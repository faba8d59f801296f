// Oracle character sets that dumpgen can write, and text encoding into them.
//
// Every text value is held as UTF-8 (its canonical text) and turned into the
// dump's bytes here: through iconv for the single- and multi-byte sets, by
// hand for UTF-16 (AL16UTF16). ASCII text in an ASCII-compatible set is
// copied as it is, which keeps big dumps fast.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dumpgen {

struct oracle_charset {
    const char* name;        // Oracle's name, e.g. WE8MSWIN1252
    uint16_t id;             // Oracle's character-set id, e.g. 178
    const char* iconv_name;  // the encoding iconv knows it by
    int max_bytes;           // bytes per character at most
};

// The set by Oracle name (case-insensitive); throws std::invalid_argument.
const oracle_charset& find_charset(std::string_view name);
// Every known set, for --help.
std::string known_charset_names();

bool is_utf16(const oracle_charset& cs);
bool is_unicode(const oracle_charset& cs);  // UTF8, AL32UTF8, AL16UTF16

// UTF-8 text in the set's bytes. Throws std::invalid_argument when a
// character has no form in the set.
std::string encode_text(const oracle_charset& cs, std::string_view utf8);
// Whether encode_text would succeed.
bool can_encode(const oracle_charset& cs, std::string_view utf8);

std::string utf8_to_utf16be(std::string_view utf8);
std::string utf8_to_utf16le(std::string_view utf8);
// Number of characters (code points) in UTF-8 text.
size_t utf8_length(std::string_view utf8);
// Number of UTF-16 code units the text takes.
size_t utf16_units(std::string_view utf8);

}  // namespace dumpgen
