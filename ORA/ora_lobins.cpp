// ora_lob_insert: the CLOB and BLOB values of one row, written through
// locators selected by the row's ROWID.
#include "ORA/ora_db.h"
#include "ORA/ora_engi.h"
#include "ORA/ora_tab.h"
#include "TK/tk_log.h"
#include "UDB/udb_db.h"
#include "port/oci/oci_loader.h"

ora_lob_insert::ora_lob_insert(ora_engine& engine, const std::u16string& table,
                               std::vector<ora_lob_column> columns)
    : engine_(engine), table_(table), columns_(std::move(columns)) {
  locators_.reserve(columns_.size());
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    void* locator = nullptr;
    engine.check_err(
        engine.oci().OCIDescriptorAlloc(engine.envhp, &locator, OCI_DTYPE_LOB, 0, nullptr));
    locators_.push_back(static_cast<OCILobLocator*>(locator));
  }
}

ora_lob_insert::~ora_lob_insert() {
  for (OCILobLocator* locator : locators_)
    if (locator) engine_.oci().OCIDescriptorFree(locator, OCI_DTYPE_LOB);
}

void ora_lob_insert::insert(const std::u16string& rowid, const udb_record& record) {
  if (columns_.empty()) {
    tk_trace(2, "Record has no LOBs - skip it");
    return;
  }
  ora_engine& engine = engine_;
  const auto& oci = engine.oci();
  std::u16string sql = u"SELECT ";
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (i > 0) sql += u", ";
    sql += ora_quoted(columns_[i].name);
  }
  sql += u" FROM " + ora_quoted(table_) + u" WHERE ROWID='" + ora_escaped(rowid) +
         u"' FOR UPDATE";
  tk_trace(3, "Run SQL query: {}\n", sql);
  ora_stmt stmt(engine);
  stmt.prepare(sql);
  sb2 indicator = 0;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    OCIDefine* define = nullptr;
    const ub2 type = columns_[i].vartype == VT_BSTR ? SQLT_CLOB : SQLT_BLOB;
    engine.check_err(oci.OCIDefineByPos(stmt.handle, &define, engine.errhp,
                                        static_cast<ub4>(i + 1), &locators_[i], -1, type,
                                        &indicator, nullptr, nullptr, OCI_DEFAULT));
  }
  stmt.execute(1, OCI_DEFAULT);
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i].vartype == VT_BSTR) write_clob(static_cast<int>(i), record);
    else write_blob(static_cast<int>(i), record);
  }
  // The row's INSERT committed already; its LOB values and the row lock of
  // FOR UPDATE belong to this transaction, which ends with the row.
  engine.check_err(oci.OCITransCommit(engine.svchp, engine.errhp, OCI_DEFAULT));
}

// CLOB text goes as UTF-16 with the UTF-16 character set id, the form in
// which the reading side takes it back: offset and amount in UTF-16 units.
void ora_lob_insert::write_clob(int entry, const udb_record& record) {
  const udb_field* field = record[columns_[entry].field].get();
  const std::u16string text = field ? field->to_wstring() : std::u16string();
  if (text.empty()) return;
  write(entry, text.data(), static_cast<ub4>(text.size() * 2), static_cast<ub4>(text.size()),
        OCI_UTF16ID);
}

void ora_lob_insert::write_blob(int entry, const udb_record& record) {
  const udb_field* field = record[columns_[entry].field].get();
  const unsigned char* bytes = nullptr;
  const std::size_t count = field ? field->get_bytes(&bytes) : 0;
  if (count == 0) return;
  write(entry, bytes, static_cast<ub4>(count), static_cast<ub4>(count), 0);
}

void ora_lob_insert::write(int entry, const void* bytes, ub4 byte_count, ub4 amount,
                           ub2 charset) {
  ora_engine& engine = engine_;
  engine.check_err(engine.oci().OCILobWrite(engine.svchp, engine.errhp, locators_[entry], &amount,
                                            1, const_cast<void*>(bytes), byte_count, OCI_ONE_PIECE,
                                            nullptr, nullptr, charset, SQLCS_IMPLICIT));
}
