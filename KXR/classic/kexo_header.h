// The classic export header: the "EXPORT:Vnn." version word and the binary
// part that versions 8 and later keep after the first text lines.
//
// A classic dump begins with three bytes (bytes 1 and 2: the database
// character-set id of a version 7 dump), then whitespace-delimited words,
// one of the first five of which is "EXPORT:Vnn.nn.nn"; the next two words,
// each less its first character, are the user and the tablespace. From
// version 8 on, after the fifth newline from there: 2 bytes not used, the
// database and the national character-set ids, a multi-part word and, when
// that word is not 0x0020, the first dump's length (all big-endian).
// Pure functions over the caller's stream; one thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "KXR/kexo_dump_version.h"

class kexo_stream;

inline constexpr std::uint16_t kexo_single_dump = 0x0020;
inline constexpr std::uint16_t kexo_multipart_dump = 0x0001;

struct kexo_binary_header {
  std::uint16_t charset_id = 0;
  std::uint16_t ncharset_id = 0;
  std::uint16_t multipart_word = 0;
  std::int64_t first_dump_length = 0;  // read only for kexo_multipart_dump
  std::int64_t charset_id_at = 0;      // byte offset of charset_id (ncharset_id follows)
};

// The number of a word that scans as "EXPORT:V%02d." (whatever follows the
// number); nothing scanned: false.
bool scan_export_version(std::string_view word, int& version);

// Reads up to five words; the classic version of the first that scans,
// with that word. None when none scans or it names version 0: no classic
// dump (a Data Pump dump, or a damaged one).
std::optional<kexo_dump_version> find_export_version(kexo_stream& stream);

// The word less its first character.
std::string without_first_char(const std::string& word);

// Reads the binary part of a version 8+ header. False when the header ends
// early or its first dump length is negative or lies inside the header.
bool read_classic_binary_header(kexo_stream& stream, kexo_binary_header& out);
