// kexo_file: the dump database.
#include "KXR/kexo_file.h"

#include <algorithm>

#include "KXR/datapump/kexo_pump_index_list.h"
#include "KXR/kexo_reader_th.h"
#include "KXR/kexo_stream.h"
#include "KXR/kexo_table.h"
#include "TK/tk_log.h"
#include "port/sys/unicase.h"

kexo_file::kexo_file(kexo_file_params params)
    : udb_database(u"", 1, false),
      m_stream(std::move(params.stream)),
      m_tables(std::move(params.tables)),
      m_version(std::move(params.version)),
      m_user_line(std::move(params.user_line)),
      m_tablespace_line(std::move(params.tablespace_line)),
      m_decoder(std::move(params.decoder)),
      m_constraint_indexes(std::move(params.constraint_indexes)),
      m_progress(params.progress) {
  tk_trace(2, "kexo_file::kexo_file(...)\n");
  init();
}

kexo_file::~kexo_file() {
  tk_trace(2, "kexo_file::~kexo_file()");
  m_stream.reset();  // the file is closed first
}

void kexo_file::set_job_table(const std::u16string& owner_and_name) {
  m_job_table = owner_and_name;
  if (!m_index_list) m_index_list = std::make_unique<kexo_pump_index_list>();
}

std::vector<kexo_index_not_read> kexo_file::indexes_not_read() {
  if (!m_index_list || !m_tables) return {};
  if (!m_index_list->has_rows()) {
    for (const auto& [key, info] : *m_tables) {
      if (info.owner_name != m_job_table) continue;
      const std::u16string job_key = key;  // the walk below may not touch the map, but keep the key apart
      try {
        auto master = get_table(job_key, 1);
        if (!master) break;
        // Its rows reach the list as they are read; a row that cannot be
        // read is passed over (the list then lacks what it held).
        for (master->reset(); !master->is_eof(); master->next()) {
          try {
            master->get_item();
          } catch (const tk_exception& e) {
            tk_trace(3, "The master table's row is not read: {}", e.message);
          }
        }
      } catch (const tk_exception& e) {
        tk_trace(3, "The master table is not read: {}", e.message);
      }
      break;
    }
  }
  return m_index_list->not_read();
}

void kexo_file::init() {
  tk_trace(2, "kexo_file::init");
  if (!m_tables) return;
  table_names.clear();
  table_names_changed();
  // The export job's master table is the job's bookkeeping, not the
  // user's data: it is read for its list of objects, never converted.
  for (const auto& entry : *m_tables)
    if (m_job_table.empty() || entry.second.owner_name != m_job_table) table_names.push_back(entry.first);
}

std::unique_ptr<udb_recordset> kexo_file::create_table(const std::u16string&, const udb_schema&, const udb_indexes&) {
  return nullptr;
}

std::unique_ptr<udb_recordset> kexo_file::get_table(const std::u16string&, const std::u16string&, int) {
  return nullptr;
}

std::unique_ptr<udb_recordset> kexo_file::get_table(const std::u16string& name, int) {
  tk_trace(2, "kexo_file::get_table(...)\n");
  if (!m_tables) throw tk_mail_assertion("kexo_file", 92);
  // A name the dump holds exactly wins over one that differs only in case:
  // EMP and emp are two tables.
  auto found = m_tables->find(name);
  if (found == m_tables->end() && !case_sensitive) {
    found = std::find_if(m_tables->begin(), m_tables->end(),
                         [&](const auto& entry) { return port::compare_nocase(entry.first, name) == 0; });
  }
  if (found != m_tables->end()) {
    auto& [key, info] = *found;
    tk_wtrace(2, u"Table \"{}\" is found.\n", key);
    auto table = std::make_unique<kexo_table>(this, store_native_type, key, m_decoder->charset(), m_progress);
    if (table->init(*m_stream, info, *m_decoder, m_version)) return table;
    tk_wtrace(3, u"Failed to init table '{}'", name);
    return nullptr;
  }
  tk_wtrace(3, u"Table \"{}\" doesn't exist in the database.\n", name);
  return nullptr;
}

bool kexo_file::test_query(const std::u16string&) { return true; }

void kexo_file::create_relationships(const udb_relationships& list) { relationships = list; }

std::u16string kexo_file::name_in_dump(const std::u16string& name) const {
  if (!m_tables) return {};
  auto found = m_tables->find(name);
  if (found == m_tables->end())
    found = std::find_if(m_tables->begin(), m_tables->end(),
                         [&](const auto& entry) { return port::compare_nocase(entry.first, name) == 0; });
  return found == m_tables->end() ? std::u16string() : found->second.name_in_dump;
}
