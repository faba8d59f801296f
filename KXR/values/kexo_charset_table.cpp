#include "KXR/values/kexo_charset_table.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Oracle character-set id -> encoding name. Ids with an empty name are ids
// the reader knows but decodes with the locale's character set.
constexpr kexo_charset_row charset_rows[] = {
    {2000, "utf-16be"}, {873, "utf-8"}, {558, "dos-720"}, {320, "cp420"}, {70, "cp420"},
    {36, "iso-8859-6"}, {560, "windows-1256"}, {47, "iso-8859-13"}, {179, "windows-1257"},
    {197, "cp775"}, {390, "cp863"}, {48, "iso-8859-14"}, {35, "iso-8859-5"}, {196, "koi8-r"},
    {51, "koi8-u"}, {171, "windows-1251"}, {11, "din_66003"}, {207, "din_66003"},
    {189, "cp01141"}, {180, "cp273"}, {204, "ns_4551-1"}, {198, "cp01142"}, {182, "ibm277"},
    {14, "es"}, {184, "cp870"}, {301, "cp870"}, {316, "cp870"}, {32, "iso-8859-2"},
    {170, "windows-1250"}, {150, "cp852"}, {327, "cp423"}, {37, "iso-8859-7"},
    {174, "windows-1253"}, {386, "cp851"}, {385, "cp869"}, {12, "nf_z_62-010_(1973)"},
    {208, "cp01147"}, {186, "cp297"}, {17, "it"}, {206, "it"}, {200, "cp01144"}, {181, "cp280"},
    {161, "cp861"}, {92, "cp424"}, {315, "cp424"}, {38, "iso-8859-8-i"}, {175, "windows-1255"},
    {154, "cp862"}, {830, "euc-jp"}, {837, "euc-jp"}, {831, "euc-jp"}, {832, "shift_jis"},
    {838, "shift_jis"}, {834, "shift_jis"}, {829, "euc-jp"}, {840, "euc-kr"}, {846, "euc-kr"},
    {205, "ns_4551-1"}, {190, "cp865"}, {40, "iso-8859-10"}, {34, "iso-8859-4"}, {155, "cp855"},
    {152, "cp866"}, {203, "sen_850200_c"}, {199, "cp01143"}, {183, "cp278"}, {33, "iso-8859-3"},
    {15, "sen_850200_b"}, {41, "tis-620"}, {93, "cp1026"}, {312, "cp1026"},
    {177, "windows-1254"}, {156, "cp857"}, {1, "us-ascii"}, {4, "cp437"}, {871, "utf-8"},
    {45, "windows-1258"}, {2, "dec-mcs"}, {96, "ibm1047"}, {100, "ibm1047"}, {7, "cp01140"},
    {97, "cp01140"}, {98, "cp01145"}, {9, "cp01146"}, {27, "cp01148"}, {99, "cp01148"},
    {95, "cp284"}, {8, "cp285"}, {5, "cp037"}, {90, "cp037"}, {6, "cp500"}, {91, "cp500"},
    {94, "cp871"}, {101, "cp00924"}, {31, "iso-8859-1"}, {46, "iso-8859-15"},
    {39, "iso-8859-9"}, {351, "macintosh"}, {352, "macintosh"}, {178, "windows-1252"},
    {251, "dec-mcs"}, {10, "cp850"}, {28, "cp00858"}, {160, "cp860"}, {261, "hp-roman8"},
    {20, "jus_i.b1.002"}, {850, "gbk"}, {852, "gbk"}, {854, "gb18030"}, {865, "big5"},
    {868, "big5-hkscs"}, {992, "big5-hkscs"}, {867, "big5"}, {557, ""}, {507, ""}, {508, ""},
    {559, ""}, {509, ""}, {565, ""}, {566, ""}, {567, ""}, {61, ""}, {500, ""}, {514, ""},
    {556, ""}, {506, ""}, {554, ""}, {504, ""}, {561, ""}, {511, ""}, {563, ""}, {555, ""},
    {505, ""}, {72, ""}, {52, ""}, {173, ""}, {140, ""}, {191, ""}, {194, ""}, {314, ""},
    {43, ""}, {233, ""}, {19, ""}, {235, ""}, {185, ""}, {322, ""}, {323, ""}, {317, ""},
    {188, ""}, {325, ""}, {326, ""}, {49, ""}, {158, ""}, {159, ""}, {222, ""}, {225, ""},
    {202, ""}, {224, ""}, {232, ""}, {262, ""}, {162, ""}, {263, ""}, {163, ""}, {110, ""},
    {113, ""}, {81, ""}, {381, ""}, {324, ""}, {211, ""}, {266, ""}, {166, ""}, {380, ""},
    {382, ""}, {172, ""}, {201, ""}, {223, ""}, {401, ""}, {368, ""}, {25, ""}, {265, ""},
    {165, ""}, {23, ""}, {187, ""}, {267, ""}, {167, ""}, {833, ""}, {835, ""}, {836, ""},
    {842, ""}, {845, ""}, {590, ""}, {114, ""}, {176, ""}, {383, ""}, {384, ""}, {192, ""},
    {193, ""}, {195, ""}, {16, ""}, {18, ""}, {153, ""}, {13, ""}, {226, ""}, {21, ""},
    {353, ""}, {354, ""}, {42, ""}, {319, ""}, {22, ""}, {82, ""}, {264, ""}, {164, ""},
    {221, ""}, {277, ""}, {872, ""}, {44, ""}, {231, ""}, {230, ""}, {239, ""}, {241, ""},
    {210, ""}, {3, ""}, {278, ""}, {279, ""}, {50, ""}, {853, ""}, {851, ""}, {866, ""},
    {864, ""}, {862, ""}, {860, ""}, {861, ""}, {863, ""},
};
static_assert(std::size(charset_rows) == 233);

// Windows code page -> encoding name.
constexpr kexo_code_page_row code_page_rows[] = {
    {37, "ibm037"}, {437, "ibm437"}, {500, "ibm500"}, {708, "asmo-708"}, {720, "dos-720"},
    {737, "ibm737"}, {775, "ibm775"}, {850, "ibm850"}, {852, "ibm852"}, {855, "ibm855"},
    {857, "ibm857"}, {858, "ibm00858"}, {860, "ibm860"}, {861, "ibm861"}, {862, "dos-862"},
    {863, "ibm863"}, {864, "ibm864"}, {865, "ibm865"}, {866, "cp866"}, {869, "ibm869"},
    {870, "ibm870"}, {874, "windows-874"}, {875, "cp875"}, {932, "shift_jis"}, {936, "gb2312"},
    {949, "ks_c_5601-1987"}, {950, "big5"}, {1026, "ibm1026"}, {1047, "ibm01047"},
    {1140, "ibm01140"}, {1141, "ibm01141"}, {1142, "ibm01142"}, {1143, "ibm01143"},
    {1144, "ibm01144"}, {1145, "ibm01145"}, {1146, "ibm01146"}, {1147, "ibm01147"},
    {1148, "ibm01148"}, {1149, "ibm01149"}, {1200, "utf-16"}, {1201, "unicodefffe"},
    {1250, "windows-1250"}, {1251, "windows-1251"}, {1252, "windows-1252"},
    {1253, "windows-1253"}, {1254, "windows-1254"}, {1255, "windows-1255"},
    {1256, "windows-1256"}, {1257, "windows-1257"}, {1258, "windows-1258"}, {1361, "johab"},
    {10000, "macintosh"}, {10001, "x-mac-japanese"}, {10002, "x-mac-chinesetrad"},
    {10003, "x-mac-korean"}, {10004, "x-mac-arabic"}, {10005, "x-mac-hebrew"},
    {10006, "x-mac-greek"}, {10007, "x-mac-cyrillic"}, {10008, "x-mac-chinesesimp"},
    {10010, "x-mac-romanian"}, {10017, "x-mac-ukrainian"}, {10021, "x-mac-thai"},
    {10029, "x-mac-ce"}, {10079, "x-mac-icelandic"}, {10081, "x-mac-turkish"},
    {10082, "x-mac-croatian"}, {12000, "utf-32"}, {12001, "utf-32be"}, {20000, "x-chinese-cns"},
    {20001, "x-cp20001"}, {20002, "x-chinese-eten"}, {20003, "x-cp20003"}, {20004, "x-cp20004"},
    {20005, "x-cp20005"}, {20105, "x-ia5"}, {20106, "x-ia5-german"}, {20107, "x-ia5-swedish"},
    {20108, "x-ia5-norwegian"}, {20127, "us-ascii"}, {20261, "x-cp20261"}, {20269, "x-cp20269"},
    {20273, "ibm273"}, {20277, "ibm277"}, {20278, "ibm278"}, {20280, "ibm280"},
    {20284, "ibm284"}, {20285, "ibm285"}, {20290, "ibm290"}, {20297, "ibm297"},
    {20420, "ibm420"}, {20423, "ibm423"}, {20424, "ibm424"}, {20833, "x-ebcdic-koreanextended"},
    {20838, "ibm-thai"}, {20866, "koi8-r"}, {20871, "ibm871"}, {20880, "ibm880"},
    {20905, "ibm905"}, {20924, "ibm00924"}, {20932, "euc-jp"}, {20936, "x-cp20936"},
    {20949, "x-cp20949"}, {21025, "cp1025"}, {21866, "koi8-u"}, {28591, "iso-8859-1"},
    {28592, "iso-8859-2"}, {28593, "iso-8859-3"}, {28594, "iso-8859-4"}, {28595, "iso-8859-5"},
    {28596, "iso-8859-6"}, {28597, "iso-8859-7"}, {28598, "iso-8859-8"}, {28599, "iso-8859-9"},
    {28603, "iso-8859-13"}, {28605, "iso-8859-15"}, {29001, "x-europa"},
    {38598, "iso-8859-8-i"}, {50220, "iso-2022-jp"}, {50221, "csiso2022jp"},
    {50222, "iso-2022-jp"}, {50225, "iso-2022-kr"}, {50227, "x-cp50227"}, {51932, "euc-jp"},
    {51936, "euc-cn"}, {51949, "euc-kr"}, {52936, "hz-gb-2312"}, {54936, "gb18030"},
    {57002, "x-iscii-de"}, {57003, "x-iscii-be"}, {57004, "x-iscii-ta"}, {57005, "x-iscii-te"},
    {57006, "x-iscii-as"}, {57007, "x-iscii-or"}, {57008, "x-iscii-ka"}, {57009, "x-iscii-ma"},
    {57010, "x-iscii-gu"}, {57011, "x-iscii-pa"}, {65000, "utf-7"}, {65001, "utf-8"},
};
static_assert(std::size(code_page_rows) == 140);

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

template <class Row, class Key>
const Row* find_first(std::span<const Row> rows, Key key) {
  auto it = std::find_if(rows.begin(), rows.end(), key);
  return it == rows.end() ? nullptr : &*it;
}

}  // namespace

std::span<const kexo_charset_row> kexo_charset_rows() { return charset_rows; }
std::span<const kexo_code_page_row> kexo_code_page_rows() { return code_page_rows; }

std::string_view kexo_charset_name(std::uint16_t id) {
  auto row = find_first(kexo_charset_rows(), [id](const kexo_charset_row& r) { return r.id == id; });
  return row ? std::string_view(row->name) : std::string_view();
}

std::uint16_t kexo_code_page_of_name(std::string_view name) {
  if (name.empty()) return 0;
  auto row = find_first(kexo_code_page_rows(),
                        [name](const kexo_code_page_row& r) { return name == r.name; });
  return row ? static_cast<std::uint16_t>(row->code_page) : 0;
}

std::uint16_t charset_to_codepage(std::uint16_t id) {
  return kexo_code_page_of_name(kexo_charset_name(id));
}

kexo_converter_name kexo_converter_of(std::string_view encoding) {
  if (encoding.empty()) return {};
  for (const auto& alias : aliases)
    if (encoding == alias.encoding) return alias.converter;
  for (const auto& row : charset_rows)
    if (encoding == row.name) return {kexo_converter_kind::iconv, row.name, 1};
  return {};
}
