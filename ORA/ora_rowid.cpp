// ora_get_rowid: the INSERT of one row and the ROWID it returns.
#include "ORA/ora_engi.h"
#include "ORA/ora_literal.h"
#include "ORA/ora_piece_feed.h"
#include "ORA/ora_tab.h"
#include "ORA/ora_value.h"
#include "TK/tk_log.h"
#include "port/oci/oci_loader.h"

ora_get_rowid::~ora_get_rowid() {
  for (const descriptor_slot& slot : timestamp_binds_)
    if (slot.descriptor) engine_.oci().OCIDescriptorFree(slot.descriptor, slot.type);
}

const std::u16string& ora_get_rowid::do_insert(const std::u16string& insert_text, std::vector<ora_value>& long_values) {
  ora_engine& engine = engine_;
  const auto& oci = engine.oci();
  const std::u16string sql = insert_text + u") RETURNING ROWID INTO :1";
  tk_trace(3, "Run SQL query: {}\n", sql);
  stmt.prepare(sql);
  for (bound_buffer& kept : bound_buffers_) kept = bound_buffer{};
  bind_long_values(long_values);
  // Set back every time: OCI leaves the last ROWID's length here, and a
  // longer ROWID after a shorter one would otherwise be cut.
  length = buffer_bytes;
  static const std::u16string placeholder = u":1";
  engine.check_err(oci.OCIBindByName(stmt.handle, &bind, engine.errhp,
                                     reinterpret_cast<const OraText*>(placeholder.data()),
                                     static_cast<sb4>(placeholder.size() * 2), buffer, buffer_bytes, SQLT_STR, nullptr,
                                     nullptr, nullptr, 0, nullptr, OCI_DATA_AT_EXEC));
  engine.check_err(oci.OCIBindDynamic(bind, engine.errhp, this, &cbf_no_data, this, &cbf_get_data));
  execute_with_feeds();
  return take_rowid();
}

// The placeholders of a statement written as text, :L1 ... :Ln, bound by
// name before the ROWID's: LONG RAW bytes in memory as they are, a value in
// a temporary file in pieces; text as UTF-16, which national text keeps
// (SQLCS_NCHAR) rather than passing through the database character set.
void ora_get_rowid::bind_long_values(std::vector<ora_value>& long_values) {
  ora_engine& engine = engine_;
  const auto& oci = engine.oci();
  long_value_binds_.assign(long_values.size(), nullptr);
  if (piece_feeds_.size() < long_values.size()) piece_feeds_.resize(long_values.size());
  for (std::size_t i = 0; i < long_values.size(); ++i) {
    ora_value& value = long_values[i];
    const std::string number = std::to_string(i + 1);
    const std::u16string name = u":L" + std::u16string(number.begin(), number.end());
    const auto* name_text = reinterpret_cast<const OraText*>(name.data());
    const auto name_bytes = static_cast<sb4>(name.size() * 2);
    if (value.kind == ora_value::form::text) {
      // A LONG takes more than a VARCHAR2 bind's 4000 bytes; NVARCHAR2 and
      // NCHAR values are at most 2000 characters.
      const ub2 type = value.national ? SQLT_CHR : SQLT_LNG;
      engine.check_err(oci.OCIBindByName(stmt.handle, &long_value_binds_[i], engine.errhp, name_text, name_bytes,
                                         value.text.data(), static_cast<sb4>(value.text.size() * 2), type, nullptr,
                                         nullptr, nullptr, 0, nullptr, OCI_DEFAULT));
      if (value.national) {
        ub1 form = SQLCS_NCHAR;
        engine.check_err(
            oci.OCIAttrSet(long_value_binds_[i], OCI_HTYPE_BIND, &form, 0, OCI_ATTR_CHARSET_FORM, engine.errhp));
      }
      continue;
    }
    if (!value.raw_spill) {
      engine.check_err(oci.OCIBindByName(stmt.handle, &long_value_binds_[i], engine.errhp, name_text, name_bytes,
                                         const_cast<std::uint8_t*>(value.raw_bytes), static_cast<sb4>(value.raw_size),
                                         SQLT_LBI, nullptr, nullptr, nullptr, 0, nullptr, OCI_DEFAULT));
      continue;
    }
    piece_feeds_[i].start(*value.raw_spill);
    engine.check_err(oci.OCIBindByName(stmt.handle, &long_value_binds_[i], engine.errhp, name_text, name_bytes, nullptr,
                                       longest_piecewise_value, SQLT_LBI, nullptr, nullptr, nullptr, 0, nullptr,
                                       OCI_DATA_AT_EXEC));
    engine.check_err(oci.OCIBindDynamic(long_value_binds_[i], engine.errhp, &piece_feeds_[i],
                                        &ora_piece_feed::next_piece, nullptr, nullptr));
  }
}

void ora_get_rowid::execute_with_feeds() {
  for (ora_piece_feed& feed : piece_feeds_) feed.clear_failure();
  try {
    stmt.execute(1, OCI_COMMIT_ON_SUCCESS);
  } catch (const tk_exception&) {
    // OCI knows only that a callback failed; the feed knows why.
    for (const ora_piece_feed& feed : piece_feeds_)
      if (!feed.failure().empty())
        throw tk_exception("a LONG RAW value could not be read back: " + feed.failure(), tk_level::recoverable);
    throw;
  }
}

const std::u16string& ora_get_rowid::take_rowid() {
  // A trigger of the target may drop a row without an error: nothing was
  // stored and no ROWID came back, so the row's LOBs have nowhere to go.
  if (stmt.rows_affected() == 0)
    throw tk_exception(
        "the target stored no row for it, without an error (a trigger of the target table may "
        "have dropped it)",
        tk_level::recoverable);
  if (length >= buffer_bytes) throw tk_mail_assertion("ora_tab", 85);
  rowid_text_.assign(buffer, length / 2);
  return rowid_text_;
}

void ora_get_rowid::prepare_bound(const std::u16string& insert_text, int placeholders) {
  ora_engine& engine = engine_;
  const auto& oci = engine.oci();
  const std::string position = std::to_string(placeholders + 1);
  const std::u16string sql =
      insert_text + u") RETURNING ROWID INTO :" + std::u16string(position.begin(), position.end());
  tk_trace(3, "Run SQL query: {}\n", sql);
  stmt.prepare(sql);
  value_binds_.assign(static_cast<std::size_t>(placeholders), nullptr);
  // Preparing drops the binds the statement had.
  bound_buffers_.assign(static_cast<std::size_t>(placeholders), bound_buffer{});
  engine.check_err(oci.OCIBindByPos(stmt.handle, &bind, engine.errhp, static_cast<ub4>(placeholders + 1), buffer,
                                    buffer_bytes, SQLT_STR, nullptr, nullptr, nullptr, 0, nullptr, OCI_DATA_AT_EXEC));
  engine.check_err(oci.OCIBindDynamic(bind, engine.errhp, this, &cbf_no_data, this, &cbf_get_data));
}

const std::u16string& ora_get_rowid::execute_bound(std::vector<ora_value>& values, const std::u16string& shapes) {
  using f = ora_value::form;
  ora_engine& engine = engine_;
  const auto& oci = engine.oci();
  std::size_t position = 0;
  // Grown before any bind: each bind holds the address of its slot.
  if (timestamp_binds_.size() < values.size()) timestamp_binds_.resize(values.size());
  if (piece_feeds_.size() < values.size()) piece_feeds_.resize(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!takes_bind(shapes[i])) continue;
    ora_value& value = values[i];
    const void* data = nullptr;
    std::size_t size = 0;
    ub2 type = SQLT_CHR;
    value.indicator = 0;
    switch (value.kind) {
      case f::null: value.indicator = -1; break;
      case f::integer: data = &value.integer, size = sizeof value.integer, type = SQLT_INT; break;
      case f::number:
        bound_number_bytes(value);
        data = value.number_bytes.data(), size = value.number_bytes.size(), type = SQLT_VNU;
        break;
      case f::binary_floating: data = &value.floating, size = sizeof value.floating, type = SQLT_BDOUBLE; break;
      case f::date:
        value.date_bytes = oracle_date_bytes(value.when);
        data = value.date_bytes.data(), size = value.date_bytes.size(), type = SQLT_DAT;
        break;
      case f::timestamp:
        data = timestamp_bind(i, value), size = sizeof(OCIDateTime*);
        type = value.zone_minutes ? SQLT_TIMESTAMP_TZ : SQLT_TIMESTAMP;
        break;
      case f::geometry: data = value.bytes.data(), size = value.bytes.size(), type = SQLT_BIN; break;
      case f::long_raw:
        if (value.raw_spill) {
          bind_in_pieces(position++, i, *value.raw_spill);
          continue;
        }
        data = value.raw_bytes, size = value.raw_size, type = SQLT_LBI;
        break;
      default:  // text, interval and XML text
        data = value.text.data(), size = value.text.size() * 2;
        break;
    }
    ++position;
    // A bind keeps its buffer's address until the statement runs: the same
    // buffer, size and type as the last row's is bound already, and the
    // statement reads what it holds now.
    const bound_buffer wanted{data, &value.indicator, static_cast<sb4>(size), type, true};
    bound_buffer& kept = bound_buffers_[position - 1];
    if (kept == wanted) continue;
    kept = bound_buffer{};
    engine.check_err(oci.OCIBindByPos(stmt.handle, &value_binds_[position - 1], engine.errhp,
                                      static_cast<ub4>(position), const_cast<void*>(data), static_cast<sb4>(size), type,
                                      &value.indicator, nullptr, nullptr, 0, nullptr, OCI_DEFAULT));
    kept = wanted;
  }
  length = buffer_bytes;
  execute_with_feeds();
  return take_rowid();
}

// A value waiting in a temporary file is bound to be given at execution,
// a piece at a time, by the feed of its value slot. Bound anew for each row.
void ora_get_rowid::bind_in_pieces(std::size_t position, std::size_t slot, const port::spill_file& file) {
  ora_engine& engine = engine_;
  const auto& oci = engine.oci();
  bound_buffers_[position] = bound_buffer{};
  ora_piece_feed& feed = piece_feeds_[slot];
  feed.start(file);
  engine.check_err(oci.OCIBindByPos(stmt.handle, &value_binds_[position], engine.errhp, static_cast<ub4>(position + 1),
                                    nullptr, longest_piecewise_value, SQLT_LBI, nullptr, nullptr, nullptr, 0, nullptr,
                                    OCI_DATA_AT_EXEC));
  engine.check_err(
      oci.OCIBindDynamic(value_binds_[position], engine.errhp, &feed, &ora_piece_feed::next_piece, nullptr, nullptr));
}

OCIDateTime** ora_get_rowid::timestamp_bind(std::size_t at, const ora_value& value) {
  ora_engine& engine = engine_;
  const auto& oci = engine.oci();
  descriptor_slot& slot = timestamp_binds_[at];
  const ub4 type = value.zone_minutes ? OCI_DTYPE_TIMESTAMP_TZ : OCI_DTYPE_TIMESTAMP;
  if (slot.descriptor && slot.type != type) {
    oci.OCIDescriptorFree(slot.descriptor, slot.type);
    slot.descriptor = nullptr;
  }
  if (!slot.descriptor) {
    engine.check_err(
        oci.OCIDescriptorAlloc(engine.envhp, reinterpret_cast<void**>(&slot.descriptor), type, 0, nullptr));
    slot.type = type;
  }
  std::u16string zone = value.zone_minutes ? zone_offset_text(*value.zone_minutes) : std::u16string();
  const date_time& when = value.when;
  engine.check_err(
      oci.OCIDateTimeConstruct(engine.envhp, engine.errhp, slot.descriptor, static_cast<sb2>(when.year),
                               static_cast<ub1>(when.month), static_cast<ub1>(when.day), static_cast<ub1>(when.hour),
                               static_cast<ub1>(when.minute), static_cast<ub1>(when.second), when.nanosecond,
                               zone.empty() ? nullptr : reinterpret_cast<OraText*>(zone.data()), zone.size() * 2));
  return &slot.descriptor;
}

sb4 ora_get_rowid::cbf_no_data(void*, OCIBind*, ub4, ub4, void** buffer, ub4* length, ub1* piece, void** indicator) {
  *buffer = nullptr;
  *length = 0;
  *piece = OCI_ONE_PIECE;
  *indicator = nullptr;
  return OCI_CONTINUE;
}

sb4 ora_get_rowid::cbf_get_data(void* context, OCIBind*, ub4, ub4, void** buffer, ub4** length, ub1* piece,
                                void** indicator, ub2** return_code) {
  auto* self = static_cast<ora_get_rowid*>(context);
  *buffer = self->buffer;
  *length = &self->length;
  *piece = OCI_ONE_PIECE;
  *indicator = nullptr;
  *return_code = nullptr;
  return OCI_CONTINUE;
}
