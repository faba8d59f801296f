// The result columns read through descriptors: LOBs and date-times.
#include <optional>
#include <vector>

#include "ORA/ora_engi.h"
#include "ORA/ora_type.h"
#include "TK/tk_log.h"
#include "UDB/udb_db.h"
#include "port/oci/oci_loader.h"

namespace {

// "-4712-01-01 00:00:00.000000000 +14:00" and more.
constexpr std::size_t zoned_text_units = 64;

void* allocate_descriptor(ora_engine& engine, ub4 type) {
  void* descriptor = nullptr;
  engine.check_err(engine.oci().OCIDescriptorAlloc(engine.envhp, &descriptor, type, 0, nullptr));
  return descriptor;
}

}  // namespace

// ---- ora_lob ----

ora_lob::ora_lob(ora_engine& engine, OCIParam* param, ub2 type_code) : ora_type(engine, param, type_code, 0) {
  locator = static_cast<OCILobLocator*>(allocate_descriptor(engine_, OCI_DTYPE_LOB));
}

ora_lob::~ora_lob() {
  if (locator) engine_.oci().OCIDescriptorFree(locator, OCI_DTYPE_LOB);
}

void ora_lob::define(OCIStmt* stmt, int position) { define_into(stmt, position, &locator, -1, type); }

// CLOB text travels as UTF-16 (offsets and amounts in UTF-16 units), so it
// reads back exactly as written whatever the database's character set.
ub4 ora_lob::read_lob(ub4 offset, void* buffer, ub4 bytes) {
  ora_engine& engine = engine_;
  const auto& oci = engine.oci();
  ub1 form = SQLCS_IMPLICIT;
  const bool clob = type == SQLT_CLOB;
  if (clob) {
    engine.check_err(oci.OCILobCharSetForm(engine.envhp, engine.errhp, locator, &form));
    tk_trace(1, "Got charset form: {}", form);
  }
  ub4 amount = clob ? bytes / 2 : bytes;
  const sword status = oci.OCILobRead(engine.svchp, engine.errhp, locator, &amount, offset, buffer, bytes, nullptr,
                                      nullptr, clob ? OCI_UTF16ID : 0, form);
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
    if (type == SQLT_CLOB) text.append(reinterpret_cast<const char16_t*>(piece.data()), read);
    else bytes.insert(bytes.end(), piece.begin(), piece.begin() + read);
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

ora_date::ora_date(ora_engine& engine, OCIParam* param, ub2 type_code) : ora_type(engine, param, type_code, 0) {
  if (type == SQLT_TIMESTAMP_TZ) {
    zoned_text_.assign(zoned_text_units, u'\0');
    return;
  }
  descriptor = static_cast<OCIDateTime*>(allocate_descriptor(engine_, OCI_DTYPE_TIMESTAMP));
}

ora_date::~ora_date() {
  if (descriptor) engine_.oci().OCIDescriptorFree(descriptor, OCI_DTYPE_TIMESTAMP);
}

void ora_date::define(OCIStmt* stmt, int position) {
  if (type == SQLT_TIMESTAMP_TZ)
    define_into(stmt, position, zoned_text_.data(), static_cast<sb4>(zoned_text_.size() * sizeof(char16_t)), SQLT_STR);
  else define_into(stmt, position, &descriptor, sizeof descriptor, SQLT_TIMESTAMP);
}

void ora_date::to_variant(udb_field& field) {
  if (type == SQLT_TIMESTAMP_TZ) {
    const std::u16string text(zoned_text_.data());
    ole_variant value = ora_parse_timestamp_text(text);
    static_cast<ole_variant&>(field) = value.vt() == VT_DATE ? value : ole_variant(text);
    return;
  }
  if (!descriptor) throw tk_mail_assertion("ora_type", 540);
  ora_engine& engine = engine_;
  const auto& oci = engine.oci();
  sb2 year = 0;
  ub1 month = 0, day = 0, hour = 0, minute = 0, second = 0;
  ub4 fraction = 0;
  engine.check_err(oci.OCIDateTimeGetDate(engine.envhp, engine.errhp, descriptor, &year, &month, &day));
  engine.check_err(oci.OCIDateTimeGetTime(engine.envhp, engine.errhp, descriptor, &hour, &minute, &second, &fraction));
  static_cast<ole_variant&>(field) =
      ole_variant::make_timestamp(date_time{year, month, day, hour, minute, second, fraction});
}

ole_variant ora_parse_timestamp_text(const std::u16string& text) {
  // YYYY-MM-DD HH:MI:SS[.fffffffff][ +HH:MM]
  auto digits = [&](std::size_t at, std::size_t count, int& out) {
    if (at + count > text.size()) return false;
    out = 0;
    for (std::size_t i = at; i < at + count; ++i) {
      if (text[i] < u'0' || text[i] > u'9') return false;
      out = out * 10 + (text[i] - u'0');
    }
    return true;
  };
  int year, month, day, hour, minute, second;
  if (!digits(0, 4, year) || text.size() < 19 || text[4] != u'-' || !digits(5, 2, month) || text[7] != u'-' ||
      !digits(8, 2, day) || text[10] != u' ' || !digits(11, 2, hour) || text[13] != u':' || !digits(14, 2, minute) ||
      text[16] != u':' || !digits(17, 2, second))
    return ole_variant();
  std::size_t at = 19;
  std::uint32_t nanos = 0;
  if (at < text.size() && text[at] == u'.') {
    int place = 100000000;
    for (++at; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at, place /= 10)
      if (place > 0) nanos += static_cast<std::uint32_t>((text[at] - u'0') * place);
  }
  std::optional<int> zone;
  if (at < text.size()) {
    int zh, zm;
    if (text.size() != at + 7 || text[at] != u' ' || (text[at + 1] != u'+' && text[at + 1] != u'-') ||
        !digits(at + 2, 2, zh) || text[at + 4] != u':' || !digits(at + 5, 2, zm))
      return ole_variant();
    zone = (text[at + 1] == u'-' ? -1 : 1) * (zh * 60 + zm);
  }
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) return ole_variant();
  return ole_variant::make_timestamp(date_time{year, month, day, hour, minute, second, nanos}, zone);
}
