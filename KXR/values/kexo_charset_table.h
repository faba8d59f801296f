// The character-set tables of the dump reader: Oracle character-set ids,
// the encoding names they stand for, the Windows code pages of those names
// (kept for the code-page numbers the reader reports), and the converter
// that decodes each encoding on this system.
//
// An Oracle dump names its character sets by Oracle's numeric ids. The id
// table gives each known id an encoding name (an empty name for ids the
// reader knows but has no encoding for); the code-page table gives an
// encoding name its Windows code page. Both tables are constant data; the
// lookups are pure and any thread may call them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

struct kexo_charset_row {
  std::uint32_t id;
  const char* name;  // empty when the id has no encoding
};

struct kexo_code_page_row {
  std::uint32_t code_page;
  const char* name;
};

// Where a converter for an encoding name comes from.
enum class kexo_converter_kind { none, iconv, icu };

struct kexo_converter_name {
  kexo_converter_kind kind = kexo_converter_kind::none;
  const char* name = "";       // the name iconv or ICU opens
  int max_bytes_per_char = 1;  // the longest character of the encoding
};

// The 233 rows of the id table and the 140 rows of the code-page table.
std::span<const kexo_charset_row> kexo_charset_rows();
std::span<const kexo_code_page_row> kexo_code_page_rows();

// The encoding name of an id; empty for an id without one or unknown.
std::string_view kexo_charset_name(std::uint16_t id);

// The code page of an encoding name (exact, case-sensitive; the first row of
// a name counts); 0 when the table lacks it.
std::uint16_t kexo_code_page_of_name(std::string_view name);

// Both lookups: the code page of an id, 0 when either misses.
std::uint16_t charset_to_codepage(std::uint16_t id);

// The converter that decodes an encoding name here: iconv's own name where
// glibc has the encoding, its nearest glibc equivalent or ICU where it does
// not. kind none for an empty or unknown name.
kexo_converter_name kexo_converter_of(std::string_view encoding);
