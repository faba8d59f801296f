#pragma once
// ora_engine: the process's one link to Oracle through the Oracle Call
// Interface.
//
// Building it loads the OCI library (port/oci/oci_loader.h; when none loads,
// a level-1 tk_exception with the start-up message), creates the UTF-16 OCI
// environment and allocates the error, server, session and service-context
// handles, which every later connection reuses. `open_db` attaches to a
// server, begins a session and returns the target database. Every failing
// OCI status becomes an ora_exception through `check_err`. The database
// hands the engine to everything it builds (tables, result sets, statements,
// column objects), which read the handles directly.
//
// The engine owns its handles and frees them when destroyed (also when
// building it fails half-way). No lock: one thread at a time uses it (the
// wizard's connecting worker, then its converting worker).

#include <memory>
#include <set>
#include <string>

#include "TK/tk_singl.h"
#include "port/oci/oci_api.h"

class udb_database;

class ora_engine : public tk_singleton<ora_engine> {
 public:
  // Registers the single instance and runs initialize().
  ora_engine();
  ~ora_engine() override;

  // Loads OCI, creates the environment, allocates the handles.
  void initialize();

  // The OCI entry points, resolved once when the engine is built.
  // REQUIRES: initialize() succeeded.
  const oci_functions& oci() const { return *oci_; }

  // OCI_ERROR: throws the ora_exception of the first error record.
  // OCI_INVALID_HANDLE: traced only. Any other status returns.
  void check_err(sword status);

  // Builds the connect identifier (make_connect_identifier) and connects.
  std::unique_ptr<udb_database> open_db(const std::u16string& host, const std::u16string& user,
                                        const std::u16string& password, const std::u16string& port,
                                        const std::u16string& service);
  // Connects (connect) and returns a new ora_database over the identifier.
  std::unique_ptr<udb_database> open_db(const std::u16string& data_source, const std::u16string& user,
                                        const std::u16string& password);
  // Detaches a server still attached, attaches, logs in, sets the session.
  void connect(const std::u16string& data_source, const std::u16string& user, const std::u16string& password);
  // Ends the session (which commits it) and detaches from the server; the
  // handles stay for a later connect. Statuses ignored: nothing is left to
  // save when it fails. REQUIRES: nothing of the database is still in use.
  void disconnect();

  // (major << 16) | (minor << 8) | third of the server's banner, 0 when none.
  int get_version();
  // Rows of a table (`name` quoted) or of a query (`name` is its text).
  int get_records_cnt(const std::u16string& name, bool is_query);

  // Whether the embedded engine answers the OCI calls: the destination is
  // then a database file, and no password is checked.
  bool embedded() const { return embedded_; }

  // Ends the session, detaches, frees the handles; statuses ignored.
  void clean();

  // The service name alone when host and port are both empty, else
  // "//" host ":" port "/" service with "localhost" and "1521" for an
  // empty host or port.
  static std::u16string make_connect_identifier(const std::u16string& host, const std::u16string& port,
                                                const std::u16string& service);
  // The identifier between double quotes. A name holding a double quote
  // cannot be an Oracle identifier: a level-0 tk_exception says so.
  static std::u16string get_safe_name(const std::u16string& name);
  static std::u16string get_tab_columns_view();
  // "table_name = '<name>'", single quotes in the name doubled.
  static std::u16string get_table_filter(const std::u16string& name);
  // The column type names the writer can read back (exact comparison).
  static const std::set<std::u16string>& ora_native_types();
  // True for a dictionary DATA_TYPE whose values the writer reads and
  // writes: the names above, TIMESTAMP of any precision with or without
  // (LOCAL) TIME ZONE, both INTERVALs, and SDO_GEOMETRY where the target
  // keeps its bytes (the embedded engine).
  static bool is_readable_type(const std::u16string& data_type);

  OCIEnv* envhp = nullptr;
  OCIError* errhp = nullptr;
  OCIServer* srvhp = nullptr;
  OCISvcCtx* svchp = nullptr;
  OCISession* usrhp = nullptr;
  bool server_attached = false;

 private:
  const oci_functions* oci_ = nullptr;
  bool embedded_ = false;

  void load_library();
  void allocate(void** handle, ub4 type);
};

// The target database over a connection; defined with ora_database.
std::unique_ptr<udb_database> make_ora_database(ora_engine& engine, const std::u16string& data_source, int mode);

// The start-up error when no OCI library can be loaded.
extern const char* const ora_client_missing_message;
