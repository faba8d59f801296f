// ora_table: the primary key, indexes and foreign keys of an opened table,
// read back from the data dictionary.
#include <algorithm>

#include "ORA/ora_db.h"
#include "ORA/ora_engi.h"
#include "ORA/ora_tab.h"
#include "TK/tk_log.h"
#include "UDB/udb_text.h"
#include "port/oci/oci_loader.h"

namespace {

constexpr int oracle8 = 0x80000;

// A COUNT(*) whose failure counts as 0.
int count_or_zero(ora_engine& engine, const std::u16string& sql) {
  ora_stmt stmt(engine);
  stmt.prepare(sql);
  sb4 count = 0;
  OCIDefine* define = nullptr;
  engine.check_err(engine.oci().OCIDefineByPos(stmt.handle, &define, engine.errhp, 1, &count, sizeof count, SQLT_INT,
                                               nullptr, nullptr, nullptr, OCI_DEFAULT));
  const sword status =
      engine.oci().OCIStmtExecute(engine.svchp, stmt.handle, engine.errhp, 1, 0, nullptr, nullptr, OCI_DEFAULT);
  return status == OCI_SUCCESS || status == OCI_SUCCESS_WITH_INFO ? count : 0;
}

std::u16string text_at(const udb_record& row, std::size_t position) {
  return position < row.size() && row[position] ? row[position]->to_wstring() : std::u16string();
}

}  // namespace

std::u16string ora_table::key_name() const {
  for (const auto& index : indexes)
    if (index.primary) return index.name;
  return {};
}

void ora_table::init_indexes(int mode) {
  tk_trace(2, "ora_table::init_indexes(mode={})", mode);
  if ((mode & 0x60) == 0x60) {
    tk_trace(2, "Indexes are OFF, nothing to do");
    return;
  }
  init_primary_key();
  init_other_indexes();
  if (mode & 0x20) {
    tk_trace(2, "FKs are OFF, nothing to do");
    return;
  }
  const std::u16string key = key_name();
  if (key.empty()) {
    tk_trace(2, "pk_name is empty, cannot create FKs");
    return;
  }
  init_foreign_keys(key);
}

void ora_table::init_primary_key() {
  const std::u16string table = ora_escaped(name);
  const int keys = count_or_zero(database->engine(), u"SELECT count(*) FROM user_constraints WHERE table_name='" +
                                                         table + u"' AND constraint_type='P'");
  ora_trace_time_stamp("After check PK presence");
  if (keys == 0) {
    tk_trace(2, "No Primary Key found");
    return;
  }
  ora_query_results rows(engine_, 2,
                         u"SELECT a.constraint_name, a.column_name FROM user_cons_columns a, user_constraints b "
                         u"WHERE a.table_name='" +
                             table +
                             u"' AND a.constraint_name=b.constraint_name AND b.constraint_type='P' ORDER BY "
                             u"a.constraint_name, a.position");
  std::u16string key;
  std::vector<std::u16string> key_columns;
  while (!rows.is_eof()) {
    const udb_record& row = *rows.get_item();
    if (key.empty()) {
      key = text_at(row, 0);
      tk_trace(2, "Got primary key '{}'", key);
    }
    const std::u16string column = text_at(row, 1);
    if (schema.find_field(column)) key_columns.push_back(column);
    else tk_trace(2, "PK field '{}' not found - skip it", column);
  }
  ora_trace_time_stamp("After PK initialization");
  if (!key_columns.empty()) add_index(udb_index(key, true, true, key_columns));
}

void ora_table::init_other_indexes() {
  const std::u16string table = ora_escaped(name);
  const bool generated_column = database->engine().get_version() >= oracle8;
  std::u16string sql =
      u"SELECT user_indexes.index_name, user_indexes.uniqueness, user_ind_columns.column_name "
      u"FROM user_ind_columns, user_indexes where user_ind_columns.table_name = '" +
      table + u"' ";
  if (generated_column) sql += u"AND user_indexes.generated='N' ";
  sql +=
      u"AND user_ind_columns.index_name = user_indexes.index_name AND "
      u"user_ind_columns.table_name = user_indexes.table_name ORDER BY "
      u"user_indexes.index_name, user_ind_columns.column_position";
  ora_query_results rows(engine_, 3, sql);
  ora_trace_time_stamp("After running ALL-indexes-query");
  while (!rows.is_eof()) {
    const udb_record& row = *rows.get_item();
    const std::u16string index_name = text_at(row, 0);
    const bool unique = udb_same_name_nocase(text_at(row, 1), u"UNIQUE");
    const std::u16string column = text_at(row, 2);
    tk_trace(2, "Got index '{}' (unique={})", index_name, unique ? 1 : 0);
    if (!schema.find_field(column)) {
      tk_trace(2, "Index field '{}' not found - skip it", column);
      continue;
    }
    if (indexes.is_acceptable_name(index_name)) {
      add_index(udb_index(index_name, unique, false, {column}));
      continue;
    }
    udb_index& index = indexes.get_index(index_name);
    if (index.primary) tk_trace(2, "Skip Primary Key DoubleInitialization");
    else index.columns.push_back(column);
  }
}

void ora_table::init_foreign_keys(const std::u16string& key) {
  const std::u16string escaped_key = ora_escaped(key);
  const int count =
      count_or_zero(database->engine(), u"select count(*) from USER_CONSTRAINTS where R_CONSTRAINT_NAME='" +
                                            escaped_key + u"' and CONSTRAINT_TYPE='R'");
  if (count == 0) {
    tk_trace(2, "No foreign keys found");
    return;
  }
  ora_query_results rows(engine_, 4,
                         u"select a.TABLE_NAME,a.CONSTRAINT_NAME,a.DELETE_RULE,b.COLUMN_NAME FROM "
                         u"USER_CONSTRAINTS a, USER_CONS_COLUMNS b WHERE a.CONSTRAINT_NAME=b.CONSTRAINT_NAME and "
                         u"a.CONSTRAINT_TYPE='R' and a.R_CONSTRAINT_NAME='" +
                             escaped_key + u"'");
  const std::vector<std::u16string> key_columns = indexes.get_index(key).columns;
  while (!rows.is_eof()) {
    const udb_record& row = *rows.get_item();
    const std::u16string child = text_at(row, 0), constraint = text_at(row, 1);
    const std::u16string rule = text_at(row, 2), column = text_at(row, 3);
    if (relationships->is_acceptable_name(constraint)) {
      relationships->push_back(udb_relationship(constraint, key, child, name, {column}, key_columns,
                                                rule.empty() ? u"" : u"ON DELETE " + rule));
      continue;
    }
    auto& columns = relationships->get_index(constraint).referencing_columns;
    if (std::find(columns.begin(), columns.end(), column) == columns.end()) columns.push_back(column);
  }
}
