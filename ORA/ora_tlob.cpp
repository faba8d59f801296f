// The result columns read through descriptors: LOBs and date-times.
#include <vector>

#include "ORA/ora_engi.h"
#include "ORA/ora_type.h"
#include "TK/tk_log.h"
#include "UDB/udb_db.h"
#include "port/oci/oci_loader.h"

namespace {

void* allocate_descriptor(ub4 type) {
  ora_engine& engine = ora_engine::instance();
  void* descriptor = nullptr;
  engine.check_err(port::oci().OCIDescriptorAlloc(engine.envhp, &descriptor, type, 0, nullptr));
  return descriptor;
}

}  // namespace

// ---- ora_lob ----

ora_lob::ora_lob(OCIParam* param, ub2 type_code) : ora_type(param, type_code, 0) {
  locator = static_cast<OCILobLocator*>(allocate_descriptor(OCI_DTYPE_LOB));
}

ora_lob::~ora_lob() {
  if (locator) port::oci().OCIDescriptorFree(locator, OCI_DTYPE_LOB);
}

void ora_lob::define(OCIStmt* stmt, int position) {
  define_into(stmt, position, &locator, -1, type);
}

// CLOB text travels as UTF-16 (offsets and amounts in UTF-16 units), so it
// reads back exactly as written whatever the database's character set.
ub4 ora_lob::read_lob(ub4 offset, void* buffer, ub4 bytes) {
  ora_engine& engine = ora_engine::instance();
  const auto& oci = port::oci();
  ub1 form = SQLCS_IMPLICIT;
  const bool clob = type == SQLT_CLOB;
  if (clob) {
    engine.check_err(oci.OCILobCharSetForm(engine.envhp, engine.errhp, locator, &form));
    tk_trace(1, "Got charset form: {}", form);
  }
  ub4 amount = clob ? bytes / 2 : bytes;
  const sword status = oci.OCILobRead(engine.svchp, engine.errhp, locator, &amount, offset, buffer,
                                      bytes, nullptr, nullptr, clob ? OCI_UTF16ID : 0, form);
  engine.check_err(status);
  return status == OCI_NO_DATA ? 0 : amount;
}

void ora_lob::to_variant(udb_field& field) {
  if (type != SQLT_CLOB && type != SQLT_BLOB) throw tk_mail_assertion("ora_type", 405);
  std::vector<unsigned char> piece(piece_bytes);
  std::u16string text;
  std::vector<unsigned char> bytes;
  for (ub4 offset = 1;;) {
    const ub4 read = read_lob(offset, piece.data(), piece_bytes);
    if (read == 0) break;
    if (type == SQLT_CLOB)
      text.append(reinterpret_cast<const char16_t*>(piece.data()), read);
    else
      bytes.insert(bytes.end(), piece.begin(), piece.begin() + read);
    offset += read;
  }
  ole_variant& value = field;
  if (type == SQLT_CLOB) {
    tk_trace(1, "Got SQLT_CLOB!");
    value = ole_variant(text);
  } else {
    value = ole_variant(bytes);
  }
}

// ---- ora_date ----

ora_date::ora_date(OCIParam* param, ub2 type_code) : ora_type(param, type_code, 0) {
  descriptor = static_cast<OCIDateTime*>(allocate_descriptor(OCI_DTYPE_TIMESTAMP));
}

ora_date::~ora_date() {
  if (descriptor) port::oci().OCIDescriptorFree(descriptor, OCI_DTYPE_TIMESTAMP);
}

void ora_date::define(OCIStmt* stmt, int position) {
  define_into(stmt, position, &descriptor, sizeof descriptor, SQLT_TIMESTAMP);
}

void ora_date::to_variant(udb_field& field) {
  if (!descriptor) throw tk_mail_assertion("ora_type", 540);
  ora_engine& engine = ora_engine::instance();
  const auto& oci = port::oci();
  sb2 year = 0;
  ub1 month = 0, day = 0, hour = 0, minute = 0, second = 0;
  ub4 fraction = 0;
  engine.check_err(oci.OCIDateTimeGetDate(engine.envhp, engine.errhp, descriptor, &year, &month,
                                          &day));
  engine.check_err(oci.OCIDateTimeGetTime(engine.envhp, engine.errhp, descriptor, &hour, &minute,
                                          &second, &fraction));
  SYSTEMTIME time{};
  time.wYear = static_cast<std::uint16_t>(year);
  time.wMonth = month;
  time.wDay = day;
  time.wHour = hour;
  time.wMinute = minute;
  time.wSecond = second;
  time.wMilliseconds = static_cast<std::uint16_t>(fraction / 1000000);
  static_cast<ole_variant&>(field) = ole_variant(time);
}
