/*
 * Turns the columns of an OCI result set into field values and column descriptions. Building an
 * object reads its column's attributes from the describe parameter; define then hands OCI the
 * address of the object's own buffer, a fetch fills it, and to_variant converts what lies there.
 * The steps must run in that order, the last two once per row. A NULL shows in `indicator`, not in
 * the buffer.
 */
#include "ORA/ora_type.h"

#include <algorithm>

#include "ORA/ora_engi.h"
#include "ORA/ora_util.h"
#include "TK/tk_log.h"
#include "UDB/udb_db.h"
#include "port/oci/oci_loader.h"

// ora_dummy takes both its column size (18 units) and its value from this text, so the two stay in
// step when the wording changes.
const char16_t* const ora_unsupported_type_text = u"<unsupported type>";

namespace {

// Assigns through the ole_variant base, so that only the value is replaced and the field's own
// members, such as its name, stay.
void set_value(udb_field& field, ole_variant value) { static_cast<ole_variant&>(field) = std::move(value); }

std::u16string read_name(ora_engine& engine, OCIParam* param) {
  const char16_t* text = nullptr;
  ub4 bytes = 0;
  engine.check_err(engine.oci().OCIAttrGet(param, OCI_DTYPE_PARAM, &text, &bytes, OCI_ATTR_NAME, engine.errhp));
  if (!text) return {};
  // OCI gives the length in bytes, two to a UTF-16 unit: 8 bytes make a name of 4 units.
  const std::u16string name(text, bytes / 2);
  return name.substr(0, name.find(u'\0'));
}

}  // namespace

// ---- ora_type ----

ora_type::ora_type(ora_engine& engine, OCIParam* param, ub2 type_code, int column_size)
    : size(column_size), type(type_code), engine_(engine) {
  // Read for the trace only: `type` keeps the code the subclass passed, which can differ, as
  // SQLT_NUM does for a BINARY_FLOAT column.
  ub2 described = 0;
  read_attribute(param, &described, OCI_ATTR_DATA_TYPE);
  tk_trace(1, "ora_type: data type {}", described);
  name = read_name(engine_, param);
  read_attribute(param, &nullable, OCI_ATTR_IS_NULL);
}

ora_type::~ora_type() {
  // Null if define_into never ran, as for ora_dummy, whose define does nothing.
  if (define_handle) engine_.oci().OCIHandleFree(define_handle, OCI_HTYPE_DEFINE);
}

void ora_type::read_attribute(OCIParam* param, void* value, ub4 attribute) {
  ora_engine& engine = engine_;
  engine.check_err(engine.oci().OCIAttrGet(param, OCI_DTYPE_PARAM, value, nullptr, attribute, engine.errhp));
}

VARTYPE ora_type::get_vartype() const {
  switch (type) {
    case SQLT_NUM:
    case SQLT_FLT:
    case SQLT_VNU:
    case SQLT_PDN: return VT_R8;
    case SQLT_INT: return VT_I4;
    case SQLT_DAT:
    case SQLT_TIMESTAMP:
    case SQLT_TIMESTAMP_TZ:
    case OCI_TYPECODE_TIMESTAMP_LTZ_INTERNAL:
    case SQLT_TIMESTAMP_LTZ: return VT_DATE;
    case SQLT_BIN:
    case SQLT_LBI:
    case SQLT_BLOB:
    case SQLT_BFILEE: return VT_BLOB;
    default: return VT_BSTR;
  }
}

std::unique_ptr<t_ftd> ora_type::get_ftd() const {
  // A virtual call: an ora_number is described by its refined type, not by the switch in the base
  // class.
  const VARTYPE vartype = get_vartype();
  // A LOB is known by its type; the dictionary pass refines the name (NCLOB).
  const oracle_type* lob = type == SQLT_CLOB || type == SQLT_BLOB ? oracle_type_of(type) : nullptr;
  const std::u16string native = lob ? std::u16string(lob->name.begin(), lob->name.end()) : std::u16string();
  auto ftd = std::make_unique<t_ftd>(size, name, vartype, !nullable, false, ole_variant(), native);
  const oracle_type* row = oracle_type_of(type);
  // DATE and the TIMESTAMP types share VT_DATE; this flag lets get_ora_native_type tell them
  // apart.
  ftd->is_timestamp = vartype == VT_DATE && row && oracle_reader_facts_of(row->reader).timestamp;
  return ftd;
}

void ora_type::define_into(OCIStmt* stmt, int position, void* value, sb4 value_size, ub2 sqlt, ub2* length) {
  ora_engine& engine = engine_;
  // OCI keeps the addresses of the value, `indicator` and `length` and writes to them at each
  // fetch, so the buffer must not be resized or freed between the define and the last fetch.
  engine.check_err(engine.oci().OCIDefineByPos(stmt, &define_handle, engine.errhp, static_cast<ub4>(position), value,
                                               value_size, sqlt, &indicator, length, nullptr, OCI_DEFAULT));
}

// ---- ora_number ----

ora_number::ora_number(ora_engine& engine, OCIParam* param) : ora_type(engine, param, SQLT_NUM, 0) {
  ub2 described = 0;
  read_attribute(param, &described, OCI_ATTR_DATA_TYPE);
  if (described == SQLT_IBFLOAT || described == SQLT_IBDOUBLE) {
    binary_ = true;
    refined = described == SQLT_IBFLOAT ? VT_R4 : VT_R8;
    return;
  }
  sb2 described_precision = 0;
  sb1 described_scale = 0;
  read_attribute(param, &described_precision, OCI_ATTR_PRECISION);
  read_attribute(param, &described_scale, OCI_ATTR_SCALE);
  precision = described_precision;
  // A plain NUMBER is described with precision 0 and scale -127; the scale becomes 0 here and the
  // zero precision leads to VT_R8.
  scale = std::max<int>(described_scale, 0);
  // Takes both by reference and may raise `precision`: NUMBER(4,4) is kept, and described by
  // get_ftd, as precision 5, scale 4.
  refined = get_refined_num_type(precision, scale);
}

std::unique_ptr<t_ftd> ora_number::get_ftd() const {
  auto ftd = ora_type::get_ftd();
  if (refined == VT_DECIMAL) {
    ftd->precision = precision;
    ftd->scale = scale;
  }
  return ftd;
}

void ora_number::define(OCIStmt* stmt, int position) {
  if (binary_) define_into(stmt, position, &binary_value_, sizeof binary_value_, SQLT_BDOUBLE);
  else define_into(stmt, position, buffer, sizeof buffer, SQLT_STR);
}

void ora_number::to_variant(udb_field& field) {
  if (!binary_) return set_value(field, ole_variant::from_wstring(buffer, refined));
  // Narrowing loses nothing: the double was widened from a BINARY_FLOAT.
  if (refined == VT_R4) set_value(field, ole_variant(static_cast<float>(binary_value_)));
  else set_value(field, ole_variant(binary_value_));
}

// ---- ora_string ----

ora_string::ora_string(ora_engine& engine, OCIParam* param) : ora_type(engine, param, SQLT_STR, 0) {
  ub2 data_size = 0;
  read_attribute(param, &data_size, OCI_ATTR_DATA_SIZE);
  size = data_size;
  // One unit beyond the described size, to match the bytes passed by define: a size of 30 gives 31
  // units and 62 bytes.
  buffer.assign(static_cast<size_t>(size) + 1, u'\0');
}

void ora_string::define(OCIStmt* stmt, int position) {
  define_into(stmt, position, buffer.data(), size * 2 + 2, SQLT_CHR, &length);
}

void ora_string::to_variant(udb_field& field) {
  // `length` counts bytes, so 10 means 5 units; the cap keeps the copy inside the buffer.
  const size_t units = std::min<size_t>(length / 2, buffer.size());
  set_value(field, ole_variant(std::u16string(buffer.data(), units)));
}

// ---- ora_binary ----

ora_binary::ora_binary(ora_engine& engine, OCIParam* param) : ora_type(engine, param, SQLT_BIN, 0) {
  ub2 data_size = 0;
  read_attribute(param, &data_size, OCI_ATTR_DATA_SIZE);
  size = data_size;
  buffer.assign(static_cast<size_t>(size), 0);
}

void ora_binary::define(OCIStmt* stmt, int position) {
  define_into(stmt, position, buffer.data(), size, SQLT_BIN, &length);
}

// Only the bytes fetched: a value shorter than the column keeps its length.
void ora_binary::to_variant(udb_field& field) {
  const size_t n = std::min<size_t>(length, buffer.size());
  set_value(field, ole_variant(n, buffer.data()));
}

// ---- ora_str_repr ----

ora_str_repr::ora_str_repr(ora_engine& engine, OCIParam* param, ub2 type_code, int units)
    : ora_type(engine, param, type_code, units) {
  if (type == SQLT_LBI) {
    buffer.reset(new char16_t[static_cast<size_t>(size) * 2 + 3]);
    buffer[0] = u'0';
    buffer[1] = u'x';
    buffer[2] = u'\0';
  } else {
    buffer.reset(new char16_t[static_cast<size_t>(size) + 1]);
    buffer[0] = u'\0';
  }
}

void ora_str_repr::define(OCIStmt* stmt, int position) {
  // A LONG RAW's digits go behind the fixed "0x", which each fetch thus leaves in place for
  // to_variant to read along with them.
  char16_t* target = type == SQLT_LBI ? buffer.get() + 2 : buffer.get();
  define_into(stmt, position, target, size * 2, SQLT_STR);
}

void ora_str_repr::to_variant(udb_field& field) {
  const std::u16string text(buffer.get());
  if (type == SQLT_LBI) set_value(field, ole_variant::from_wstring(text, VT_BLOB));
  else set_value(field, ole_variant(text));
}

// ---- ora_dummy ----

ora_dummy::ora_dummy(ora_engine& engine, OCIParam* param)
    : ora_type(engine, param, SQLT_STR, static_cast<int>(std::u16string(ora_unsupported_type_text).size())) {}

void ora_dummy::to_variant(udb_field& field) { set_value(field, ole_variant(ora_unsupported_type_text)); }
