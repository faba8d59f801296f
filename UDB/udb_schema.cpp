// Column descriptions and the ordered column list of a table.
#include "TK/tk_log.h"
#include "UDB/udb_db.h"
#include "UDB/udb_text.h"

t_ftd::t_ftd(int size, const std::u16string& name, int vartype, bool b_not_null, bool auto_increment,
             const ole_variant& default_value, const std::u16string& native_type)
    : size(size),
      name(name),
      vartype(static_cast<VARTYPE>(vartype)),
      native_type(native_type),
      auto_increment(auto_increment),
      b_not_null(b_not_null),
      default_value(default_value) {
  tk_trace(1, "t_ftd::ctor2");
  tk_trace(1, "\tfield name='{}', vartype={}, size={}, b_not_null={}", name, vartype, size, int(b_not_null));
}

udb_schema::udb_schema(int mode) : mode(mode) {}

udb_schema::~udb_schema() = default;

bool udb_schema::find_field(const std::u16string& name) const {
  tk_trace(1, "udb_schema::find_field({})", name);
  tk_trace(1, "Schema size={}", size());
  for (std::size_t i = 0; i < size(); ++i) {
    const t_ftd* column = (*this)[i].get();
    tk_trace(1, "Processing field #{}, ptr={}", i, static_cast<const void*>(column));
    tk_trace(1, "Field name: '{}'", column->name);
    if (udb_same_name_nocase(column->name, name)) return true;
  }
  return false;
}

bool udb_schema::has_exact_field(const std::u16string& name) const {
  for (const auto& column : *this)
    if (column->name == name) return true;
  return false;
}

int udb_schema::get_field_idx(const std::u16string& name) const {
  // Oracle keeps quoted names that differ only in case apart (ID and Id):
  // the column spelt exactly so wins over one that matches ignoring case.
  for (std::size_t i = 0; i < size(); ++i)
    if ((*this)[i]->name == name) return static_cast<int>(i);
  for (std::size_t i = 0; i < size(); ++i) {
    if (udb_same_name_nocase((*this)[i]->name, name)) return static_cast<int>(i);
  }
  return -1;
}

const t_ftd& udb_schema::field_or_empty(const std::u16string& name) const {
  static const t_ftd empty_description;
  int i = get_field_idx(name);
  if (i >= 0) return *(*this)[i];
  tk_trace(3, "Field '{}' not found", name);
  return empty_description;
}

const t_ftd& udb_schema::get_field1(const std::u16string& name) const {
  tk_trace(1, "udb_schema::get_field1({})", name);
  return field_or_empty(name);
}

const t_ftd& udb_schema::get_field2(const std::u16string& name) const {
  tk_trace(1, "udb_schema::get_field2({})", name);
  return field_or_empty(name);
}
