#pragma once
// The OCI handles and descriptors of the embedded engine. The C functions
// hand these out as Oracle's opaque pointer types and take them back through
// `find_handle`, which accepts only a pointer to a live handle of the
// expected type (anything else is OCI_INVALID_HANDLE, never a crash).
// Children belong to their environment: freeing the environment frees them.
// `guarded` runs a call's body, turning an ora_error (or any other failure)
// into OCI_ERROR with the error recorded in the caller's error handle.
//
// Thread use: an environment and its handles are used by one thread at a
// time (the OCI default, non-threaded mode); the registry of live handles
// has its own lock.

#include "engine/eng_cursor.h"
#include "engine/eng_datetime.h"
#include "engine/eng_insert.h"
#include "engine/eng_session.h"
#include "engine/eng_statement.h"
#include "port/oci/oci_api.h"

#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace engine::oci {

struct env_handle;
struct stmt_handle;

struct handle {
  handle(ub4 type, env_handle* env) : type(type), env(env) {}
  virtual ~handle() = default;
  handle(const handle&) = delete;
  handle& operator=(const handle&) = delete;

  ub4 type;
  env_handle* env;
};

struct env_handle : handle {
  env_handle() : handle(OCI_HTYPE_ENV, nullptr) { env = this; }
  ~env_handle() override;
  bool utf16 = true;  // charset OCI_UTF16ID: text is UTF-16, lengths in bytes
  std::unordered_set<handle*> children;
};

struct error_handle : handle {
  using handle::handle;
  sb4 code = 0;
  std::string message;  // UTF-8
};

struct session_handle;

struct server_handle : handle {
  using handle::handle;
  std::string connect_identifier;
  bool attached = false;
  session_handle* active = nullptr;
};

struct session_handle : handle {
  using handle::handle;
  ~session_handle() override;
  // Ends the open results of this session's statements (before it closes).
  void close_results();
  std::string user;  // the password is never kept
  std::unique_ptr<session> db;
  server_handle* server = nullptr;
};

struct svcctx_handle : handle {
  using handle::handle;
  server_handle* server = nullptr;
  session_handle* user_session = nullptr;
};

// The caller's buffer of a define or a bind, as OCI takes it.
struct buffer_handle : handle {
  using handle::handle;
  stmt_handle* stmt = nullptr;
  ub4 position = 0;
  void* value = nullptr;
  sb4 value_size = 0;
  ub2 data_type = 0;
  void* indicator = nullptr;  // sb2
  ub2* length = nullptr;
  ub2* return_code = nullptr;
};

struct define_handle : buffer_handle {
  using buffer_handle::buffer_handle;
};

struct bind_handle : buffer_handle {
  using buffer_handle::buffer_handle;
  std::string name;  // upper-case, without the colon; empty for a position
  void* in_context = nullptr;
  OCICallbackInBind in_callback = nullptr;
  void* out_context = nullptr;
  OCICallbackOutBind out_callback = nullptr;
  bool at_exec = false;  // OCI_DATA_AT_EXEC: the in-callback gives the value, in pieces
};

struct param_handle : handle {
  using handle::handle;
  result_column column;
  std::string name_bytes;  // the name in the environment's text form
};

struct stmt_handle : handle {
  using handle::handle;
  ~stmt_handle() override;
  std::string sql;
  statement_kind kind = statement_kind::unknown;
  session* owner = nullptr;
  std::unique_ptr<cursor> rows;
  ub4 row_count = 0;
  std::vector<define_handle*> defines;
  std::vector<bind_handle*> binds;
  std::vector<param_handle*> params;
  // The INSERT as the session keeps it, valid while the session's insert
  // generation is this one.
  const prepared_insert* insert = nullptr;
  const session* insert_session = nullptr;
  std::uint64_t insert_generation = 0;
  // Reused row after row: each placeholder's bind, its value, the row stored.
  std::vector<bind_handle*> placeholder_binds;
  std::vector<std::optional<literal>> bound_values;
  insert_buffers row_buffers;
  void clear_results();
};

struct lob_handle : handle {
  using handle::handle;
  ~lob_handle() override;
  session* owner = nullptr;
  lob_address address;
  bool filled = false;
  bool is_clob = false;
  bool national = false;
  std::string snapshot;  // the value when the locator has no writable address
  // A read in polling mode (amount 0) that returned OCI_NEED_DATA goes on
  // from here (0-based, characters or bytes) whatever offset comes next.
  bool polling = false;
  std::size_t poll_next = 0;
  // Piecewise write in progress (OCI_FIRST_PIECE .. OCI_LAST_PIECE).
  bool writing = false;
  ub4 write_offset = 0;
  std::string pending;
  // A piecewise write whose total was given goes straight into the row's
  // value through SQLite's blob handle (null when the write is pending).
  sqlite3_blob* streaming = nullptr;
  std::size_t stream_at = 0;     // bytes written so far
  std::size_t stream_total = 0;  // bytes the value was made to hold
};

struct datetime_handle : handle {
  using handle::handle;
  date_time value;
  int zone_minutes = 0;  // a zoned descriptor: the UTC offset of `value`
};

// Hands out a handle as an OCI pointer; registers it as live.
void* publish(handle* h);
// The live handle behind `p` when its type is one of `types`, else null.
handle* find_handle(const void* p, std::initializer_list<ub4> types);
template <class T>
T* find(const void* p, ub4 type) {
  return static_cast<T*>(find_handle(p, {type}));
}
// Unregisters and deletes a handle (and, for an environment, its children).
void destroy(handle* h);

// Text of an OCI buffer in the environment's form, as UTF-8.
std::string text_in(const env_handle* env, const void* bytes, std::size_t byte_count);
// The same into `out`, which keeps its room.
void text_in(const env_handle* env, const void* bytes, std::size_t byte_count, std::string& out);
// UTF-8 text in the environment's form.
std::string text_out(const env_handle* env, const std::string& utf8);

// Records a failure in `e` (when not null) and answers OCI_ERROR.
sword record_failure(error_handle* e, const std::exception& failure);
// Clears the last error of `err` and answers it when it is a live error handle.
error_handle* fresh_error(void* err);

// Runs `body`; an exception becomes OCI_ERROR recorded in `err` (when it is
// a live error handle). A template, not a std::function: a call's body runs
// without a heap copy of its captures.
template <class Body>
sword guarded(void* err, Body&& body) {
  // A session's flusher commits only between calls.
  std::lock_guard<std::recursive_mutex> work(engine_work_lock());
  error_handle* e = fresh_error(err);
  try {
    return body();
  } catch (const std::exception& x) {
    return record_failure(e, x);
  }
}

// The engine session of a service context; ORA-01012 when it has none.
session& session_of(svcctx_handle* svc);

}  // namespace engine::oci
