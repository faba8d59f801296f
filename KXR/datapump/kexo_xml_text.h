// kexo_xml_text: the text of an XML description as the parser reads it,
// UTF-8 handed over piece by piece, so that no description is ever held
// whole.
//
// kexo_xml_memory_text serves text already in memory (tests, fuzzing);
// kexo_xml_block_text decodes a description's chunked block as it is read
// from the dump: single-byte text by the dump's database character set up
// to its first zero byte, or, when the block's first byte is 0, UTF-16
// big-endian with the trailing zero units left out. The block reader and the
// character set are borrowed and must outlive the text. One thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class kexo_block_reader;
class kexo_charset;

class kexo_xml_text {
 public:
  virtual ~kexo_xml_text() = default;
  // Appends the next piece of UTF-8 text to *out; false at the end.
  virtual bool next(std::string* out) = 0;
};

class kexo_xml_memory_text : public kexo_xml_text {
 public:
  explicit kexo_xml_memory_text(std::string_view utf8, std::size_t piece = 64 * 1024) : m_text(utf8), m_piece(piece) {}
  bool next(std::string* out) override;

 private:
  std::string_view m_text;
  std::size_t m_piece;
};

class kexo_xml_block_text : public kexo_xml_text {
 public:
  // REQUIRES: block.check() said ok.
  kexo_xml_block_text(kexo_block_reader& block, const kexo_charset& charset);
  bool next(std::string* out) override;

 private:
  enum class form { unknown, bytes, utf16, utf16_plain };
  void decode_bytes(bool last, std::string* out);
  void decode_utf16(bool last, std::string* out);
  void put_unit(char16_t unit);
  void flush_units(bool last, std::string* out);

  kexo_block_reader& m_block;
  const kexo_charset& m_charset;
  form m_form = form::unknown;
  bool m_ended = false;               // the block is read, or its text ended at a zero byte
  std::vector<std::uint8_t> m_bytes;  // read, not decoded yet
  std::uint64_t m_base = 0;           // UTF-16: the block offset of m_bytes[0]
  std::uint64_t m_pos = 0;            // UTF-16: the block offset of the next unit
  std::size_t m_zero_units = 0;       // UTF-16: zero units held back (text ends with none)
  std::u16string m_units;             // decoded, not written as UTF-8 yet
};
