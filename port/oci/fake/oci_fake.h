#pragma once
// A recording fake of the OCI function table, for tests that check the exact
// calls the Oracle writer makes: every call is recorded with its statement
// text and mode, and statements answer what the test scripted.
//
// `fake_oci::install()` resets the fake and makes its table current (see
// port/oci/oci_loader.h). Scripting: `on_query` gives a statement text (exact
// match) its columns and rows; `fail_statement` makes its execution fail with
// an Oracle error; `fail_next` makes the next call of a named function fail.
// An unscripted statement succeeds and, when executed as a query, has no
// columns and no rows. Values are text: numbers and text as written, dates as
// "YYYY-MM-DD HH:MM:SS[.fffffffff]", RAW/BLOB bytes as they are, CLOB content
// as UTF-8.
//
// The fake holds global state: one test at a time, on one thread.

#include "port/oci/oci_api.h"

#include <optional>
#include <string>
#include <vector>

namespace port {

// One recorded call. What `text`, `kind` and `count` hold, by function:
//   OCIStmtPrepare    text = statement (UTF-8), kind = syntax
//   OCIStmtExecute    text = statement, count = iterations
//   OCIStmtFetch      text = statement, count = rows, kind = orientation
//   OCIDefineByPos    text = statement, count = position, kind = SQLT code
//   OCIBindByName     text = placeholder, kind = SQLT code
//   OCIHandleAlloc/Free, OCIDescriptorAlloc/Free   kind = type
//   OCIAttrSet        kind = attribute, count = handle type; text = the
//                     value for user name ("<password>" for the password,
//                     never the password); mode = the form for
//                     OCI_ATTR_CHARSET_FORM
//   OCIAttrGet        kind = attribute
//   OCIServerAttach   text = connect identifier
//   OCISessionBegin   kind = credentials
//   OCILobWrite       text = bytes written (UTF-8 when csid is OCI_UTF16ID;
//                     a polling write's pieces: each piece's bytes as given),
//                     count = offset, kind = csid, piece and amount as given
//   OCILobRead        count = offset, kind = csid
// `mode` is the call's mode argument where it has one.
struct fake_oci_call {
  std::string function;
  std::string text;
  ub4 kind = 0;
  ub4 count = 0;
  ub4 mode = 0;
  ub1 piece = 0;   // OCILobWrite
  ub4 amount = 0;  // OCILobWrite: *amtp on entry
  // OCIBindBy* of SQLT_LBI: the bytes bound; of SQLT_CHR or SQLT_LNG: the
  // UTF-16 text bound, as UTF-8; "in-bind piece" (a piece an
  // in-callback of an OCI_DATA_AT_EXEC bind gave at execution): the piece.
  std::string bytes;
};

// A column of a scripted result, as the describe reports it.
struct fake_oci_column {
  std::string name;
  ub2 type = SQLT_CHR;
  ub2 size = 0;
  sb2 precision = 0;
  sb1 scale = 0;
  bool nullable = true;
};

using fake_oci_value = std::optional<std::string>;  // nullopt: NULL

struct fake_oci_result {
  std::vector<fake_oci_column> columns;
  std::vector<std::vector<fake_oci_value>> rows;
};

class fake_oci {
 public:
  // Forgets scripts and records and makes the fake's table current.
  static void install();
  // Forgets scripts, records and handles (install() does this too).
  static void reset();

  static void on_query(const std::string& statement, fake_oci_result result);
  // The statement's execution returns OCI_ERROR with this error record.
  static void fail_statement(const std::string& statement, sb4 number, const std::string& message);
  // The next call of `function` returns OCI_ERROR with this error record.
  static void fail_next(const std::string& function, sb4 number, const std::string& message);
  // The ROWID text handed to the out-bind of the next INSERT executions,
  // in order; unscripted inserts get "AAAAAAAAAAAAAAAAA" and a number.
  static void next_rowids(std::vector<std::string> rowids);

  static const std::vector<fake_oci_call>& calls();
  static std::vector<fake_oci_call> calls_of(const std::string& function);
  // Texts of the executed statements, in order.
  static std::vector<std::string> executed();
  static void clear_calls();

  // Handles and descriptors allocated and not yet freed (environment excluded).
  static int live_objects();
  // Calls made on a handle already freed (each one answered OCI_INVALID_HANDLE).
  static int stale_calls();
};

// The fake's table, for install_oci.
const oci_functions& fake_oci_functions();

}  // namespace port
