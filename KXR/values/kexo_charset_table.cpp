/*
 * Holds the character-set facts as compile-time data and answers lookups by id or by encoding
 * name. An id goes by binary search to its row, which gives the encoding name, the code page and,
 * for some multi-byte sets, a pointer to a mapping with its own converter and replacement
 * characters. An encoding name takes a second path, first through the aliases and then through the
 * rows. The definitions build on one another from the top down: override lists, converters,
 * mappings, rows, aliases. All of it is constant with static storage, so the pointers and views
 * handed out stay valid for the whole run.
 */
#include "KXR/values/kexo_charset_table.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// JA16SJIS and JA16EUC map these six characters to the JIS code points
// (wave dash, double vertical line, minus, cent, pound, not); code page 932
// and the TILDE sets to their fullwidth forms.
constexpr kexo_byte_override ja16sjis_overrides[] = {
    {0x81, 0x60, u'\u301C'}, {0x81, 0x61, u'\u2016'}, {0x81, 0x7C, u'\u2212'},
    {0x81, 0x91, u'\u00A2'}, {0x81, 0x92, u'\u00A3'}, {0x81, 0xCA, u'\u00AC'},
};
// A mapping holds a single span of overrides, so the six pairs of ja16sjis_overrides are repeated
// here beside the yen sign, and a change to one of those pairs belongs in both lists. The byte
// 0x5C can also be the second byte of a Shift_JIS character, such as 0x95 0x5C, so its entry holds
// for a whole one-byte character and not for any 0x5C in the data.
constexpr kexo_byte_override ja16sjisyen_overrides[] = {
    {0x5C, -1, u'\u00A5'},   {0x81, 0x60, u'\u301C'}, {0x81, 0x61, u'\u2016'}, {0x81, 0x7C, u'\u2212'},
    {0x81, 0x91, u'\u00A2'}, {0x81, 0x92, u'\u00A3'}, {0x81, 0xCA, u'\u00AC'},
};
// The same six characters as in ja16sjis_overrides, at their EUC positions and mapped the other
// way. For example 0xA1 0xC1 is row 1, cell 33 of JIS X 0208 (0xA1 - 0xA0 and 0xC1 - 0xA0), which
// Shift_JIS writes as 0x81 0x60; there the override gives U+301C, here U+FF5E. The directions
// differ because CP932 starts from the fullwidth forms and EUC-JP from the JIS ones.
constexpr kexo_byte_override ja16euctilde_overrides[] = {
    {0xA1, 0xC1, u'\uFF5E'}, {0xA1, 0xC2, u'\u2225'}, {0xA1, 0xDD, u'\uFF0D'},
    {0xA1, 0xF1, u'\uFFE0'}, {0xA1, 0xF2, u'\uFFE1'}, {0xA2, 0xCC, u'\uFFE2'},
};
// One entry is enough: JA16EUC has no mapping in rows and takes the EUC-JP table as it is, and
// this set departs from it just in reading 0x5C as the yen sign instead of a backslash.
constexpr kexo_byte_override ja16eucyen_overrides[] = {{0x5C, -1, u'\u00A5'}};

// KO16KSC5601 is a strict EUC: a byte 0x80-0xA0 or 0xFF standing alone is
// no character (glibc's EUC-KR passes it through as a C1 control).
constexpr auto ko16ksc5601_overrides = [] {
  // Bytes 0x80 to 0xA0 inclusive make 0xA0 - 0x80 + 1 = 33 entries and 0xFF one more, so 34 in
  // all. The size and the loop bounds must change together: a write past the end is not a constant
  // expression and stops the build, but an array left too large compiles and ends in zeroed
  // entries, which would read as an override of the bytes 0x00 0x00.
  std::array<kexo_byte_override, 0xA0 - 0x80 + 2> table{};
  std::size_t k = 0;
  for (unsigned b = 0x80; b <= 0xA0; ++b) table[k++] = {static_cast<std::uint8_t>(b), -1, u'\uFFFD'};
  // After the loop k is 33, the last index. 0xFF stands apart from the range because the bytes
  // between, 0xA1 to 0xFE, lead two-byte characters.
  table[k] = {0xFF, -1, u'\uFFFD'};
  return table;
}();

// The three Shift_JIS mappings share this converter. It takes the place of SHIFT_JIS, which the
// alias table gives for the encoding name of the same rows, so a caller that goes by name alone
// gets a different table from one that follows the mapping.
constexpr kexo_converter_name cp932{kexo_converter_kind::iconv, "CP932", 2};
// Three bytes, because a character led by 0x8F has two more after it. The euc-jp alias gives the
// same name and length, so the ids without a mapping (829, 830) and those with one (831, 837)
// start from the same table.
constexpr kexo_converter_name euc_jp{kexo_converter_kind::iconv, "EUC-JP", 3};

// A mapping keeps a span, not a copy, of its override list, so the list needs static storage,
// which the constexpr arrays at namespace scope have. The rows in turn hold the address of a
// mapping, which is why each one is a named object.
constexpr kexo_oracle_mapping ja16eucyen{euc_jp, kexo_char_form::euc_jp, ja16eucyen_overrides};
constexpr kexo_oracle_mapping ja16sjis{cp932, kexo_char_form::shift_jis, ja16sjis_overrides};
constexpr kexo_oracle_mapping ja16sjisyen{cp932, kexo_char_form::shift_jis, ja16sjisyen_overrides};
constexpr kexo_oracle_mapping ja16euctilde{euc_jp, kexo_char_form::euc_jp, ja16euctilde_overrides};
// The empty override list does not make this mapping redundant. With a null pointer in its row, id
// 838 would be decoded by the converter of its encoding name, SHIFT_JIS; the mapping selects
// CP932, whose fullwidth forms are already the ones this set wants.
constexpr kexo_oracle_mapping ja16sjistilde{cp932, kexo_char_form::shift_jis, {}};
// In the euc form the bytes 0x80-0xA0 and 0xFF lead nothing, so they come up as one-byte
// characters and match the one-byte overrides, while 0xA1-0xFE take the byte after them.
constexpr kexo_oracle_mapping ko16ksc5601{
    {kexo_converter_kind::iconv, "EUC-KR", 2}, kexo_char_form::euc, ko16ksc5601_overrides};
// Row 846 has the encoding name euc-kr, which by itself opens EUC-KR. This mapping is there for
// its converter: CP949 keeps the EUC-KR characters and adds further Hangul syllables.
constexpr kexo_oracle_mapping ko16mswin949{{kexo_converter_kind::iconv, "CP949", 2}, kexo_char_form::single, {}};
// Ids 865 and 867 share the encoding name big5 and the code page 950. This mapping tells them
// apart: 865 opens BIG5 through the alias table, 867 opens CP950.
constexpr kexo_oracle_mapping zht16mswin950{{kexo_converter_kind::iconv, "CP950", 2}, kexo_char_form::single, {}};

// Oracle character sets. The code page is the Windows code page of the
// encoding's name, where Windows names it so.
// clang-format off
constexpr kexo_charset_row rows[] = {
    // id  Oracle's name    encoding              code page  Oracle's own mapping
    {1,    "US7ASCII",      "us-ascii",           20127, nullptr},
    {2,    "WE8DEC",        "dec-mcs",            0,     nullptr},
    {3,    "",              "",                   0,     nullptr},
    {4,    "",              "cp437",              0,     nullptr},
    {5,    "",              "cp037",              0,     nullptr},
    {6,    "",              "cp500",              0,     nullptr},
    {7,    "",              "cp01140",            0,     nullptr},
    {8,    "",              "cp285",              0,     nullptr},
    {9,    "",              "cp01146",            0,     nullptr},
    {10,   "WE8PC850",      "cp850",              0,     nullptr},
    {11,   "",              "din_66003",          0,     nullptr},
    {12,   "",              "nf_z_62-010_(1973)", 0,     nullptr},
    {13,   "",              "",                   0,     nullptr},
    {14,   "",              "es",                 0,     nullptr},
    {15,   "",              "sen_850200_b",       0,     nullptr},
    {16,   "",              "",                   0,     nullptr},
    {17,   "",              "it",                 0,     nullptr},
    {18,   "",              "",                   0,     nullptr},
    {19,   "",              "",                   0,     nullptr},
    {20,   "",              "jus_i.b1.002",       0,     nullptr},
    {21,   "",              "",                   0,     nullptr},
    {22,   "",              "",                   0,     nullptr},
    {23,   "",              "",                   0,     nullptr},
    {25,   "",              "",                   0,     nullptr},
    {27,   "",              "cp01148",            0,     nullptr},
    {28,   "",              "cp00858",            0,     nullptr},
    {31,   "WE8ISO8859P1",  "iso-8859-1",         28591, nullptr},
    {32,   "EE8ISO8859P2",  "iso-8859-2",         28592, nullptr},
    {33,   "",              "iso-8859-3",         28593, nullptr},
    {34,   "",              "iso-8859-4",         28594, nullptr},
    {35,   "CL8ISO8859P5",  "iso-8859-5",         28595, nullptr},
    {36,   "",              "iso-8859-6",         28596, nullptr},
    {37,   "EL8ISO8859P7",  "iso-8859-7",         28597, nullptr},
    {38,   "",              "iso-8859-8-i",       38598, nullptr},
    {39,   "WE8ISO8859P9",  "iso-8859-9",         28599, nullptr},
    {40,   "",              "iso-8859-10",        0,     nullptr},
    {41,   "",              "tis-620",            0,     nullptr},
    {42,   "",              "",                   0,     nullptr},
    {43,   "",              "",                   0,     nullptr},
    {44,   "",              "",                   0,     nullptr},
    {45,   "",              "windows-1258",       1258,  nullptr},
    {46,   "WE8ISO8859P15", "iso-8859-15",        28605, nullptr},
    {47,   "",              "iso-8859-13",        28603, nullptr},
    {48,   "",              "iso-8859-14",        0,     nullptr},
    {49,   "",              "",                   0,     nullptr},
    {50,   "",              "",                   0,     nullptr},
    {51,   "",              "koi8-u",             21866, nullptr},
    {52,   "",              "",                   0,     nullptr},
    {61,   "",              "",                   0,     nullptr},
    {70,   "",              "cp420",              0,     nullptr},
    {72,   "",              "",                   0,     nullptr},
    {81,   "",              "",                   0,     nullptr},
    {82,   "",              "",                   0,     nullptr},
    {90,   "",              "cp037",              0,     nullptr},
    {91,   "",              "cp500",              0,     nullptr},
    {92,   "",              "cp424",              0,     nullptr},
    {93,   "",              "cp1026",             0,     nullptr},
    {94,   "",              "cp871",              0,     nullptr},
    {95,   "",              "cp284",              0,     nullptr},
    {96,   "",              "ibm1047",            0,     nullptr},
    {97,   "",              "cp01140",            0,     nullptr},
    {98,   "",              "cp01145",            0,     nullptr},
    {99,   "",              "cp01148",            0,     nullptr},
    {100,  "",              "ibm1047",            0,     nullptr},
    {101,  "",              "cp00924",            0,     nullptr},
    {110,  "",              "",                   0,     nullptr},
    {113,  "",              "",                   0,     nullptr},
    {114,  "",              "",                   0,     nullptr},
    {140,  "",              "",                   0,     nullptr},
    {150,  "",              "cp852",              0,     nullptr},
    {152,  "",              "cp866",              866,   nullptr},
    {153,  "",              "",                   0,     nullptr},
    {154,  "",              "cp862",              0,     nullptr},
    {155,  "",              "cp855",              0,     nullptr},
    {156,  "",              "cp857",              0,     nullptr},
    {158,  "",              "",                   0,     nullptr},
    {159,  "",              "",                   0,     nullptr},
    {160,  "",              "cp860",              0,     nullptr},
    {161,  "",              "cp861",              0,     nullptr},
    {162,  "",              "",                   0,     nullptr},
    {163,  "",              "",                   0,     nullptr},
    {164,  "",              "",                   0,     nullptr},
    {165,  "",              "",                   0,     nullptr},
    {166,  "",              "",                   0,     nullptr},
    {167,  "",              "",                   0,     nullptr},
    {170,  "EE8MSWIN1250",  "windows-1250",       1250,  nullptr},
    {171,  "CL8MSWIN1251",  "windows-1251",       1251,  nullptr},
    {172,  "",              "",                   0,     nullptr},
    {173,  "",              "",                   0,     nullptr},
    {174,  "EL8MSWIN1253",  "windows-1253",       1253,  nullptr},
    {175,  "",              "windows-1255",       1255,  nullptr},
    {176,  "",              "",                   0,     nullptr},
    {177,  "TR8MSWIN1254",  "windows-1254",       1254,  nullptr},
    {178,  "WE8MSWIN1252",  "windows-1252",       1252,  nullptr},
    {179,  "BLT8MSWIN1257", "windows-1257",       1257,  nullptr},
    {180,  "",              "cp273",              0,     nullptr},
    {181,  "",              "cp280",              0,     nullptr},
    {182,  "",              "ibm277",             20277, nullptr},
    {183,  "",              "cp278",              0,     nullptr},
    {184,  "",              "cp870",              0,     nullptr},
    {185,  "",              "",                   0,     nullptr},
    {186,  "",              "cp297",              0,     nullptr},
    {187,  "",              "",                   0,     nullptr},
    {188,  "",              "",                   0,     nullptr},
    {189,  "",              "cp01141",            0,     nullptr},
    {190,  "",              "cp865",              0,     nullptr},
    {191,  "",              "",                   0,     nullptr},
    {192,  "",              "",                   0,     nullptr},
    {193,  "",              "",                   0,     nullptr},
    {194,  "",              "",                   0,     nullptr},
    {195,  "",              "",                   0,     nullptr},
    {196,  "CL8KOI8R",      "koi8-r",             20866, nullptr},
    {197,  "",              "cp775",              0,     nullptr},
    {198,  "",              "cp01142",            0,     nullptr},
    {199,  "",              "cp01143",            0,     nullptr},
    {200,  "",              "cp01144",            0,     nullptr},
    {201,  "",              "",                   0,     nullptr},
    {202,  "",              "",                   0,     nullptr},
    {203,  "",              "sen_850200_c",       0,     nullptr},
    {204,  "",              "ns_4551-1",          0,     nullptr},
    {205,  "",              "ns_4551-1",          0,     nullptr},
    {206,  "",              "it",                 0,     nullptr},
    {207,  "",              "din_66003",          0,     nullptr},
    {208,  "",              "cp01147",            0,     nullptr},
    {210,  "",              "",                   0,     nullptr},
    {211,  "",              "",                   0,     nullptr},
    {221,  "",              "",                   0,     nullptr},
    {222,  "",              "",                   0,     nullptr},
    {223,  "",              "",                   0,     nullptr},
    {224,  "",              "",                   0,     nullptr},
    {225,  "",              "",                   0,     nullptr},
    {226,  "",              "",                   0,     nullptr},
    {230,  "",              "",                   0,     nullptr},
    {231,  "",              "",                   0,     nullptr},
    {232,  "",              "",                   0,     nullptr},
    {233,  "",              "",                   0,     nullptr},
    {235,  "",              "",                   0,     nullptr},
    {239,  "",              "",                   0,     nullptr},
    {241,  "",              "",                   0,     nullptr},
    {251,  "",              "dec-mcs",            0,     nullptr},
    {261,  "",              "hp-roman8",          0,     nullptr},
    {262,  "",              "",                   0,     nullptr},
    {263,  "",              "",                   0,     nullptr},
    {264,  "",              "",                   0,     nullptr},
    {265,  "",              "",                   0,     nullptr},
    {266,  "",              "",                   0,     nullptr},
    {267,  "",              "",                   0,     nullptr},
    {277,  "",              "",                   0,     nullptr},
    {278,  "",              "",                   0,     nullptr},
    {279,  "",              "",                   0,     nullptr},
    {301,  "",              "cp870",              0,     nullptr},
    {312,  "",              "cp1026",             0,     nullptr},
    {314,  "",              "",                   0,     nullptr},
    {315,  "",              "cp424",              0,     nullptr},
    {316,  "",              "cp870",              0,     nullptr},
    {317,  "",              "",                   0,     nullptr},
    {319,  "",              "",                   0,     nullptr},
    {320,  "",              "cp420",              0,     nullptr},
    {322,  "",              "",                   0,     nullptr},
    {323,  "",              "",                   0,     nullptr},
    {324,  "",              "",                   0,     nullptr},
    {325,  "",              "",                   0,     nullptr},
    {326,  "",              "",                   0,     nullptr},
    {327,  "",              "cp423",              0,     nullptr},
    {351,  "",              "macintosh",          10000, nullptr},
    {352,  "",              "macintosh",          10000, nullptr},
    {353,  "",              "",                   0,     nullptr},
    {354,  "",              "",                   0,     nullptr},
    {368,  "",              "",                   0,     nullptr},
    {380,  "",              "",                   0,     nullptr},
    {381,  "",              "",                   0,     nullptr},
    {382,  "",              "",                   0,     nullptr},
    {383,  "",              "",                   0,     nullptr},
    {384,  "",              "",                   0,     nullptr},
    {385,  "",              "cp869",              0,     nullptr},
    {386,  "",              "cp851",              0,     nullptr},
    {390,  "",              "cp863",              0,     nullptr},
    {401,  "",              "",                   0,     nullptr},
    {500,  "",              "",                   0,     nullptr},
    {504,  "",              "",                   0,     nullptr},
    {505,  "",              "",                   0,     nullptr},
    {506,  "",              "",                   0,     nullptr},
    {507,  "",              "",                   0,     nullptr},
    {508,  "",              "",                   0,     nullptr},
    {509,  "",              "",                   0,     nullptr},
    {511,  "",              "",                   0,     nullptr},
    {514,  "",              "",                   0,     nullptr},
    {554,  "",              "",                   0,     nullptr},
    {555,  "",              "",                   0,     nullptr},
    {556,  "",              "",                   0,     nullptr},
    {557,  "",              "",                   0,     nullptr},
    {558,  "",              "dos-720",            720,   nullptr},
    {559,  "",              "",                   0,     nullptr},
    {560,  "AR8MSWIN1256",  "windows-1256",       1256,  nullptr},
    {561,  "",              "",                   0,     nullptr},
    {563,  "",              "",                   0,     nullptr},
    {565,  "",              "",                   0,     nullptr},
    {566,  "",              "",                   0,     nullptr},
    {567,  "",              "",                   0,     nullptr},
    {590,  "",              "",                   0,     nullptr},
    {829,  "",              "euc-jp",             20932, nullptr},
    {830,  "JA16EUC",       "euc-jp",             20932, nullptr},
    {831,  "JA16EUCYEN",    "euc-jp",             20932, &ja16eucyen},
    {832,  "JA16SJIS",      "shift_jis",          932,   &ja16sjis},
    {833,  "",              "",                   0,     nullptr},
    {834,  "JA16SJISYEN",   "shift_jis",          932,   &ja16sjisyen},
    {835,  "",              "",                   0,     nullptr},
    {836,  "",              "",                   0,     nullptr},
    {837,  "JA16EUCTILDE",  "euc-jp",             20932, &ja16euctilde},
    {838,  "JA16SJISTILDE", "shift_jis",          932,   &ja16sjistilde},
    {840,  "KO16KSC5601",   "euc-kr",             51949, &ko16ksc5601},
    {842,  "",              "",                   0,     nullptr},
    {845,  "",              "",                   0,     nullptr},
    {846,  "KO16MSWIN949",  "euc-kr",             51949, &ko16mswin949},
    {850,  "",              "gbk",                0,     nullptr},
    {851,  "",              "",                   0,     nullptr},
    {852,  "ZHS16GBK",      "gbk",                0,     nullptr},
    {853,  "",              "",                   0,     nullptr},
    {854,  "ZHS32GB18030",  "gb18030",            54936, nullptr},
    {860,  "",              "",                   0,     nullptr},
    {861,  "",              "",                   0,     nullptr},
    {862,  "",              "",                   0,     nullptr},
    {863,  "",              "",                   0,     nullptr},
    {864,  "",              "",                   0,     nullptr},
    {865,  "ZHT16BIG5",     "big5",               950,   nullptr},
    {866,  "",              "",                   0,     nullptr},
    {867,  "ZHT16MSWIN950", "big5",               950,   &zht16mswin950},
    {868,  "",              "big5-hkscs",         0,     nullptr},
    {871,  "UTF8",          "utf-8",              65001, nullptr},
    {872,  "",              "",                   0,     nullptr},
    {873,  "AL32UTF8",      "utf-8",              65001, nullptr},
    {992,  "",              "big5-hkscs",         0,     nullptr},
    {2000, "AL16UTF16",     "utf-16be",           0,     nullptr},
};
// clang-format on

constexpr bool ids_ascend = [] {
  // Each row is compared with the one before it, hence the start at 1. The test is >=, so a
  // repeated id fails as well as a misplaced one, while gaps such as 23 to 25 pass.
  for (std::size_t i = 1; i < std::size(rows); ++i)
    if (rows[i - 1].id >= rows[i].id) return false;
  return true;
}();
// The binary search in kexo_charset_row_of needs this order; without it some ids would silently
// not be found. If a row for 24 were put after 25, the check would meet 25 >= 24 and the build
// would stop here.
static_assert(ids_ascend, "rows are looked up by id");

// Pairs an encoding name, spelled exactly as in the rows, with the complete converter to return
// for it. A new multi-byte encoding in the rows needs an entry here even when iconv knows it by
// the same name, because the fallback in kexo_converter_of reports one byte per character.
struct converter_alias {
  const char* encoding;
  kexo_converter_name converter;
};

// Encodings whose converter differs from their own name, or that hold more
// than one byte per character. Every other named encoding opens in iconv
// under its own name, one byte per character.
constexpr converter_alias aliases[] = {
    {"utf-8", {kexo_converter_kind::iconv, "UTF-8", 4}},
    {"utf-16be", {kexo_converter_kind::iconv, "UTF-16BE", 4}},
    // glibc has no DOS Arabic code page; ICU does.
    {"dos-720", {kexo_converter_kind::icu, "ibm-720", 1}},
    // The logical-order Hebrew name has the same bytes as ISO-8859-8.
    {"iso-8859-8-i", {kexo_converter_kind::iconv, "ISO-8859-8", 1}},
    // glibc spells the euro EBCDIC pages without the leading zero.
    {"cp01140", {kexo_converter_kind::iconv, "IBM1140", 1}},
    {"cp01141", {kexo_converter_kind::iconv, "IBM1141", 1}},
    {"cp01142", {kexo_converter_kind::iconv, "IBM1142", 1}},
    {"cp01143", {kexo_converter_kind::iconv, "IBM1143", 1}},
    {"cp01144", {kexo_converter_kind::iconv, "IBM1144", 1}},
    {"cp01145", {kexo_converter_kind::iconv, "IBM1145", 1}},
    {"cp01146", {kexo_converter_kind::iconv, "IBM1146", 1}},
    {"cp01147", {kexo_converter_kind::iconv, "IBM1147", 1}},
    {"cp01148", {kexo_converter_kind::iconv, "IBM1148", 1}},
    {"cp00858", {kexo_converter_kind::iconv, "IBM858", 1}},
    // Neither glibc nor ICU has EBCDIC Latin-9 (924); IBM-1047 has the same
    // layout and differs only in the few characters Latin-9 replaced.
    {"cp00924", {kexo_converter_kind::iconv, "IBM1047", 1}},
    {"euc-jp", {kexo_converter_kind::iconv, "EUC-JP", 3}},
    {"shift_jis", {kexo_converter_kind::iconv, "SHIFT_JIS", 2}},
    {"euc-kr", {kexo_converter_kind::iconv, "EUC-KR", 2}},
    {"gbk", {kexo_converter_kind::iconv, "GBK", 2}},
    {"gb18030", {kexo_converter_kind::iconv, "GB18030", 4}},
    {"big5", {kexo_converter_kind::iconv, "BIG5", 2}},
    {"big5-hkscs", {kexo_converter_kind::iconv, "BIG5-HKSCS", 2}},
};

}  // namespace

// The span covers the whole array in ascending id order, including the rows whose name or encoding
// is empty, so a caller that walks it must expect empty strings.
std::span<const kexo_charset_row> kexo_charset_rows() { return rows; }

// Finds the first row whose id is not below the key, then checks that it is the id asked for. For
// 24 the search stops at the row of 25, the ids differ and the result is null.
const kexo_charset_row* kexo_charset_row_of(std::uint16_t id) {
  const auto it = std::lower_bound(std::begin(rows), std::end(rows), id,
                                   [](const kexo_charset_row& row, std::uint16_t key) { return row.id < key; });
  // The end test must come first: for an id above 2000, the last in the table, the search returns
  // the end, which must not be dereferenced.
  return it != std::end(rows) && it->id == id ? &*it : nullptr;
}

// An empty result has two causes that look alike here: the id has no row (24), or it has a row
// without an encoding (3). A caller that must tell them apart uses kexo_charset_row_of. The view
// refers to a string literal, so it may be kept.
std::string_view kexo_charset_name(std::uint16_t id) {
  const kexo_charset_row* row = kexo_charset_row_of(id);
  return row ? std::string_view(row->encoding) : std::string_view();
}

// The number follows the encoding column, not the mapping: 832, 834 and 838 all give 932 though
// their overrides differ. Zero means either an unknown id or an encoding listed without a code
// page, such as gbk at 852.
std::uint16_t charset_to_codepage(std::uint16_t id) {
  const kexo_charset_row* row = kexo_charset_row_of(id);
  return row ? row->code_page : 0;
}

// Resolves a name in two passes, aliases before rows, and the order matters. utf-8 is in both: the
// alias gives UTF-8 with 4 bytes per character, while the row would give the same encoding with 1.
// The comparison is exact and case-sensitive, so "UTF-8" matches neither and gets kind none.
kexo_converter_name kexo_converter_of(std::string_view encoding) {
  // Many rows have an empty encoding. Without this test an empty name would match the first of
  // them, id 3, and come back as an iconv converter without a name.
  if (encoding.empty()) return {};
  for (const auto& alias : aliases)
    if (encoding == alias.encoding) return alias.converter;
  // Names without an alias open under their own spelling: windows-1252 matches row 178 and gives
  // iconv, "windows-1252", 1. Several ids may share a name, as 5 and 90 share cp037, but the
  // result depends on the text alone, so the first match will do.
  for (const auto& row : rows)
    if (encoding == row.encoding) return {kexo_converter_kind::iconv, row.encoding, 1};
  return {};
}
