// The characters where an Oracle multi-byte set and the table of a similar
// name differ, with the code points Oracle gives them: the arbiter for the
// reader's decoding and the generator's encoding, which are written apart.
// `both_ways`: the generator writes the text as these bytes (false where the
// set has a second form of the text, or the bytes are not a character).
#pragma once

#include <cstdint>
#include <string>

namespace testing_charsets {

struct oracle_charset_case {
  const char* set;  // Oracle's name
  std::uint16_t id;
  std::string bytes;
  std::u16string text;
  bool both_ways;
};

inline const oracle_charset_case oracle_charset_cases[] = {
    // JA16SJIS: 0x00-0x7F are ASCII (SHIFT_JIS: 0x5C yen, 0x7E overline);
    // the JIS forms of wave dash, double bar, minus, cent, pound, not; the
    // vendor rows code page 932 has and SHIFT_JIS lacks; a trail byte 0x5C.
    {"JA16SJIS", 832, "a\\~", u"a\\~", true},
    {"JA16SJIS", 832, "\x81\x60\x81\x61\x81\x7C", u"\u301C\u2016\u2212", true},
    {"JA16SJIS", 832, "\x81\x91\x81\x92\x81\xCA", u"\u00A2\u00A3\u00AC", true},
    {"JA16SJIS", 832, "\x81\x5F\x87\x40\xFA\x40", u"\uFF3C\u2460\u2170", false},
    {"JA16SJIS", 832, "\x83\x5C\x95\x5C", u"\u30BD\u8868", true},
    // JA16SJISTILDE: as JA16SJIS, with the fullwidth forms (code page 932).
    {"JA16SJISTILDE", 838, "a\x81\x48\\a\x81\x48\x81\xCA", u"a\uFF1F\\a\uFF1F\uFFE2", true},
    {"JA16SJISTILDE", 838, "\x81\x60\x81\x61\x81\x7C", u"\uFF5E\u2225\uFF0D", true},
    {"JA16SJISTILDE", 838, "\x81\x91\x81\x92", u"\uFFE0\uFFE1", true},
    // JA16EUC and JA16EUCTILDE: the same six characters in EUC.
    {"JA16EUC", 830, "\\\xA1\xC1\xA1\xC2\xA1\xDD\xA2\xCC", u"\\\u301C\u2016\u2212\u00AC", true},
    {"JA16EUCTILDE", 837, "\\\xA1\xC1\xA1\xC2\xA1\xDD\xA2\xCC", u"\\\uFF5E\u2225\uFF0D\uFFE2", true},
    {"JA16EUCTILDE", 837, "\xA1\xF1\xA1\xF2\xA4\xA2", u"\uFFE0\uFFE1\u3042", true},
    // KO16MSWIN949: code page 949, with the syllables EUC-KR lacks.
    {"KO16MSWIN949", 846, "\x8C\x63\xB0\xA1", u"\uB620\uAC00", true},
    {"KO16MSWIN949", 846, "\xBE\xF8\xC0\xBD", u"\uC5C6\uC74C", true},
    // KO16KSC5601: a strict EUC, a lone 0x80-0xA0 byte is no character.
    {"KO16KSC5601", 840, "\xB0\xA1", u"\uAC00", true},
    {"KO16KSC5601", 840, "\x8C\x63", u"\uFFFDc", false},
    // ZHS16GBK: code page 936, the euro at 0x80; the GBK extension rows.
    {"ZHS16GBK", 852, "\x80\x81\x40\xA1\xA4\xA1\xAA", u"\u20AC\u4E02\u00B7\u2014", true},
    // ZHS32GB18030: four-byte sequences, beyond the BMP too.
    {"ZHS32GB18030", 854, "\x81\x30\x81\x30\x90\x30\x81\x30", u"\u0080\U00010000", true},
    // ZHT16MSWIN950: code page 950 (the euro, the box drawings of row F9).
    {"ZHT16MSWIN950", 867, "\xA3\xE1\xA4\x40", u"\u20AC\u4E00", true},
    {"ZHT16MSWIN950", 867, "\xF9\xF9", u"\u2550", false},
    {"ZHT16BIG5", 865, "\xA4\x40\xA1\x40", u"\u4E00\u3000", true},
};

}  // namespace testing_charsets
