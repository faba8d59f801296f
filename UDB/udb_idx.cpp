// Index list: lookups and the merging push_back.
#include "UDB/udb_idx.h"

#include <algorithm>

#include "TK/tk_excep.h"
#include "TK/tk_log.h"
#include "UDB/udb_text.h"

udb_index::udb_index(const std::u16string& name, bool unique, bool primary, const std::vector<std::u16string>& columns)
    : name(name), unique(unique), primary(primary), columns(columns) {}

bool udb_index::starts_with_fields(const std::vector<std::u16string>& fields) const {
  tk_trace(1, "udb_index({})::starts_with_fields", name);
  if (fields.size() > columns.size()) return false;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (!udb_same_name_nocase(columns[i], fields[i])) {
      tk_trace(1, "Field '{}' not found", fields[i]);
      return false;
    }
  }
  tk_trace(1, "starts_with_fields returns true");
  return true;
}

bool udb_index::consists_of_fields(const std::vector<std::u16string>& fields) const {
  tk_trace(1, "udb_index({})::consists_of_fields", name);
  if (fields.size() != columns.size()) return false;
  for (const auto& field : fields) {
    if (std::find(columns.begin(), columns.end(), field) == columns.end()) {
      tk_trace(1, "Field '{}' not found", field);
      return false;
    }
  }
  tk_trace(1, "consists_of_fields returns true");
  return true;
}

namespace {

template <class List>
auto find_named(List& list, const std::u16string& name) {
  return std::find_if(list.begin(), list.end(),
                      [&](const auto& entry) { return udb_same_name_nocase(entry.name, name); });
}

}  // namespace

bool udb_indexes::find2(const std::u16string& name) const {
  tk_trace(1, "udb_indexes::find2");
  return find_named(*this, name) != end();
}

bool udb_indexes::is_acceptable_name(const std::u16string& name) const {
  tk_trace(1, "udb_indexes::is_acceptable_name({})", name);
  return !find2(name);
}

udb_index& udb_indexes::get_index(const std::u16string& name) {
  tk_trace(1, "udb_indexes::get_index({})", name);
  auto it = find_named(*this, name);
  if (it == end()) throw tk_mail_assertion("udb_idx", 187);
  return *it;
}

const udb_index& udb_indexes::get_index(const std::u16string& name) const {
  return const_cast<udb_indexes*>(this)->get_index(name);
}

void udb_indexes::push_back(const udb_index& index) {
  tk_trace(1, "udb_indexes::push_back({})", index.name);
  if (!find2(index.name)) {
    tk_trace(1, "Index does not exist, add it");
    std::vector<udb_index>::push_back(index);
    return;
  }
  udb_index& existing = get_index(index.name);
  if (existing.primary) {
    tk_trace(1, "Primary key with the same name exists, skip it.");
  } else if (index.primary) {
    tk_trace(1, "Upgrade existing index to primary key.");
    existing = index;
  } else if (existing.unique) {
    tk_trace(1, "Unique index with the same name exists, skip it.");
  } else if (index.unique) {
    tk_trace(1, "Set unique attribute for existing index.");
    existing = index;
  }
}

bool udb_indexes::is_idx_field(const std::u16string& column, bool primary_only) const {
  tk_trace(1, "udb_indexes::is_idx_field({})", column);
  for (const auto& index : *this) {
    if (primary_only && !index.primary) continue;
    if (std::find(index.columns.begin(), index.columns.end(), column) != index.columns.end()) {
      tk_trace(1, "index field");
      return true;
    }
  }
  tk_trace(1, "non-index field");
  return false;
}

udb_relationship::udb_relationship(const std::u16string& name, const std::u16string& second_name,
                                   const std::u16string& referencing_table, const std::u16string& referenced_table,
                                   const std::vector<std::u16string>& referencing_columns,
                                   const std::vector<std::u16string>& referenced_columns,
                                   const std::u16string& delete_rule)
    : name(name),
      second_name(second_name),
      referencing_table(referencing_table),
      referenced_table(referenced_table),
      delete_rule(delete_rule),
      referencing_columns(referencing_columns),
      referenced_columns(referenced_columns) {}

udb_relationship& udb_relationships::get_index(const std::u16string& name) {
  tk_trace(1, "udb_relationships::get_index({})", name);
  auto it = find_named(*this, name);
  if (it == end()) throw tk_mail_assertion("udb_rel", 129);
  return *it;
}

const udb_relationship& udb_relationships::get_index(const std::u16string& name) const {
  return const_cast<udb_relationships*>(this)->get_index(name);
}

bool udb_relationships::is_acceptable_name(const std::u16string& name) const {
  tk_trace(1, "udb_relationships::is_acceptable_name({})", name);
  return find_named(*this, name) == end();
}
