#include "KXR/kexo_values.h"

#include "KXR/kexo_datetime.h"
#include "KXR/kexo_ieee.h"
#include "KXR/kexo_number.h"
#include "KXR/kexo_oratype.h"

namespace {

kexo_value_encoding binary_encoding(int oratype) {
  switch (oratype) {
    case ORA_BFILE:
    case ORA_RAW:
    case ORA_LONG_RAW:
    case ORA_NESTED_TABLE:
    case ORA_VARRAY:
      return kexo_value_encoding::raw_bytes;
    case ORA_BLOB:
      return kexo_value_encoding::blob;
    case ORA_LONG:
      return kexo_value_encoding::long_text;
    default:
      return kexo_value_encoding::skip;
  }
}

bool is_text_oratype_national(int oratype) { return oratype == ORA_NCHAR || oratype == ORA_NVARCHAR2; }

}  // namespace

kexo_value_encoding kexo_value_encoding_of(VARTYPE vt, int oratype, std::uint16_t type_code) {
  if (type_code == ORA_CODE_BINARY_FLOAT) return kexo_value_encoding::binary_float;
  if (type_code == ORA_CODE_BINARY_DOUBLE) return kexo_value_encoding::binary_double;
  if (type_code == ORA_CODE_TIMESTAMP_TZ) return kexo_value_encoding::timestamp_tz;
  if (type_code == ORA_CODE_INTERVAL_YM || oratype == ORA_INTERVAL_YM) return kexo_value_encoding::interval_ym;
  if (type_code == ORA_CODE_INTERVAL_DS || oratype == ORA_INTERVAL_DS) return kexo_value_encoding::interval_ds;
  switch (vt) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_DECIMAL:
      return kexo_value_encoding::number;
    case VT_R8:
      return oratype == ORA_FLOAT ? kexo_value_encoding::float_number : kexo_value_encoding::number;
    case VT_DATE:
      if (oratype == ORA_DATE) return kexo_value_encoding::date;
      if (oratype == ORA_TIMESTAMP) return kexo_value_encoding::timestamp;
      return binary_encoding(oratype);
    case VT_BSTR:
      return is_text_oratype_national(oratype) ? kexo_value_encoding::national_text
                                               : kexo_value_encoding::text;
    case VT_BLOB:
      return binary_encoding(oratype);
    default:
      return kexo_value_encoding::skip;
  }
}

void kexo_decode_value_into(kexo_value_encoding encoding, VARTYPE vt, kexo_byte_view bytes,
                            const kexo_charset& charset, ole_variant* out) {
  switch (encoding) {
    case kexo_value_encoding::number:
      return kexo_number_into(bytes, vt, false, out);
    case kexo_value_encoding::float_number:
      return kexo_number_into(bytes, vt, true, out);
    case kexo_value_encoding::binary_float:
      *out = kexo_binary_float_value(bytes);
      return;
    case kexo_value_encoding::binary_double:
      *out = kexo_binary_double_value(bytes);
      return;
    case kexo_value_encoding::date:
      return kexo_date_into(bytes, out);
    case kexo_value_encoding::timestamp:
      return kexo_timestamp_into(bytes, out);
    case kexo_value_encoding::timestamp_tz:
      *out = kexo_timestamp_tz_value(bytes);
      return;
    case kexo_value_encoding::interval_ym:
      *out = kexo_interval_ym_value(bytes);
      return;
    case kexo_value_encoding::interval_ds:
      *out = kexo_interval_ds_value(bytes);
      return;
    case kexo_value_encoding::text:
    case kexo_value_encoding::long_text:
    case kexo_value_encoding::national_text:
      charset.to_wide(bytes.data(), bytes.size(), encoding == kexo_value_encoding::national_text,
                      &out->set_text());
      return;
    case kexo_value_encoding::raw_bytes:
    case kexo_value_encoding::blob:
      return out->set_bytes(bytes.data(), bytes.size());
    case kexo_value_encoding::skip:
      break;
  }
  out->set_empty();
}

ole_variant kexo_decode_value(kexo_value_encoding encoding, VARTYPE vt, kexo_byte_view bytes,
                              const kexo_charset& charset, std::u16string* text) {
  switch (encoding) {
    case kexo_value_encoding::text:
    case kexo_value_encoding::long_text:
    case kexo_value_encoding::national_text:
      charset.to_wide(bytes.data(), bytes.size(), encoding == kexo_value_encoding::national_text, text);
      return ole_variant(*text);
    default:
      break;
  }
  ole_variant v;
  kexo_decode_value_into(encoding, vt, bytes, charset, &v);
  return v;
}
