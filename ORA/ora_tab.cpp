// ora_table: opening a table, its columns and their defaults read back from
// the data dictionary, and reading its rows.
#include "ORA/ora_tab.h"

#include <ctime>

#include "ORA/ora_colkind.h"
#include "ORA/ora_db.h"
#include "ORA/ora_engi.h"
#include "ORA/ora_report.h"
#include "TK/tk_log.h"
#include "TK/tk_utils.h"
#include "port/oci/oci_loader.h"

void ora_trace_time_stamp(const char* label) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  tk_trace(3, "{}: {:02d}/{:02d}/{:04d} {:02d}:{:02d}:{:02d}", label, local.tm_mday, local.tm_mon + 1,
           local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
}

ora_table::ora_table(ora_database* db, const std::u16string& table_name, udb_relationships* rels, int mode)
    : ora_query_results(db->engine(), table_name, u""), database(db), rowid(db->engine()), relationships(rels) {
  tk_trace(2, "ora_table::ora_table({})", table_name);
  ora_trace_time_stamp("Before init_schema");
  init_schema();
  ora_trace_time_stamp("After init_schema");
  if (schema.empty()) {
    tk_trace(2, "Empty table");
    record_count = 0;
    return;
  }
  if ((mode & 0x60) != 0x60) {
    init_indexes(mode);
    ora_trace_time_stamp("After init_indexes");
  } else {
    tk_trace(2, "Indexes are OFF");
  }
  record_count = database->engine().get_records_cnt(name, false);
  ora_trace_time_stamp("After get_records_cnt");
  const auto library = port::current_oci_library();
  bind_values_ = library && library->embedded;
  tk_trace(2, "Got {} records", record_count);
}

ora_table::ora_table(ora_database* db, const std::u16string& table_name, const std::u16string& query_text,
                     udb_relationships* rels, int)
    : ora_query_results(db->engine(), table_name, query_text), database(db), rowid(db->engine()), relationships(rels) {
  tk_trace(2, "ora_table::ora_table({}, {})", table_name, query_text);
  init_schema();
  if (schema.empty()) {
    tk_trace(2, "Empty table");
    return;
  }
  ora_engine& engine = database->engine();
  record_count = query.empty() ? engine.get_records_cnt(name, false) : engine.get_records_cnt(query, true);
}

ora_table::~ora_table() { tk_trace(2, "ora_table::dtor"); }

int ora_table::get_columns_cnt() {
  ora_engine& engine = database->engine();
  ora_stmt stmt(database->engine());
  stmt.prepare(u"SELECT COUNT(*) FROM " + ora_engine::get_tab_columns_view() + u" WHERE " +
               ora_engine::get_table_filter(name));
  sb4 count = 0;
  OCIDefine* define = nullptr;
  engine.check_err(engine.oci().OCIDefineByPos(stmt.handle, &define, engine.errhp, 1, &count, sizeof count, SQLT_INT,
                                               nullptr, nullptr, nullptr, OCI_DEFAULT));
  if (stmt.execute(1, OCI_DEFAULT) == OCI_NO_DATA) throw tk_mail_assertion("ora_tab", 510);
  return count;
}

std::u16string ora_table::get_safe_select_query(int& n) {
  ora_query_results rows(engine_, 2,
                         u"SELECT COLUMN_NAME, DATA_TYPE FROM " + ora_engine::get_tab_columns_view() + u" WHERE " +
                             ora_engine::get_table_filter(name));
  std::u16string list;
  bool dropped = false;
  while (!rows.is_eof()) {
    const udb_record* row = rows.get_item();
    const std::u16string column = (*row)[0]->to_wstring();
    const std::u16string type = (*row)[1]->to_wstring();
    if (ora_engine::is_readable_type(type)) {
      if (!list.empty()) list += u",";
      list += ora_quoted(column);
      continue;
    }
    tk_trace(3, "Table '{}': column '{}' has unsupported type '{}', skip it", name, column, type);
    // Its values will not arrive: the user hears of it once, here.
    ora_report_loss("Column \"" + tk_ucs2_to_utf8(column) + "\" of type " + tk_ucs2_to_utf8(type) +
                        " cannot be filled in the target; its values are left out",
                    name);
    dropped = true;
    if (n > 0) --n;
  }
  if (!dropped) return u"SELECT * FROM " + ora_quoted(name);
  return u"SELECT " + list + u" FROM " + ora_quoted(name);
}

void ora_table::init_schema() {
  const bool over_query = !query.empty();
  int n = over_query ? 0 : get_columns_cnt();
  tk_trace(2, "Got {} columns", n);
  const std::u16string select = over_query ? query : get_safe_select_query(n);
  // A table none of whose columns can be read has nothing to describe.
  if (!over_query && n == 0) return;
  initialize(n, select);
  executed_ = true;
  if (!over_query) read_dictionary();
}

// Every row of the column view, matched to the schema by name: the
// dictionary gives its rows in no fixed order, and columns the select left
// out have rows too.
void ora_table::read_dictionary() {
  ora_query_results rows(engine_, 3,
                         u"select COLUMN_NAME, DATA_DEFAULT, DATA_TYPE from " + ora_engine::get_tab_columns_view() +
                             u" where " + ora_engine::get_table_filter(name));
  while (!rows.is_eof()) {
    const udb_record* row = rows.get_item();
    const std::u16string column_name = (*row)[0]->to_wstring();
    int position = -1;
    for (std::size_t i = 0; i < schema.size() && position < 0; ++i)
      if (schema[i]->name == column_name) position = static_cast<int>(i);
    if (position < 0) position = schema.get_field_idx(column_name);
    if (position < 0) {
      tk_trace(2, "Field not found in schema");
      continue;
    }
    t_ftd& column = *schema[position];
    const std::u16string default_text = (*row)[1]->to_wstring();
    const std::u16string type = (*row)[2]->to_wstring();
    if (!default_text.empty()) column.default_value = get_def_value(column.vartype, default_text);
    // The dictionary's type decides how values are written (LOB, XMLTYPE,
    // zoned timestamp, interval, binary floating), never the size.
    column.native_type = type;
    if (is_national_sized_text(type)) {
      if (static_cast<std::size_t>(position) >= columns().size()) throw tk_mail_assertion("ora_tab", 597);
      ora_type& result_column = *columns()[position];
      const int size = result_column.size != 0 ? result_column.size : column.size;
      tk_trace(1, "Tuning field size for NCHAR/NVARCHAR (eye={})", size);
      column.size = size / 2;
      result_column.size = size / 2;
    } else if (is_long_type(type)) {
      column.size = 0;
    }
  }
}

ole_variant ora_table::get_def_value(VARTYPE type, const std::u16string& text) {
  std::u16string value = tk_trim(text);
  // A national column's default may be a national literal, N'...'.
  if (value.size() >= 3 && (value.front() == u'N' || value.front() == u'n') && value[1] == u'\'') value.erase(0, 1);
  bool quoted = false;
  if (value.size() >= 2 && value.front() == u'\'' && value.back() == u'\'') {
    tk_trace(1, "Removing quotes");
    value = value.substr(1, value.size() - 2);
    quoted = true;
  }
  if (type == VT_BSTR && !quoted) {
    tk_trace(1, "Incorrect/empty/null default value for VT_BSTR");
    return ole_variant();
  }
  if (type == VT_DATE) return ole_variant();
  std::u16string unescaped;
  for (std::size_t i = 0; i < value.size(); ++i) {
    unescaped += value[i];
    if (value[i] == u'\'' && i + 1 < value.size() && value[i + 1] == u'\'') ++i;
  }
  try {
    return ole_variant::from_wstring(unescaped, type);
  } catch (const ole_type_exception&) {
    return ole_variant();
  }
}

bool ora_table::is_eof() {
  if (!executed_) throw tk_mail_assertion("ora_tab", 519);
  if (rows_read >= record_count) return true;
  return ora_query_results::is_eof();
}

void ora_table::next() { ++rows_read; }
