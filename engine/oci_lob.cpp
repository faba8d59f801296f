// LOB locators: reads and writes in one piece or in pieces, with OCI's
// character-set rules for CLOBs: the caller's text is UTF-16 (csid
// OCI_UTF16ID, or 0 in a UTF-16 environment; amounts and offsets count
// characters) or UTF-8 (csid AL32UTF8, or 0 in another environment; amounts
// written count bytes). Offsets are 1-based: characters for a CLOB, bytes for
// a BLOB. A write goes into the session's open transaction.
#include "engine/eng_error.h"
#include "engine/eng_text.h"
#include "engine/oci_handles.h"
#include "port/oci/oci_exports.h"

#include <sys/mman.h>

#include <cstring>
#include <memory>
#include <optional>

using namespace engine;
using namespace engine::oci;

namespace {

lob_handle& require_lob(OCILobLocator* locp) {
  auto* lob = find<lob_handle>(locp, OCI_DTYPE_LOB);
  if (!lob || !lob->filled) throw ora_error(22275);
  return *lob;
}

bool wants_utf16(const lob_handle& lob, ub2 csid) {
  if (csid == 0) return lob.env->utf16;
  if (csid == OCI_UTF16ID || csid == 2000) return true;
  if (csid == OCI_AL32UTF8ID || csid == 871) return false;
  throw ora_error::with_text(1482, "unsupported character set");
}

std::string read_content(lob_handle& lob) {
  if (!lob.address.writable) return lob.snapshot;
  if (!lob.owner) throw ora_error(22275);
  sqlite_stmt s(lob.owner->db(), "SELECT " + sql_quote(lob.address.column) + " FROM " + sql_quote(lob.address.table) +
                                     " WHERE " + sql_quote(lob.address.row_handle) + " = ?");
  s.bind(1, lob.address.rowid);
  if (!s.step()) throw ora_error(22275);
  if (s.is_null(0)) return {};
  const void* p = sqlite3_column_blob(s.get(), 0);
  return std::string(static_cast<const char*>(p ? p : ""), static_cast<std::size_t>(sqlite3_column_bytes(s.get(), 0)));
}

void write_content(lob_handle& lob, const std::string& value) {
  if (!lob.address.writable || !lob.owner) throw ora_error(22990);
  lob.owner->open_work();
  sqlite_stmt s(lob.owner->db(), "UPDATE " + sql_quote(lob.address.table) + " SET " + sql_quote(lob.address.column) +
                                     " = ? WHERE " + sql_quote(lob.address.row_handle) + " = ?");
  if (lob.is_clob) s.bind(1, value);
  else sqlite3_bind_blob(s.get(), 1, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  s.bind(2, lob.address.rowid);
  s.step();
  if (sqlite3_changes(lob.owner->db()) != 1) throw ora_error(22275);
}

// The caller's buffer as the LOB's own form (UTF-8 for a CLOB), limited by
// the amount; `amount_out` becomes what the write counts.
std::string incoming(const lob_handle& lob, const void* buffer, ub4 buffer_length, ub4 amount, ub2 csid) {
  const char* p = static_cast<const char*>(buffer);
  if (!lob.is_clob) return std::string(p, amount ? std::min(amount, buffer_length) : buffer_length);
  if (wants_utf16(lob, csid)) {
    std::size_t units = buffer_length / 2;
    if (amount) units = std::min<std::size_t>(units, amount);
    return utf16_bytes_to_utf8(p, units * 2);
  }
  return std::string(p, amount ? std::min(amount, buffer_length) : buffer_length);
}

// Replaces the part of `content` at `offset` (1-based) by `data`, padding a
// gap with blanks (CLOB) or zero bytes (BLOB). Returns the characters or bytes
// written.
ub4 splice(const lob_handle& lob, std::string& content, ub4 offset, const std::string& data) {
  if (!lob.is_clob) {
    std::size_t at = offset - 1;
    if (content.size() < at) content.resize(at, '\0');
    content.replace(at, std::min(data.size(), content.size() - at), data);
    return static_cast<ub4>(data.size());
  }
  std::u16string units = utf8_to_utf16(content);
  std::u16string add = utf8_to_utf16(data);
  std::size_t at = offset - 1;
  if (units.size() < at) units.resize(at, u' ');
  units.replace(at, std::min(add.size(), units.size() - at), add);
  content = utf16_to_utf8(units);
  return static_cast<ub4>(add.size());
}

// Whether the LOB's row holds no bytes in it (NULL or empty).
bool holds_nothing(lob_handle& lob) {
  sqlite_stmt s(lob.owner->db(), "SELECT length(" + sql_quote(lob.address.column) + ") FROM " +
                                     sql_quote(lob.address.table) + " WHERE " + sql_quote(lob.address.row_handle) +
                                     " = ?");
  s.bind(1, lob.address.rowid);
  if (!s.step()) throw ora_error(22275);
  return s.is_null(0) || sqlite3_column_int64(s.get(), 0) == 0;
}

// n zero bytes that take no memory until written: untouched pages of an
// anonymous mapping all read the system's one zero page.
class zero_bytes {
 public:
  explicit zero_bytes(std::size_t n) : size_(n) {
    data_ = ::mmap(nullptr, n, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (data_ == MAP_FAILED) throw ora_error::with_text(4030, "out of process memory");
  }
  ~zero_bytes() { ::munmap(data_, size_); }
  zero_bytes(const zero_bytes&) = delete;
  zero_bytes& operator=(const zero_bytes&) = delete;
  const void* data() const { return data_; }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

// A piecewise write that says its total in bytes (a BLOB, or CLOB text in
// UTF-8) into an empty LOB from its start: the row's value is made that
// size at once, of zeros, and each piece goes in by offset through SQLite's
// blob handle, so that the value is never gathered from its pieces. A BLOB
// is made with zeroblob(), which SQLite writes without holding it when the
// column is the table's last (else it builds the row once); CLOB text is
// bound from zero pages, so that it stays TEXT. False when the write is not
// of that kind; it is then pending as before.
bool start_streaming(lob_handle& lob, ub4 total, ub4 offset, ub2 csid) {
  if (total == 0 || offset != 1 || !lob.address.writable || !lob.owner) return false;
  if (lob.is_clob && wants_utf16(lob, csid)) return false;
  if (!holds_nothing(lob)) return false;
  lob.owner->open_work();
  {
    const std::unique_ptr<zero_bytes> zeros = lob.is_clob ? std::make_unique<zero_bytes>(total) : nullptr;
    sqlite_stmt s(lob.owner->db(), "UPDATE " + sql_quote(lob.address.table) + " SET " + sql_quote(lob.address.column) +
                                       (zeros ? " = ?" : " = zeroblob(?)") + " WHERE " +
                                       sql_quote(lob.address.row_handle) + " = ?");
    if (zeros)
      sqlite3_bind_text64(s.get(), 1, static_cast<const char*>(zeros->data()), total, SQLITE_STATIC, SQLITE_UTF8);
    else s.bind(1, static_cast<std::int64_t>(total));
    s.bind(2, lob.address.rowid);
    s.step();
    if (sqlite3_changes(lob.owner->db()) != 1) throw ora_error(22275);
  }
  if (sqlite3_blob_open(lob.owner->db(), "main", lob.address.table.c_str(), lob.address.column.c_str(),
                        lob.address.rowid, 1, &lob.streaming) != SQLITE_OK) {
    sqlite3_blob_close(lob.streaming);
    lob.streaming = nullptr;
    throw ora_error::with_text(22990, sqlite3_errmsg(lob.owner->db()));
  }
  lob.stream_at = 0;
  lob.stream_total = total;
  return true;
}

void end_streaming(lob_handle& lob) {
  sqlite3_blob_close(lob.streaming);
  lob.streaming = nullptr;
  lob.writing = false;
}

// One piece of a streamed write; the amount written so far in *amtp at
// the last piece. More than the total said is refused (nothing is cut in
// silence); a last piece short of it keeps only what was written.
sword stream_piece(lob_handle& lob, ub4* amtp, const void* bufp, ub4 buflen, ub1 piece) {
  if (buflen > lob.stream_total - lob.stream_at) {
    end_streaming(lob);
    throw ora_error::with_text(24801, "illegal parameter value in OCI lob function: more than the amount given");
  }
  if (buflen > 0 &&
      sqlite3_blob_write(lob.streaming, bufp, static_cast<int>(buflen), static_cast<int>(lob.stream_at)) != SQLITE_OK) {
    end_streaming(lob);
    throw ora_error::with_text(22990, sqlite3_errmsg(lob.owner->db()));
  }
  lob.stream_at += buflen;
  if (piece != OCI_LAST_PIECE) return OCI_NEED_DATA;
  const std::size_t written = lob.stream_at;
  end_streaming(lob);
  if (written < lob.stream_total) {
    sqlite_stmt s(lob.owner->db(), "UPDATE " + sql_quote(lob.address.table) + " SET " + sql_quote(lob.address.column) +
                                       " = substr(" + sql_quote(lob.address.column) + ", 1, ?) WHERE " +
                                       sql_quote(lob.address.row_handle) + " = ?");
    s.bind(1, static_cast<std::int64_t>(written));
    s.bind(2, lob.address.rowid);
    s.step();
  }
  if (amtp) *amtp = static_cast<ub4>(written);
  return OCI_SUCCESS;
}

sword write_lob(lob_handle& lob, ub4* amtp, ub4 offset, void* bufp, ub4 buflen, ub1 piece, ub2 csid) {
  if (lob.streaming) {
    if (piece == OCI_FIRST_PIECE || piece == OCI_ONE_PIECE) {
      end_streaming(lob);
      throw ora_error::with_text(24801, "illegal parameter value in OCI lob function");
    }
    return stream_piece(lob, amtp, bufp, buflen, piece);
  }
  if (offset == 0) throw ora_error::with_text(24801, "illegal parameter value in OCI lob function");
  if (piece == OCI_FIRST_PIECE && amtp && start_streaming(lob, *amtp, offset, csid)) {
    lob.writing = true;
    return stream_piece(lob, amtp, bufp, buflen, piece);
  }
  std::string data =
      incoming(lob, bufp, buflen, piece == OCI_ONE_PIECE || piece == OCI_FIRST_PIECE ? (amtp ? *amtp : 0) : 0, csid);
  if (piece == OCI_FIRST_PIECE) {
    lob.writing = true, lob.write_offset = offset, lob.pending = data;
    return OCI_NEED_DATA;
  }
  if (piece == OCI_NEXT_PIECE || piece == OCI_LAST_PIECE) {
    if (!lob.writing) throw ora_error::with_text(24801, "illegal parameter value in OCI lob function");
    lob.pending += data;
    if (piece == OCI_NEXT_PIECE) return OCI_NEED_DATA;
    data = std::move(lob.pending);
    offset = lob.write_offset;
    lob.writing = false;
  }
  std::string content = read_content(lob);
  ub4 written = splice(lob, content, offset, data);
  write_content(lob, content);
  if (amtp) *amtp = written;
  return OCI_SUCCESS;
}

// One piece of a read from `at` (0-based): at most `wanted` bytes or
// characters (0: to the end), as much as fits the buffer. Sets `*consumed`
// to the bytes or characters taken. OCI_NEED_DATA when the request goes on
// past this piece, OCI_NO_DATA when nothing is left there.
sword read_bytes(const std::string& content, std::size_t at, ub4* amtp, void* bufp, ub4 bufl, std::size_t* consumed) {
  at = std::min(at, content.size());
  std::size_t available = content.size() - at;
  ub4 wanted = amtp ? *amtp : 0;
  std::size_t asked = wanted ? std::min<std::size_t>(wanted, available) : available;
  std::size_t n = std::min<std::size_t>(asked, bufl);
  if (bufp && n) std::memcpy(bufp, content.data() + at, n);
  if (amtp) *amtp = static_cast<ub4>(n);
  *consumed = n;
  if (available == 0) return OCI_NO_DATA;
  return n < asked ? OCI_NEED_DATA : OCI_SUCCESS;
}

// The same for a CLOB: whole characters only, counted in UTF-16 units; the
// amount read back is characters for UTF-16 and bytes for UTF-8.
sword read_chars(const std::string& content, std::size_t at, ub4* amtp, void* bufp, ub4 bufl, bool utf16,
                 std::size_t* consumed) {
  std::u16string units = utf8_to_utf16(content);
  at = std::min(at, units.size());
  std::size_t available = units.size() - at;
  ub4 wanted = amtp ? *amtp : 0;
  std::size_t asked = wanted ? std::min<std::size_t>(wanted, available) : available;
  std::size_t n = 0, bytes = 0;
  while (n < asked) {
    bool pair = units[at + n] >= 0xD800 && units[at + n] < 0xDC00 && n + 1 < asked;
    std::size_t width = pair ? 2 : 1;
    std::size_t size = utf16 ? width * 2 : utf16_to_utf8(units.substr(at + n, width)).size();
    if (bytes + size > bufl) break;
    bytes += size, n += width;
  }
  std::u16string piece = units.substr(at, n);
  std::string out =
      utf16 ? std::string(reinterpret_cast<const char*>(piece.data()), piece.size() * 2) : utf16_to_utf8(piece);
  if (bufp && !out.empty()) std::memcpy(bufp, out.data(), out.size());
  if (amtp) *amtp = static_cast<ub4>(utf16 ? n : out.size());
  *consumed = n;
  if (available == 0) return OCI_NO_DATA;
  return n < asked ? OCI_NEED_DATA : OCI_SUCCESS;
}

sword read_lob(lob_handle& lob, ub4* amtp, ub4 offset, void* bufp, ub4 bufl, ub2 csid) {
  if (offset == 0) throw ora_error::with_text(24801, "illegal parameter value in OCI lob function");
  bool polling = amtp && *amtp == 0;
  std::size_t at = polling && lob.polling ? lob.poll_next : offset - 1;
  std::string content = read_content(lob);
  std::size_t consumed = 0;
  sword status = lob.is_clob ? read_chars(content, at, amtp, bufp, bufl, wants_utf16(lob, csid), &consumed)
                             : read_bytes(content, at, amtp, bufp, bufl, &consumed);
  lob.polling = polling && status == OCI_NEED_DATA;
  lob.poll_next = at + consumed;
  return status;
}

}  // namespace

lob_handle::~lob_handle() {
  if (streaming) sqlite3_blob_close(streaming);
}

extern "C" {

sword OCILobRead(OCISvcCtx*, OCIError* errhp, OCILobLocator* locp, ub4* amtp, ub4 offset, void* bufp, ub4 bufl, void*,
                 OCICallbackLobRead, ub2 csid, ub1) {
  return guarded(errhp, [&] { return read_lob(require_lob(locp), amtp, offset, bufp, bufl, csid); });
}

sword OCILobWrite(OCISvcCtx*, OCIError* errhp, OCILobLocator* locp, ub4* amtp, ub4 offset, void* bufp, ub4 buflen,
                  ub1 piece, void*, OCICallbackLobWrite, ub2 csid, ub1) {
  return guarded(errhp, [&] { return write_lob(require_lob(locp), amtp, offset, bufp, buflen, piece, csid); });
}

sword OCILobGetLength(OCISvcCtx*, OCIError* errhp, OCILobLocator* locp, ub4* lenp) {
  return guarded(errhp, [&] {
    lob_handle& lob = require_lob(locp);
    std::string content = read_content(lob);
    if (lenp) *lenp = static_cast<ub4>(lob.is_clob ? utf16_length(content) : content.size());
    return OCI_SUCCESS;
  });
}

sword OCILobTrim(OCISvcCtx*, OCIError* errhp, OCILobLocator* locp, ub4 newlen) {
  return guarded(errhp, [&] {
    lob_handle& lob = require_lob(locp);
    std::string content = read_content(lob);
    if (lob.is_clob) content.resize(utf8_offset_of_unit(content, newlen));
    else if (newlen < content.size()) content.resize(newlen);
    write_content(lob, content);
    return OCI_SUCCESS;
  });
}

sword OCILobCharSetForm(OCIEnv*, OCIError* errhp, const OCILobLocator* locp, ub1* csfrm) {
  return guarded(errhp, [&] {
    lob_handle& lob = require_lob(const_cast<OCILobLocator*>(locp));
    if (csfrm) *csfrm = !lob.is_clob ? 0 : lob.national ? SQLCS_NCHAR : SQLCS_IMPLICIT;
    return OCI_SUCCESS;
  });
}

sword OCILobCharSetId(OCIEnv*, OCIError* errhp, const OCILobLocator* locp, ub2* csid) {
  return guarded(errhp, [&] {
    lob_handle& lob = require_lob(const_cast<OCILobLocator*>(locp));
    if (csid) *csid = !lob.is_clob ? 0 : lob.national ? 2000 : OCI_AL32UTF8ID;
    return OCI_SUCCESS;
  });
}

}  // extern "C"
