// Oracle's multi-byte character sets, decoded by Oracle's own mapping.
//
// glibc has a table for each of them, but not always the one Oracle uses:
// JA16SJIS keeps 0x00-0x7F as ASCII (glibc's SHIFT_JIS turns 0x5C into the
// yen sign), KO16MSWIN949 holds the 8,822 syllables of code page 949 that
// EUC-KR lacks. Such a set's row in the table of character sets
// (kexo_charset_table.h) names the glibc table nearest to Oracle's and the
// few characters where Oracle maps differently (a wave dash that is a
// fullwidth tilde in the TILDE sets, a yen sign in the YEN sets, a byte that
// is not a character at all). The overrides are matched on character
// boundaries, so a trail byte never matches a one-byte override.
// Constant data; any thread may read it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "KXR/values/kexo_charset_table.h"

// A set decoded by Oracle's own mapping: its row, whose mapping is set.
using kexo_oracle_set = kexo_charset_row;

// The row of an id when its decoding is not the plain glibc table of its
// encoding name; null otherwise.
const kexo_oracle_set* kexo_oracle_set_of(std::uint16_t id);

// The bytes of the character that starts at `data` (at most n).
std::size_t kexo_char_length(kexo_char_form form, const std::uint8_t* data, std::size_t n);
