// Settings profiles: the in-memory maps and their accessors. Reading and
// writing the file are in udb_prof_file.cpp.
#include "UDB/udb_prof.h"

#include "TK/tk_excep.h"

namespace {
// Keeps a profile as a map of sections, each a map of keys; the constructor creates the standard
// sections, which the two named accessors expect to find.
const std::u16string available_queries_section = u"Available Queries";
const std::u16string selected_tables_section = u"Selected Tables";
const std::u16string generic_settings_section = u"Generic settings";
}  // namespace

udb_profile::udb_profile() {
  add_section(available_queries_section);
  add_section(selected_tables_section);
  add_section(generic_settings_section);
}

// Uses find so that reading never creates a section. A missing key and a key with an empty value
// give the same answer.
std::u16string udb_profile::get_value(const std::u16string& section, const std::u16string& key) const {
  auto s = sections.find(section);
  if (s == sections.end()) return {};
  auto k = s->second.find(key);
  return k == s->second.end() ? std::u16string() : k->second;
}

void udb_profile::set_value(const std::u16string& section, const std::u16string& key, const std::u16string& value) {
  // Indexing creates the section when needed, while emplace leaves an existing key's value alone.
  sections[section].emplace(key, value);
}

void udb_profile::add_section(const std::u16string& section) { sections[section]; }

udb_profile::key_map& udb_profile::existing_section(const std::u16string& section) {
  auto s = sections.find(section);
  if (s == sections.end()) throw tk_exception_ex();
  return s->second;
}

udb_profile::key_map& udb_profile::get_selected_tables() { return existing_section(selected_tables_section); }

udb_profile::key_map& udb_profile::get_available_queries() { return existing_section(available_queries_section); }

// Even a call that only looks leaves an entry behind, and store writes a section header for it.
std::vector<std::u16string>& udb_profile::get_raw_lines(const std::u16string& section) { return raw_lines[section]; }
