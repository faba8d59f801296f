// The generic database model: the one vocabulary in which the system speaks
// of a database, whether it is the dump being read (kexo_file, kexo_table)
// or the target Oracle database (ora_database, ora_table).
//
//   t_ftd          one column description (size, name, value type, ...)
//   udb_schema     the ordered columns of a table; owns its t_ftds
//   udb_field      one value of a row: an ole_variant with a name and a size
//   udb_record     one row; owns its fields (a null slot is an empty slot)
//   udb_recordset  abstract: one table or query result, walked with
//                  reset(), then while !is_eof(): get_item(), next()
//   udb_database   abstract: the tables of one database
//
// Ownership:
//   - a recordset returned by get_table or create_table belongs to the caller;
//   - the udb_record returned by get_item belongs to the recordset and stays
//     valid until the next get_item or the recordset's destruction (an
//     implementation may reuse one record and reassign its fields);
//   - a udb_schema owns its t_ftds: whoever appends one hands it over;
//   - a database owns its names_map and relationships.
//
// Threads: none inside the model. A database, its recordsets and their rows
// are used by one thread at a time.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "TK/ole_var.h"
#include "UDB/udb_idx.h"
#include "UDB/udb_names.h"

// One column description. Derived descriptions (the dump reader's) are
// deleted through this type, hence the virtual destructor.
class t_ftd {
 public:
  // The empty description: size 0, no name, VT_EMPTY, no flags.
  t_ftd() = default;
  t_ftd(int size, const std::u16string& name, int vartype, bool b_not_null, bool auto_increment,
        const ole_variant& default_value, const std::u16string& native_type);
  t_ftd(const t_ftd&) = default;
  t_ftd& operator=(const t_ftd&) = default;
  virtual ~t_ftd() = default;

  int size = 0;  // declared size (characters for text), 0 when none
  std::u16string name;
  VARTYPE vartype = VT_EMPTY;
  std::u16string native_type;  // the source database's type text, or empty
  bool auto_increment = false;
  bool b_not_null = false;
  ole_variant default_value;  // VT_EMPTY when there is none
  // The default is an expression the database computes (SYSDATE, USER,
  // EMPTY_BLOB()), kept as the source wrote it, not a value.
  bool default_is_expression = false;
  // VT_DECIMAL: the declared digits and the digits after the point. Oracle
  // allows a scale above the precision (NUMBER(3,5)) and a negative one.
  int precision = 0;
  int scale = 0;
  // VT_DATE: the column keeps fractions of a second (a TIMESTAMP, not a DATE).
  bool is_timestamp = false;
  // VT_BSTR: a LONG column, not a CLOB.
  bool is_long = false;
};

// How long a table's rows last: an ordinary table keeps them; a global
// temporary table keeps each session's rows to the end of its transaction
// (ON COMMIT DELETE ROWS) or of the session (ON COMMIT PRESERVE ROWS).
enum class udb_table_kind { ordinary, temporary_transaction, temporary_session };

// The ordered columns of a table. Owns its descriptions; never copied.
class udb_schema : public std::vector<std::unique_ptr<t_ftd>> {
 public:
  explicit udb_schema(int mode);
  udb_schema(const udb_schema&) = delete;
  udb_schema& operator=(const udb_schema&) = delete;
  virtual ~udb_schema();

  // Some column has this name (ignoring case).
  bool find_field(const std::u16string& name) const;
  // Some column has exactly this name.
  bool has_exact_field(const std::u16string& name) const;
  // Position of the column of exactly this name, else of the first column of
  // this name ignoring case; -1 when none.
  int get_field_idx(const std::u16string& name) const;
  // The column get_field_idx finds; on a miss a shared empty
  // description, valid for the life of the process. The two differ only in
  // their trace lines.
  const t_ftd& get_field1(const std::u16string& name) const;
  const t_ftd& get_field2(const std::u16string& name) const;

  int mode;  // kept for the implementation
  udb_table_kind table_kind = udb_table_kind::ordinary;
  // A table that stores the elements of another table's nested-table
  // column: that table and column (empty for any other table).
  std::u16string nested_table_owner;
  std::u16string nested_table_column;

 private:
  const t_ftd& field_or_empty(const std::u16string& name) const;
};

// One value of a row. Cheap to reassign in place: assign() reuses the
// name's storage, so a reader can refill one record row after row.
class udb_field : public ole_variant {
 public:
  udb_field();
  udb_field(const std::u16string& name, int size, const ole_variant& value);
  udb_field(const std::u16string& name, int size, ole_variant&& value);
  udb_field(const udb_field&) = default;
  udb_field& operator=(const udb_field&) = default;
  ~udb_field() override;

  // Replaces name, size and value.
  void assign(const std::u16string& name, int size, const ole_variant& value);
  void assign(const std::u16string& name, int size, ole_variant&& value);
  // The value's type.
  virtual VARTYPE get_type() const;

  int size = 0;  // the column size, as in t_ftd
  std::u16string name;
};

// One row: fields in column order, owned. clear() deletes every field.
class udb_record : public std::vector<std::unique_ptr<udb_field>> {
 public:
  udb_record() = default;
  udb_record(const udb_record&) = delete;
  udb_record& operator=(const udb_record&) = delete;
  virtual ~udb_record();
};

// One table or query result.
class udb_recordset {
 public:
  udb_recordset(const std::u16string& name, const std::u16string& query, int schema_mode);
  udb_recordset(const std::u16string& name, int schema_mode);
  udb_recordset(const udb_recordset&) = delete;
  udb_recordset& operator=(const udb_recordset&) = delete;
  virtual ~udb_recordset();

  // Adds one row.
  virtual void append_record(const udb_record& record) = 0;
  // The base only traces.
  virtual void update(const udb_record& record);
  // The current row, owned by the recordset; the base has none (null).
  virtual udb_record* get_item();
  // No current row; the base answers true.
  virtual bool is_eof();
  // The recordset is a query result (query is not empty).
  virtual bool is_query();
  // Movement; the base does nothing.
  virtual void next();
  virtual void prev();
  virtual void reset();

  // Appends a column under a name unique within the schema (X, X_, X_1,
  // X_1_, X_1_2, ...); the schema takes ownership.
  // REQUIRES: column != nullptr.
  void add_column(std::unique_ptr<t_ftd> column);
  // Appends a column under its own name unless a column has exactly that
  // name (names that differ only in case are two columns, as in Oracle);
  // such a repeated name is made unique as add_column makes it. True when
  // the name was kept.
  bool add_column_exact(std::unique_ptr<t_ftd> column);
  // Adds an index of a new name and remembers the first primary or unique
  // one in key_index; an index whose name exists is ignored.
  void add_index(const udb_index& index);

  std::u16string query;  // empty for a table
  std::u16string name;
  udb_schema schema;
  udb_indexes indexes;
  std::vector<udb_check> checks;  // Data Pump: the table's CHECK constraints
  std::int64_t record_count = 0;  // rows as far as the implementation knows
  int key_index = -1;             // see add_index

 private:
  // The schema's names as they are and case-folded, so that a table of
  // many thousand columns costs one lookup per column; made again from the
  // schema when that changed otherwise.
  void index_column_names();
  void append_named(std::unique_ptr<t_ftd> column);
  std::unordered_set<std::u16string> m_exact_names;
  std::unordered_set<std::u16string> m_folded_names;
  const t_ftd* m_last_named = nullptr;
};

// One database.
class udb_database {
 public:
  udb_database(const std::u16string& name, int mode, bool case_sensitive);
  udb_database(const udb_database&) = delete;
  udb_database& operator=(const udb_database&) = delete;
  // Owns none of the recordsets it handed out.
  virtual ~udb_database();

  // Creates the table when missing; a new recordset over it.
  virtual std::unique_ptr<udb_recordset> create_table(const std::u16string& name, const udb_schema& schema,
                                                      const udb_indexes& indexes) = 0;
  // The base does nothing.
  virtual void create_index(const std::u16string& table, const udb_index& index);
  // create_index for every index, in list order.
  virtual void create_indexes(const std::u16string& table, const udb_indexes& indexes);
  // The base does nothing.
  virtual void create_views(const std::map<std::u16string, std::u16string>& views);
  // Removes the first matching name from table_names (as is_table_exist
  // matches); false when there is none. Drops nothing.
  virtual bool delete_tab(const std::u16string& name);
  // A new recordset over the result of a query text.
  virtual std::unique_ptr<udb_recordset> get_table(const std::u16string& name, const std::u16string& query,
                                                   int mode) = 0;
  // Empties the list.
  virtual void clear_names(std::vector<std::u16string>& names);
  // A new recordset over an existing table; mode is the implementation's.
  virtual std::unique_ptr<udb_recordset> get_table(const std::u16string& name, int mode) = 0;
  // Runs a statement that returns no rows. The base cannot: internal error
  // udb_db 86.
  virtual void query(const std::u16string& sql);
  // Whether the statement is valid.
  virtual bool test_query(const std::u16string& sql) = 0;
  // The base does nothing.
  virtual void create_relationships(const udb_relationships& list);
  // table_names itself.
  virtual std::vector<std::u16string>& get_tables();
  // Some entry of table_names equals `name` (exactly when case_sensitive,
  // else ignoring case). Answered from an index of the names, which learns
  // the names appended to table_names since the last question; code that
  // clears or rewrites table_names in place calls table_names_changed().
  virtual bool is_table_exist(const std::u16string& name);
  void table_names_changed();

  void set_store_native_type(bool store);
  // Appends all foreign keys of the list, in order.
  void add_relationships(const udb_relationships& list);

  int mode;  // the implementation's
  std::u16string name;
  bool case_sensitive;
  std::map<std::u16string, std::u16string> views;  // view name -> text
  std::vector<std::u16string> table_names;         // the database's own order
  udb_names_map names_map;
  udb_relationships relationships;
  bool store_native_type = false;

 private:
  // Position of the first entry matching `name`, or table_names.end().
  std::vector<std::u16string>::iterator find_table(const std::u16string& name);
  // The index's key of a name: itself, or case-folded.
  std::u16string name_key(const std::u16string& name) const;
  // Brings the index up to table_names.
  void index_table_names();

  std::unordered_map<std::u16string, std::size_t> names_by_key_;  // key -> entries of table_names
  std::size_t names_indexed_ = 0;                                 // leading entries of table_names the index holds
};
