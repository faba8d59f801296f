// ora_lob_insert: the CLOB and BLOB values of one row, written through
// locators selected by the row's ROWID.
#include <algorithm>
#include <cstdint>

#include "ORA/ora_db.h"
#include "ORA/ora_engi.h"
#include "ORA/ora_tab.h"
#include "TK/tk_log.h"
#include "UDB/udb_db.h"
#include "port/oci/oci_loader.h"
#include "port/sys/spill_file.h"

namespace {

// A large value goes in pieces of this size.
constexpr std::size_t lob_piece_bytes = std::size_t{1} << 20;

// The longest start of n UTF-8 bytes that ends at a character's end, so
// that no piece of CLOB text splits a character; n when none ends early.
std::size_t whole_utf8_prefix(const unsigned char* data, std::size_t n) {
  std::size_t lead = n;
  while (lead > 0 && n - lead < 4 && (data[lead - 1] & 0xC0) == 0x80) --lead;
  if (lead == 0) return n;
  const unsigned char b = data[lead - 1];
  const std::size_t width = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  return lead - 1 + width <= n ? n : lead - 1;
}

}  // namespace

ora_lob_insert::ora_lob_insert(ora_engine& engine, const std::u16string& table, std::vector<ora_lob_column> columns)
    : engine_(engine), table_(table), columns_(std::move(columns)) {
  locators_.reserve(columns_.size());
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    void* locator = nullptr;
    engine.check_err(engine.oci().OCIDescriptorAlloc(engine.envhp, &locator, OCI_DTYPE_LOB, 0, nullptr));
    locators_.push_back(static_cast<OCILobLocator*>(locator));
  }
}

ora_lob_insert::~ora_lob_insert() {
  for (OCILobLocator* locator : locators_)
    if (locator) engine_.oci().OCIDescriptorFree(locator, OCI_DTYPE_LOB);
}

void ora_lob_insert::insert(const std::u16string& rowid, const udb_record& record) {
  if (columns_.empty()) {
    tk_trace(2, "Record has no LOBs - skip it");
    return;
  }
  ora_engine& engine = engine_;
  const auto& oci = engine.oci();
  std::u16string sql = u"SELECT ";
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (i > 0) sql += u", ";
    sql += ora_quoted(columns_[i].name);
  }
  sql += u" FROM " + ora_quoted(table_) + u" WHERE ROWID='" + ora_escaped(rowid) + u"' FOR UPDATE";
  tk_trace(3, "Run SQL query: {}\n", sql);
  ora_stmt stmt(engine);
  stmt.prepare(sql);
  sb2 indicator = 0;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    OCIDefine* define = nullptr;
    const ub2 type = columns_[i].vartype == VT_BSTR ? SQLT_CLOB : SQLT_BLOB;
    engine.check_err(oci.OCIDefineByPos(stmt.handle, &define, engine.errhp, static_cast<ub4>(i + 1), &locators_[i], -1,
                                        type, &indicator, nullptr, nullptr, OCI_DEFAULT));
  }
  stmt.execute(1, OCI_DEFAULT);
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i].vartype == VT_BSTR) write_clob(static_cast<int>(i), record);
    else write_blob(static_cast<int>(i), record);
  }
  // The row's INSERT committed already; its LOB values and the row lock of
  // FOR UPDATE belong to this transaction, which ends with the row.
  engine.check_err(oci.OCITransCommit(engine.svchp, engine.errhp, OCI_DEFAULT));
}

// CLOB text goes as UTF-16 with the UTF-16 character set id, the form in
// which the reading side takes it back: offset and amount in UTF-16 units.
void ora_lob_insert::write_clob(int entry, const udb_record& record) {
  const udb_field* field = record[columns_[entry].field].get();
  if (field && field->spilled()) return write_spilled(entry, *field->spilled(), OCI_AL32UTF8ID);
  const std::u16string text = field ? field->to_wstring() : std::u16string();
  if (text.empty()) return;
  write(entry, text.data(), static_cast<ub4>(text.size() * 2), static_cast<ub4>(text.size()), OCI_UTF16ID);
}

void ora_lob_insert::write_blob(int entry, const udb_record& record) {
  const udb_field* field = record[columns_[entry].field].get();
  if (field && field->spilled()) return write_spilled(entry, *field->spilled(), 0);
  const unsigned char* bytes = nullptr;
  const std::size_t count = field ? field->get_bytes(&bytes) : 0;
  if (count == 0) return;
  write(entry, bytes, static_cast<ub4>(count), static_cast<ub4>(count), 0);
}

void ora_lob_insert::write(int entry, const void* bytes, ub4 byte_count, ub4 amount, ub2 charset) {
  ora_engine& engine = engine_;
  engine.check_err(engine.oci().OCILobWrite(engine.svchp, engine.errhp, locators_[entry], &amount, 1,
                                            const_cast<void*>(bytes), byte_count, OCI_ONE_PIECE, nullptr, nullptr,
                                            charset, SQLCS_IMPLICIT));
}

// OCI's polling write: the first piece says the total (bytes; CLOB text
// goes as UTF-8, whose amounts count bytes), every piece but the last is
// answered OCI_NEED_DATA. Only one piece is in memory at a time.
void ora_lob_insert::write_spilled(int entry, const port::spill_file& file, ub2 charset) {
  const std::uint64_t total = file.size();
  if (total == 0) return;
  if (total > UINT32_MAX)
    throw tk_exception("a LOB value of " + std::to_string(total) + " bytes is longer than one write can take (4 GB)",
                       tk_level::recoverable);
  ora_engine& engine = engine_;
  std::vector<unsigned char> piece(static_cast<std::size_t>(std::min<std::uint64_t>(total, lob_piece_bytes)));
  ub4 amount = static_cast<ub4>(total);
  for (std::uint64_t at = 0; at < total;) {
    std::size_t n = file.read_at(at, piece.data(), piece.size());
    if (n == 0) throw tk_mail_assertion("ora_lobins", 120);
    const bool first = at == 0;
    const bool last = at + n >= total;
    if (!last && charset == OCI_AL32UTF8ID) n = std::max<std::size_t>(1, whole_utf8_prefix(piece.data(), n));
    const ub1 form = first && last ? OCI_ONE_PIECE : first ? OCI_FIRST_PIECE : last ? OCI_LAST_PIECE : OCI_NEXT_PIECE;
    const sword status =
        engine.oci().OCILobWrite(engine.svchp, engine.errhp, locators_[entry], &amount, 1, piece.data(),
                                 static_cast<ub4>(n), form, nullptr, nullptr, charset, SQLCS_IMPLICIT);
    engine.check_err(status);
    if (status != (last ? OCI_SUCCESS : OCI_NEED_DATA))
      throw tk_exception("the target did not take a LOB value of " + std::to_string(total) +
                             " bytes whole (write status " + std::to_string(status) + " at byte " + std::to_string(at) +
                             ")",
                         tk_level::recoverable);
    at += n;
  }
}
