// kexo_file: an opened dump as a read-only database of the generic model.
//
// Made by `kexo_reader::open` (or `open_datapump`) and owned by the caller.
// It owns the dump stream, the table map, the row decoder and, for Data
// Pump dumps, the constraint-index map; the tables it hands out
// (`kexo_table`) borrow the stream, the decoder and its character sets, and
// report their walk to the progress sink it was given (which must outlive
// them), so they must be deleted before it. Nothing can be written into a dump: `create_table` and
// `get_table` over a query give none. Table names compare without regard
// to case. One thread at a time: the thread that reads or converts the dump.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KXR/kexo_table_info.h"
#include "UDB/udb_db.h"

class kexo_pump_index_list;
struct kexo_index_not_read;

class kexo_file : public udb_database {
 public:
  explicit kexo_file(kexo_file_params params);
  ~kexo_file() override;

  // Fills the table-name list from the table map, in map order.
  void init();

  std::unique_ptr<udb_recordset> create_table(const std::u16string& name, const udb_schema& schema,
                                              const udb_indexes& indexes) override;
  std::unique_ptr<udb_recordset> get_table(const std::u16string& name, const std::u16string& query, int mode) override;
  // The table of that name (the key equal to it, else the first key equal
  // without regard to case), set
  // up, or null when the dump lacks it or it cannot be set up. Failures of
  // the set-up that the user must hear of are thrown (tk_exception).
  std::unique_ptr<udb_recordset> get_table(const std::u16string& name, int mode) override;
  bool test_query(const std::u16string& sql) override;
  // Replaces the relationship list by `list`.
  void create_relationships(const udb_relationships& list) override;

  kexo_constraint_index_map* get_constraint_indexes() { return m_constraint_indexes.get(); }
  // Data Pump: the CHECK constraints the dump gives in documents of their
  // own, by their table's owner and name.
  void add_check(const std::pair<std::u16string, std::u16string>& table, const udb_check& check) {
    m_checks[table].push_back(check);
  }
  const std::vector<udb_check>* checks_of(const std::u16string& owner, const std::u16string& name) const {
    auto found = m_checks.find({owner, name});
    return found == m_checks.end() ? nullptr : &found->second;
  }
  // Data Pump: the export job's master table ("OWNER.NAME") the header
  // names (or, when it names none, the one the scan found by its name),
  // whose rows list the dump's objects; empty when there is none. It is no
  // table of the dump's list (table_names): get_table still opens it.
  void set_job_table(const std::u16string& owner_and_name);
  const std::u16string& job_table() const { return m_job_table; }
  // Data Pump: the indexes the master table lists, held against the tables
  // set up; null for a classic dump.
  kexo_pump_index_list* index_list() { return m_index_list.get(); }
  // The indexes the master table lists that the tables set up so far do
  // not carry, each named with why. Reads the master table first when no
  // walk of it has yet (its own reports then are its own).
  std::vector<kexo_index_not_read> indexes_not_read();
  kexo_table_map* tables() { return m_tables.get(); }
  // The table's own name in the dump when the key `name` tells it apart
  // from an earlier table of that name ("HR.ORDERS", "EMP.2"); empty when
  // the key is the table's name.
  std::u16string name_in_dump(const std::u16string& name) const;
  kexo_stream& stream() { return *m_stream; }
  kexo_reader_th& decoder() { return *m_decoder; }
  const kexo_dump_version& version() const { return m_version; }
  // Classic: the header's version word ("EXPORT:V10.02.01"); else empty.
  const std::string& version_line() const { return m_version.header_word(); }
  const std::string& user_line() const { return m_user_line; }
  const std::string& tablespace_line() const { return m_tablespace_line; }

 private:
  std::unique_ptr<kexo_stream> m_stream;
  std::unique_ptr<kexo_table_map> m_tables;
  kexo_dump_version m_version;
  std::string m_user_line;
  std::string m_tablespace_line;
  std::unique_ptr<kexo_reader_th> m_decoder;
  std::unique_ptr<kexo_constraint_index_map> m_constraint_indexes;
  std::map<std::pair<std::u16string, std::u16string>, std::vector<udb_check>> m_checks;
  kexo_progress_sink* m_progress = nullptr;
  std::u16string m_job_table;
  std::unique_ptr<kexo_pump_index_list> m_index_list;
};
