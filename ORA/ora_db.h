#pragma once
// ora_database: the target Oracle schema as a udb_database, whose tables are
// ora_tables read back from the data dictionary.
//
// Built by ora_engine::open_db once the session is open (the views are read
// then; the table list only by get_tables, at the start of each run) and
// owned by the conversion driver. It keeps the table-name list in step with
// what it drops (delete_tab) and creates (create_table); is_table_exist
// answers from that list alone, exactly as Oracle spells the names. Every
// statement runs on a statement handle of its own; Oracle errors arrive as
// ora_exception. Used by the thread that runs the conversion; no locks.
// REQUIRES: the ora_engine exists and is connected while it lives.

#include <map>
#include <memory>
#include <string>

#include "UDB/udb_db.h"

class ora_in_validator;
class ora_engine;

class ora_database : public udb_database {
 public:
  // Bit 7 (0x80) of the mode leaves the views unread; mode 8 is the append
  // mode in which create_relationships does nothing.
  ora_database(ora_engine& engine, const std::u16string& data_source, int mode);
  ~ora_database() override;

  // The connection every table, statement and LOB write of this database
  // runs on.
  ora_engine& engine() const { return engine_; }

  // The table with its columns, keys and indexes; nothing is sent for a
  // table that exists. Returns the table as Oracle describes it, opened for
  // appending rows. Defined in ora_create.cpp.
  std::unique_ptr<udb_recordset> create_table(const std::u16string& name, const udb_schema& schema,
                                              const udb_indexes& indexes) override;
  // Whether a global temporary table of the dump is made as one: Oracle
  // does; the embedded engine, whose file holds no session's rows beyond
  // the run, makes it an ordinary table (ora_create.cpp).
  bool makes_temporary_tables() const;
  // Whether an SDO_GEOMETRY column of the dump is made with its type: the
  // embedded engine keeps the type's name over the value's bytes; Oracle
  // takes no bytes into an object type, so there the column is a BLOB that
  // holds each value's image as the dump stores it.
  bool keeps_geometry_type() const;
  // Whether a plain literal's text passes through the database character
  // set on its way: Oracle's does, so a national column's default beyond
  // ASCII is written N'...'; the embedded engine reads every literal whole.
  bool literals_pass_database_charset() const;
  // Whether the target takes the table's CREATE TABLE: it is run under a
  // name of its own and dropped again, so that a table of the same name can
  // be kept when the new one would be refused. Raises what creating it
  // would (the column limit, a type, Oracle's error). Defined in ora_create.cpp.
  void check_creatable(const std::u16string& name, const udb_schema& schema);
  // CREATE OR REPLACE VIEW for each select text (ora_views.cpp).
  void create_views(const std::map<std::u16string, std::u16string>& views) override;
  // ALTER TABLE ... ADD FOREIGN KEY for each key (ora_fkeys.cpp).
  void create_relationships(const udb_relationships& list) override;

  // A table over a query text; no existence test.
  std::unique_ptr<udb_recordset> get_table(const std::u16string& name, const std::u16string& query, int mode) override;
  // An existing table. REQUIRES: is_table_exist(name) (internal error ora_db 240).
  std::unique_ptr<udb_recordset> get_table(const std::u16string& name, int mode) override;
  // Prepares and executes the text exactly as given, no commit.
  void query(const std::u16string& sql) override;
  // Parses only; an unparsable text raises ora_exception.
  bool test_query(const std::u16string& sql) override;
  // Reloads the table-name list from the dictionary.
  std::vector<std::u16string>& get_tables() override;

  // DROP TABLE ... CASCADE CONSTRAINTS, then the name leaves the list.
  // REQUIRES: is_table_exist(name) (internal error ora_db 257).
  bool delete_tab(const std::u16string& name) override;

  // The table's name in the target, following the recorded table renames
  // (ignoring case when the exact name is no table of the target).
  std::u16string get_tn_mapped_name_ex(const std::u16string& table);
  // The column's name in the target table.
  std::u16string get_fn_mapped_name_ex(const std::u16string& table, const std::u16string& column);
  // Gives the table a unique key over the columns unless an index starting
  // with them is unique already; a refusal is only traced.
  void create_fk_index_if(const std::u16string& table, const std::vector<std::u16string>& columns);
  // A view's text prepared for Oracle: brackets as double quotes, no
  // DISTINCTROW, no closing semicolon, the renames applied.
  std::u16string refine_view_in(const std::u16string& text) const;

  // The run's key and index names, which the keys and indexes of the tables
  // created take theirs from; null when no run is on. `*names` must outlive
  // its use here.
  void use_index_names(ora_in_validator* names) { index_names_ = names; }
  // REQUIRES: use_index_names was given a validator (internal error ora_db 300).
  ora_in_validator& index_names() const;

 private:
  static void refuse_too_many_columns(const std::u16string& name, const udb_schema& schema);
  ora_in_validator* index_names_ = nullptr;

  void init_views();
  void init_tables();

  ora_engine& engine_;
};

// `name` between double quotes (a name holding one is refused with a
// level-0 error: Oracle cannot store it).
std::u16string ora_quoted(const std::u16string& name);
// `text` with every single quote doubled, for a name inside '...'.
std::u16string ora_escaped(const std::u16string& text);
