#include "KXR/values/kexo_charset_names.h"

#include <fmt/format.h>

#include "KXR/values/kexo_charset.h"
#include "KXR/values/kexo_charset_table.h"
#include "KXR/values/kexo_oracle_sets.h"

namespace {

struct oracle_charset_name {
  std::uint16_t id;
  const char* name;
};

// The sets exports commonly declare; a missing id is shown by number only.
constexpr oracle_charset_name oracle_names[] = {
    {1, "US7ASCII"},        {2, "WE8DEC"},         {10, "WE8PC850"},       {31, "WE8ISO8859P1"},
    {32, "EE8ISO8859P2"},   {35, "CL8ISO8859P5"},  {37, "EL8ISO8859P7"},   {39, "WE8ISO8859P9"},
    {46, "WE8ISO8859P15"},  {170, "EE8MSWIN1250"}, {171, "CL8MSWIN1251"},  {174, "EL8MSWIN1253"},
    {177, "TR8MSWIN1254"},  {178, "WE8MSWIN1252"}, {179, "BLT8MSWIN1257"}, {196, "CL8KOI8R"},
    {560, "AR8MSWIN1256"},  {830, "JA16EUC"},      {832, "JA16SJIS"},      {840, "KO16KSC5601"},
    {846, "KO16MSWIN949"},  {852, "ZHS16GBK"},     {854, "ZHS32GB18030"},  {865, "ZHT16BIG5"},
    {867, "ZHT16MSWIN950"}, {871, "UTF8"},         {873, "AL32UTF8"},      {2000, "AL16UTF16"},
};

}  // namespace

std::string_view kexo_oracle_charset_name(std::uint16_t id) {
  for (const auto& row : oracle_names)
    if (row.id == id) return row.name;
  return {};
}

std::string kexo_charset_label(std::uint16_t id) {
  if (const std::string_view name = kexo_oracle_charset_name(id); !name.empty()) return fmt::format("{} {}", id, name);
  if (const kexo_oracle_set* set = kexo_oracle_set_of(id)) return fmt::format("{} {}", id, set->oracle_name);
  // An id Oracle's table here lacks: the encoding the reader reads it as.
  if (const std::string_view encoding = kexo_charset_name(id); !encoding.empty())
    return fmt::format("{} (read as {})", id, encoding);
  return std::to_string(id);
}

std::string kexo_charset_line(const kexo_charset& charset) {
  // The export session's set is named where it differs: the DDL is read in it.
  const std::string session = charset.ddl_id() == charset.database_id()
                                  ? std::string()
                                  : fmt::format("export session {}, ", kexo_charset_label(charset.ddl_id()));
  return fmt::format("Dump character sets: {}database {}, national {}", session,
                     kexo_charset_label(charset.database_id()), kexo_charset_label(charset.national_id()));
}
