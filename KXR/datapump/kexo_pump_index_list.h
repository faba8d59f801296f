// kexo_pump_index_list: the indexes an export job's master table lists
// (its rows of OBJECT_TYPE INDEX), held against the indexes each Data Pump
// table was set up with. An index the dump lists and whose description the
// reader could not read (compressed metadata keeps it in a form the reader
// does not read) is named, so that nothing the dump holds goes missing in
// silence.
//
// Owned by the dump database (kexo_file); fed by the master table's rows as
// they are read and by each table's set-up. One thread: the reading one.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "UDB/udb_db.h"
#include "UDB/udb_idx.h"

// An index the dump lists but no table carries: its table's key in the
// table map and the message that names it.
struct kexo_index_not_read {
  std::u16string table;
  std::string message;
};

class kexo_pump_index_list {
 public:
  // The master table was set up anew: its columns are looked up again.
  void master_set_up() { m_schema = nullptr; }
  // One row of the master table; rows of other object types are passed over.
  void take_row(const udb_schema& schema, const udb_record& row);
  // Whether a master-table row has been taken.
  bool has_rows() const { return m_rows_taken; }
  // A table (owner and name as its description gives them; `key` in the
  // table map) was set up carrying `indexes`.
  void table_set_up(const std::u16string& owner, const std::u16string& name, const std::u16string& key,
                    const udb_indexes& indexes);
  // The listed indexes of tables set up that they do not carry, in the
  // master table's order.
  std::vector<kexo_index_not_read> not_read() const;

 private:
  struct listed {
    std::u16string owner, table, name;
    bool compressed = false;  // its description is compressed (shorter in the dump than it is)
  };
  struct set_up {
    std::u16string key;
    std::set<std::u16string> names;
  };
  void find_columns(const udb_schema& schema);

  const udb_schema* m_schema = nullptr;
  int m_type = -1, m_name = -1, m_base_owner = -1, m_base_name = -1, m_length = -1, m_orig_length = -1;
  bool m_rows_taken = false;
  std::vector<listed> m_listed;
  std::set<std::u16string> m_listed_keys;  // owner, table and index name: a second walk adds nothing
  std::map<std::pair<std::u16string, std::u16string>, set_up> m_tables;
};
