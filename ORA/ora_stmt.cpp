#include "ORA/ora_stmt.h"

#include "ORA/ora_engi.h"
#include "port/oci/oci_loader.h"

ora_stmt::ora_stmt(ora_engine& engine) : engine_(engine) {
  engine.check_err(
      engine.oci().OCIHandleAlloc(engine.envhp, reinterpret_cast<void**>(&handle), OCI_HTYPE_STMT, 0, nullptr));
}

ora_stmt::~ora_stmt() {
  if (handle) engine_.oci().OCIHandleFree(handle, OCI_HTYPE_STMT);
}

void ora_stmt::prepare(const std::u16string& sql) {
  ora_engine& engine = engine_;
  engine.check_err(engine.oci().OCIStmtPrepare(handle, engine.errhp, reinterpret_cast<const OraText*>(sql.data()),
                                               static_cast<ub4>(sql.size() * 2), OCI_NTV_SYNTAX, OCI_DEFAULT));
}

sword ora_stmt::execute(ub4 iterations, ub4 mode) {
  ora_engine& engine = engine_;
  const sword status =
      engine.oci().OCIStmtExecute(engine.svchp, handle, engine.errhp, iterations, 0, nullptr, nullptr, mode);
  engine.check_err(status);
  return status;
}

ub4 ora_stmt::rows_affected() const {
  ub4 rows = 0;
  engine_.check_err(
      engine_.oci().OCIAttrGet(handle, OCI_HTYPE_STMT, &rows, nullptr, OCI_ATTR_ROW_COUNT, engine_.errhp));
  return rows;
}
