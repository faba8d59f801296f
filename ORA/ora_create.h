#pragma once
// The two stack objects of one ora_database::create_table call:
// ora_schema_initializer settles the column names (through an
// ora_fn_validator, remembering every rename) and sends CREATE TABLE (and,
// for an auto-increment column, a sequence and a trigger);
// ora_indexes_initializer settles the key and index names (through the
// run's ora_in_validator) and columns, and sends the primary key, unique
// keys and indexes. Used by the thread that runs the conversion.

#include <string>
#include <vector>

#include "ORA/ora_vali.h"
#include "UDB/udb_db.h"

class ora_database;

class ora_schema_initializer {
 public:
  // Builds the target columns under accepted names. `quiet`: a trial that
  // reports no rename and no dropped default (the real creation does).
  ora_schema_initializer(const std::u16string& table, const udb_schema& source, const udb_indexes& indexes,
                         bool quiet = false);

  // CREATE [GLOBAL TEMPORARY] TABLE, then the sequence and trigger of an
  // auto-increment column.
  // A column without an Oracle type fails the table with a level-0 error.
  void build_schema(ora_database& database);
  // The CREATE TABLE text of the columns under the table name `as_name`.
  std::u16string create_statement(const std::u16string& as_name) const;
  // The sequence's name, or empty when 100 names were taken.
  std::u16string create_sequence(ora_database& database);

  // Whether a DEFAULT clause may be written for the column.
  static bool is_default_allowed(const t_ftd& column);
  // `"C" type[ DEFAULT lit][ NOT NULL]`.
  std::u16string column_clause(const t_ftd& column) const;
  // Names a default the column has but its clause cannot carry.
  void report_dropped_default(const t_ftd& column) const;

  std::u16string table;
  // A temporary kind is made CREATE GLOBAL TEMPORARY TABLE ... ON COMMIT ...
  udb_table_kind kind = udb_table_kind::ordinary;
  bool quiet = false;
  // An SDO_GEOMETRY column is made a BLOB (ora_database::keeps_geometry_type).
  bool geometry_as_blob = false;
  // A national column's default beyond ASCII is written N'...'
  // (ora_database::literals_pass_database_charset).
  bool national_defaults = false;
  udb_schema columns{0};
  std::u16string auto_increment_column;
  ora_fn_validator validator;
  t_names_map renames;
  const udb_indexes& source_indexes;
  const udb_schema& source_columns;
};

class ora_indexes_initializer {
 public:
  // Settles the list, the names taken from and added to `validator`.
  // `any_length`: the target indexes a text or byte column of any length
  // (the embedded engine), so no key is dropped for its column's length.
  ora_indexes_initializer(const std::u16string& table, const udb_schema& columns, const udb_indexes& source,
                          const t_names_map& renames, ora_in_validator& validator, bool any_length = false);

  // One statement per entry, the primary key first; an entry the target
  // takes as a duplicate (errors 1408 and 2261) is reported as a loss and
  // the next follows, any other error leaves at once.
  void build_indexes(ora_database& database);
  // The statement of one entry (the forms of primary key, unique key and
  // index); `as_index`: a unique entry sent as CREATE UNIQUE INDEX.
  std::u16string statement_of(const udb_index& index, bool as_index = false) const;

  std::u16string table;
  udb_indexes indexes;
  int primary_position = -1;

 private:
  // The index's columns under their target names; false (with a trace line)
  // when the index cannot be built over them.
  bool map_columns(const udb_index& source, std::vector<std::u16string>& mapped) const;
  // Positions in `indexes`, the primary key first.
  std::vector<std::size_t> sending_order() const;

  const udb_schema& columns_;
  const t_names_map& renames_;
  bool any_length_ = false;
};
