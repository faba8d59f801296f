#include "KXR/datapump/kexo_pump_index_list.h"

#include <fmt/format.h>

#include "port/sys/codepage.h"
#include "port/sys/unicase.h"

namespace {

std::u16string text_at(const udb_record& row, int position) {
  if (position < 0 || static_cast<std::size_t>(position) >= row.size() || !row[position]) return {};
  return row[position]->to_wstring();
}

}  // namespace

void kexo_pump_index_list::find_columns(const udb_schema& schema) {
  m_schema = &schema;
  m_type = schema.get_field_idx(u"OBJECT_TYPE");
  m_name = schema.get_field_idx(u"OBJECT_NAME");
  m_base_owner = schema.get_field_idx(u"BASE_OBJECT_SCHEMA");
  m_base_name = schema.get_field_idx(u"BASE_OBJECT_NAME");
  m_length = schema.get_field_idx(u"DUMP_LENGTH");
  m_orig_length = schema.get_field_idx(u"DUMP_ORIG_LENGTH");
}

void kexo_pump_index_list::take_row(const udb_schema& schema, const udb_record& row) {
  if (&schema != m_schema) find_columns(schema);
  m_rows_taken = true;
  if (m_type < 0 || m_name < 0 || m_base_name < 0 || text_at(row, m_type) != u"INDEX") return;
  listed index{text_at(row, m_base_owner), text_at(row, m_base_name), text_at(row, m_name), false};
  if (index.name.empty() || index.table.empty()) return;
  const std::u16string length = text_at(row, m_length), orig_length = text_at(row, m_orig_length);
  index.compressed = !length.empty() && !orig_length.empty() && length != orig_length;
  const std::u16string key = index.owner + u'\n' + index.table + u'\n' + index.name;
  if (!m_listed_keys.insert(key).second) return;
  m_listed.push_back(std::move(index));
}

void kexo_pump_index_list::table_set_up(const std::u16string& owner, const std::u16string& name,
                                        const std::u16string& key, const udb_indexes& indexes) {
  set_up& entry = m_tables[{owner, name}];
  entry.key = key;
  for (const udb_index& index : indexes) entry.names.insert(port::fold_case(index.name));
}

std::vector<kexo_index_not_read> kexo_pump_index_list::not_read() const {
  std::vector<kexo_index_not_read> out;
  for (const listed& index : m_listed) {
    auto table = m_tables.find({index.owner, index.table});
    if (table == m_tables.end() || table->second.names.count(port::fold_case(index.name))) continue;
    const std::string why = index.compressed
                                ? "its description in the dump is compressed (metadata compression), which the "
                                  "reader cannot read"
                                : "the dump holds no description of it that the reader can read";
    out.push_back(
        {table->second.key, fmt::format("Index \"{}\" of table \"{}\" is not created: {}",
                                        port::utf16_to_utf8(index.name), port::utf16_to_utf8(index.table), why)});
  }
  return out;
}
