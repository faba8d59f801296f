// The base behaviour of a database: its table-name list and the operations
// that do nothing unless an implementation gives them a meaning.
#include "UDB/udb_db.h"

#include "TK/tk_excep.h"
#include "TK/tk_log.h"
#include "UDB/udb_text.h"
#include "port/sys/unicase.h"

udb_database::udb_database(const std::u16string& name, int mode, bool case_sensitive)
    : mode(mode), name(name), case_sensitive(case_sensitive) {
  tk_trace(1, "udb_database::ctor({})", name);
}

udb_database::~udb_database() = default;

void udb_database::create_index(const std::u16string&, const udb_index&) {}

void udb_database::create_indexes(const std::u16string& table, const udb_indexes& indexes) {
  tk_trace(1, "udb_database::create_indexes({})", table);
  for (const auto& index : indexes) create_index(table, index);
}

void udb_database::create_views(const std::map<std::u16string, std::u16string>&) {}

std::vector<std::u16string>::iterator udb_database::find_table(const std::u16string& table) {
  for (auto it = table_names.begin(); it != table_names.end(); ++it) {
    tk_trace(1, "Compare with {}", *it);
    if (udb_same_name(*it, table, case_sensitive)) return it;
  }
  return table_names.end();
}

std::u16string udb_database::name_key(const std::u16string& name) const {
  return case_sensitive ? name : port::fold_case(name);
}

void udb_database::index_table_names() {
  if (names_indexed_ > table_names.size()) table_names_changed();
  for (; names_indexed_ < table_names.size(); ++names_indexed_) ++names_by_key_[name_key(table_names[names_indexed_])];
}

void udb_database::table_names_changed() {
  names_by_key_.clear();
  names_indexed_ = 0;
}

bool udb_database::delete_tab(const std::u16string& table) {
  tk_trace(1, "udb_database::delete_tab({})", table);
  if (!is_table_exist(table)) {
    tk_trace(1, "Table not found!");
    return false;
  }
  auto it = find_table(table);
  const auto key = names_by_key_.find(name_key(*it));
  if (key != names_by_key_.end() && --key->second == 0) names_by_key_.erase(key);
  table_names.erase(it);
  --names_indexed_;
  return true;
}

void udb_database::clear_names(std::vector<std::u16string>& names) { names.clear(); }

void udb_database::query(const std::u16string&) { throw tk_mail_assertion("udb_db", 86); }

void udb_database::create_relationships(const udb_relationships&) {}

std::vector<std::u16string>& udb_database::get_tables() { return table_names; }

bool udb_database::is_table_exist(const std::u16string& table) {
  tk_trace(1, "udb_database::is_table_exist({},case_sensitive={})", table, int(case_sensitive));
  index_table_names();
  if (names_by_key_.count(name_key(table)) == 0) {
    tk_trace(1, "table not found");
    return false;
  }
  tk_trace(1, "table exists");
  return true;
}

void udb_database::set_store_native_type(bool store) { store_native_type = store; }

void udb_database::add_relationships(const udb_relationships& list) {
  relationships.insert(relationships.end(), list.begin(), list.end());
}
