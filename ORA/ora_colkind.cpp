#include "ORA/ora_colkind.h"

namespace {

bool starts_with(const std::u16string& text, const char16_t* prefix) {
  return text.rfind(prefix, 0) == 0;
}

}  // namespace

ora_column_kind ora_kind_of(const std::u16string& type) {
  using k = ora_column_kind;
  if (type == u"CLOB" || type == u"NCLOB") return k::clob;
  if (type == u"BLOB") return k::blob;
  if (type == u"XMLTYPE") return k::xml;
  if (type == u"SDO_GEOMETRY") return k::geometry;
  if (type == u"NUMBER" || type == u"FLOAT") return k::number;
  if (type == u"BINARY_FLOAT") return k::binary_float;
  if (type == u"BINARY_DOUBLE") return k::binary_double;
  if (type == u"DATE") return k::date;
  if (type == u"NVARCHAR2" || type == u"NCHAR") return k::national;
  if (starts_with(type, u"INTERVAL YEAR")) return k::interval_ym;
  if (starts_with(type, u"INTERVAL DAY")) return k::interval_ds;
  if (starts_with(type, u"TIMESTAMP")) {
    const bool zoned = type.find(u"WITH TIME ZONE") != std::u16string::npos;
    return zoned ? k::timestamp_tz : k::timestamp;
  }
  return k::plain;
}
