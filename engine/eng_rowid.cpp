/*
 * Converts a row address to 18 base-64 digits and back, most significant digit first; decoding
 * refuses text that encoding could not have produced.
 */
#include "engine/eng_rowid.h"

namespace engine {

namespace {

const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

char* put(char* out, std::uint64_t value, int width) {
  // Twelve digits span 66 bits: at i = 11 the shift would be 66, undefined for a 64-bit value, so
  // that digit is A. Rowid 65 ends in BB.
  for (int i = width - 1; i >= 0; --i) *out++ = alphabet[6 * i >= 64 ? 0 : (value >> (6 * i)) & 63];
  return out;
}

int digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

void encode_rowid(const row_address& a, char (&out)[rowid_length]) {
  put(put(out, static_cast<std::uint64_t>(a.object_id), 6), static_cast<std::uint64_t>(a.rowid), 12);
}

std::string encode_rowid(const row_address& a) {
  char text[rowid_length];
  encode_rowid(a, text);
  // The array has no terminating null, so the length is passed.
  return std::string(text, sizeof text);
}

std::optional<row_address> decode_rowid(std::string_view text) {
  if (text.size() != 18) return std::nullopt;
  std::uint64_t parts[2] = {0, 0};
  for (std::size_t i = 0; i < 18; ++i) {
    int d = digit(text[i]);
    if (d < 0) return std::nullopt;
    std::uint64_t& part = parts[i < 6 ? 0 : 1];
    // Character 7 carries bits 60 to 63, hence below 16.
    if ((i == 6 && d != 0) || (i == 7 && d >= 16)) return std::nullopt;  // beyond 64 bits
    part = (part << 6) | static_cast<std::uint64_t>(d);
  }
  return row_address{static_cast<std::int64_t>(parts[0]), static_cast<std::int64_t>(parts[1])};
}

}  // namespace engine
