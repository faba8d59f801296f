// ora_database: views, the table list, drop, statements and table objects.
#include "ORA/ora_db.h"

#include "ORA/ora_engi.h"
#include "ORA/ora_excep.h"
#include "ORA/ora_qres.h"
#include "ORA/ora_stmt.h"
#include "ORA/ora_tab.h"
#include "TK/tk_log.h"
#include "port/oci/oci_loader.h"

namespace {

// Serves the target schema as lists and objects. The constructor loads the views, get_tables
// refills table_names from the dictionary, and delete_tab and the get_table that takes only a name
// check the table through is_table_exist before going further. A table already in the schema is
// therefore found by name only after get_tables has run. Statements go through the borrowed
// engine_, each on its own ora_stmt.
constexpr int no_views_bit = 0x80;
// In the packing of ora_engine::get_version the major number sits above bit 16, so 8 << 16 gives
// 0x80000 and every release from 8.0.0 on compares at or above it.
constexpr int oracle8 = 0x80000;
// Counted in bytes, as OCI wants it: room for 256 UTF-16 units, the terminator included.
constexpr sb4 table_name_bytes = 512;

}  // namespace

std::u16string ora_quoted(const std::u16string& name) { return ora_engine::get_safe_name(name); }

std::u16string ora_escaped(const std::u16string& text) {
  std::u16string escaped;
  escaped.reserve(text.size());
  for (char16_t ch : text) {
    escaped += ch;
    if (ch == u'\'') escaped += u'\'';
  }
  return escaped;
}

std::unique_ptr<udb_database> make_ora_database(ora_engine& engine, const std::u16string& data_source, int mode) {
  return std::make_unique<ora_database>(engine, data_source, mode);
}

ora_database::ora_database(ora_engine& engine, const std::u16string& data_source, int mode)
    : udb_database(data_source, mode, true), engine_(engine) {
  tk_trace(2, "ora_database::ora_database({}, {})", data_source, mode);
  if (mode & no_views_bit) return;
  // An ora_exception here is only traced, so the database still opens, with whatever views were
  // read before it; any other exception leaves the constructor.
  try {
    init_views();
  } catch (const ora_exception& e) {
    tk_trace(3, "Error while extracting views:\n{}\n", e.what());
  }
}

ora_database::~ora_database() = default;

void ora_database::init_views() {
  ora_query_results rows(engine_, 2, u"select VIEW_NAME, TEXT from SYS.USER_VIEWS");
  while (!rows.is_eof()) {
    const udb_record* row = rows.get_item();
    // Both columns must be present before they are indexed below.
    if (!row || row->size() < 2) continue;
    views.emplace((*row)[0]->to_wstring(), (*row)[1]->to_wstring());
  }
}

std::vector<std::u16string>& ora_database::get_tables() {
  tk_trace(2, "ora_database::get_tables");
  table_names.clear();
  table_names_changed();
  init_tables();
  return table_names;
}

void ora_database::init_tables() {
  ora_engine& engine = engine_;
  // A version of 0, which get_version returns for a banner it cannot read, also takes the first,
  // plainer query.
  const std::u16string sql = engine.get_version() < oracle8
                                 ? u"select TABLE_NAME from user_tables"
                                 : u"select TABLE_NAME, IOT_TYPE from user_tables where TEMPORARY='N' and NESTED='NO' "
                                   u"and IOT_TYPE IS NULL OR IOT_TYPE='IOT'";
  ora_stmt stmt(engine_);
  stmt.prepare(sql);
  char16_t buffer[table_name_bytes / 2] = {};
  OCIDefine* define = nullptr;
  // Bound before execute, because executing with one iteration already fetches the first row into
  // the buffer. Only column 1 is bound; IOT_TYPE is not read.
  engine.check_err(engine.oci().OCIDefineByPos(stmt.handle, &define, engine.errhp, 1, buffer, table_name_bytes,
                                               SQLT_STR, nullptr, nullptr, nullptr, OCI_DEFAULT));
  if (stmt.execute(1, OCI_DEFAULT) == OCI_NO_DATA) return;
  // The first row is already in the buffer, so each pass stores a name and then fetches the next;
  // a schema without tables has returned above.
  for (;;) {
    buffer[table_name_bytes / 2 - 1] = u'\0';
    table_names.emplace_back(buffer);
    const sword status = engine.oci().OCIStmtFetch(stmt.handle, engine.errhp, 1, OCI_FETCH_NEXT, OCI_DEFAULT);
    if (status != OCI_SUCCESS && status != OCI_SUCCESS_WITH_INFO) break;
  }
}

bool ora_database::delete_tab(const std::u16string& name) {
  tk_trace(2, "ora_database::delete_tab({})", name);
  if (!is_table_exist(name)) throw tk_mail_assertion("ora_db", 257);
  // Dropped in Oracle first: if the name is refused or the statement raises, the base class is not
  // reached and the name stays in the list.
  query(u"DROP TABLE " + ora_quoted(name) + u" CASCADE CONSTRAINTS");
  return udb_database::delete_tab(name);
}

ora_in_validator& ora_database::index_names() const {
  if (!index_names_) throw tk_mail_assertion("ora_db", 300);
  return *index_names_;
}

std::unique_ptr<udb_recordset> ora_database::get_table(const std::u16string& name, int mode) {
  tk_trace(2, "ora_database::get_table({}, {})", name, mode);
  if (!is_table_exist(name)) throw tk_mail_assertion("ora_db", 240);
  return std::make_unique<ora_table>(this, name, &relationships, mode);
}

std::unique_ptr<udb_recordset> ora_database::get_table(const std::u16string& name, const std::u16string& query_text,
                                                       int mode) {
  tk_trace(2, "ora_database::get_table({}, {}, {})", name, query_text, mode);
  return std::make_unique<ora_table>(this, name, query_text, &relationships, mode);
}

void ora_database::query(const std::u16string& sql) {
  tk_trace(2, "ora_database::query({})", sql);
  ora_stmt stmt(engine_);
  stmt.prepare(sql);
  // One iteration, since a statement that is not a query does nothing without it.
  stmt.execute(1, OCI_DEFAULT);
}

bool ora_database::test_query(const std::u16string& sql) {
  tk_trace(2, "ora_database::test_query({})", sql);
  ora_engine& engine = engine_;
  ora_stmt stmt(engine_);
  // The length is in bytes, two for each UTF-16 unit.
  engine.oci().OCIStmtPrepare(stmt.handle, engine.errhp, reinterpret_cast<const OraText*>(sql.data()),
                              static_cast<ub4>(sql.size() * 2), OCI_NTV_SYNTAX, OCI_DEFAULT);
  // OCI_PARSE_ONLY has the server check the text without running it. A refusal leaves through
  // check_err, so the only value returned is true.
  engine.check_err(
      engine.oci().OCIStmtExecute(engine.svchp, stmt.handle, engine.errhp, 1, 0, nullptr, nullptr, OCI_PARSE_ONLY));
  return true;
}
