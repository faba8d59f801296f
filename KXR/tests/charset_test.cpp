// Character sets: the table of character sets, every named id decoded
// through its converter, the modes, and the text rules.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "KXR/values/kexo_charset.h"
#include "KXR/values/kexo_charset_names.h"
#include "KXR/values/kexo_charset_table.h"
#include "KXR/values/kexo_oracle_sets.h"
#include "TK/tk_excep.h"

namespace {

using bytes_t = std::vector<std::uint8_t>;

std::u16string decode_id(std::uint16_t id, const bytes_t& b) {
  kexo_charset cs;
  cs.set_database(id);
  return cs.to_wide(b.data(), b.size(), false);
}

struct sample {
  bytes_t bytes;
  std::u16string text;
};

// Known bytes of each encoding the table of character sets names, and their characters.
const std::map<std::string, sample>& samples() {
  static const std::map<std::string, sample> table = {
      {"utf-16be", {{0x00, 0x41, 0x20, 0xAC}, u"A€"}},
      {"utf-8", {{0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80}, u"é\U0001F600"}},
      {"dos-720", {{0xE9}, u"\u0644"}},
      {"cp420", {{0xC1}, u"A"}},
      {"iso-8859-6", {{0xC1}, u"\u0621"}},
      {"windows-1256", {{0xC1, 0x80}, u"\u0621€"}},
      {"iso-8859-13", {{0xC1}, u"\u012E"}},
      {"windows-1257", {{0xC1, 0x80}, u"\u012E€"}},
      {"cp775", {{0x80}, u"\u0106"}},
      {"cp863", {{0x80}, u"Ç"}},
      {"iso-8859-14", {{0xA4}, u"\u010A"}},
      {"iso-8859-5", {{0xC1}, u"\u0421"}},
      {"koi8-r", {{0xC1, 0xA4}, u"а╓"}},
      {"koi8-u", {{0xC1, 0xA4}, u"ає"}},
      {"windows-1251", {{0xC1}, u"Б"}},
      {"din_66003", {{0x5B, 0x7E}, u"Äß"}},
      {"cp01141", {{0x4A, 0x9F}, u"Ä€"}},
      {"cp273", {{0x4A, 0x9F}, u"Ä¤"}},
      {"ns_4551-1", {{0x5B}, u"Æ"}},
      {"cp01142", {{0xC0, 0x5A}, u"æ€"}},
      {"ibm277", {{0xC0, 0x5A}, u"æ¤"}},
      {"es", {{0x5B}, u"¡"}},
      {"cp870", {{0xC1}, u"A"}},
      {"iso-8859-2", {{0xC1}, u"Á"}},
      {"windows-1250", {{0x80}, u"€"}},
      {"cp852", {{0xA4}, u"Ą"}},
      {"cp423", {{0xC1}, u"A"}},
      {"iso-8859-7", {{0xC1}, u"Α"}},
      {"windows-1253", {{0xC1, 0x80}, u"Α€"}},
      {"cp851", {{0xA4}, u"Α"}},
      {"cp869", {{0xA4}, u"Α"}},
      {"nf_z_62-010_(1973)", {{0x40}, u"à"}},
      {"cp01147", {{0xC0, 0x9F}, u"é€"}},
      {"cp297", {{0xC0, 0x9F}, u"é¤"}},
      {"it", {{0x7B}, u"à"}},
      {"cp01144", {{0xC0, 0x9F}, u"à€"}},
      {"cp280", {{0xC0, 0x9F}, u"à¤"}},
      {"cp861", {{0xA4}, u"Á"}},
      {"cp424", {{0xC1}, u"A"}},
      {"iso-8859-8-i", {{0xE9}, u"\u05D9"}},
      {"windows-1255", {{0xE9, 0xA4}, u"\u05D9\u20AA"}},
      {"cp862", {{0x80}, u"\u05D0"}},
      {"euc-jp", {{0xA4, 0xA2}, u"あ"}},
      {"shift_jis", {{0x82, 0xA0}, u"あ"}},
      {"euc-kr", {{0xB0, 0xA1}, u"가"}},
      {"cp865", {{0x80}, u"Ç"}},
      {"iso-8859-10", {{0xA4}, u"Ī"}},
      {"iso-8859-4", {{0xC1}, u"Á"}},
      {"cp855", {{0x80}, u"ђ"}},
      {"cp866", {{0x80}, u"А"}},
      {"sen_850200_c", {{0x40}, u"É"}},
      {"cp01143", {{0xC0, 0x5A}, u"ä€"}},
      {"cp278", {{0xC0, 0x5A}, u"ä¤"}},
      {"iso-8859-3", {{0xC1}, u"Á"}},
      {"sen_850200_b", {{0x5B}, u"Ä"}},
      {"tis-620", {{0xC1}, u"\u0E21"}},
      {"cp1026", {{0x5A}, u"Ğ"}},
      {"windows-1254", {{0x80}, u"€"}},
      {"cp857", {{0xE9}, u"Ú"}},
      {"us-ascii", {{0x41}, u"A"}},
      {"cp437", {{0xA4}, u"ñ"}},
      {"windows-1258", {{0x80}, u"€"}},
      {"dec-mcs", {{0xE9}, u"é"}},
      {"ibm1047", {{0xC1, 0x5A}, u"A!"}},
      {"cp01140", {{0x4A, 0x9F}, u"¢€"}},
      {"cp01145", {{0x4A, 0x9F}, u"[€"}},
      {"cp01146", {{0x4A, 0x9F}, u"$€"}},
      {"cp01148", {{0x4A, 0x9F}, u"[€"}},
      {"cp284", {{0xC1}, u"A"}},
      {"cp285", {{0x4A}, u"$"}},
      {"cp037", {{0x4A, 0x9F}, u"¢¤"}},
      {"cp500", {{0x4A}, u"["}},
      {"cp871", {{0x5A}, u"Æ"}},
      {"cp00924", {{0xC1}, u"A"}},
      {"iso-8859-1", {{0xE9}, u"é"}},
      {"iso-8859-15", {{0xA4}, u"€"}},
      {"iso-8859-9", {{0xE9}, u"é"}},
      {"macintosh", {{0x80}, u"Ä"}},
      {"windows-1252", {{0x80, 0xE9}, u"€é"}},
      {"cp850", {{0xE9}, u"Ú"}},
      {"cp00858", {{0xE9}, u"Ú"}},
      {"cp860", {{0x80}, u"Ç"}},
      {"hp-roman8", {{0xC1}, u"ê"}},
      {"jus_i.b1.002", {{0x5B}, u"Š"}},
      {"gbk", {{0xB0, 0xA1}, u"啊"}},
      {"gb18030", {{0xB0, 0xA1}, u"啊"}},
      {"big5", {{0xA4, 0x40}, u"一"}},
      {"big5-hkscs", {{0xA4, 0x40}, u"一"}},
  };
  return table;
}

}  // namespace

// Each row is found by its id and says what the lookups give: its encoding
// opens a converter here, its Oracle name (or, without one, its encoding)
// names it in messages, and a row with Oracle's own mapping is read by it.
TEST(charset_table, every_row_is_what_the_lookups_give) {
  std::set<std::uint32_t> ids;
  for (const auto& row : kexo_charset_rows()) {
    const auto id = static_cast<std::uint16_t>(row.id);
    SCOPED_TRACE(row.id);
    EXPECT_TRUE(ids.insert(row.id).second);
    EXPECT_EQ(kexo_charset_row_of(id), &row);
    EXPECT_EQ(kexo_charset_name(id), std::string_view(row.encoding));
    EXPECT_EQ(charset_to_codepage(id), row.code_page);
    if (*row.encoding) {
      EXPECT_NE(kexo_converter_of(row.encoding).kind, kexo_converter_kind::none);
    } else {
      EXPECT_EQ(row.code_page, 0);
    }
    const std::string expected_label = *row.oracle_name ? std::to_string(id) + " " + row.oracle_name
                                       : *row.encoding  ? std::to_string(id) + " (read as " + row.encoding + ")"
                                                        : std::to_string(id);
    EXPECT_EQ(kexo_charset_label(id), expected_label);
    EXPECT_EQ(kexo_oracle_set_of(id), row.mapping ? &row : nullptr);
  }
  EXPECT_EQ(kexo_charset_row_of(0x1234), nullptr);
  EXPECT_EQ(kexo_charset_label(0x1234), "4660");
}

TEST(charset_table, ids_resolve_to_their_code_pages) {
  std::map<std::uint16_t, std::uint16_t> expected = {
      {1, 20127},   {31, 28591},  {32, 28592},  {33, 28593},  {34, 28594},  {35, 28595},  {36, 28596},
      {37, 28597},  {38, 38598},  {39, 28599},  {45, 1258},   {46, 28605},  {47, 28603},  {51, 21866},
      {152, 866},   {170, 1250},  {171, 1251},  {174, 1253},  {175, 1255},  {177, 1254},  {178, 1252},
      {179, 1257},  {182, 20277}, {196, 20866}, {351, 10000}, {352, 10000}, {558, 720},   {560, 1256},
      {829, 20932}, {830, 20932}, {831, 20932}, {837, 20932}, {832, 932},   {834, 932},   {838, 932},
      {840, 51949}, {846, 51949}, {854, 54936}, {865, 950},   {867, 950},   {871, 65001}, {873, 65001},
  };
  for (const auto& row : kexo_charset_rows()) {
    auto id = static_cast<std::uint16_t>(row.id);
    auto it = expected.find(id);
    EXPECT_EQ(charset_to_codepage(id), it == expected.end() ? 0 : it->second) << id;
  }
  EXPECT_EQ(charset_to_codepage(0x1234), 0);
}

// Every id with a name decodes its known bytes through its own converter,
// including the names glibc lacks (DOS Arabic, the IBM euro pages).
TEST(charset_table, every_named_id_decodes_known_bytes) {
  for (const auto& row : kexo_charset_rows()) {
    if (*row.encoding == 0) continue;
    auto it = samples().find(row.encoding);
    ASSERT_NE(it, samples().end()) << "no sample for " << row.encoding;
    auto id = static_cast<std::uint16_t>(row.id);
    std::u16string text;
    if (kexo_charset_mode_of(id) == kexo_mode_utf16be) {
      kexo_charset cs;
      cs.set_national(id);
      text = cs.to_wide(it->second.bytes.data(), it->second.bytes.size(), true);
    } else {
      text = decode_id(id, it->second.bytes);
    }
    EXPECT_EQ(text, it->second.text) << "id " << row.id << " " << row.encoding;
  }
}

TEST(charset_table, ids_without_a_name_use_the_locale_character_set) {
  EXPECT_EQ(decode_id(557, {'a', 'b'}), u"ab");
  EXPECT_EQ(decode_id(0x1234, {'a', 'b'}), u"ab");
}

TEST(charset_table, a_converter_that_cannot_be_opened_is_refused) {
  try {
    kexo_text_decoder d(kexo_converter_name{kexo_converter_kind::iconv, "NO-SUCH-CHARSET", 1});
    FAIL() << "opened";
  } catch (const tk_exception& e) {
    EXPECT_EQ(e.level, tk_level::ends_operation);
    EXPECT_NE(e.message.find("NO-SUCH-CHARSET"), std::string::npos);
  }
}

TEST(charset_modes, header_ids_give_modes) {
  struct {
    std::uint8_t b0, b1;
    int mode;
    std::uint16_t code_page;
  } cases[] = {
      {0x07, 0xD0, 2, 0},    {0x03, 0x69, 1, 0}, {0x03, 0x67, 1, 0},
      {0x00, 0xB2, 0, 1252}, {0x00, 0x0A, 0, 0}, {0x12, 0x34, 0, 0},
  };
  for (const auto& c : cases) {
    kexo_charset cs;
    EXPECT_EQ(cs.set_database(kexo_charset_id(c.b0, c.b1)), c.mode);
    EXPECT_EQ(cs.code_page(), c.code_page);
  }
}

// The national set used to overwrite the process-wide code page of the
// database set; each set now keeps its own converter.
TEST(charset_modes, national_set_does_not_change_the_database_text) {
  kexo_charset cs;
  cs.set_database(178);
  cs.set_national(31);
  EXPECT_EQ(cs.code_page(), 1252);
  bytes_t euro{0x80};
  EXPECT_EQ(cs.to_wide(euro.data(), 1, false), u"€");
  EXPECT_EQ(cs.to_wide(euro.data(), 1, true), u"\u0080");
}

// cp850 has no Windows code page in the table; its text is still cp850.
TEST(charset_modes, names_without_a_code_page_still_decode_by_their_own_encoding) {
  EXPECT_EQ(decode_id(10, {0x82}), u"é");
  EXPECT_EQ(decode_id(852, {0xB0, 0xA1}), u"啊");
}

TEST(charset_modes, reset_forgets_the_previous_dump) {
  kexo_charset cs;
  cs.set_database(178);
  cs.set_national(871);
  cs.reset();
  EXPECT_EQ(cs.charset_mode(), 0);
  EXPECT_EQ(cs.ncharset_mode(), 2);
  EXPECT_EQ(cs.code_page(), 0);
}

TEST(charset_text, to_wide_stops_at_zero_in_byte_modes) {
  kexo_charset cs;
  cs.set_database(178);
  EXPECT_EQ(cs.to_wide(std::string_view("A\0B", 3)), u"A");
  cs.set_database(873);
  EXPECT_EQ(cs.to_wide(std::string_view("A\0B", 3)), u"A");
  EXPECT_EQ(cs.to_wide(nullptr, 5, false), u"");
}

TEST(charset_text, utf8_decodes_four_byte_characters_and_replaces_bad_bytes) {
  kexo_charset cs;
  cs.set_database(873);
  EXPECT_EQ(cs.to_wide(std::string_view("\xF0\x9F\x98\x80x")), u"\U0001F600x");
  EXPECT_EQ(cs.to_wide(std::string_view("a\xFF"
                                        "b\xC3")),
            u"a\uFFFDb\uFFFD");
  // Oracle's UTF8 writes a supplementary character as two 3-byte surrogates.
  EXPECT_EQ(cs.to_wide(std::string_view("\xED\xA0\xBD\xED\xB8\x80")), u"\U0001F600");
}

TEST(charset_text, utf16be_with_and_without_block_headers) {
  std::u16string out;
  bytes_t ab{0x00, 0x41, 0x00, 0x42};
  utf16be_to_wide(ab.data(), ab.size(), false, &out);
  EXPECT_EQ(out, u"AB");
  bytes_t header{0x06, 0x01, 0xFE, 0x00, 0x04, 0x00, 0x41};
  utf16be_to_wide(header.data(), header.size(), true, &out);
  EXPECT_EQ(out, u"A");
  bytes_t odd{0x00, 0x41, 0x42};
  utf16be_to_wide(odd.data(), odd.size(), false, &out);
  EXPECT_EQ(out, (std::u16string{u'A', char16_t(0x4200)}));
}

TEST(charset_text, block_header_on_the_8132_byte_boundary_is_skipped) {
  bytes_t b(8132, 0);
  for (std::size_t i = 0; i < b.size(); i += 2) b[i + 1] = 'x';
  bytes_t tail{0x06, 0x01, 0xFE, 0x00, 0x04, 0x00, 0x79};
  b.insert(b.end(), tail.begin(), tail.end());
  std::u16string out;
  utf16be_to_wide(b.data(), b.size(), true, &out);
  EXPECT_EQ(out, std::u16string(4066, u'x') + u"y");
  // One byte later the header is not on the boundary and is read as text.
  b.insert(b.begin() + 8132, 0x00);
  utf16be_to_wide(b.data(), b.size(), true, &out);
  EXPECT_EQ(out.substr(4066), u"\u0006\u01FE\u0004y");
}

// A LOB, LONG or XMLTYPE text is read whole: a NUL inside it is a
// character, as in an in-row value (CLOB text used to end at it).
TEST(charset_text, column_text_by_charset_id_keeps_a_nul_inside) {
  kexo_charset cs;
  cs.set_database(873);
  std::u16string out;
  bytes_t be{0x00, 0x41, 0x00, 0x00, 0x00, 0x42};
  cs.column_text(be.data(), be.size(), 2000, false, &out);
  EXPECT_EQ(out, std::u16string(u"A\0B", 3));
  bytes_t le{0x41, 0x00, 0x42, 0x00};
  cs.column_text(le.data(), le.size(), 873, true, &out);
  EXPECT_EQ(out, u"AB");
  cs.column_text(le.data(), le.size(), 2000, true, &out);  // 2000 is always big-endian
  EXPECT_EQ(out, u"\u4100\u4200");
  bytes_t latin{0xE9, 0x00, 0x41};
  cs.column_text(latin.data(), latin.size(), 31, false, &out);
  EXPECT_EQ(out, std::u16string(u"é\0A", 3));
  bytes_t database{0x41, 0x00, 0xC3, 0xA9};
  cs.column_text(database.data(), database.size(), 0, false, &out);
  EXPECT_EQ(out, std::u16string(u"A\0é", 3));
}

// The decoders tell where a value's first byte that is not text of its set
// is, without a second look at the text: valid text (a U+FFFD written as
// such included) answers kexo_text_whole.
TEST(charset_text, the_first_replaced_byte_is_told) {
  struct text_case {
    const char* what;
    std::uint16_t id;
    bytes_t bytes;
    std::size_t replaced_at;
    std::u16string text;
  };
  const std::vector<text_case> cases = {
      {"UTF-8 valid", 873, {0x41, 0xC3, 0xA9}, kexo_text_whole, u"Aé"},
      {"UTF-8 NUL inside", 873, {0x41, 0x00, 0x42}, kexo_text_whole, std::u16string(u"A\0B", 3)},
      {"UTF-8 U+FFFD written", 873, {0xEF, 0xBF, 0xBD}, kexo_text_whole, u"\uFFFD"},
      {"UTF-8 broken pair", 873, {0x41, 0xC3, 0x28, 0x42}, 1, u"A\uFFFD(B"},
      {"UTF-8 lone lead byte", 871, {0x41, 0x42, 0xFF}, 2, u"AB\uFFFD"},
      {"UTF-8 two faults", 873, {0xFF, 0x41, 0xFE}, 0, u"\uFFFDA\uFFFD"},
      {"GBK cut pair", 852, {0x41, 0x81}, 1, u"A\uFFFD"},
      {"GBK valid pair", 852, {0xB0, 0xA1}, kexo_text_whole, u"啊"},
      {"Shift-JIS with a corrected character", 832, {0x81, 0x60, 0x81}, 2, u"\u301C\uFFFD"},
      {"KSC5601 lone byte", 840, {0x41, 0x85, 0x42}, 1, u"A\uFFFDB"},
      {"single-byte page", 178, {0x41, 0x81}, kexo_text_whole, u"A\u0081"},
  };
  for (const text_case& c : cases) {
    SCOPED_TRACE(c.what);
    kexo_charset cs;
    cs.set_database(c.id);
    std::u16string out;
    EXPECT_EQ(cs.value_to_wide(c.bytes.data(), c.bytes.size(), false, &out), c.replaced_at);
    EXPECT_EQ(out, c.text);
    EXPECT_EQ(cs.column_text(c.bytes.data(), c.bytes.size(), 0, false, &out), c.replaced_at);
    EXPECT_EQ(out, c.text);
  }
}

// A column without its own id (classic LONG) used to be decoded with the
// locale's character set; it is in the dump's database character set.
TEST(charset_text, column_without_an_id_uses_the_database_set) {
  kexo_charset cs;
  cs.set_database(178);
  std::u16string out;
  bytes_t euro{0x80};
  cs.column_text(euro.data(), euro.size(), 0, false, &out);
  EXPECT_EQ(out, u"€");
}

// Every single-byte set that decodes by table gives exactly the converter's
// text: each byte pair, and bytes the set leaves undefined.
TEST(charset_decode_by_table, matches_the_converter_for_every_single_byte_set) {
  bytes_t text;
  for (unsigned first = 1; first < 256; ++first)
    for (unsigned second = 1; second < 256; second += 3) {
      text.push_back(static_cast<std::uint8_t>(first));
      text.push_back(static_cast<std::uint8_t>(second));
    }
  int by_table = 0;
  for (const auto& row : kexo_charset_rows()) {
    kexo_converter_name converter = kexo_converter_of(row.encoding);
    if (converter.kind == kexo_converter_kind::none || converter.max_bytes_per_char != 1) continue;
    kexo_text_decoder fast(converter);
    kexo_text_decoder reference(converter, kexo_text_decoder::byte_table::never);
    EXPECT_FALSE(reference.decodes_by_table());
    by_table += fast.decodes_by_table();
    std::u16string got, expected;
    fast.decode(text.data(), text.size(), &got);
    reference.decode(text.data(), text.size(), &expected);
    EXPECT_EQ(got, expected) << row.encoding;
  }
  EXPECT_GT(by_table, 80);
}

// ASCII runs are copied many bytes at a time where the set keeps ASCII as
// it is: a byte above 0x7F anywhere in a long run, and sets whose ASCII
// bytes mean something else (EBCDIC), still give the converter's text. The
// string decoded into held a longer text before.
TEST(charset_decode_by_table, long_ascii_runs_match_the_converter) {
  std::vector<bytes_t> texts;
  for (std::size_t at : {0, 7, 8, 15, 16, 17, 24, 31, 32, 40}) {
    bytes_t text;
    for (std::size_t i = 0; i < 41; ++i) text.push_back(static_cast<std::uint8_t>(i == at ? 0xE9 : 'A' + i % 26));
    texts.push_back(text);
  }
  texts.push_back(bytes_t(19, ' '));
  int checked = 0;
  for (const auto& row : kexo_charset_rows()) {
    kexo_converter_name converter = kexo_converter_of(row.encoding);
    if (converter.kind == kexo_converter_kind::none || converter.max_bytes_per_char != 1) continue;
    kexo_text_decoder fast(converter);
    if (!fast.decodes_by_table()) continue;
    kexo_text_decoder reference(converter, kexo_text_decoder::byte_table::never);
    for (const auto& text : texts) {
      std::u16string got(64, u'#'), expected;
      fast.decode(text.data(), text.size(), &got);
      reference.decode(text.data(), text.size(), &expected);
      EXPECT_EQ(got, expected) << row.encoding;
    }
    ++checked;
  }
  EXPECT_GT(checked, 80);
}

// UTF-16 of either byte order, of lengths on both sides of the steps the
// copy takes, an odd last byte included, appended to what the string holds.
TEST(charset_text, utf16_of_any_length_and_either_order) {
  for (std::size_t n : {0, 1, 2, 15, 16, 17, 33, 64, 65}) {
    bytes_t bytes;
    for (std::size_t i = 0; i < n; ++i) bytes.push_back(static_cast<std::uint8_t>(0x20 + i * 7));
    for (bool big_endian : {true, false}) {
      std::u16string expected = u"<";
      for (std::size_t i = 0; i < n; i += 2) {
        const unsigned first = bytes[i];
        const unsigned second = i + 1 < n ? bytes[i + 1] : 0;
        expected += static_cast<char16_t>(big_endian ? first << 8 | second : second << 8 | first);
      }
      std::u16string got = u"<";
      kexo_utf16_to_utf16(bytes.data(), bytes.size(), big_endian, &got);
      EXPECT_EQ(got, expected) << n << (big_endian ? " big-endian" : " little-endian");
    }
  }
}

// Vietnamese joins a letter and the accent after it: no table for it.
TEST(charset_decode_by_table, a_set_that_joins_letter_and_accent_keeps_its_converter) {
  kexo_text_decoder cp1258(kexo_converter_of("windows-1258"));
  EXPECT_FALSE(cp1258.decodes_by_table());
  EXPECT_EQ(decode_id(45, {0x41, 0xEC, 0x42}), u"\u00C1B");
  EXPECT_EQ(decode_id(45, {0x41, 0xEC}), u"\u00C1");
  kexo_text_decoder cp1252(kexo_converter_of("windows-1252"));
  EXPECT_TRUE(cp1252.decodes_by_table());
  EXPECT_EQ(decode_id(178, {0x80, 0x81, 0x41}), u"€\u0081A");  // 0x81 is undefined
}

TEST(charset_modes, longest_character_is_resolved_when_a_set_is_opened) {
  struct {
    std::uint16_t id;
    bool national;
    int longest;
  } cases[] = {
      {178, false, 1}, {871, false, 3},    {873, false, 4}, {832, false, 2}, {854, false, 4}, {833, false, 4},
      {557, false, 1}, {0x1234, false, 4}, {2000, true, 2}, {871, true, 3},  {31, true, 1},
  };
  for (const auto& c : cases) {
    kexo_charset cs;
    if (c.national) cs.set_national(c.id);
    else cs.set_database(c.id);
    EXPECT_EQ(cs.max_bytes_per_char(c.national), c.longest) << c.id;
  }
  kexo_charset cs;
  cs.set_database(873);
  cs.set_national(871);
  cs.reset();
  EXPECT_EQ(cs.max_bytes_per_char(false), 1);
  EXPECT_EQ(cs.max_bytes_per_char(true), 2);
}

TEST(charset_text, utf8_runs_of_ascii_and_utf16_of_either_order) {
  kexo_charset cs;
  cs.set_database(873);
  EXPECT_EQ(cs.to_wide(std::string_view("plain ascii \xC3\xA9 more \xE2\x82\xAC end")), u"plain ascii é more € end");
  std::u16string out = u"kept ";
  bytes_t le{0x41, 0x00, 0xAC, 0x20, 0x42};
  kexo_utf16_to_utf16(le.data(), le.size(), false, &out);
  EXPECT_EQ(out, u"kept A€\u0042");
}

// The Vietnamese converter holds back each letter until it sees whether an
// accent follows; the last letter of every value used to be lost, and the
// letter before an undefined byte too.
TEST(charset_text, vietnamese_text_keeps_its_last_letter) {
  EXPECT_EQ(decode_id(45, {'A', 'B'}), u"AB");
  EXPECT_EQ(decode_id(45, {'x'}), u"x");
  EXPECT_EQ(decode_id(45, {'A', 0x81, 'B'}), u"A\u0081B");  // 0x81 is undefined
  EXPECT_EQ(decode_id(45, {0x61, 0xEC, 0x81}), u"\u00E1\u0081");
}
