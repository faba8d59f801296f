// Oracle's multi-byte character sets, decoded by Oracle's own mapping.
//
// glibc has a table for each of them, but not always the one Oracle uses:
// JA16SJIS keeps 0x00-0x7F as ASCII (glibc's SHIFT_JIS turns 0x5C into the
// yen sign), KO16MSWIN949 holds the 8,822 syllables of code page 949 that
// EUC-KR lacks. Each set here names the glibc table nearest to Oracle's and
// the few characters where Oracle maps differently (a wave dash that is a
// fullwidth tilde in the TILDE sets, a yen sign in the YEN sets, a byte that
// is not a character at all). The overrides are matched on character
// boundaries, so a trail byte never matches a one-byte override.
// Constant data; any thread may read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "KXR/values/kexo_charset_table.h"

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

struct kexo_oracle_set {
  std::uint16_t id;
  const char* oracle_name;
  kexo_converter_name converter;
  kexo_char_form form;
  std::span<const kexo_byte_override> overrides;
};

// The Oracle set of an id, when its decoding is not the plain glibc table
// of its encoding name; null otherwise.
const kexo_oracle_set* kexo_oracle_set_of(std::uint16_t id);

// The bytes of the character that starts at `data` (at most n).
std::size_t kexo_char_length(kexo_char_form form, const std::uint8_t* data, std::size_t n);
