#include "KXR/values/kexo_oracle_sets.h"

#include <algorithm>
#include <array>

namespace {

// JA16SJIS and JA16EUC map these six characters to the JIS code points
// (wave dash, double vertical line, minus, cent, pound, not); code page 932
// and the TILDE sets to their fullwidth forms.
constexpr kexo_byte_override ja16sjis[] = {
    {0x81, 0x60, u'\u301C'}, {0x81, 0x61, u'\u2016'}, {0x81, 0x7C, u'\u2212'},
    {0x81, 0x91, u'\u00A2'}, {0x81, 0x92, u'\u00A3'}, {0x81, 0xCA, u'\u00AC'},
};
constexpr kexo_byte_override ja16sjisyen[] = {
    {0x5C, -1, u'\u00A5'},
    {0x81, 0x60, u'\u301C'}, {0x81, 0x61, u'\u2016'}, {0x81, 0x7C, u'\u2212'},
    {0x81, 0x91, u'\u00A2'}, {0x81, 0x92, u'\u00A3'}, {0x81, 0xCA, u'\u00AC'},
};
constexpr kexo_byte_override ja16euctilde[] = {
    {0xA1, 0xC1, u'\uFF5E'}, {0xA1, 0xC2, u'\u2225'}, {0xA1, 0xDD, u'\uFF0D'},
    {0xA1, 0xF1, u'\uFFE0'}, {0xA1, 0xF2, u'\uFFE1'}, {0xA2, 0xCC, u'\uFFE2'},
};
constexpr kexo_byte_override ja16eucyen[] = {{0x5C, -1, u'\u00A5'}};

// KO16KSC5601 is a strict EUC: a byte 0x80-0xA0 or 0xFF standing alone is
// no character (glibc's EUC-KR passes it through as a C1 control).
constexpr auto ko16ksc5601 = [] {
  std::array<kexo_byte_override, 0xA0 - 0x80 + 2> table{};
  std::size_t k = 0;
  for (unsigned b = 0x80; b <= 0xA0; ++b) table[k++] = {static_cast<std::uint8_t>(b), -1, u'\uFFFD'};
  table[k] = {0xFF, -1, u'\uFFFD'};
  return table;
}();

constexpr kexo_converter_name cp932{kexo_converter_kind::iconv, "CP932", 2};
constexpr kexo_converter_name euc_jp{kexo_converter_kind::iconv, "EUC-JP", 3};

constexpr kexo_oracle_set sets[] = {
    {831, "JA16EUCYEN", euc_jp, kexo_char_form::euc_jp, ja16eucyen},
    {832, "JA16SJIS", cp932, kexo_char_form::shift_jis, ja16sjis},
    {834, "JA16SJISYEN", cp932, kexo_char_form::shift_jis, ja16sjisyen},
    {837, "JA16EUCTILDE", euc_jp, kexo_char_form::euc_jp, ja16euctilde},
    {838, "JA16SJISTILDE", cp932, kexo_char_form::shift_jis, {}},
    {840, "KO16KSC5601", {kexo_converter_kind::iconv, "EUC-KR", 2}, kexo_char_form::euc, ko16ksc5601},
    {846, "KO16MSWIN949", {kexo_converter_kind::iconv, "CP949", 2}, kexo_char_form::single, {}},
    {867, "ZHT16MSWIN950", {kexo_converter_kind::iconv, "CP950", 2}, kexo_char_form::single, {}},
};

}  // namespace

const kexo_oracle_set* kexo_oracle_set_of(std::uint16_t id) {
  auto it = std::find_if(std::begin(sets), std::end(sets), [id](const kexo_oracle_set& s) { return s.id == id; });
  return it == std::end(sets) ? nullptr : &*it;
}

std::size_t kexo_char_length(kexo_char_form form, const std::uint8_t* data, std::size_t n) {
  if (n == 0) return 0;
  const std::uint8_t b = data[0];
  std::size_t length = 1;
  switch (form) {
    case kexo_char_form::single: break;
    case kexo_char_form::shift_jis: length = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) ? 2 : 1; break;
    case kexo_char_form::euc_jp: length = b == 0x8F ? 3 : (b == 0x8E || (b >= 0xA1 && b <= 0xFE)) ? 2 : 1; break;
    case kexo_char_form::euc: length = b >= 0xA1 && b <= 0xFE ? 2 : 1; break;
  }
  return std::min(length, n);
}
