// The recording fake's LOB and date-time calls. A CLOB read or written with
// csid OCI_UTF16ID counts offsets and amounts in UTF-16 units; every other
// read or write counts bytes of the content as scripted (UTF-8 for a CLOB).
#include "port/oci/fake/oci_fake_state.h"
#include "port/sys/codepage.h"

#include <algorithm>
#include <cstring>

namespace port::fake_detail {
namespace {

// Decides the unit for a whole call. Only a CLOB with the UTF-16 id counts in two-byte units; a
// BLOB counts bytes whatever id is passed.
bool utf16_units(const object* locator, ub2 csid) { return locator->is_clob && csid == OCI_UTF16ID; }

// The LOB's content in the unit of the call, as bytes.
std::string content_in(const object* locator, ub2 csid) {
  // For "é" in a CLOB, stored as two UTF-8 bytes, a UTF-16 call also sees two bytes but one unit,
  // while a call with another id sees two units of one byte.
  if (!utf16_units(locator, csid)) return locator->lob;
  const std::u16string wide = utf8_to_utf16(locator->lob);
  return std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
}

// The reverse of `content_in`: both must be given the same `csid`, or UTF-16 bytes would be stored
// as if they were UTF-8.
void store_content(object* locator, ub2 csid, const std::string& bytes) {
  if (!utf16_units(locator, csid)) {
    locator->lob = bytes;
    return;
  }
  std::u16string wide(bytes.size() / 2, u'\0');
  std::memcpy(wide.data(), bytes.data(), wide.size() * 2);
  locator->lob = utf16_to_utf8(wide);
}

}  // namespace

extern "C" {

static sword fake_lob_read(OCISvcCtx*, OCIError*, OCILobLocator* locp, ub4* amtp, ub4 offset, void* bufp, ub4 bufl,
                           void*, OCICallbackLobRead, ub2 csid, ub1 csfrm) {
  auto& c = record("OCILobRead");
  c.count = offset;
  c.kind = csid;
  c.mode = csfrm;
  object* locator = live(locp);
  // Offsets count from 1; 0 is refused before `offset - 1` can wrap.
  if (!locator || offset < 1) return OCI_INVALID_HANDLE;
  const size_t unit = utf16_units(locator, csid) ? 2 : 1;
  const std::string content = content_in(locator, csid);
  // With "hello" in a CLOB, UTF-16, offset 2, a 6-byte buffer and amount 0: `start` is byte 2,
  // `want` is 3 units, 4 are available, so "ell" is copied and `*amtp` becomes 3.
  const size_t start = (offset - 1) * unit;
  size_t want = bufl / unit;
  // An amount of 0 sets no limit of its own, leaving the buffer size as the only one.
  if (*amtp != 0) want = std::min<size_t>(want, *amtp);
  // A read at or past the end copies nothing and still succeeds; the caller learns of the end from
  // `*amtp` being 0.
  const size_t available = start < content.size() ? (content.size() - start) / unit : 0;
  const size_t n = std::min(want, available);
  if (n) std::memcpy(bufp, content.data() + start, n * unit);
  *amtp = static_cast<ub4>(n);
  return OCI_SUCCESS;
}

static sword fake_lob_write(OCISvcCtx*, OCIError*, OCILobLocator* locp, ub4* amtp, ub4 offset, void* bufp, ub4 buflen,
                            ub1 piece, void*, OCICallbackLobWrite, ub2 csid, ub1 csfrm) {
  auto& c = record("OCILobWrite");
  c.count = offset;
  c.kind = csid;
  c.mode = csfrm;
  c.piece = piece;
  // Kept now because `*amtp` is overwritten with the amount written when the call ends well.
  c.amount = amtp ? *amtp : 0;
  object* locator = live(locp);
  if (!locator) return OCI_INVALID_HANDLE;
  std::string bytes(static_cast<const char*>(bufp), buflen);
  // A polling write: the first piece gives the total amount, the pieces
  // before the last are answered OCI_NEED_DATA, the last writes them all.
  if (piece == OCI_FIRST_PIECE) {
    // Only one polling write may be open on a locator. The total must be known up front, since the
    // last piece is checked against it.
    if (locator->writing || offset < 1 || *amtp == 0) return OCI_INVALID_HANDLE;
    locator->writing = true;
    locator->pending = bytes;
    locator->pending_offset = offset;
    locator->pending_amount = *amtp;
    // Pieces are recorded raw, not converted, because a piece may end in the middle of a UTF-16
    // unit.
    c.text = bytes;
    return OCI_NEED_DATA;
  }
  if (piece == OCI_NEXT_PIECE || piece == OCI_LAST_PIECE) {
    if (!locator->writing) return OCI_INVALID_HANDLE;
    locator->pending += bytes;
    // Later pieces belong to the write opened by the first, so the record shows that write's
    // offset in place of the argument.
    c.count = locator->pending_offset;
    c.text = bytes;
    if (piece == OCI_NEXT_PIECE) return OCI_NEED_DATA;
    locator->writing = false;
    const size_t unit = utf16_units(locator, csid) ? 2 : 1;
    // The promised amount is in units, not bytes: an amount of 5 in UTF-16 needs pieces totalling
    // 10 or 11 bytes. On a mismatch the write is closed and the content stays as it was.
    if (locator->pending.size() / unit != locator->pending_amount) return OCI_INVALID_HANDLE;
    bytes = std::move(locator->pending);
    offset = locator->pending_offset;
  } else if (offset < 1 || piece != OCI_ONE_PIECE) {
    return OCI_INVALID_HANDLE;
  }
  const size_t unit = utf16_units(locator, csid) ? 2 : 1;
  std::string content = content_in(locator, csid);
  // Content from the offset on gives way to the new bytes: "abcdef" with "XY" written at offset 3
  // becomes "abXY". An offset past the end adds no padding; the bytes follow the old content
  // directly.
  content.resize(std::min(content.size(), (offset - 1) * unit));
  content += bytes;
  store_content(locator, csid, content);
  // A piecewise write's record keeps its last piece.
  if (piece == OCI_ONE_PIECE && utf16_units(locator, csid)) {
    std::u16string wide(bytes.size() / 2, u'\0');
    std::memcpy(wide.data(), bytes.data(), wide.size() * 2);
    c.text = utf16_to_utf8(wide);
  } else if (piece == OCI_ONE_PIECE) {
    c.text = bytes;
  }
  *amtp = static_cast<ub4>(bytes.size() / unit);
  return OCI_SUCCESS;
}

static sword fake_lob_get_length(OCISvcCtx*, OCIError*, OCILobLocator* locp, ub4* lenp) {
  record("OCILobGetLength");
  object* locator = live(locp);
  // Measured as a UTF-16 read would count it: a CLOB holding "é" has length 1, a BLOB with the
  // same two bytes has length 2.
  if (!locator) return OCI_INVALID_HANDLE;
  *lenp = static_cast<ub4>(locator->is_clob ? utf8_to_utf16(locator->lob).size() : locator->lob.size());
  return OCI_SUCCESS;
}

static sword fake_lob_trim(OCISvcCtx*, OCIError*, OCILobLocator* locp, ub4 newlen) {
  record("OCILobTrim").count = newlen;
  object* locator = live(locp);
  if (!locator) return OCI_INVALID_HANDLE;
  if (locator->is_clob) {
    std::u16string wide = utf8_to_utf16(locator->lob);
    // Trimming only shortens; a length at or beyond the end leaves the content alone and succeeds.
    if (newlen < wide.size()) wide.resize(newlen);
    locator->lob = utf16_to_utf8(wide);
  } else if (newlen < locator->lob.size()) {
    locator->lob.resize(newlen);
  }
  return OCI_SUCCESS;
}

static sword fake_lob_charset_form(OCIEnv*, OCIError*, const OCILobLocator* locp, ub1* csfrm) {
  record("OCILobCharSetForm");
  // The locator is only checked for being live; the answer is the same for each one, a BLOB's
  // included. `fake_lob_charset_id` works alike.
  if (!live(locp)) return OCI_INVALID_HANDLE;
  *csfrm = SQLCS_IMPLICIT;
  return OCI_SUCCESS;
}

static sword fake_lob_charset_id(OCIEnv*, OCIError*, const OCILobLocator* locp, ub2* csid) {
  record("OCILobCharSetId");
  if (!live(locp)) return OCI_INVALID_HANDLE;
  *csid = OCI_AL32UTF8ID;
  return OCI_SUCCESS;
}

static sword fake_datetime_get_date(void*, OCIError*, const OCIDateTime* date, sb2* yr, ub1* mnth, ub1* dy) {
  record("OCIDateTimeGetDate");
  object* d = live(date);
  // The fields come from a fetch through `write_datetime` or from `fake_datetime_construct`; a
  // descriptor filled by neither reads as all zeros.
  if (!d) return OCI_INVALID_HANDLE;
  *yr = static_cast<sb2>(d->year);
  *mnth = static_cast<ub1>(d->month);
  *dy = static_cast<ub1>(d->day);
  return OCI_SUCCESS;
}

static sword fake_datetime_get_time(void*, OCIError*, OCIDateTime* datetime, ub1* hr, ub1* mm, ub1* ss, ub4* fsec) {
  record("OCIDateTimeGetTime");
  object* d = live(datetime);
  if (!d) return OCI_INVALID_HANDLE;
  *hr = static_cast<ub1>(d->hour);
  *mm = static_cast<ub1>(d->minute);
  *ss = static_cast<ub1>(d->second);
  *fsec = d->fraction;
  return OCI_SUCCESS;
}

static sword fake_datetime_construct(void*, OCIError*, OCIDateTime* datetime, sb2 yr, ub1 mnth, ub1 dy, ub1 hr, ub1 mm,
                                     ub1 ss, ub4 fsec, OraText*, size_t) {
  record("OCIDateTimeConstruct");
  object* d = live(datetime);
  if (!d) return OCI_INVALID_HANDLE;
  // Values are stored as given, without a range or calendar check, so month 13 is accepted and
  // read back.
  d->year = yr, d->month = mnth, d->day = dy, d->hour = hr, d->minute = mm, d->second = ss;
  d->fraction = fsec;
  return OCI_SUCCESS;
}

}  // extern "C"

// Called by `fake_oci_functions`, which declares it by hand, so a change of signature must be made
// in both places.
void fill_lob_functions(oci_functions& t) {
  t.OCILobRead = fake_lob_read;
  t.OCILobWrite = fake_lob_write;
  t.OCILobGetLength = fake_lob_get_length;
  t.OCILobTrim = fake_lob_trim;
  t.OCILobCharSetForm = fake_lob_charset_form;
  t.OCILobCharSetId = fake_lob_charset_id;
  t.OCIDateTimeGetDate = fake_datetime_get_date;
  t.OCIDateTimeGetTime = fake_datetime_get_time;
  t.OCIDateTimeConstruct = fake_datetime_construct;
}

}  // namespace port::fake_detail
