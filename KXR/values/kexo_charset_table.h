// The table of Oracle's character sets, one row per set: its id, Oracle's
// name, the encoding the reader reads it as, that encoding's Windows code
// page, and Oracle's own mapping where glibc's table of the encoding is not
// quite Oracle's. Every other part of the reader takes a set's facts from
// here: the decoders (kexo_charset, kexo_oracle_sets), the names in messages
// (kexo_charset_names). Beside it, the converter each encoding name opens on
// this system.
//
// An Oracle dump names its character sets by Oracle's numeric ids. An id
// with an empty encoding is one the reader knows but decodes with the
// locale's character set. Constant data; the lookups are pure and any
// thread may call them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// Where a converter for an encoding name comes from.
enum class kexo_converter_kind { none, iconv, icu };

struct kexo_converter_name {
  kexo_converter_kind kind = kexo_converter_kind::none;
  const char* name = "";       // the name iconv or ICU opens
  int max_bytes_per_char = 1;  // the longest character of the encoding
};

// How a set's bytes group into characters.
enum class kexo_char_form : std::uint8_t {
  single,     // one byte each
  shift_jis,  // 0x81-0x9F and 0xE0-0xFC lead two bytes
  euc_jp,     // 0x8F leads three bytes; 0x8E and 0xA1-0xFE lead two
  euc,        // 0xA1-0xFE lead two
};

// One character Oracle decodes otherwise than the glibc table: its bytes
// (trail < 0 for a one-byte character) and its UTF-16 unit (U+FFFD: not a
// character of the set).
struct kexo_byte_override {
  std::uint8_t lead;
  std::int16_t trail;
  char16_t unit;
};

// Oracle's mapping of a multi-byte set that glibc maps differently: the
// glibc table nearest to Oracle's, how bytes group into characters, and
// the characters where Oracle differs from that table.
struct kexo_oracle_mapping {
  kexo_converter_name converter;
  kexo_char_form form;
  std::span<const kexo_byte_override> overrides;
};

struct kexo_charset_row {
  std::uint32_t id;
  const char* oracle_name;             // empty: the set is shown by its number
  const char* encoding;                // empty when the id has no encoding
  std::uint16_t code_page;             // the encoding's Windows code page; 0: none
  const kexo_oracle_mapping* mapping;  // null: the encoding's own converter decodes it
};

// Every row, by id.
std::span<const kexo_charset_row> kexo_charset_rows();

// The row of an id; null for an id the table lacks.
const kexo_charset_row* kexo_charset_row_of(std::uint16_t id);

// The encoding name of an id; empty for an id without one or unknown.
std::string_view kexo_charset_name(std::uint16_t id);

// The code page of an id's encoding, 0 when it has none.
std::uint16_t charset_to_codepage(std::uint16_t id);

// The converter that decodes an encoding name here: iconv's own name where
// glibc has the encoding, its nearest glibc equivalent or ICU where it does
// not. kind none for an empty or unknown name.
kexo_converter_name kexo_converter_of(std::string_view encoding);
