// kexo_dump_version: what kind of dump a file is and which version wrote it,
// and the one table of the versions the reader reads or refuses.
//
// A classic export dump names its export version in a header word
// "EXPORT:Vnn.nn.nn" (nn is the version, 7 to 12 are read); a Data Pump
// dump names its version in header byte 0 and its format in byte 1. Every
// place that decides on a version (the classic and the Data Pump header
// checks, the row decoder's factory, the column description) asks
// `kexo_version_rule_of`: the rule says whether the version is read and by
// which decoder, or refused and with which message. A version no rule
// holds for is a damaged header. Adding a version is a line in
// `kexo_version_rules` (and, for a new form, a decoder class).
//
// Values and constant data: any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "KXR/kexo_msg.h"
#include "TK/tk_excep.h"

enum class kexo_dump_format : std::uint8_t { classic, data_pump };

// The three numbers of a classic header word: "EXPORT:V08.01.07" is 8.1.7.
struct kexo_export_release {
  int major = 0;
  int minor = 0;
  int patch = 0;
};

class kexo_dump_version {
 public:
  // A classic dump of export version `number` (the header word's first
  // number); `header_word` is that word, empty when it is not known.
  static kexo_dump_version classic(int number, std::string header_word = {}) {
    return kexo_dump_version(kexo_dump_format::classic, number, 0, std::move(header_word));
  }
  // A Data Pump dump: its header's byte 0 (the version) and byte 1 (the
  // format).
  static kexo_dump_version data_pump(std::uint8_t version, std::uint8_t format_byte) {
    return kexo_dump_version(kexo_dump_format::data_pump, version, format_byte, {});
  }

  kexo_dump_format format() const { return m_format; }
  bool is_classic() const { return m_format == kexo_dump_format::classic; }
  // Classic: the export version; Data Pump: header byte 0.
  int number() const { return m_number; }
  // Data Pump: header byte 1; classic: 0.
  int format_byte() const { return m_format_byte; }
  // Classic: the header word ("EXPORT:V10.02.01"); Data Pump: empty.
  const std::string& header_word() const { return m_header_word; }
  // Classic: the header word's numbers as far as they scan (0 for the
  // rest, and for an unknown word).
  kexo_export_release release() const;
  // The version as a refusal names it: the header word, or "Data Pump 5.1".
  std::string label() const;

 private:
  kexo_dump_version(kexo_dump_format format, int number, int format_byte, std::string header_word)
      : m_format(format), m_number(number), m_format_byte(format_byte), m_header_word(std::move(header_word)) {}

  kexo_dump_format m_format;
  int m_number;
  int m_format_byte;
  std::string m_header_word;
};

// The row decoder class a version is read with (kexo_reader_th.h);
// `refused` for a version the reader does not read.
enum class kexo_row_decoder_kind : std::uint8_t { refused, classic_7, classic_8, classic_9, classic_10, data_pump };

// Versions [first, last] of one format and what the reader does with them.
struct kexo_version_rule {
  kexo_dump_format format = kexo_dump_format::classic;
  int first = 0;  // classic: the export version; Data Pump: header byte 0
  int last = 0;
  int format_byte = 0;  // Data Pump: header byte 1; classic: 0
  kexo_row_decoder_kind decoder = kexo_row_decoder_kind::refused;
  // Refused: the entry of the message that names the version.
  kexo_msg_id refusal = KXM_CORRUPT_DUMP;
  // Classic: the character sets stand in the binary header behind the text
  // lines; without it, the database set is file bytes 1-2.
  bool binary_header = false;

  bool is_read() const { return decoder != kexo_row_decoder_kind::refused; }
};

// clang-format off
inline constexpr kexo_version_rule kexo_version_rules[] = {
    {.format = kexo_dump_format::classic, .first = 7, .last = 7, .decoder = kexo_row_decoder_kind::classic_7},
    {.format = kexo_dump_format::classic, .first = 8, .last = 8, .decoder = kexo_row_decoder_kind::classic_8,
     .binary_header = true},
    {.format = kexo_dump_format::classic, .first = 9, .last = 9, .decoder = kexo_row_decoder_kind::classic_9,
     .binary_header = true},
    {.format = kexo_dump_format::classic, .first = 10, .last = 12, .decoder = kexo_row_decoder_kind::classic_10,
     .binary_header = true},
    // Older and newer exports: a well-formed header is refused as such, not
    // as a damaged file. 1 and 2 stay out: they are Data Pump format numbers.
    {.format = kexo_dump_format::classic, .first = 3, .last = 6, .refusal = KXM_UNSUPPORTED_DB_VERSION},
    {.format = kexo_dump_format::classic, .first = 13, .last = 23, .refusal = KXM_UNSUPPORTED_DB_VERSION},
    {.format = kexo_dump_format::data_pump, .first = 0, .last = 4, .format_byte = 1,
     .decoder = kexo_row_decoder_kind::data_pump},
    {.format = kexo_dump_format::data_pump, .first = 5, .last = 9, .format_byte = 1,
     .refusal = KXM_UNSUPPORTED_DB_VERSION},
};
// clang-format on

// The rule that holds for `version`; null when none does (a damaged header).
const kexo_version_rule* kexo_version_rule_of(const kexo_dump_version& version);

// The error that refuses `version` by its rule's message (level 1).
// REQUIRES: !rule.is_read().
tk_exception kexo_version_refusal(const kexo_version_rule& rule, const kexo_dump_version& version);

// The LOB-section flag a version 8 column description implies without
// writing it (releases 8.0.4 and 8.0.5: 0, 8.0.6: 1); none when the
// description writes it.
std::optional<std::int16_t> kexo_implied_lob_flag(const kexo_export_release& release);
