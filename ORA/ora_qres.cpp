/*
 * Reads a SELECT's rows through OCI into one set of column objects, whose buffers each fetch
 * overwrites. initialize() must succeed before any reading; it describes the query, attaches the
 * buffers and executes. After that is_eof() fetches a row and marks it pending, and get_item()
 * turns the buffers into a record and clears the mark. Two is_eof() calls in a row therefore skip
 * a row.
 */
#include "ORA/ora_qres.h"

#include "ORA/ora_engi.h"
#include "TK/tk_log.h"
#include "port/oci/oci_loader.h"

namespace {

// The buffer sizes, in UTF-16 units, of the types read as text.
int text_units_of(int type) {
  switch (type) {
    case SQLT_LNG:
    case SQLT_LBI:
    case SQLT_NTY: return 1000000;
    case SQLT_RID:
    case SQLT_RDD:
    case SQLT_LAB: return 255;
    // "+000000001 23:59:59.999999999" at the widest.
    case OCI_TYPECODE_INTERVAL_YM_INTERNAL:
    case SQLT_INTERVAL_YM:
    case SQLT_INTERVAL_DS: return 64;
    // Zero means the type is not read as text, and gen_co_by_type then falls back to ora_dummy.
    default: return 0;
  }
}

}  // namespace

// ---- ora_record ----

ora_record::ora_record(const std::vector<std::unique_ptr<ora_type>>& columns) {
  int number = 0;
  for (const auto& column : columns) {
    ++number;
    tk_trace(1, "Column #{}: null_ind={}", number, column->indicator);
    auto field = std::make_unique<udb_field>(column->name, column->size, ole_variant());
    // An indicator of -1 is OCI's mark for NULL. The buffer is not converted then, but the field
    // is still added, so field positions keep matching column positions.
    if (column->indicator == -1) tk_trace(1, "Field #{} has NULL value", number);
    else column->to_variant(*field);
    push_back(std::move(field));
  }
}

// ---- ora_query_results ----

ora_query_results::ora_query_results(ora_engine& engine, int n_columns, const std::u16string& sql)
    : udb_recordset(u"", sql, 1), engine_(engine), statement(engine) {
  initialize(n_columns, sql);
}

ora_query_results::ora_query_results(ora_engine& engine, const std::u16string& name, const std::u16string& sql)
    : udb_recordset(name, sql, 1), engine_(engine), statement(engine) {}

ora_query_results::~ora_query_results() = default;

void ora_query_results::append_record(const udb_record&) {
  tk_trace(2, "ora_query_results::append_record");
  throw tk_mail_assertion("ora_qres", 52);
}

std::unique_ptr<ora_type> ora_query_results::gen_co_by_type(ora_engine& engine, OCIParam* param, int type) {
  tk_trace(1, "ora_query_results::gen_co_by_type({})", type);
  switch (type) {
    case SQLT_NUM:
    case SQLT_INT:
    case SQLT_FLT:
    case SQLT_VNU:
    case SQLT_PDN:
    case SQLT_IBFLOAT:
    case SQLT_IBDOUBLE: return std::make_unique<ora_number>(engine, param);
    case SQLT_CHR:
    case SQLT_STR:
    case SQLT_AFC: return std::make_unique<ora_string>(engine, param);
    case SQLT_BIN: return std::make_unique<ora_binary>(engine, param);
    case SQLT_CLOB:
    case SQLT_BLOB: return std::make_unique<ora_lob>(engine, param, static_cast<ub2>(type));
    case SQLT_DAT:
    case SQLT_TIMESTAMP:
    case SQLT_TIMESTAMP_TZ:
    case OCI_TYPECODE_TIMESTAMP_LTZ_INTERNAL:
    case SQLT_TIMESTAMP_LTZ: return std::make_unique<ora_date>(engine, param, static_cast<ub2>(type));
    default:
      // The types listed in text_units_of come here: SQLT_RDD, for example, gets an ora_str_repr
      // of 255 units.
      if (const int units = text_units_of(type))
        return std::make_unique<ora_str_repr>(engine, param, static_cast<ub2>(type), units);
      return std::make_unique<ora_dummy>(engine, param);
  }
}

// Runs the query once without fetching and builds a column object and a
// schema entry per described column.
void ora_query_results::describe(const std::u16string& sql) {
  ora_engine& engine = engine_;
  const auto& oci = engine.oci();
  ora_stmt described(engine);
  described.prepare(sql);
  described.execute(0, OCI_DEFAULT);
  // A count given by the caller is kept, so only that many leading columns are described and later
  // defined.
  if (column_count == 0) {
    ub4 count = 0;
    engine.check_err(
        oci.OCIAttrGet(described.handle, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_PARAM_COUNT, engine.errhp));
    column_count = static_cast<int>(count);
  }
  for (int position = 1; position <= column_count; ++position) {
    tk_trace(1, "Processing column #{}", position);
    void* param = nullptr;
    engine.check_err(
        oci.OCIParamGet(described.handle, OCI_HTYPE_STMT, engine.errhp, &param, static_cast<ub4>(position)));
    ub2 type = 0;
    engine.check_err(oci.OCIAttrGet(param, OCI_DTYPE_PARAM, &type, nullptr, OCI_ATTR_DATA_TYPE, engine.errhp));
    auto column = gen_co_by_type(engine, static_cast<OCIParam*>(param), type);
    // The schema and column_objects grow together, so the same index means the same column in
    // both.
    schema.push_back(column->get_ftd());
    column_objects.push_back(std::move(column));
  }
}

void ora_query_results::initialize(int n_columns, const std::u16string& sql) {
  tk_trace(2, "ora_query_results::initialize({}, {})", n_columns, sql);
  // A second run would append every column to the schema and column_objects again.
  if (executed) throw tk_mail_assertion("ora_qres", 97);
  column_count = n_columns;
  describe(sql);
  statement.prepare(sql);
  // The defines must be in place before the first fetch, which writes into these buffers. OCI
  // counts positions from 1, so column_objects[0] is defined at position 1.
  for (size_t i = 0; i < column_objects.size(); ++i)
    column_objects[i]->define(statement.handle, static_cast<int>(i) + 1);
  statement.execute(0, OCI_DEFAULT);
  // Set only after every step has succeeded; if one throws, is_eof() and get_item() keep refusing
  // to read.
  executed = true;
}

sword ora_query_results::fetch() {
  ora_engine& engine = engine_;
  const sword status = engine.oci().OCIStmtFetch(statement.handle, engine.errhp, 1, OCI_FETCH_NEXT, OCI_DEFAULT);
  engine.check_err(status);
  return status;
}

bool ora_query_results::is_eof() {
  tk_trace(1, "ora_query_results::is_eof");
  if (!executed) throw tk_mail_assertion("ora_qres", 84);
  row_pending = fetch() != OCI_NO_DATA;
  return !row_pending;
}

udb_record* ora_query_results::get_item() {
  tk_trace(1, "ora_query_results::get_item");
  // Without a pending row get_item() fetches for itself, so a caller may also loop on it alone
  // until it returns null.
  if (!row_pending) {
    tk_trace(1, "fetch wasn't called yet");
    if (!executed) throw tk_mail_assertion("ora_qres", 84);
    if (fetch() == OCI_NO_DATA) {
      tk_trace(1, "status == OCI_NO_DATA!");
      return nullptr;
    }
  }
  // The record handed out before is destroyed here, so a pointer from an earlier get_item() is no
  // longer valid. At the end of the rows this point is not reached and the last record stays.
  current.reset();
  current = std::make_unique<ora_record>(column_objects);
  row_pending = false;
  return current.get();
}
