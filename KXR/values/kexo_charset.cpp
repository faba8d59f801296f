/*
 * Turns dump bytes into UTF-16 through decoders chosen from Oracle character-set ids. An id gives
 * a mode, and the mode picks a built-in Unicode decoder or, for a code page, a lookup by id that
 * ends at the locale's set. DDL text stops at a zero byte in byte-based sets, row values are read
 * to their full length, and large columns choose a decoder by their own id. Text is read by the
 * sets in force at the call, so a dump needs its reset and set calls before its text is decoded.
 */
#include "KXR/values/kexo_charset.h"

#include <cstring>

#include "port/sys/codepage.h"

namespace {

// The header counts as part of the block, so headers can start at bytes 0, 8132, 16264 and so on.
constexpr std::size_t block_size = 8132;
constexpr std::size_t block_header_size = 5;

// Callers rule out null data first, because memchr needs a valid pointer. Text without a zero byte
// keeps its full length n.
std::size_t until_zero_byte(const std::uint8_t* data, std::size_t n) {
  const void* zero = std::memchr(data, 0, n);
  return zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - data) : n;
}

std::unique_ptr<kexo_text_decoder> locale_decoder() {
  std::string name = port::ansi_charset();
  if (name == "UTF-8") return std::make_unique<kexo_text_decoder>(kexo_text_decoder::builtin::utf8);
  return std::make_unique<kexo_text_decoder>(kexo_converter_name{kexo_converter_kind::iconv, name.c_str(), 4});
}

std::unique_ptr<kexo_text_decoder> decoder_of_mode(int mode, std::uint16_t id) {
  if (mode == kexo_mode_utf8) return std::make_unique<kexo_text_decoder>(kexo_text_decoder::builtin::utf8);
  if (mode == kexo_mode_utf16be) return std::make_unique<kexo_text_decoder>(kexo_text_decoder::builtin::utf16be);
  return kexo_open_decoder(id);
}

// The longest character of a set, in bytes.
int longest_char_of(std::uint16_t id, int mode) {
  if (id == kexo_id_utf8) return 3;  // UTF8 holds supplementary characters as two
  if (id == kexo_id_al32utf8) return 4;
  if (mode == kexo_mode_utf16be) return 2;
  std::string_view name = kexo_charset_name(id);
  if (!name.empty()) return kexo_converter_of(name).max_bytes_per_char;
  // Ids without an encoding in the 800s are Oracle's multi-byte sets.
  return id >= 800 ? 4 : 1;
}

}  // namespace

int kexo_charset_mode_of(std::uint16_t id) {
  if (id == kexo_id_al16utf16) return kexo_mode_utf16be;
  if (id == kexo_id_utf8 || id == kexo_id_al32utf8) return kexo_mode_utf8;
  return kexo_mode_code_page;
}

// The order decides the result: a set held in Oracle's own table wins over a named converter, and
// the locale serves only when neither exists.
std::unique_ptr<kexo_text_decoder> kexo_open_decoder(std::uint16_t id) {
  if (const kexo_oracle_set* set = kexo_oracle_set_of(id)) return std::make_unique<kexo_text_decoder>(*set);
  kexo_converter_name converter = kexo_converter_of(kexo_charset_name(id));
  if (converter.kind == kexo_converter_kind::none) return locale_decoder();
  return std::make_unique<kexo_text_decoder>(converter);
}

kexo_charset::kexo_charset() { reset(); }

// A cleared session decoder is what sends DDL back to the database set. National needs no clearing
// first, since all four of its fields are assigned below.
void kexo_charset::reset() {
  database_ = charset{};
  session_ = charset{};
  code_page_ = 0;
  national_doubt_.clear();
  column_decoders_.clear();
  database_.decoder = locale_decoder();
  national_.mode = kexo_mode_utf16be;
  national_.id = kexo_id_al16utf16;
  national_.decoder = decoder_of_mode(kexo_mode_utf16be, kexo_id_al16utf16);
  database_.longest_char = longest_char_of(database_.id, database_.mode);
  national_.longest_char = longest_char_of(national_.id, national_.mode);
}

kexo_charset::~kexo_charset() = default;

// Id, mode, longest character and decoder must change together: the text methods branch on the
// mode and then trust the decoder to match it.
void kexo_charset::open(charset* set, std::uint16_t id) {
  int mode = kexo_charset_mode_of(id);
  auto decoder = decoder_of_mode(mode, id);  // may throw: the set stays as it was
  set->id = id;
  set->mode = mode;
  set->longest_char = longest_char_of(id, mode);
  set->decoder = std::move(decoder);
}

int kexo_charset::set_database(std::uint16_t id) {
  open(&database_, id);
  // Runs after open, so a refused id leaves the old code page in place too. Unicode sets give 0,
  // for example id 873.
  code_page_ = database_.mode == kexo_mode_code_page ? charset_to_codepage(id) : 0;
  return database_.mode;
}

int kexo_charset::set_national(std::uint16_t id) {
  open(&national_, id);
  return national_.mode;
}

int kexo_charset::set_session(std::uint16_t id) {
  open(&session_, id);
  return session_.mode;
}

// The session path always cuts at a zero byte, which is why a UTF-16 session set is not allowed.
// The fallback through to_wide does handle a UTF-16 database set.
void kexo_charset::ddl_to_wide(const std::uint8_t* data, std::size_t n, std::u16string* out) const {
  if (!session_.decoder) return to_wide(data, n, false, out);
  if (!data || n == 0) {
    out->clear();
    return;
  }
  session_.decoder->decode(data, until_zero_byte(data, n), out);
}

std::u16string kexo_charset::ddl_to_wide(std::string_view bytes) const {
  std::u16string out;
  ddl_to_wide(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &out);
  return out;
}

void kexo_charset::to_wide(const std::uint8_t* data, std::size_t n, bool national, std::u16string* out) const {
  const charset& set = national ? national_ : database_;
  if (!data || n == 0) {
    out->clear();
    return;
  }
  // Must come before the zero-byte search: a big-endian "A" is 00 41, so the search would end the
  // text at its first byte.
  if (set.mode == kexo_mode_utf16be) return utf16be_to_wide(data, n, false, out);
  set.decoder->decode(data, until_zero_byte(data, n), out);
}

std::size_t kexo_charset::value_to_wide(const std::uint8_t* data, std::size_t n, bool national,
                                        std::u16string* out) const {
  const charset& set = national ? national_ : database_;
  if (!data || n == 0) {
    out->clear();
    return kexo_text_whole;
  }
  if (set.mode == kexo_mode_utf16be) {
    utf16be_to_wide(data, n, false, out);
    return kexo_text_whole;
  }
  return set.decoder->decode(data, n, out);
}

std::u16string kexo_charset::to_wide(const std::uint8_t* data, std::size_t n, bool national) const {
  std::u16string out;
  to_wide(data, n, national, &out);
  return out;
}

// The map owns the decoder, so the reference stays valid while other ids are added and ends with
// reset. If opening throws, the slot stays empty and the next call tries again.
const kexo_text_decoder& kexo_charset::decoder_for_id(std::uint16_t id) {
  auto& slot = column_decoders_[id];
  if (!slot) slot = kexo_open_decoder(id);
  return *slot;
}

std::size_t kexo_charset::column_text(const std::uint8_t* data, std::size_t n, std::uint16_t charset_id,
                                      bool utf8_ids_little_endian, std::u16string* out) {
  out->clear();
  if (!data || n == 0) return kexo_text_whole;
  if (kexo_charset_mode_of(charset_id) != kexo_mode_code_page) {
    bool little = utf8_ids_little_endian && charset_id != kexo_id_al16utf16;
    // An odd last byte is dropped: n = 5 decodes 4 bytes, two UTF-16 units.
    kexo_utf16_to_utf16(data, n & ~std::size_t{1}, !little, out);
    return kexo_text_whole;
  }
  // Id 0 has the code page mode and so arrives here. It must not go to decoder_for_id, which knows
  // nothing of the database set: with database 873 the value is read as UTF-8.
  if (charset_id == 0) return value_to_wide(data, n, false, out);
  return decoder_for_id(charset_id).decode(data, n, out);
}

void utf16be_to_wide(const std::uint8_t* data, std::size_t n, bool skip_block_headers, std::u16string* out) {
  out->clear();
  if (!skip_block_headers) return kexo_utf16_to_utf16(data, n, true, out);
  out->reserve(n / 2 + 1);
  std::size_t p = 0;
  while (p < n) {
    std::size_t into_block = p % block_size;
    if (skip_block_headers && into_block <= 1) {
      std::size_t start = p - into_block;
      if (start + 3 <= n && data[start] == 0x06 && data[start + 1] == 0x01 && data[start + 2] == 0xFE) {
        // Only the three marker bytes are known to be present. If the header is cut short, p
        // passes n and the loop ends.
        p = start + block_header_size;
        continue;
      }
    }
    // A last byte without a partner becomes the high half: a lone 41 gives U+4100.
    unsigned low = p + 1 < n ? data[p + 1] : 0;
    out->push_back(static_cast<char16_t>(data[p] << 8 | low));
    p += 2;
  }
}
