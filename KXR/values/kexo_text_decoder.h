// kexo_text_decoder: one open converter from a dump's character encoding to
// UTF-16.
//
// A decoder is opened once per character set of a dump and reused for every
// name and value, so decoding a value costs no converter set-up. It owns its
// iconv or ICU handle: it cannot be copied and closes the handle when
// destroyed. A single-byte encoding whose every byte stands for one UTF-16
// unit whatever its neighbours decodes through a 256-entry table built from
// the converter when it is opened, not through a converter call per value. Data never makes it fail: a byte sequence
// the encoding does not define becomes U+FFFD (in a single-byte encoding, the code point of the byte's own value, as
// Oracle passes such bytes on), and `decode` tells where the first one was, so that the caller can name the loss
// without looking at the text again. A decoder is used by one thread at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "KXR/values/kexo_charset_table.h"
#include "KXR/values/kexo_oracle_sets.h"

// What the decoders answer when every byte was text of its encoding.
inline constexpr std::size_t kexo_text_whole = static_cast<std::size_t>(-1);

class kexo_text_decoder {
 public:
  // The built-in decoders need no converter.
  enum class builtin { utf8, utf16be, utf16le };
  explicit kexo_text_decoder(builtin form);

  // Whether a single-byte encoding may decode by table (see above).
  enum class byte_table { when_exact, never };

  // Opens the converter. Throws a level-1 tk_exception naming the encoding
  // when it cannot be opened; never falls back to another encoding.
  // REQUIRES: converter.kind != kexo_converter_kind::none.
  explicit kexo_text_decoder(const kexo_converter_name& converter, byte_table table = byte_table::when_exact);

  // An Oracle set: its glibc table, corrected where Oracle maps otherwise.
  // Throws as above.
  explicit kexo_text_decoder(const kexo_oracle_set& set);

  ~kexo_text_decoder();
  kexo_text_decoder(const kexo_text_decoder&) = delete;
  kexo_text_decoder& operator=(const kexo_text_decoder&) = delete;

  // Replaces *out by the text of the n bytes at data (all of them: stopping
  // at a terminator is the caller's business). Returns the index of the
  // first byte whose sequence became U+FFFD, or kexo_text_whole.
  std::size_t decode(const std::uint8_t* data, std::size_t n, std::u16string* out) const;

  int max_bytes_per_char() const { return max_bytes_; }
  const std::string& name() const { return name_; }
  bool decodes_by_table() const { return by_table_; }

 private:
  void decode_by_table(const std::uint8_t* data, std::size_t n, std::u16string* out) const;
  std::size_t decode_by_converter(const std::uint8_t* data, std::size_t n, std::u16string* out) const;
  std::size_t decode_iconv(const std::uint8_t* data, std::size_t n, std::u16string* out) const;
  std::size_t append_iconv(const std::uint8_t* data, std::size_t n, std::u16string* out) const;
  std::size_t decode_with_overrides(const std::uint8_t* data, std::size_t n, std::u16string* out) const;
  bool find_override(const std::uint8_t* data, std::size_t length, char16_t* unit) const;
  void decode_icu(const std::uint8_t* data, std::size_t n, std::u16string* out) const;
  void build_byte_table();

  kexo_converter_kind kind_ = kexo_converter_kind::none;
  builtin builtin_ = builtin::utf8;
  std::string name_;
  int max_bytes_ = 1;
  void* handle_ = nullptr;  // iconv_t or UConverter*
  bool by_table_ = false;
  std::array<char16_t, 256> table_{};  // the unit of each byte, when by_table_
  bool ascii_as_is_ = false;           // the table maps every byte below 0x80 to itself
  // Characters decoded otherwise than the converter does (Oracle's sets).
  kexo_char_form form_ = kexo_char_form::single;
  std::span<const kexo_byte_override> overrides_;
  std::array<bool, 256> override_lead_{};  // a first byte of some override
};

// UTF-8 to UTF-16, appending to *out, by the process's one UTF-8 rule
// (port::append_utf8_as_utf16), lenient as Oracle's UTF8 needs: a surrogate
// written as a 3-byte sequence (CESU-8) is kept as that code unit. Returns
// as decode does.
std::size_t kexo_utf8_to_utf16(const std::uint8_t* data, std::size_t n, std::u16string* out);

// UTF-16 code units from big- or little-endian byte pairs, appending to *out;
// an odd last byte gives the unit byte * 256 (big-endian) or byte (little).
void kexo_utf16_to_utf16(const std::uint8_t* data, std::size_t n, bool big_endian, std::u16string* out);
