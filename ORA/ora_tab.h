#pragma once
// ora_table: one table of the target schema, opened through the generic
// model. Its columns, defaults, primary key, indexes and foreign keys are
// read back from the Oracle data dictionary, for a table just created as for
// one that existed, and rows are appended to it one at a time.
//
// append_record matches each record's fields to the table's columns by
// name (once per record layout), writes one INSERT per row (committed on
// success, the new row's ROWID returned through a dynamic out-bind), then
// writes the row's LOB values through locators selected by that ROWID and
// commits them. Into Oracle every value is a literal of the statement text,
// but for a value one literal cannot hold (LONG RAW bytes, text past 4000
// bytes), which is bound by name; the embedded engine takes the same values bound in their own types to a
// statement prepared once per shape of the row, which it does not read
// again. Built by ora_database::get_table and owned by
// the caller; holds the INSERT statement handle for its whole life. Used by
// the thread that runs the conversion; runs on its database's engine.
// REQUIRES: the ora_engine exists and is connected while it lives.

#include <string>
#include <unordered_map>
#include <vector>

#include "ORA/ora_colkind.h"
#include "ORA/ora_piece_feed.h"
#include "ORA/ora_qres.h"
#include "ORA/ora_stmt.h"
#include "ORA/ora_vali.h"
#include "ORA/ora_value.h"

namespace port {
class spill_file;
}

class ora_database;
class ora_engine;
class udb_relationships;

// The level-3 line "<label>: dd/mm/yyyy hh:mm:ss" (local time) that shows
// what each step of opening a table costs.
void ora_trace_time_stamp(const char* label);

// The ROWID of each INSERT, fetched through a dynamic out-bind of ":1".
class ora_get_rowid {
 public:
  static constexpr ub4 buffer_bytes = 512;

  explicit ora_get_rowid(ora_engine& engine) : engine_(engine), stmt(engine) {}
  ~ora_get_rowid();
  ora_get_rowid(const ora_get_rowid&) = delete;
  ora_get_rowid& operator=(const ora_get_rowid&) = delete;

  // Runs `insert_text` + ") RETURNING ROWID INTO :1" with commit on
  // success; returns the new row's ROWID (valid until the next INSERT).
  // `long_values` are the values of its placeholders :L1 ... :Ln, in order.
  const std::u16string& do_insert(const std::u16string& insert_text, std::vector<ora_value>& long_values);
  const std::u16string& do_insert(const std::u16string& insert_text) {
    std::vector<ora_value> none;
    return do_insert(insert_text, none);
  }

  // Prepares `insert_text` (an INSERT whose VALUES hold `placeholders`
  // placeholders :1 ... :n) + " RETURNING ROWID INTO :n+1", to run row
  // after row.
  void prepare_bound(const std::u16string& insert_text, int placeholders);
  // Binds the values whose shapes take a placeholder, in order, runs the
  // prepared INSERT with commit on success and returns the new row's ROWID
  // (valid until the next INSERT).
  const std::u16string& execute_bound(std::vector<ora_value>& values, const std::u16string& shapes);

  static sb4 cbf_no_data(void* context, OCIBind* bind, ub4 iteration, ub4 index, void** buffer, ub4* length, ub1* piece,
                         void** indicator);
  static sb4 cbf_get_data(void* context, OCIBind* bind, ub4 iteration, ub4 index, void** buffer, ub4** length,
                          ub1* piece, void** indicator, ub2** return_code);

  ub4 length = buffer_bytes;

 private:
  ora_engine& engine_;

 public:
  ora_stmt stmt;
  OCIBind* bind = nullptr;
  char16_t buffer[buffer_bytes / 2] = {};

 private:
  const std::u16string& take_rowid();
  // The last ROWID, kept so that each row's reuses its room.
  std::u16string rowid_text_;
  // The date-time descriptor a timestamp value is bound through (one per
  // value of the row, kept from row to row), filled with `value`.
  OCIDateTime** timestamp_bind(std::size_t at, const ora_value& value);
  void bind_long_values(std::vector<ora_value>& long_values);
  // Runs the statement; a failure met by a piece feed is the one reported.
  void execute_with_feeds();
  std::vector<OCIBind*> long_value_binds_;
  // Binds placeholder `position` (0-based) to `file`'s bytes, handed out in
  // pieces by the feed of value `slot`.
  void bind_in_pieces(std::size_t position, std::size_t slot, const port::spill_file& file);
  // What a bind given at execution may amount to: a LONG RAW's 2 GB.
  static constexpr sb4 longest_piecewise_value = 0x7FFFFFFF;

  struct descriptor_slot {
    OCIDateTime* descriptor = nullptr;
    ub4 type = 0;  // OCI_DTYPE_TIMESTAMP or OCI_DTYPE_TIMESTAMP_TZ
  };
  // What each placeholder is bound to now (none after a prepare).
  struct bound_buffer {
    const void* data = nullptr;
    const void* indicator = nullptr;
    sb4 size = 0;
    ub2 type = 0;
    bool live = false;
    bool operator==(const bound_buffer&) const = default;
  };
  std::vector<OCIBind*> value_binds_;
  std::vector<bound_buffer> bound_buffers_;
  std::vector<descriptor_slot> timestamp_binds_;
  // One per value of the row, at fixed addresses while the statement runs.
  std::vector<ora_piece_feed> piece_feeds_;
};

// The record's field names as the target names its columns: the same
// renames table creation makes for columns of these names.
class ora_field_finder {
 public:
  explicit ora_field_finder(const udb_record& record);
  // Position of the first mapped name equal to `name` (exactly), or -1.
  int get_field_idx(const std::u16string& name) const;
  const std::u16string& mapped_name(int position) const { return names_[position]; }

 private:
  ora_fn_validator validator_;
  std::vector<std::u16string> names_;
  std::unordered_map<std::u16string, int> positions_;
};

// One LOB column that an INSERT carried: schema position, record position,
// value type and name.
struct ora_lob_column {
  int column = 0;
  int field = 0;
  VARTYPE vartype = VT_EMPTY;
  std::u16string name;
};

// The LOB values of one row, written after its INSERT. Owns one locator per
// LOB column, freed when destroyed.
class ora_lob_insert {
 public:
  ora_lob_insert(ora_engine& engine, const std::u16string& table, std::vector<ora_lob_column> columns);
  ~ora_lob_insert();
  ora_lob_insert(const ora_lob_insert&) = delete;
  ora_lob_insert& operator=(const ora_lob_insert&) = delete;

  // Selects the row's locators FOR UPDATE, writes every non-empty value and
  // commits; nothing when the row has no LOB column.
  void insert(const std::u16string& rowid, const udb_record& record);
  void write_clob(int entry, const udb_record& record);
  void write_blob(int entry, const udb_record& record);

 private:
  void write(int entry, const void* bytes, ub4 byte_count, ub4 amount, ub2 charset);
  // A value kept in a temporary file, written from it in pieces.
  void write_spilled(int entry, const port::spill_file& file, ub2 charset);

  ora_engine& engine_;
  std::u16string table_;
  std::vector<ora_lob_column> columns_;
  std::vector<OCILobLocator*> locators_;
};

class ora_table : public ora_query_results {
 public:
  // Mode flags: 0x20 skips the foreign keys; 0x60 also the keys and indexes.
  ora_table(ora_database* db, const std::u16string& name, udb_relationships* rels, int mode);
  // A table object over a query text; no dictionary reading, no indexes.
  ora_table(ora_database* db, const std::u16string& name, const std::u16string& query, udb_relationships* rels,
            int mode);
  ~ora_table() override;

  void append_record(const udb_record& record) override;
  // UPDATE ... SET ... WHERE over the key index; failures are ignored.
  void update(const udb_record& record) override;
  bool is_eof() override;
  void next() override;

  void slow_append(const udb_record& record);
  // The SQL text of one value for the INSERT.
  std::u16string get_fld_append_wstr(int column, const udb_field* field, const t_ftd* column_desc);
  // How one value goes into the INSERT (a NULL for a NOT NULL column of a
  // table this run created first drops the constraint, as the literal's
  // rules say).
  void decide_value(int column, const udb_field* field, const t_ftd* column_desc, ora_value& out);
  // Drops the NOT NULL constraint of one column.
  void reset_not_null_flag(int column);
  // Notes the loss of a value beyond the column's range; puts the column's
  // default in `out` and answers true where the column is NOT NULL and has
  // one.
  bool keep_default_for(const t_ftd& column, const udb_field& field, ora_value& out);

  // Construction steps.
  void init_schema();
  int get_columns_cnt();
  std::u16string get_safe_select_query(int& n);
  static ole_variant get_def_value(VARTYPE type, const std::u16string& text);
  void init_indexes(int mode);

  // A column whose dictionary type is CLOB, NCLOB or BLOB.
  static bool is_lob_column(const t_ftd& column);

  // Whether this run created the table from the dump. A table the target
  // already held keeps its constraints: a NULL for one of its NOT NULL
  // columns is refused with its row, never made to fit by altering it.
  bool created_by_run = false;

  // What the last appended row lost: one message per value the column could
  // not hold, stored as NULL (or the column's default) in its place. Emptied
  // when the next row begins; the caller reports them with the record.
  std::vector<std::string> cell_losses;

  int rows_read = 0;
  ora_database* database = nullptr;
  ora_get_rowid rowid;
  udb_relationships* relationships = nullptr;

 private:
  bool executed_ = false;
  // The match of record fields to columns, made for the field names of
  // layout_names_: (schema position, record position) in INSERT order.
  std::vector<std::u16string> layout_names_;
  std::vector<std::pair<int, int>> layout_pairs_;
  std::vector<std::pair<int, int>> lob_pairs_;
  std::vector<ora_column_kind> column_kinds_;
  // The embedded engine takes each row's values bound to a statement
  // prepared once per shape of the row (`bound_shapes_`, empty when none is
  // prepared); the values are kept per column, row after row.
  bool bind_values_ = false;
  std::vector<ora_value> row_values_;
  // The values of a row written as statement text that no literal can
  // carry (ora_value's needs_bind): LONG RAW bytes and text of more than a
  // literal's 4000 bytes, bound by name (":L1" ...). Oracle refuses a longer
  // literal (ORA-01704).
  std::vector<ora_value> long_values_;
  // Each value of a row written as text is decided here first.
  ora_value literal_value_;
  std::u16string row_shapes_;
  std::u16string bound_shapes_;
  const std::u16string& insert_literal(const udb_record& record);
  // The new row's ROWID, or null when a value cannot be bound.
  const std::u16string* insert_bound(const udb_record& record);
  bool same_layout(const udb_record& record) const;
  ora_column_kind insert_kind_of(const t_ftd& column) const;
  void map_layout(const udb_record& record);
  void read_dictionary();
  void init_primary_key();
  void init_other_indexes();
  void init_foreign_keys(const std::u16string& key_name);
  std::u16string key_name() const;
};
