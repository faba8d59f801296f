// The classic export header.
#include "KXR/classic/kexo_header.h"

#include <cctype>

#include "KXR/kexo_search.h"
#include "KXR/kexo_stream.h"

bool scan_export_version(std::string_view word, int& version) {
  constexpr std::string_view prefix = "EXPORT:V";
  if (word.substr(0, prefix.size()) != prefix) return false;
  // A sign takes one of the two characters: "EXPORT:V-12" gives -1, and "EXPORT:V11.02" gives 11.
  std::string_view field = word.substr(prefix.size(), 2);  // "%02d": at most two characters
  bool negative = false;
  std::size_t i = 0;
  if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
  // A lone sign or an empty field fails here, before `version` is written, so the caller's value
  // stays as it was.
  if (i >= field.size() || !std::isdigit(static_cast<unsigned char>(field[i]))) return false;
  int value = 0;
  for (; i < field.size() && std::isdigit(static_cast<unsigned char>(field[i])); ++i)
    value = value * 10 + (field[i] - '0');
  version = negative ? -value : value;
  return true;
}

std::optional<kexo_dump_version> find_export_version(kexo_stream& stream) {
  for (int i = 0; i < 5; ++i) {
    std::string word = stream.read_word();
    int version = 0;
    if (!scan_export_version(word, version)) continue;
    // Zero ends the search at once; the words left of the five are not tried.
    if (version == 0) return std::nullopt;
    return kexo_dump_version::classic(version, std::move(word));
  }
  return std::nullopt;
}

std::string without_first_char(const std::string& word) { return word.empty() ? word : word.substr(1); }

bool read_classic_binary_header(kexo_stream& stream, kexo_binary_header& out) {
  std::int64_t pos = 0;
  for (int i = 0; i < 5; ++i)
    if (!seek_to_symbols(stream, "\n", pos)) return false;
  std::uint16_t unused = 0;
  // Taken before the reads below, while the stream still stands at the unused word: from offset
  // 100 this gives 102.
  out.charset_id_at = stream.tell() + 2;
  if (!stream.read_u16be(unused) || !stream.read_u16be(out.charset_id) || !stream.read_u16be(out.ncharset_id) ||
      !stream.read_u16be(out.multipart_word))
    return false;
  // Any other word, not just 0x0020, ends the header here and leaves `first_dump_length` as the
  // caller passed it.
  if (out.multipart_word != kexo_multipart_dump) return true;
  if (!stream.read_i64be(out.first_dump_length)) return false;
  // The stream is now past the length field, so with the unused word at 100, 115 is refused and
  // 116 accepted.
  return out.first_dump_length == 0 || out.first_dump_length >= stream.tell();
}
