// ora_get_rowid: the INSERT of one row and the ROWID it returns.
#include "ORA/ora_engi.h"
#include "ORA/ora_tab.h"
#include "TK/tk_log.h"
#include "port/oci/oci_loader.h"

std::u16string ora_get_rowid::do_insert(const std::u16string& insert_text) {
  ora_engine& engine = ora_engine::instance();
  const auto& oci = port::oci();
  const std::u16string sql = insert_text + u") RETURNING ROWID INTO :1";
  tk_trace(3, "Run SQL query: {}\n", sql);
  stmt.prepare(sql);
  // Set back every time: OCI leaves the last ROWID's length here, and a
  // longer ROWID after a shorter one would otherwise be cut.
  length = buffer_bytes;
  static const std::u16string placeholder = u":1";
  engine.check_err(oci.OCIBindByName(stmt.handle, &bind, engine.errhp,
                                     reinterpret_cast<const OraText*>(placeholder.data()),
                                     static_cast<sb4>(placeholder.size() * 2), buffer,
                                     buffer_bytes, SQLT_STR, nullptr, nullptr, nullptr, 0,
                                     nullptr, OCI_DATA_AT_EXEC));
  engine.check_err(oci.OCIBindDynamic(bind, engine.errhp, this, &cbf_no_data, this,
                                      &cbf_get_data));
  stmt.execute(1, OCI_COMMIT_ON_SUCCESS);
  if (length >= buffer_bytes) throw tk_mail_assertion("ora_tab", 85);
  return std::u16string(buffer, length / 2);
}

sb4 ora_get_rowid::cbf_no_data(void*, OCIBind*, ub4, ub4, void** buffer, ub4* length, ub1* piece,
                               void** indicator) {
  *buffer = nullptr;
  *length = 0;
  *piece = OCI_ONE_PIECE;
  *indicator = nullptr;
  return OCI_CONTINUE;
}

sb4 ora_get_rowid::cbf_get_data(void* context, OCIBind*, ub4, ub4, void** buffer, ub4** length,
                                ub1* piece, void** indicator, ub2** return_code) {
  auto* self = static_cast<ora_get_rowid*>(context);
  *buffer = self->buffer;
  *length = &self->length;
  *piece = OCI_ONE_PIECE;
  *indicator = nullptr;
  *return_code = nullptr;
  return OCI_CONTINUE;
}
