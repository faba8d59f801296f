#include "port/sys/codepage.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <bit>
#include <cerrno>
#include <cstring>

#include "port/sys/ascii_run.h"

namespace port {
namespace {

constexpr char32_t replacement = 0xFFFD;

// Writes the UTF-8 form of `c` at `dst` (room for four bytes); returns the
// byte after it.
char* write_utf8(char* dst, char32_t c) {
  if (c < 0x80) {
    *dst++ = static_cast<char>(c);
    return dst;
  }
  if (c < 0x800) {
    *dst++ = static_cast<char>(0xC0 | (c >> 6));
  } else if (c < 0x10000) {
    *dst++ = static_cast<char>(0xE0 | (c >> 12));
    *dst++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  } else {
    *dst++ = static_cast<char>(0xF0 | (c >> 18));
    *dst++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *dst++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  }
  *dst++ = static_cast<char>(0x80 | (c & 0x3F));
  return dst;
}

// Bytes in the UTF-8 sequence led by `lead`; 0 for a byte that cannot lead.
int sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The range of the byte after `lead`: narrower than 0x80..0xBF for the leads
// whose full range would give overlong forms, surrogates or code points
// above U+10FFFF, so that such a sequence fails at its second byte.
struct byte_range {
  unsigned char low, high;
};
byte_range second_byte_range(unsigned char lead, utf8_surrogates surrogates) {
  switch (lead) {
    case 0xE0: return {0xA0, 0xBF};
    case 0xED: return surrogates == utf8_surrogates::keep ? byte_range{0x80, 0xBF} : byte_range{0x80, 0x9F};
    case 0xF0: return {0x90, 0xBF};
    case 0xF4: return {0x80, 0x8F};
    default: return {0x80, 0xBF};
  }
}

// Decodes the sequence at text[i], a byte of 0x80 or more; advances i past
// it, or past its maximal ill-formed subpart and answers U+FFFD.
char32_t next_sequence(const unsigned char* text, std::size_t n, std::size_t& i, utf8_surrogates surrogates) {
  const unsigned char lead = text[i++];
  const int length = sequence_length(lead);
  if (length == 0) return replacement;
  const byte_range second = second_byte_range(lead, surrogates);
  char32_t c = lead & (0x7F >> length);
  for (int k = 1; k < length; ++k, ++i) {
    const byte_range range = k == 1 ? second : byte_range{0x80, 0xBF};
    if (i >= n || text[i] < range.low || text[i] > range.high) return replacement;
    c = (c << 6) | (text[i] & 0x3F);
  }
  return c;
}

bool is_utf8_name(const std::string& charset) {
  std::string n;
  for (char ch : charset)
    if (ch != '-' && ch != '_') n += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return n == "UTF8";
}

const char* host_utf16() { return std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE"; }

// An iconv descriptor that closes itself.
class converter {
 public:
  converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw codepage_error(std::string("Unknown character set: ") + (std::strcmp(to, host_utf16()) == 0 ? from : to));
  }
  ~converter() { iconv_close(cd_); }
  converter(const converter&) = delete;
  converter& operator=(const converter&) = delete;
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

}  // namespace

std::string utf16_to_utf8(std::u16string_view text) {
  std::string out;
  append_utf16_bytes_as_utf8(reinterpret_cast<const unsigned char*>(text.data()), text.size(), &out);
  return out;
}

void append_utf16_bytes_as_utf8(const unsigned char* bytes, std::size_t units, std::string* out) {
  auto unit_at = [bytes](std::size_t i) {
    char16_t unit;
    std::memcpy(&unit, bytes + 2 * i, sizeof unit);
    return unit;
  };
  // ASCII runs one byte a unit, written in place; from the first other unit
  // on, each takes at most three bytes (a pair four), room made once.
  const std::size_t start = out->size();
  out->resize(start + units);
  char* dst = out->data() + start;
  std::size_t i = 0;
  for (char16_t unit; i < units && (unit = unit_at(i)) < 0x80; ++i) dst[i] = static_cast<char>(unit);
  if (i == units) return;
  out->resize(start + i + 3 * (units - i));
  char* const first = out->data() + start;
  dst = first + i;
  for (; i < units; ++i) {
    char32_t c = unit_at(i);
    if (c < 0x80) {
      *dst++ = static_cast<char>(c);
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && unit_at(i + 1) >= 0xDC00 && unit_at(i + 1) <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit_at(i + 1) - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = replacement;
    }
    dst = write_utf8(dst, c);
  }
  out->resize(start + static_cast<std::size_t>(dst - first));
}

void append_utf8_as_utf16(const unsigned char* text, std::size_t n, std::u16string* out, utf8_surrogates surrogates,
                          std::size_t* first_replaced) {
  // Every unit takes at least one byte (a pair takes four): n units is room
  // enough, written in place and cut to what was written.
  const std::size_t start = out->size();
  out->resize(start + n);
  char16_t* dst = out->data() + start;
  std::size_t i = 0;
  std::size_t used = 0;
  while (i < n) {
    if (text[i] < 0x80) {
      const std::size_t run = widen_ascii_run(text + i, n - i, dst + used);
      i += run;
      used += run;
      continue;
    }
    // The common well-formed 2- and 3-byte forms at once; every other
    // sequence (and every ill-formed one) by the rules of next_sequence.
    const unsigned char lead = text[i];
    if (lead >= 0xC2 && lead <= 0xDF && i + 1 < n && (text[i + 1] & 0xC0) == 0x80) {
      dst[used++] = static_cast<char16_t>((lead & 0x1F) << 6 | (text[i + 1] & 0x3F));
      i += 2;
      continue;
    }
    if (lead >= 0xE1 && lead <= 0xEF && lead != 0xED && i + 2 < n && (text[i + 1] & 0xC0) == 0x80 &&
        (text[i + 2] & 0xC0) == 0x80) {
      dst[used++] = static_cast<char16_t>((lead & 0x0F) << 12 | (text[i + 1] & 0x3F) << 6 | (text[i + 2] & 0x3F));
      i += 3;
      continue;
    }
    const std::size_t at = i;
    const char32_t c = next_sequence(text, n, i, surrogates);
    // U+FFFD written as itself (EF BF BD) replaces nothing.
    if (c == replacement && first_replaced && *first_replaced == static_cast<std::size_t>(-1) &&
        !(i - at == 3 && text[at] == 0xEF))
      *first_replaced = at;
    if (c < 0x10000) {
      dst[used++] = static_cast<char16_t>(c);
    } else {
      dst[used++] = static_cast<char16_t>(0xD800 | ((c - 0x10000) >> 10));
      dst[used++] = static_cast<char16_t>(0xDC00 | ((c - 0x10000) & 0x3FF));
    }
  }
  out->resize(start + used);
}

std::u16string utf8_to_utf16(std::string_view text) {
  std::u16string out;
  append_utf8_as_utf16(reinterpret_cast<const unsigned char*>(text.data()), text.size(), &out);
  return out;
}

std::string ansi_charset() {
  static const std::string charset = [] {
    std::string name = "UTF-8";
    if (locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0))) {
      name = nl_langinfo_l(CODESET, loc);
      freelocale(loc);
    }
    // The plain C locale names ASCII; narrow text is UTF-8 then.
    if (name.empty() || name == "ANSI_X3.4-1968" || name == "ASCII") name = "UTF-8";
    return name;
  }();
  return charset;
}

std::string charset_of_code_page(int code_page) {
  switch (code_page) {
    case -1: return ansi_charset();
    case 65001: return "UTF-8";
    case 20127: return "ASCII";
    case 932: return "CP932";
    case 936: return "GBK";
    case 949: return "CP949";
    case 950: return "BIG5";
    case 874: return "CP874";
    default: break;
  }
  if (code_page >= 28591 && code_page <= 28599) return "ISO-8859-" + std::to_string(code_page - 28590);
  return "CP" + std::to_string(code_page);
}

std::u16string decode(std::string_view bytes, const std::string& charset) {
  if (is_utf8_name(charset)) return utf8_to_utf16(bytes);
  converter cv(host_utf16(), charset.c_str());
  std::u16string out(bytes.size() * 2 + 4, u'\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char* dst = reinterpret_cast<char*>(out.data());
  std::size_t dst_left = out.size() * sizeof(char16_t);
  while (in_left > 0) {
    if (iconv(cv.get(), &in, &in_left, &dst, &dst_left) != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) break;  // cannot happen: room for two units per byte
    // A byte the code page leaves undefined (or a cut sequence) keeps its value.
    const char16_t unit = static_cast<unsigned char>(*in);
    std::memcpy(dst, &unit, sizeof unit);
    dst += sizeof unit;
    dst_left -= sizeof unit;
    ++in;
    --in_left;
    iconv(cv.get(), nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(out.size() - dst_left / sizeof(char16_t));
  return out;
}

std::string encode(std::u16string_view text, const std::string& charset, bool* lossless) {
  if (lossless) *lossless = true;
  if (is_utf8_name(charset)) return utf16_to_utf8(text);
  converter cv(charset.c_str(), host_utf16());
  std::string out;
  char* in = reinterpret_cast<char*>(const_cast<char16_t*>(text.data()));
  std::size_t in_left = text.size() * sizeof(char16_t);
  char buffer[4096];
  while (true) {
    char* dst = buffer;
    std::size_t dst_left = sizeof buffer;
    const std::size_t rc = iconv(cv.get(), &in, &in_left, &dst, &dst_left);
    out.append(buffer, dst - buffer);
    if (rc != static_cast<std::size_t>(-1) && in_left == 0) break;
    if (rc == static_cast<std::size_t>(-1) && errno == E2BIG) continue;
    if (in_left == 0) break;
    // A character the target cannot hold (or a lone surrogate).
    if (lossless) *lossless = false;
    out += '?';
    char16_t unit;
    std::memcpy(&unit, in, sizeof unit);
    std::size_t skip = sizeof unit;
    if (unit >= 0xD800 && unit <= 0xDBFF && in_left >= 2 * sizeof unit) skip *= 2;
    in += skip;
    in_left -= skip;
    iconv(cv.get(), nullptr, nullptr, nullptr, nullptr);
  }
  // Flush a shift state.
  char* dst = buffer;
  std::size_t dst_left = sizeof buffer;
  iconv(cv.get(), nullptr, nullptr, &dst, &dst_left);
  out.append(buffer, dst - buffer);
  return out;
}

}  // namespace port
