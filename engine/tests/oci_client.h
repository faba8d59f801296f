#pragma once
// A small client of the engine's OCI functions for the tests: it makes the
// calls the Oracle writer makes (UTF-16 environment, byte lengths), so every
// test goes through the exported C functions and nothing else.

#include "port/oci/oci_exports.h"

#include <optional>
#include <string>
#include <vector>

namespace engine_test {

using row = std::vector<std::optional<std::string>>;

struct column_description {
  std::string name;
  ub2 type = 0;
  ub2 size = 0;
  sb2 precision = 0;
  sb1 scale = 0;
  ub1 nullable = 0;
};

class oci_client {
 public:
  oci_client();
  ~oci_client();
  oci_client(const oci_client&) = delete;
  oci_client& operator=(const oci_client&) = delete;

  // Attach and begin a session; returns the status of the first failing call.
  sword connect(const std::string& identifier, const std::string& user = "scott",
                const std::string& password = "tiger");
  void disconnect(bool end_session = true);

  // Prepares and executes on a fresh statement handle (iterations 1).
  sword exec(const std::string& sql, ub4 mode = OCI_DEFAULT);
  // An INSERT ... RETURNING ROWID INTO :1 with the dynamic out-bind; returns
  // the ROWID text, or nothing when the execution failed.
  std::optional<std::string> insert(const std::string& sql, ub4 mode = OCI_COMMIT_ON_SUCCESS);
  // Executes a query with no iterations, describes it, defines every column
  // as text and fetches every row.
  std::vector<row> query(const std::string& sql);
  std::vector<column_description> describe(const std::string& sql);
  sword commit();

  int error_code() const { return last_code_; }
  const std::string& error_text() const { return last_text_; }

  OCIEnv* env() const { return env_; }
  OCIError* err() const { return err_; }
  OCISvcCtx* svc() const { return svc_; }

  // Records the error of a failed call; returns `status`.
  sword check(sword status);

 private:
  // Prepares and executes a query with no iterations on a new statement
  // handle (the caller frees it); `*count` gets its column count.
  sword execute_query(const std::string& sql, OCIStmt** stmt, ub4* count);

  OCIEnv* env_ = nullptr;
  OCIError* err_ = nullptr;
  OCIServer* srv_ = nullptr;
  OCISvcCtx* svc_ = nullptr;
  OCISession* usr_ = nullptr;
  bool in_session_ = false;
  int last_code_ = 0;
  std::string last_text_;
};

// UTF-16 bytes of UTF-8 text, and back.
std::u16string wide(const std::string& utf8);
std::string narrow(const std::u16string& utf16);

// A path for a new database file in a fresh temporary folder.
std::string new_database_path(const std::string& hint);

}  // namespace engine_test
