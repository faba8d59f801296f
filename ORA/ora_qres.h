#pragma once
// ora_query_results: a udb_recordset over the result of one SELECT, read
// through OCI one row at a time; ora_record: one of its rows.
//
// Building it describes the query (on a statement of its own, executed
// without fetching), makes one result column object (ora_type) per column,
// appends each column's description to the schema, then prepares the query
// again on its own statement, defines every column and executes it. Rows are
// fetched by is_eof() and handed out by get_item(); a result set is read
// forward, once. It owns its statement, its column objects and the row last
// handed out. Every OCI failure arrives as an ora_exception. Used by the
// thread that built it; runs on the engine it is given.
// REQUIRES: that engine outlives it.

#include <memory>
#include <string>
#include <vector>

#include "ORA/ora_stmt.h"
#include "ORA/ora_type.h"
#include "UDB/udb_db.h"

// One row: a field per column object, in order; a NULL is an empty value.
class ora_record : public udb_record {
 public:
  explicit ora_record(const std::vector<std::unique_ptr<ora_type>>& columns);
};

class ora_query_results : public udb_recordset {
 public:
  // A result set over `sql`, ready to read; n_columns 0 takes the count
  // from the describe.
  ora_query_results(ora_engine& engine, int n_columns, const std::u16string& sql);
  ~ora_query_results() override;

  // A query result takes no rows: internal error ora_qres 52.
  void append_record(const udb_record& record) override;
  // The row fetched by the last is_eof (or the next row when none is
  // pending); null at the end. Owned by the result set.
  udb_record* get_item() override;
  // Fetches one row; true when there is none.
  bool is_eof() override;

  // Describes, defines and executes. REQUIRES: not executed yet (internal
  // error ora_qres 97).
  void initialize(int n_columns, const std::u16string& sql);
  // The column object for a describe parameter of OCI type `type`.
  static std::unique_ptr<ora_type> gen_co_by_type(ora_engine& engine, OCIParam* param, int type);

  const std::vector<std::unique_ptr<ora_type>>& columns() const { return column_objects; }

 protected:
  // The recordset part over a table name and its query, nothing executed;
  // the derived class calls initialize.
  ora_query_results(ora_engine& engine, const std::u16string& name, const std::u16string& sql);

  // One row fetched into the column objects' buffers (OCI_NO_DATA at the end).
  sword fetch();

  // The result-set machinery, open to a derived table (ora_table), which
  // reads rows by its own count and adjusts column sizes.
  bool row_pending = false;
  int column_count = 0;
  bool executed = false;
  ora_engine& engine_;
  ora_stmt statement;
  std::vector<std::unique_ptr<ora_type>> column_objects;
  std::unique_ptr<ora_record> current;

 private:
  void describe(const std::u16string& sql);
};
