// kexo_charset: the character sets of one dump and the text decoding that
// every part of the reader uses to turn dump bytes into UTF-16.
//
// A dump names two character sets: the database one (CHAR, VARCHAR2, LONG,
// CLOB data) and the national one (NCHAR, NVARCHAR2, NCLOB). A classic dump
// names a third, the set of the exporting session (file bytes 1-2): its
// DDL text (names, type texts, defaults, statements) is in that set. A
// dump that names no session set (Data Pump, version 7) has its DDL in the
// database set.
// Each gets a mode (0 an encoding of the table of character sets, 1 UTF-8, 2 UTF-16
// big-endian), its longest character and one converter, all resolved when
// the id is set and kept for the whole dump (they are asked for every
// value); LOB and LONG columns that carry their own id get a converter
// per id, opened on first use and kept too. Nothing is process-wide: every
// dump has its own object, so nothing carries over from the previous dump.
// An id without an encoding falls back to the locale's character set; an
// encoding that cannot be opened is refused (level-1 tk_exception).
//
// Held by the reader, which resets it for every dump, and lent to the
// dump's row decoder (kexo_reader_th::set_charset); used by the thread that
// reads the dump, one at a time. Not copyable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "KXR/values/kexo_text_decoder.h"

// Character-set modes.
enum kexo_charset_mode_t : int {
  kexo_mode_code_page = 0,
  kexo_mode_utf8 = 1,
  kexo_mode_utf16be = 2,
};

// Well-known Oracle ids.
inline constexpr std::uint16_t kexo_id_al16utf16 = 2000;
inline constexpr std::uint16_t kexo_id_utf8 = 871;
inline constexpr std::uint16_t kexo_id_al32utf8 = 873;

// The mode of an id: 2000 UTF-16BE, 871 and 873 UTF-8, any other the code
// page mode.
int kexo_charset_mode_of(std::uint16_t id);

// An id from two header bytes, big-endian.
inline std::uint16_t kexo_charset_id(std::uint8_t b0, std::uint8_t b1) {
  return static_cast<std::uint16_t>(b0 << 8 | b1);
}

class kexo_charset {
 public:
  // Database set: the locale's character set (mode 0); national: UTF-16BE.
  kexo_charset();
  ~kexo_charset();
  // Back to the state of construction (a new dump begins).
  void reset();
  kexo_charset(const kexo_charset&) = delete;
  kexo_charset& operator=(const kexo_charset&) = delete;

  // Set a character set from its id; return its mode. Throws a level-1
  // tk_exception when its encoding cannot be opened here.
  int set_database(std::uint16_t id);
  int set_national(std::uint16_t id);
  // The export session's set, for the DDL. REQUIRES: id is not AL16UTF16
  // (no session writes UTF-16). Throws as set_database.
  int set_session(std::uint16_t id);

  int charset_mode() const { return database_.mode; }
  int ncharset_mode() const { return national_.mode; }
  std::uint16_t database_id() const { return database_.id; }
  std::uint16_t national_id() const { return national_.id; }
  // The set the DDL is in: the session's when the dump names one.
  std::uint16_t ddl_id() const { return session_.decoder ? session_.id : database_.id; }
  // The Windows code page of the database character set (0: the locale's).
  std::uint16_t code_page() const { return code_page_; }
  // What may keep national text from arriving as written (the header names
  // a national set the reader does not know, or one that cannot be one), to
  // be told when a national column is met: a set no column uses loses
  // nothing. take_national_doubt gives it once, then empty.
  void set_national_doubt(std::string why) { national_doubt_ = std::move(why); }
  std::string take_national_doubt() { return std::exchange(national_doubt_, std::string()); }
  bool has_national_doubt() const { return !national_doubt_.empty(); }

  // The longest character of a set, in bytes.
  int max_bytes_per_char(bool national) const { return national ? national_.longest_char : database_.longest_char; }

  // Dump text to UTF-16 by the database or the national set: modes 0 and 1
  // stop at the first zero byte, mode 2 reads every byte pair.
  void to_wide(const std::uint8_t* data, std::size_t n, bool national, std::u16string* out) const;
  std::u16string to_wide(const std::uint8_t* data, std::size_t n, bool national = false) const;
  // A row's text value by the same sets, every byte read: a NUL inside the
  // value is a character of it (Oracle keeps it), not its end. Returns the
  // index of the first byte that is not text of the set (its sequence is
  // U+FFFD in *out), or kexo_text_whole.
  std::size_t value_to_wide(const std::uint8_t* data, std::size_t n, bool national, std::u16string* out) const;
  std::u16string to_wide(std::string_view bytes, bool national = false) const {
    return to_wide(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), national);
  }

  // DDL text (names, type and default texts, statements) to UTF-16 by the
  // session's set, up to the first zero byte.
  void ddl_to_wide(const std::uint8_t* data, std::size_t n, std::u16string* out) const;
  std::u16string ddl_to_wide(std::string_view bytes) const;

  // The text of a LOB, LONG or XMLTYPE value by its column's id: 2000, 871
  // and 873 are UTF-16 (big-endian, or little-endian for 871 and 873 when
  // utf8_ids_little_endian is set); id 0 (the dump gives none) is the
  // database set; any other id its own encoding (the locale's when the id
  // has none). Every byte is read, a NUL kept as value_to_wide keeps it.
  // Returns as value_to_wide does.
  std::size_t column_text(const std::uint8_t* data, std::size_t n, std::uint16_t charset_id,
                          bool utf8_ids_little_endian, std::u16string* out);

 private:
  struct charset {
    std::uint16_t id = 0;
    int mode = kexo_mode_code_page;
    int longest_char = 1;  // in bytes
    std::unique_ptr<kexo_text_decoder> decoder;
  };
  void open(charset* set, std::uint16_t id);
  const kexo_text_decoder& decoder_for_id(std::uint16_t id);

  charset database_;
  charset national_;
  charset session_;  // no decoder: the database set serves
  std::uint16_t code_page_ = 0;
  std::string national_doubt_;
  std::map<std::uint16_t, std::unique_ptr<kexo_text_decoder>> column_decoders_;
};

// The decoder for an id of mode 0: its encoding, or the locale's character
// set when the id has none. Throws as kexo_text_decoder does.
std::unique_ptr<kexo_text_decoder> kexo_open_decoder(std::uint16_t id);

// UTF-16 big-endian bytes to text. With skip_block_headers, a 5-byte header
// 06 01 FE xx xx that starts on an 8132-byte boundary is left out.
void utf16be_to_wide(const std::uint8_t* data, std::size_t n, bool skip_block_headers, std::u16string* out);
