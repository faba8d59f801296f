// The names Oracle gives its character-set ids, for the lines that tell a
// reader of the trace log which sets a dump declares. Constant data; any
// thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class kexo_charset;

// Oracle's name of a character-set id ("WE8MSWIN1252" for 178); empty for an
// id this table lacks.
std::string_view kexo_oracle_charset_name(std::uint16_t id);

// "178 WE8MSWIN1252"; "999" for an id the reader does not know.
std::string kexo_charset_label(std::uint16_t id);

// The trace and status line of a dump's character sets, each by id and
// name: "Dump character sets: database 178 WE8MSWIN1252, national 2000
// AL16UTF16", with the export session's set first where it differs.
std::string kexo_charset_line(const kexo_charset& charset);
