// The recording fake's statement, define, bind, LOB and date-time calls.
#include "port/oci/fake/oci_fake_state.h"
#include "port/oci/oci_loader.h"
#include "port/sys/codepage.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace port::fake_detail {

// Defined with the handle calls and declared here rather than in a header; the two signatures must
// stay the same for the program to link.
void fill_handle_functions(oci_functions& t);

namespace {

bool starts_with_select(const std::string& text) {
  std::string head;
  // Setting bit 0x20 lowers ASCII letters, so "SELECT" and "Select" both match. The text must
  // begin with the word: leading blanks or a "WITH" make it count as no select.
  for (char ch : text.substr(0, 6)) head += static_cast<char>(ch | 0x20);
  return head == "select";
}

void write_text(const define_slot& d, const std::string& value) {
  const std::u16string wide = utf8_to_utf16(value);
  // The size is in bytes and one unit is kept for the terminator. A 10-byte buffer has 5 units, so
  // "HELLO" is cut to "HELL" and the length reads 8, in bytes and without the terminator. The cut
  // is not reported to the caller.
  const size_t units = static_cast<size_t>(std::max<sb4>(d.size, 0)) / 2;
  if (units == 0) return;
  const size_t n = std::min(wide.size(), units - 1);
  std::memcpy(d.value, wide.data(), n * 2);
  std::memset(static_cast<char*>(d.value) + n * 2, 0, 2);
  if (d.length) *d.length = static_cast<ub2>(n * 2);
}

void write_integer(const define_slot& d, const std::string& value) {
  long long n = 0;
  // Parsing stops at the first character that does not fit, so "12.5" gives 12, and text without a
  // leading number leaves `n` at 0.
  std::from_chars(value.data(), value.data() + value.size(), n);
  // The define's size picks the integer width. Any size other than 8 or 2 writes four bytes, so
  // the buffer must have room for them.
  if (d.size == 8) std::memcpy(d.value, &n, 8);
  else if (d.size == 2) {
    const auto v = static_cast<sb2>(n);
    std::memcpy(d.value, &v, 2);
  } else {
    const auto v = static_cast<sb4>(n);
    std::memcpy(d.value, &v, 4);
  }
}

// BINARY_DOUBLE / BINARY_FLOAT defines: the scripted text as a number.
void write_floating(const define_slot& d, const std::string& value) {
  const double x = std::strtod(value.c_str(), nullptr);
  // Size 4 takes a float and 8 or more a double; with any other size the buffer is left untouched.
  if (d.size == 4) {
    const auto f = static_cast<float>(x);
    std::memcpy(d.value, &f, 4);
  } else if (d.size >= 8) {
    std::memcpy(d.value, &x, 8);
  }
}

void write_bytes(const define_slot& d, const std::string& value) {
  // Raw bytes get no terminator, so the whole buffer may be used; a longer value is cut to the
  // buffer's size.
  const size_t n = std::min(value.size(), static_cast<size_t>(std::max<sb4>(d.size, 0)));
  std::memcpy(d.value, value.data(), n);
  if (d.length) *d.length = static_cast<ub2>(n);
}

void write_datetime(const define_slot& d, const std::string& value) {
  // The define's buffer holds the descriptor's handle, not the date, hence the extra step through
  // the pointer. The descriptor must still be live when the row is fetched.
  object* desc = live(*static_cast<void**>(d.value));
  if (!desc) return;
  char fraction[16] = {};
  // A field the text lacks is not assigned, so it keeps what the descriptor held before; scripted
  // dates therefore need their time part.
  std::sscanf(value.c_str(), "%d-%d-%d %d:%d:%d.%9[0-9]", &desc->year, &desc->month, &desc->day, &desc->hour,
              &desc->minute, &desc->second, fraction);
  std::string digits(fraction);
  // Pads the fraction on the right to nine digits, which makes it nanoseconds: ".25" becomes
  // "250000000". Without a fraction the digits are all zeros, so `stoul` never sees empty text.
  digits.resize(9, '0');
  desc->fraction = static_cast<ub4>(std::stoul(digits));
}

void write_lob(const define_slot& d, const std::string& value) {
  object* locator = live(*static_cast<void**>(d.value));
  if (!locator) return;
  locator->lob = value;
  // The define's type decides whether later LOB calls on this locator may count in UTF-16 units.
  locator->is_clob = d.type == SQLT_CLOB;
}

void write_value(const define_slot& d, const fake_oci_value& value) {
  // For a NULL the indicator alone tells the story: the buffer and length keep their former
  // contents, so a caller must look at the indicator first.
  if (d.indicator) *d.indicator = value ? 0 : -1;
  if (!value) return;
  switch (d.type) {
    case SQLT_INT: write_integer(d, *value); break;
    case SQLT_BDOUBLE:
    case SQLT_BFLOAT: write_floating(d, *value); break;
    case SQLT_BIN:
    case SQLT_LBI: write_bytes(d, *value); break;
    case SQLT_TIMESTAMP: write_datetime(d, *value); break;
    case SQLT_CLOB:
    case SQLT_BLOB: write_lob(d, *value); break;
    // Any type not listed is delivered as UTF-16 text, numbers and ROWIDs included.
    default: write_text(d, *value); break;
  }
}

sword fetch_row(object* stmt) {
  // The end does not move `next_row`, so repeated fetches keep answering OCI_NO_DATA and the row
  // count stays right.
  if (stmt->next_row >= stmt->result.rows.size()) return OCI_NO_DATA;
  const auto& row = stmt->result.rows[stmt->next_row++];
  // Runs over the defines, not the columns: a column without a define is skipped, and so is a
  // define beyond the row's width.
  for (const auto& [position, slot] : stmt->defines)
    if (position >= 1 && position <= row.size()) write_value(slot, row[position - 1]);
  return OCI_SUCCESS;
}

std::string next_rowid() {
  auto& s = the_state();
  if (!s.rowids.empty()) {
    std::string r = s.rowids.front();
    s.rowids.pop_front();
    return r;
  }
  // The counter is raised first, so the first generated value ends in 1. It restarts only with a
  // reset, which keeps the values distinct within a test.
  return "AAAAAAAAAAAAAAAAA" + std::to_string(++s.rowid_counter);
}

// The in-binds given at execution (OCI_DATA_AT_EXEC with an in-callback and
// no out-callback): each callback is asked for pieces until its last, each
// piece recorded as an "in-bind piece" call.
sword pull_in_pieces(object* stmt, object* error) {
  // Binds are served in the order they were made. One with an out-callback is left to
  // `return_rowid`.
  for (object* b : stmt->binds) {
    if (!(b->bind_mode & OCI_DATA_AT_EXEC) || !b->in_callback || b->out_callback) continue;
    for (int calls = 0;; ++calls) {
      void* buffer = nullptr;
      ub4 length = 0;
      // Reset for each request, so a callback that leaves `piece` alone is taken to have given its
      // whole value at once.
      ub1 piece = OCI_ONE_PIECE;
      void* indicator = nullptr;
      // The bound ends the loop for a callback that never reports a last piece; it is answered
      // like a callback that fails.
      if (calls > 1'000'000 ||
          b->in_callback(b->in_context, nullptr, 0, 0, &buffer, &length, &piece, &indicator) != OCI_CONTINUE) {
        set_error(error, 24343, "ORA-24343: user defined callback error");
        return OCI_ERROR;
      }
      auto& c = record("in-bind piece");
      c.piece = piece;
      // An empty piece is still recorded, with empty `bytes`, so a test can count the requests.
      if (buffer && length) c.bytes.assign(static_cast<const char*>(buffer), length);
      if (piece == OCI_ONE_PIECE || piece == OCI_LAST_PIECE) break;
    }
  }
  return OCI_SUCCESS;
}

// The RETURNING ... INTO :1 protocol: the in-callback first, then the
// out-callback receives the buffer to fill with the new row's ROWID.
sword return_rowid(object* bind) {
  if (bind->in_callback) {
    void* buffer = nullptr;
    ub4 length = 0;
    ub1 piece = OCI_ONE_PIECE;
    void* indicator = nullptr;
    bind->in_callback(bind->in_context, nullptr, 0, 0, &buffer, &length, &piece, &indicator);
  }
  // A bind without an out-callback has nothing to receive, so an ordinary statement with binds
  // ends here with success.
  if (!bind->out_callback) return OCI_SUCCESS;
  void* buffer = nullptr;
  ub4* length = nullptr;
  ub1 piece = OCI_ONE_PIECE;
  void* indicator = nullptr;
  ub2* rcode = nullptr;
  bind->out_callback(bind->out_context, nullptr, 0, 0, &buffer, &length, &piece, &indicator, &rcode);
  // Checked before `next_rowid`, so a callback that offers no buffer does not use up a scripted
  // value.
  if (!buffer || !length) return OCI_SUCCESS;
  const std::u16string rowid = utf8_to_utf16(next_rowid());
  // `*length` is the capacity in bytes on entry and the length written on return. A capacity of 36
  // holds 18 units; a longer ROWID is cut, and no terminator is added.
  const size_t capacity = *length / 2;
  const size_t n = std::min(rowid.size(), capacity);
  std::memcpy(buffer, rowid.data(), n * 2);
  *length = static_cast<ub4>(n * 2);
  return OCI_SUCCESS;
}

}  // namespace

extern "C" {

static sword fake_stmt_prepare(OCIStmt* stmtp, OCIError* errhp, const OraText* text, ub4 len, ub4 language, ub4 mode) {
  auto& c = record("OCIStmtPrepare");
  c.text = from_utf16(text, len);
  c.kind = language;
  c.mode = mode;
  object* stmt = live(stmtp);
  if (!stmt) return OCI_INVALID_HANDLE;
  stmt->text = c.text;
  // Preparing drops all that belonged to the former text: result, position, defines and binds. The
  // bind objects themselves stay in the arena; the statement only forgets them.
  stmt->result = {};
  stmt->next_row = 0;
  stmt->executed = false;
  stmt->defines.clear();
  stmt->bind = nullptr;
  stmt->binds.clear();
  return scripted_status(c.function, live(errhp));
}

static sword fake_stmt_execute(OCISvcCtx* svchp, OCIStmt* stmtp, OCIError* errhp, ub4 iters, ub4, const OCISnapshot*,
                               OCISnapshot*, ub4 mode) {
  auto& c = record("OCIStmtExecute");
  c.count = iters;
  c.mode = mode;
  object* stmt = live(stmtp);
  if (!stmt || !live(svchp)) return OCI_INVALID_HANDLE;
  // The text has to go in now: `pull_in_pieces` records further calls, after which `c` may no
  // longer refer to a valid element.
  c.text = stmt->text;
  auto& s = the_state();
  // A statement's error is looked up before a `fail_next` script, which then stays pending. It is
  // not erased, so the statement fails each time it runs.
  if (auto it = s.statement_errors.find(stmt->text); it != s.statement_errors.end()) {
    set_error(live(errhp), it->second.number, it->second.message);
    return OCI_ERROR;
  }
  if (const sword status = scripted_status(c.function, live(errhp)); status != OCI_SUCCESS) return status;
  stmt->executed = true;
  // A scripted result wins over the kind of statement, so an INSERT given one through `on_query`
  // returns those rows and its bind callbacks are not run.
  if (auto it = s.queries.find(stmt->text); it != s.queries.end()) stmt->result = it->second;
  else if (!starts_with_select(stmt->text) && stmt->bind) {
    if (const sword status = pull_in_pieces(stmt, live(errhp)); status != OCI_SUCCESS) return status;
    stmt->next_row = 1;  // the row the INSERT wrote, its row count
    // The last bind made is taken as the RETURNING one, so callers must bind it after the input
    // values.
    return return_rowid(stmt->bind);
  }
  // With `iters` of 1 or more a query also fetches its first row into the defines made so far;
  // with 0 it only executes and the first fetch gets row one. An unscripted select has no rows, so
  // the former answers OCI_NO_DATA.
  if (iters >= 1 && (starts_with_select(stmt->text) || s.queries.count(stmt->text))) return fetch_row(stmt);
  return OCI_SUCCESS;
}

static sword fake_stmt_fetch(OCIStmt* stmtp, OCIError* errhp, ub4 nrows, ub2 orientation, ub4 mode) {
  auto& c = record("OCIStmtFetch");
  c.count = nrows;
  c.kind = orientation;
  c.mode = mode;
  object* stmt = live(stmtp);
  if (!stmt) return OCI_INVALID_HANDLE;
  c.text = stmt->text;
  if (!stmt->executed) {
    set_error(live(errhp), 24338, "ORA-24338: statement handle not executed");
    return OCI_ERROR;
  }
  // A scripted failure returns before the row is taken, so the next fetch still delivers it.
  if (const sword status = scripted_status(c.function, live(errhp)); status != OCI_SUCCESS) return status;
  // One call delivers one row at most; `nrows` and `orientation` are recorded but do not steer it.
  return fetch_row(stmt);
}

static sword fake_define_by_pos(OCIStmt* stmtp, OCIDefine** defnpp, OCIError* errhp, ub4 position, void* valuep,
                                sb4 value_sz, ub2 dty, void* indp, ub2* rlenp, ub2*, ub4 mode) {
  auto& c = record("OCIDefineByPos");
  c.count = position;
  c.kind = dty;
  c.mode = mode;
  object* stmt = live(stmtp);
  if (!stmt) return OCI_INVALID_HANDLE;
  c.text = stmt->text;
  // Only the addresses are kept, so the buffers must outlive the fetches that write through them.
  // Defining a position again replaces its slot.
  stmt->defines[position] = {valuep, value_sz, dty, static_cast<sb2*>(indp), rlenp};
  *defnpp = reinterpret_cast<OCIDefine*>(new_object(OCI_HTYPE_DEFINE, false));
  return scripted_status(c.function, live(errhp));
}

static sword bind(const char* function, OCIStmt* stmtp, OCIBind** bindpp, OCIError* errhp, std::string name, ub2 dty,
                  ub4 mode, const void* value, sb4 size) {
  auto& c = record(function);
  c.text = std::move(name);
  c.kind = dty;
  c.mode = mode;
  // The value is copied into the record at bind time, so a change to the buffer before execution
  // will not show. With OCI_DATA_AT_EXEC the data comes from the callback, and `pull_in_pieces`
  // records it instead.
  if (dty == SQLT_LBI && value && size > 0 && !(mode & OCI_DATA_AT_EXEC))
    c.bytes.assign(static_cast<const char*>(value), static_cast<size_t>(size));
  if ((dty == SQLT_CHR || dty == SQLT_LNG) && value && size > 0 && !(mode & OCI_DATA_AT_EXEC))
    c.bytes = from_utf16(value, static_cast<size_t>(size));
  object* stmt = live(stmtp);
  if (!stmt) return OCI_INVALID_HANDLE;
  // The newest bind replaces the former one here, while `binds` keeps them all for the
  // in-callbacks.
  stmt->bind = new_object(OCI_HTYPE_BIND, false);
  stmt->bind->bind_mode = mode;
  stmt->binds.push_back(stmt->bind);
  *bindpp = reinterpret_cast<OCIBind*>(stmt->bind);
  return scripted_status(c.function, live(errhp));
}

static sword fake_bind_by_name(OCIStmt* stmtp, OCIBind** bindpp, OCIError* errhp, const OraText* placeholder,
                               sb4 placeh_len, void* value, sb4 size, ub2 dty, void*, ub2*, ub2*, ub4, ub4*, ub4 mode) {
  return bind("OCIBindByName", stmtp, bindpp, errhp,
              from_utf16(placeholder, static_cast<size_t>(std::max(placeh_len, 0))), dty, mode, value, size);
}

static sword fake_bind_by_pos(OCIStmt* stmtp, OCIBind** bindpp, OCIError* errhp, ub4 position, void* value, sb4 size,
                              ub2 dty, void*, ub2*, ub2*, ub4, ub4*, ub4 mode) {
  // The position is recorded as decimal text in the field that holds a placeholder for binds by
  // name.
  return bind("OCIBindByPos", stmtp, bindpp, errhp, std::to_string(position), dty, mode, value, size);
}

static sword fake_bind_dynamic(OCIBind* bindp, OCIError*, void* ictxp, OCICallbackInBind icbfp, void* octxp,
                               OCICallbackOutBind ocbfp) {
  record("OCIBindDynamic");
  object* b = live(bindp);
  if (!b) return OCI_INVALID_HANDLE;
  // The callbacks are stored here and run only inside the statement's execution, so both contexts
  // must stay valid until then.
  b->in_callback = icbfp;
  b->out_callback = ocbfp;
  b->in_context = ictxp;
  b->out_context = octxp;
  return OCI_SUCCESS;
}

}  // extern "C"

void fill_lob_functions(oci_functions& t);

}  // namespace port::fake_detail

namespace port {

const oci_functions& fake_oci_functions() {
  // Built on first use and kept for the life of the program, so a holder of the reference need not
  // copy it. It has no state of its own: a reset leaves it in force.
  static const oci_functions table = [] {
    oci_functions t;
    fake_detail::fill_handle_functions(t);
    fake_detail::fill_lob_functions(t);
    t.OCIStmtPrepare = fake_detail::fake_stmt_prepare;
    t.OCIStmtExecute = fake_detail::fake_stmt_execute;
    t.OCIStmtFetch = fake_detail::fake_stmt_fetch;
    t.OCIDefineByPos = fake_detail::fake_define_by_pos;
    t.OCIBindByName = fake_detail::fake_bind_by_name;
    t.OCIBindByPos = fake_detail::fake_bind_by_pos;
    t.OCIBindDynamic = fake_detail::fake_bind_dynamic;
    return t;
  }();
  return table;
}

}  // namespace port
