#include "KXR/values/kexo_text_decoder.h"

#include <iconv.h>
#include <unicode/ucnv.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <vector>

#include "TK/tk_excep.h"
#include "port/sys/ascii_run.h"
#include "port/sys/codepage.h"

static_assert(std::endian::native == std::endian::little, "UTF-16LE is the host order");

namespace {

constexpr char16_t replacement = 0xFFFD;

[[noreturn]] void refuse(const std::string& name) {
  throw tk_exception("The character set \"" + name + "\" of the dump cannot be decoded on this system.",
                     tk_level::ends_operation);
}

iconv_t as_iconv(void* h) { return static_cast<iconv_t>(h); }

}  // namespace

std::size_t kexo_utf8_to_utf16(const std::uint8_t* data, std::size_t n, std::u16string* out) {
  std::size_t replaced = kexo_text_whole;
  port::append_utf8_as_utf16(data, n, out, port::utf8_surrogates::keep, &replaced);
  return replaced;
}

void kexo_utf16_to_utf16(const std::uint8_t* data, std::size_t n, bool big_endian, std::u16string* out) {
  const std::size_t start = out->size();
  out->resize(start + (n + 1) / 2);
  char16_t* dst = out->data() + start;
  const std::size_t pairs = n / 2;
  // One plain loop per byte order, so that each is done many units at a
  // time: a unit read whole and its bytes swapped is a loop the compiler
  // vectorises, where two byte reads per unit are not.
  if (big_endian) {
    for (std::size_t k = 0; k < pairs; ++k) {
      std::uint16_t unit;
      std::memcpy(&unit, data + 2 * k, sizeof unit);
      dst[k] = static_cast<char16_t>(unit << 8 | unit >> 8);
    }
  } else {
    if (pairs != 0) std::memcpy(dst, data, pairs * sizeof(char16_t));
  }
  if (n % 2 != 0) dst[pairs] = static_cast<char16_t>(big_endian ? data[n - 1] << 8 : data[n - 1]);
}

kexo_text_decoder::kexo_text_decoder(builtin form) : builtin_(form) {
  name_ = form == builtin::utf8 ? "UTF-8" : form == builtin::utf16be ? "UTF-16BE" : "UTF-16LE";
  max_bytes_ = form == builtin::utf8 ? 4 : 2;
}

kexo_text_decoder::kexo_text_decoder(const kexo_converter_name& converter, byte_table table)
    : kind_(converter.kind), name_(converter.name), max_bytes_(converter.max_bytes_per_char) {
  if (kind_ == kexo_converter_kind::iconv) {
    iconv_t h = iconv_open("UTF-16LE", converter.name);
    if (h == reinterpret_cast<iconv_t>(-1)) refuse(name_);
    handle_ = h;
  } else if (kind_ == kexo_converter_kind::icu) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = ucnv_open(converter.name, &status);
    if (U_FAILURE(status) || !c) refuse(name_);
    handle_ = c;
  } else {
    refuse(name_.empty() ? std::string("(none)") : name_);
  }
  if (table == byte_table::when_exact && max_bytes_ == 1) build_byte_table();
}

// The table is kept only when it decodes every pair of bytes exactly as the
// converter does: some single-byte encodings (Vietnamese) join a letter and
// the accent that follows it into one character.
void kexo_text_decoder::build_byte_table() {
  std::u16string unit;
  for (unsigned b = 0; b < table_.size(); ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    decode_by_converter(&byte, 1, &unit);
    if (unit.size() != 1) return;
    table_[b] = unit[0];
  }
  std::vector<std::uint8_t> pairs;
  pairs.reserve(2 * 256 * 256);
  for (unsigned first = 0; first < 256; ++first)
    for (unsigned second = 0; second < 256; ++second) {
      pairs.push_back(static_cast<std::uint8_t>(first));
      pairs.push_back(static_cast<std::uint8_t>(second));
    }
  std::u16string whole;
  decode_by_converter(pairs.data(), pairs.size(), &whole);
  if (whole.size() != pairs.size()) return;
  for (std::size_t i = 0; i < pairs.size(); ++i)
    if (whole[i] != table_[pairs[i]]) return;
  by_table_ = true;
  ascii_as_is_ = true;
  for (unsigned b = 0; b < 0x80; ++b)
    if (table_[b] != b) ascii_as_is_ = false;
}

kexo_text_decoder::kexo_text_decoder(const kexo_oracle_set& set)
    : kexo_text_decoder(set.mapping->converter, byte_table::never) {
  form_ = set.mapping->form;
  overrides_ = set.mapping->overrides;
  for (const kexo_byte_override& o : overrides_) override_lead_[o.lead] = true;
}

kexo_text_decoder::~kexo_text_decoder() {
  if (!handle_) return;
  if (kind_ == kexo_converter_kind::iconv) iconv_close(as_iconv(handle_));
  if (kind_ == kexo_converter_kind::icu) ucnv_close(static_cast<UConverter*>(handle_));
}

std::size_t kexo_text_decoder::decode(const std::uint8_t* data, std::size_t n, std::u16string* out) const {
  if (by_table_) {
    decode_by_table(data, n, out);
    return kexo_text_whole;
  }
  out->clear();
  if (n == 0) return kexo_text_whole;
  if (!overrides_.empty()) {
    for (std::size_t i = 0; i < n; ++i)
      if (override_lead_[data[i]]) return decode_with_overrides(data, n, out);
  }
  if (kind_ != kexo_converter_kind::none) return decode_by_converter(data, n, out);
  if (builtin_ == builtin::utf8) return kexo_utf8_to_utf16(data, n, out);
  kexo_utf16_to_utf16(data, n, builtin_ == builtin::utf16be, out);
  return kexo_text_whole;
}

// A table whose ASCII bytes stand for themselves copies ASCII runs whole
// and looks up only the other bytes.
void kexo_text_decoder::decode_by_table(const std::uint8_t* data, std::size_t n, std::u16string* out) const {
  out->resize(n);
  char16_t* dst = out->data();
  std::size_t i = 0;
  while (i < n) {
    if (ascii_as_is_) {
      i += port::widen_ascii_run(data + i, n - i, dst + i);
      if (i == n) break;
    }
    dst[i] = table_[data[i]];
    ++i;
  }
}

std::size_t kexo_text_decoder::decode_by_converter(const std::uint8_t* data, std::size_t n, std::u16string* out) const {
  out->clear();
  if (n == 0) return kexo_text_whole;
  if (kind_ == kexo_converter_kind::iconv) return decode_iconv(data, n, out);
  decode_icu(data, n, out);  // single-byte pages only: an unknown byte is passed on
  return kexo_text_whole;
}

// iconv writes into the string's own storage, grown as needed; a sequence
// it rejects is replaced and skipped one byte at a time. A converter may
// hold back the last character it read until it knows whether an accent
// follows (Vietnamese): that character is flushed out before a replacement
// and at the end, never dropped.
std::size_t kexo_text_decoder::decode_iconv(const std::uint8_t* data, std::size_t n, std::u16string* out) const {
  out->clear();
  return append_iconv(data, n, out);
}

std::size_t kexo_text_decoder::append_iconv(const std::uint8_t* data, std::size_t n, std::u16string* out) const {
  std::size_t replaced = kexo_text_whole;
  iconv_t cd = as_iconv(handle_);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(reinterpret_cast<const char*>(data));
  std::size_t in_left = n;
  std::size_t used = out->size();
  out->resize(used + n + 8);
  // Converts at `used` with at least 8 units of room; null input flushes.
  auto convert = [&](char** src, std::size_t* src_left) {
    if (out->size() - used < 8) out->resize(out->size() * 2);
    char* dst = reinterpret_cast<char*>(out->data() + used);
    std::size_t dst_left = (out->size() - used) * sizeof(char16_t);
    std::size_t rc = iconv(cd, src, src_left, &dst, &dst_left);
    used = out->size() - dst_left / sizeof(char16_t);
    return rc;
  };
  while (in_left > 0) {
    if (convert(&in, &in_left) != static_cast<std::size_t>(-1)) continue;
    if (errno == E2BIG) {
      out->resize(out->size() * 2);
      continue;
    }
    convert(nullptr, nullptr);  // leaves room for the replacement
    // An undefined byte of a single-byte page keeps its value; a broken
    // multi-byte sequence becomes the replacement character.
    if (max_bytes_ != 1 && replaced == kexo_text_whole)
      replaced = static_cast<std::size_t>(reinterpret_cast<const std::uint8_t*>(in) - data);
    (*out)[used++] = max_bytes_ == 1 ? static_cast<char16_t>(static_cast<std::uint8_t>(*in)) : replacement;
    ++in;
    --in_left;
  }
  convert(nullptr, nullptr);
  out->resize(used);
  return replaced;
}

bool kexo_text_decoder::find_override(const std::uint8_t* data, std::size_t length, char16_t* unit) const {
  for (const kexo_byte_override& o : overrides_) {
    if (o.lead != data[0]) continue;
    const bool match = o.trail < 0 ? length == 1 : length == 2 && data[1] == o.trail;
    if (!match) continue;
    *unit = o.unit;
    return true;
  }
  return false;
}

// The text is walked character by character; the runs between corrected
// characters go to the converter whole.
std::size_t kexo_text_decoder::decode_with_overrides(const std::uint8_t* data, std::size_t n,
                                                     std::u16string* out) const {
  out->clear();
  std::size_t replaced = kexo_text_whole;
  auto append_run = [&](std::size_t from, std::size_t to) {
    const std::size_t at = append_iconv(data + from, to - from, out);
    if (at != kexo_text_whole && replaced == kexo_text_whole) replaced = from + at;
  };
  std::size_t run = 0;
  std::size_t i = 0;
  while (i < n) {
    const std::size_t length = kexo_char_length(form_, data + i, n - i);
    char16_t unit = 0;
    if (override_lead_[data[i]] && find_override(data + i, length, &unit)) {
      if (i > run) append_run(run, i);
      // A set whose lone bytes are no character says so by U+FFFD.
      if (unit == replacement && replaced == kexo_text_whole) replaced = i;
      out->push_back(unit);
      run = i + length;
    }
    i += length;
  }
  if (n > run) append_run(run, n);
  return replaced;
}

void kexo_text_decoder::decode_icu(const std::uint8_t* data, std::size_t n, std::u16string* out) const {
  auto* conv = static_cast<UConverter*>(handle_);
  ucnv_reset(conv);
  out->resize(n + 2);
  UErrorCode status = U_ZERO_ERROR;
  auto convert = [&] {
    return ucnv_toUChars(conv, out->data(), static_cast<int32_t>(out->size()), reinterpret_cast<const char*>(data),
                         static_cast<int32_t>(n), &status);
  };
  int32_t len = convert();
  if (status == U_BUFFER_OVERFLOW_ERROR) {  // more units than bytes: once more, sized
    status = U_ZERO_ERROR;
    ucnv_reset(conv);
    out->resize(static_cast<std::size_t>(len) + 1);
    len = convert();
  }
  if (U_FAILURE(status)) len = 0;
  out->resize(static_cast<std::size_t>(len));
}
