// Statements: prepare, execute (with the ROWID out-bind of an INSERT ...
// RETURNING), fetch, defines and binds.
#include "engine/eng_error.h"
#include "engine/eng_insert.h"
#include "engine/eng_rowid.h"
#include "engine/eng_text.h"
#include "engine/oci_fetch.h"
#include "engine/oci_handles.h"
#include "port/oci/oci_exports.h"
#include "port/ole/oracle_number.h"
#include "port/sys/spill_file.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

using namespace engine;
using namespace engine::oci;

namespace {

// The bind of a placeholder: by its name, or by its position among the
// statement's placeholders.
bind_handle* bind_of(stmt_handle& s, std::size_t position, const std::string& name) {
  for (bind_handle* b : s.binds)
    if (b->name.empty() ? b->position == position : b->name == name) return b;
  return nullptr;
}

// Hands the new row's ROWID to the caller: through the out-bind callback of a
// dynamic bind, or into the bind's own buffer.
void deliver_rowid(stmt_handle& s, const row_address& address, std::size_t position, const std::string& name) {
  bind_handle* b = bind_of(s, position, name);
  if (!b) throw ora_error(1008);
  // A ROWID is ASCII: its UTF-16 form is each character widened, made on
  // the stack as every row returns one.
  char rowid[rowid_length];
  encode_rowid(address, rowid);
  char wide[2 * rowid_length];
  std::string_view text(rowid, rowid_length);
  if (s.env->utf16) {
    for (std::size_t i = 0; i < rowid_length; ++i) {
      const char16_t unit = static_cast<unsigned char>(rowid[i]);
      std::memcpy(wide + 2 * i, &unit, sizeof unit);
    }
    text = std::string_view(wide, sizeof wide);
  }
  std::size_t unit = s.env->utf16 ? 2 : 1;
  void* buffer = b->value;
  ub4 capacity = b->value_size > 0 ? static_cast<ub4>(b->value_size) : 0;
  ub4* length = nullptr;
  ub2 short_length = 0;
  if (b->out_callback) {
    if (b->in_callback) {
      void* in_buffer = nullptr;
      ub4 in_length = 0;
      ub1 piece = OCI_ONE_PIECE;
      void* in_indicator = nullptr;
      b->in_callback(b->in_context, reinterpret_cast<OCIBind*>(b), 0, 0, &in_buffer, &in_length, &piece, &in_indicator);
    }
    ub1 piece = OCI_ONE_PIECE;
    void* indicator = nullptr;
    ub2* return_code = nullptr;
    b->out_callback(b->out_context, reinterpret_cast<OCIBind*>(b), 0, 0, &buffer, &length, &piece, &indicator,
                    &return_code);
    // The bind's declared size is the buffer's; the length word only says
    // what the previous row left in it.
    if (capacity == 0 && length) capacity = *length;
    if (indicator) *static_cast<sb2*>(indicator) = 0;
    if (return_code) *return_code = 0;
  }
  if (!buffer) throw ora_error(1008);
  std::size_t n = std::min<std::size_t>(text.size(), capacity >= unit ? capacity - unit : 0);
  std::memcpy(buffer, text.data(), n);
  if (capacity >= n + unit) std::memset(static_cast<char*>(buffer) + n, 0, unit);
  if (length) *length = static_cast<ub4>(n);
  short_length = static_cast<ub2>(n);
  if (b->length) *b->length = short_length;
  if (b->indicator) *static_cast<sb2*>(b->indicator) = 0;
}

template <class T>
T read_scalar(const void* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// A NUMBER in Oracle's internal form: SQLT_NUM's bytes as they are,
// SQLT_VNU's after their length byte.
void number_bound(const unsigned char* bytes, std::size_t size, bool length_first, literal& v) {
  if (length_first) {
    if (size == 0 || bytes[0] >= size) throw ora_error(3115, "a NUMBER bind shorter than its length byte");
    size = bytes[0];
    ++bytes;
  }
  const auto r = oracle_number::from_bytes(bytes, size);
  if (r.error == oracle_number::fault::not_a_number) throw ora_error(1722);
  if (!r.ok()) throw ora_error(1426);
  v.k = literal::kind::number;
  v.number = r.value;
}

// A timestamp bound as a date-time descriptor (the buffer holds its
// pointer); a zoned one keeps the descriptor's UTC offset.
void bound_timestamp(const bind_handle& b, std::size_t size, literal& v) {
  if (size != sizeof(OCIDateTime*)) throw ora_error(3115, "a TIMESTAMP bind of " + std::to_string(size) + " bytes");
  const auto* d = static_cast<const datetime_handle*>(find_handle(
      read_scalar<const void*>(b.value), {OCI_DTYPE_TIMESTAMP, OCI_DTYPE_TIMESTAMP_TZ, OCI_DTYPE_TIMESTAMP_LTZ}));
  if (!d) throw ora_error::with_text(24813, "cannot send or receive an unsupported LOB or date-time descriptor");
  check_date_time(d->value);
  v.when = d->value;
  v.k = literal::kind::timestamp;
  if (b.data_type == SQLT_TIMESTAMP_TZ && d->type == OCI_DTYPE_TIMESTAMP_TZ) {
    v.k = literal::kind::timestamp_tz;
    v.zone_minutes = d->zone_minutes;
  }
}

// A value given at execution by a bind's in-callback, piece after piece
// until its last: bytes (SQLT_LBI, SQLT_BIN) gathered in a temporary file,
// not in memory, so that a LONG RAW of any size costs a piece.
void pieces_bound(const bind_handle& b, literal& v) {
  if (b.data_type != SQLT_LBI && b.data_type != SQLT_BIN)
    throw ora_error(3115, "a bind given at execution of data type " + std::to_string(b.data_type));
  auto file = std::make_shared<port::spill_file>();
  constexpr std::uint64_t most = 0x7FFFFFFF;  // a LONG RAW holds up to 2 GB
  for (ub4 empty_pieces = 0;;) {
    void* buffer = nullptr;
    ub4 length = 0;
    ub1 piece = OCI_ONE_PIECE;
    void* indicator = nullptr;
    if (b.in_callback(b.in_context, reinterpret_cast<OCIBind*>(const_cast<bind_handle*>(&b)), 0, 0, &buffer, &length,
                      &piece, &indicator) != OCI_CONTINUE)
      throw ora_error::with_text(24343, "user defined callback error");
    if (indicator && *static_cast<const sb2*>(indicator) == -1) return;
    if (length > 0 && !buffer) throw ora_error(1008);
    if (file->size() + length > most) throw ora_error::with_text(1460, "a bound value of more than 2 GB");
    if (length > 0) file->append(buffer, length);
    // A callback that never says its last piece is stopped, not followed.
    empty_pieces = length == 0 ? empty_pieces + 1 : 0;
    if (empty_pieces > 1000) throw ora_error::with_text(24343, "user defined callback error: no last piece");
    if (piece == OCI_ONE_PIECE || piece == OCI_LAST_PIECE) break;
    if (piece != OCI_FIRST_PIECE && piece != OCI_NEXT_PIECE)
      throw ora_error(3115, "a piece of kind " + std::to_string(piece));
  }
  if (file->size() == 0) return;
  v.k = literal::kind::streamed_raw;
  v.pieces = std::move(file);
}

// The value bound to a placeholder, as its data type gives it: text
// (SQLT_CHR, SQLT_STR, ...), integers, NUMBER's internal form, binary
// floating numbers, bytes, dates (SQLT_DAT) and timestamps (date-time
// descriptors). Written over `v`, whose text keeps its room row after row.
void bound_value(const bind_handle& b, const env_handle* env, literal& v) {
  v.k = literal::kind::null;
  v.number = DECIMAL();
  v.floating = 0;
  v.text.clear();
  v.when = date_time();
  v.zone_minutes = 0;
  v.pieces.reset();
  if (b.at_exec && b.in_callback) return pieces_bound(b, v);
  if (b.indicator && *static_cast<const sb2*>(b.indicator) == -1) return;
  if (!b.value) return;
  std::size_t size = b.length ? *b.length : static_cast<std::size_t>(std::max<sb4>(b.value_size, 0));
  const auto* bytes = static_cast<const unsigned char*>(b.value);
  switch (b.data_type) {
    case SQLT_STR:
    case SQLT_AVC: {
      // Text up to its terminator.
      const std::size_t unit = env->utf16 ? 2 : 1;
      std::size_t end = 0;
      while (end + unit <= size && !(bytes[end] == 0 && (unit == 1 || bytes[end + 1] == 0))) end += unit;
      size = end;
      [[fallthrough]];
    }
    case SQLT_CHR:
    case SQLT_AFC:
    case SQLT_LNG:
      if (size == 0) return;
      text_in(env, bytes, size, v.text);
      v.k = literal::kind::text;
      return;
    case SQLT_INT:
      v.k = literal::kind::number;
      switch (size) {
        case 1: v.number = DECIMAL::from_int64(read_scalar<std::int8_t>(bytes)); return;
        case 2: v.number = DECIMAL::from_int64(read_scalar<std::int16_t>(bytes)); return;
        case 4: v.number = DECIMAL::from_int64(read_scalar<std::int32_t>(bytes)); return;
        case 8: v.number = DECIMAL::from_int64(read_scalar<std::int64_t>(bytes)); return;
        default: throw ora_error(3115, "an integer bind of " + std::to_string(size) + " bytes");
      }
    case SQLT_NUM: return number_bound(bytes, size, false, v);
    case SQLT_VNU: return number_bound(bytes, size, true, v);
    case SQLT_BFLOAT:
    case SQLT_IBFLOAT:
      if (size != sizeof(float)) throw ora_error(3115, "a BINARY_FLOAT bind of " + std::to_string(size) + " bytes");
      v.k = literal::kind::floating;
      v.floating = read_scalar<float>(bytes);
      return;
    case SQLT_BDOUBLE:
    case SQLT_IBDOUBLE:
      if (size != sizeof(double)) throw ora_error(3115, "a BINARY_DOUBLE bind of " + std::to_string(size) + " bytes");
      v.k = literal::kind::floating;
      v.floating = read_scalar<double>(bytes);
      return;
    case SQLT_DAT:
      if (size != 7) throw ora_error(3115, "a DATE bind of " + std::to_string(size) + " bytes");
      v.k = literal::kind::date;
      v.when = date_of_oracle_bytes(bytes);
      return;
    case SQLT_TIMESTAMP:
    case SQLT_TIMESTAMP_TZ: return bound_timestamp(b, size, v);
    case SQLT_BIN:
    case SQLT_LBI:
      if (size == 0) return;
      v.k = literal::kind::raw;
      v.text.assign(reinterpret_cast<const char*>(bytes), size);
      return;
    default: throw ora_error(3115, "a bind of data type " + std::to_string(b.data_type));
  }
}

// The bind of each placeholder into `out`: those by position in one pass
// over the binds, then those by name, as they were made.
void binds_of(stmt_handle& s, const prepared_insert& insert, std::vector<bind_handle*>& out) {
  out.assign(insert.placeholders, nullptr);
  bool any_named = false;
  for (bind_handle* b : s.binds) {
    if (!b->name.empty()) any_named = true;
    else if (b->position >= 1 && b->position <= out.size()) out[b->position - 1] = b;
  }
  if (!any_named) return;
  for (bind_handle* b : s.binds) {
    if (b->name.empty()) continue;
    for (std::size_t i = 0; i < out.size(); ++i)
      if (insert.placeholder_names[i] == b->name) out[i] = b;
  }
}

sword run_insert_statement(session& db, stmt_handle& s, ub4 mode) {
  std::unique_ptr<prepared_insert> holder;
  // A statement executed row after row keeps what it read of its text
  // while the session keeps it.
  const bool current = s.insert && s.insert_session == &db && s.insert_generation == db.insert_generation();
  const prepared_insert* kept = current ? s.insert : nullptr;
  const prepared_insert& insert = kept ? *kept : insert_statement(db, s.sql, holder);
  s.insert = holder ? nullptr : &insert;
  s.insert_session = &db;
  s.insert_generation = db.insert_generation();
  std::vector<bind_handle*>& binds = s.placeholder_binds;
  binds_of(s, insert, binds);
  std::vector<std::optional<literal>>& bound = s.bound_values;
  bound.resize(insert.placeholders);
  for (std::size_t i = 0; i < insert.placeholders; ++i) {
    if (!binds[i]) {
      bound[i].reset();
      continue;
    }
    if (!bound[i]) bound[i].emplace();
    bound_value(*binds[i], s.env, *bound[i]);
  }
  const bool commits = (mode & OCI_COMMIT_ON_SUCCESS) != 0;
  // A row left uncommitted must not share a transaction with rows whose
  // commit is waiting for its group.
  if (!commits) db.open_work();
  insert_result r;
  try {
    r = execute_insert(db, insert, bound, s.row_buffers);
  } catch (const ora_error& e) {
    db.rethrow_failure(e);
  }
  // As Oracle: a row not written is no error, a row count of 0 and nothing
  // returned into the RETURNING bind.
  s.row_count = r.stored ? 1 : 0;
  if (r.returns_rowid && r.stored) deliver_rowid(s, r.address, r.returning_position, r.returning_name);
  if (commits) {
    std::size_t bytes = 0;
    for (const stored_value& v : s.row_buffers.row) bytes += v.bytes.size() + sizeof v.integer;
    db.promise(bytes);
  }
  return OCI_SUCCESS;
}

sword execute_query(stmt_handle& s, ub4 iters, ub4 mode) {
  if (iters == 0 || (mode & (OCI_DESCRIBE_ONLY | OCI_PARSE_ONLY))) return OCI_SUCCESS;
  if (!s.rows->fetch()) return OCI_NO_DATA;
  s.row_count = 1;
  return fill_defines(s);
}

sword execute(svcctx_handle* svc, stmt_handle& s, ub4 iters, ub4 mode) {
  session& db = session_of(svc);
  s.clear_results();
  s.owner = &db;
  bool parse_only = (mode & (OCI_PARSE_ONLY | OCI_DESCRIBE_ONLY)) != 0;
  if (s.kind != statement_kind::select && iters == 0 && !parse_only)
    throw ora_error::with_text(24333, "zero iteration count");
  if (s.kind == statement_kind::insert && !parse_only) return run_insert_statement(db, s, mode);
  const bool commits = (mode & OCI_COMMIT_ON_SUCCESS) != 0;
  if (!commits && !parse_only && s.kind != statement_kind::select) db.open_work();
  statement_result r;
  try {
    r = run_statement(db, s.sql, parse_only);
  } catch (const ora_error& e) {
    db.rethrow_failure(e);
  }
  if (s.kind == statement_kind::select) {
    s.rows = std::move(r.rows);
    return execute_query(s, iters, mode);
  }
  s.row_count = r.row_count;
  if (commits) db.promise();
  return OCI_SUCCESS;
}

std::string placeholder_name(const env_handle* env, const OraText* text, sb4 length) {
  std::string name = text_in(env, text, static_cast<std::size_t>(length < 0 ? 0 : length));
  if (!name.empty() && name.front() == ':') name.erase(0, 1);
  return ascii_upper(name);
}

void take_buffer(buffer_handle& h, void* value, sb4 size, ub2 type, void* indicator, ub2* length, ub2* code) {
  h.value = value, h.value_size = size, h.data_type = type;
  h.indicator = indicator, h.length = length, h.return_code = code;
}

// Binding a placeholder again replaces its bind: a statement executed row
// after row is bound anew for each row.
bind_handle* add_bind(stmt_handle& s, OCIBind** bindpp, ub4 position, const std::string& name) {
  auto same_place = [&](const bind_handle* b) {
    return b->stmt == &s && b->name == name && (!name.empty() || b->position == position);
  };
  // The handle the caller holds from the last row is found without a search.
  // The statement's list holds only live binds: a pointer equal to the one
  // at its position there (or one further, after a bind made first for a
  // later placeholder) needs no look-up among all handles.
  bind_handle* old = nullptr;
  if (*bindpp) {
    const void* held = *bindpp;
    for (std::size_t at = position; at <= position + 1 && at >= 1 && at <= s.binds.size() && !old; ++at)
      if (static_cast<const void*>(s.binds[at - 1]) == held) old = s.binds[at - 1];
    if (!old) old = find<bind_handle>(held, OCI_HTYPE_BIND);
  }
  if (!old || !same_place(old)) {
    old = nullptr;
    for (bind_handle* b : s.binds)
      if (same_place(b)) old = b;
  }
  if (old) {
    old->in_context = nullptr, old->in_callback = nullptr;
    old->out_context = nullptr, old->out_callback = nullptr;
    *bindpp = static_cast<OCIBind*>(static_cast<void*>(old));
    return old;
  }
  auto* b = new bind_handle(OCI_HTYPE_BIND, s.env);
  b->stmt = &s;
  b->position = position;
  b->name = name;
  s.binds.push_back(b);
  *bindpp = static_cast<OCIBind*>(publish(b));
  return b;
}

}  // namespace

extern "C" {

sword OCIStmtPrepare(OCIStmt* stmtp, OCIError* errhp, const OraText* stmt, ub4 stmt_len, ub4, ub4) {
  auto* s = find<stmt_handle>(stmtp, OCI_HTYPE_STMT);
  if (!s) return OCI_INVALID_HANDLE;
  return guarded(errhp, [&] {
    s->clear_results();
    for (bind_handle* b : std::vector<bind_handle*>(s->binds)) destroy(b);
    s->sql = text_in(s->env, stmt, stmt_len);
    s->kind = classify(s->sql);
    s->insert = nullptr;
    return OCI_SUCCESS;
  });
}

sword OCIStmtExecute(OCISvcCtx* svchp, OCIStmt* stmtp, OCIError* errhp, ub4 iters, ub4, const OCISnapshot*,
                     OCISnapshot*, ub4 mode) {
  auto* svc = find<svcctx_handle>(svchp, OCI_HTYPE_SVCCTX);
  auto* s = find<stmt_handle>(stmtp, OCI_HTYPE_STMT);
  if (!svc || !s) return OCI_INVALID_HANDLE;
  return guarded(errhp, [&] { return execute(svc, *s, iters, mode); });
}

sword OCIStmtFetch(OCIStmt* stmtp, OCIError* errhp, ub4 nrows, ub2 orientation, ub4) {
  auto* s = find<stmt_handle>(stmtp, OCI_HTYPE_STMT);
  if (!s) return OCI_INVALID_HANDLE;
  return guarded(errhp, [&]() -> sword {
    if (!s->rows) throw ora_error(24338);
    if (orientation != OCI_FETCH_NEXT && orientation != OCI_DEFAULT) throw ora_error(1002);
    if (nrows == 0) return OCI_SUCCESS;
    if (!s->rows->fetch()) return OCI_NO_DATA;
    ++s->row_count;
    return fill_defines(*s);
  });
}

sword OCIDefineByPos(OCIStmt* stmtp, OCIDefine** defnpp, OCIError* errhp, ub4 position, void* valuep, sb4 value_sz,
                     ub2 dty, void* indp, ub2* rlenp, ub2* rcodep, ub4) {
  auto* s = find<stmt_handle>(stmtp, OCI_HTYPE_STMT);
  if (!s || !defnpp) return OCI_INVALID_HANDLE;
  return guarded(errhp, [&] {
    if (position == 0) throw ora_error(1007);
    auto* d = new define_handle(OCI_HTYPE_DEFINE, s->env);
    d->stmt = s;
    d->position = position;
    take_buffer(*d, valuep, value_sz, dty, indp, rlenp, rcodep);
    for (define_handle* old : std::vector<define_handle*>(s->defines))
      if (old->position == position) destroy(old);
    s->defines.push_back(d);
    *defnpp = static_cast<OCIDefine*>(publish(d));
    return OCI_SUCCESS;
  });
}

sword OCIBindByPos(OCIStmt* stmtp, OCIBind** bindpp, OCIError* errhp, ub4 position, void* valuep, sb4 value_sz, ub2 dty,
                   void* indp, ub2* alenp, ub2* rcodep, ub4, ub4*, ub4 mode) {
  auto* s = find<stmt_handle>(stmtp, OCI_HTYPE_STMT);
  if (!s || !bindpp) return OCI_INVALID_HANDLE;
  return guarded(errhp, [&] {
    bind_handle* b = add_bind(*s, bindpp, position, {});
    take_buffer(*b, valuep, value_sz, dty, indp, alenp, rcodep);
    b->at_exec = (mode & OCI_DATA_AT_EXEC) != 0;
    return OCI_SUCCESS;
  });
}

sword OCIBindByName(OCIStmt* stmtp, OCIBind** bindpp, OCIError* errhp, const OraText* placeholder, sb4 placeh_len,
                    void* valuep, sb4 value_sz, ub2 dty, void* indp, ub2* alenp, ub2* rcodep, ub4, ub4*, ub4 mode) {
  auto* s = find<stmt_handle>(stmtp, OCI_HTYPE_STMT);
  if (!s || !bindpp) return OCI_INVALID_HANDLE;
  return guarded(errhp, [&] {
    std::string name = placeholder_name(s->env, placeholder, placeh_len);
    if (name.empty()) throw ora_error(1036);
    bind_handle* b = add_bind(*s, bindpp, 0, name);
    take_buffer(*b, valuep, value_sz, dty, indp, alenp, rcodep);
    b->at_exec = (mode & OCI_DATA_AT_EXEC) != 0;
    return OCI_SUCCESS;
  });
}

sword OCIBindDynamic(OCIBind* bindp, OCIError* errhp, void* ictxp, OCICallbackInBind icbfp, void* octxp,
                     OCICallbackOutBind ocbfp) {
  auto* b = find<bind_handle>(bindp, OCI_HTYPE_BIND);
  if (!b) return OCI_INVALID_HANDLE;
  return guarded(errhp, [&] {
    b->in_context = ictxp, b->in_callback = icbfp;
    b->out_context = octxp, b->out_callback = ocbfp;
    return OCI_SUCCESS;
  });
}

}  // extern "C"
