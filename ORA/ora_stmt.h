#pragma once
// ora_stmt: one OCI statement handle of the Oracle writer.
//
// Every statement the writer runs has a handle of its own, allocated from the
// environment of the engine it is given when the ora_stmt is built and freed
// when it is destroyed. `prepare` and `execute` run the usual steps with every status
// checked by ora_engine::check_err. Non-copyable; used by the thread that
// uses the engine.
// REQUIRES: the engine it is given outlives it.

#include <string>

#include "port/oci/oci_api.h"

class ora_engine;

class ora_stmt {
 public:
  explicit ora_stmt(ora_engine& engine);
  ~ora_stmt();
  ora_stmt(const ora_stmt&) = delete;
  ora_stmt& operator=(const ora_stmt&) = delete;

  // OCIStmtPrepare of the UTF-16 text (length in bytes), OCI_NTV_SYNTAX.
  void prepare(const std::u16string& sql);
  // OCIStmtExecute on the engine's service context; returns the status
  // (after check_err, so OCI_ERROR never returns).
  sword execute(ub4 iterations, ub4 mode);
  // The rows the last execution wrote (OCI_ATTR_ROW_COUNT).
  ub4 rows_affected() const;

  OCIStmt* handle = nullptr;

 private:
  ora_engine& engine_;
};
