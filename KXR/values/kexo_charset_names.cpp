#include "KXR/values/kexo_charset_names.h"

#include <fmt/format.h>

#include "KXR/values/kexo_charset.h"
#include "KXR/values/kexo_charset_table.h"

std::string_view kexo_oracle_charset_name(std::uint16_t id) {
  const kexo_charset_row* row = kexo_charset_row_of(id);
  return row ? std::string_view(row->oracle_name) : std::string_view();
}

std::string kexo_charset_label(std::uint16_t id) {
  if (const std::string_view name = kexo_oracle_charset_name(id); !name.empty()) return fmt::format("{} {}", id, name);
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
