// The value decoders: one small decoder per Oracle value encoding, chosen
// from a column's value type, oratype and Oracle type code.
//
// `kexo_value_encoding_of` is the factory: it names the encoding a column's
// in-row bytes hold; `kexo_decode_value` runs the decoder for bytes already
// read into a bounds-checked view. Encodings whose bytes are not all in the
// row (LONG RAW chunks, LOBs) are read by the row decoders, which end with
// these decoders or with the text rules of kexo_charset. Pure apart from
// the converters of the kexo_charset given; one thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "KXR/kexo_byte_view.h"
#include "KXR/values/kexo_charset.h"
#include "KXR/values/kexo_datetime.h"
#include "KXR/values/kexo_ieee.h"
#include "KXR/values/kexo_number.h"
#include "KXR/values/kexo_oratype.h"
#include "TK/ole_var.h"

// The encodings, declared with the table of Oracle types.
using kexo_value_encoding = oracle_value_encoding;

// The encoding of a column's values. The Oracle type code, when given and
// telling more than the reader type (IEEE numbers, timestamps, intervals),
// decides first, by its row in the table of Oracle types. Inline: the
// Data Pump rows ask it for every value.
inline kexo_value_encoding kexo_binary_encoding_of(int oratype) { return oracle_reader_facts_of(oratype).bytes; }

inline kexo_value_encoding kexo_value_encoding_of(VARTYPE vt, int oratype, std::uint16_t type_code) {
  if (const oracle_type* type = oracle_type_of(type_code); type && type->code_tells) return type->encoding;
  if (oratype == ORA_INTERVAL_YM) return kexo_value_encoding::interval_ym;
  if (oratype == ORA_INTERVAL_DS) return kexo_value_encoding::interval_ds;
  switch (vt) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_DECIMAL: return kexo_value_encoding::number;
    case VT_R8: return oratype == ORA_FLOAT ? kexo_value_encoding::float_number : kexo_value_encoding::number;
    case VT_DATE:
      if (oratype == ORA_DATE) return kexo_value_encoding::date;
      if (oratype == ORA_TIMESTAMP) return kexo_value_encoding::timestamp;
      return kexo_binary_encoding_of(oratype);
    case VT_BSTR:
      return oratype == ORA_NCHAR || oratype == ORA_NVARCHAR2 ? kexo_value_encoding::national_text
                                                              : kexo_value_encoding::text;
    case VT_BLOB: return kexo_binary_encoding_of(oratype);
    default: return kexo_value_encoding::skip;
  }
}

// Decodes in-row bytes. `vt` is the column's value type (the integer types
// keep their width when the value fits). For raw_bytes and blob the bytes
// become a byte array. `text` is scratch space reused between calls.
ole_variant kexo_decode_value(kexo_value_encoding encoding, VARTYPE vt, kexo_byte_view bytes,
                              const kexo_charset& charset, std::u16string* text);
// The same into *out, refilled in place: a slot that takes the same kind of
// value row after row keeps its text and byte buffers. Inline: the row
// readers call it for every value. Returns, for a text, the index of the
// first byte that is not text of its set (kexo_charset::value_to_wide);
// kexo_text_whole otherwise.
inline std::size_t kexo_decode_value_into(kexo_value_encoding encoding, VARTYPE vt, kexo_byte_view bytes,
                                          const kexo_charset& charset, ole_variant* out) {
  switch (encoding) {
    case kexo_value_encoding::number: kexo_number_into(bytes, vt, false, out); return kexo_text_whole;
    case kexo_value_encoding::float_number: kexo_number_into(bytes, vt, true, out); return kexo_text_whole;
    case kexo_value_encoding::binary_float: *out = kexo_binary_float_value(bytes); return kexo_text_whole;
    case kexo_value_encoding::binary_double: *out = kexo_binary_double_value(bytes); return kexo_text_whole;
    case kexo_value_encoding::date: kexo_date_into(bytes, out); return kexo_text_whole;
    case kexo_value_encoding::timestamp: kexo_timestamp_into(bytes, out); return kexo_text_whole;
    case kexo_value_encoding::timestamp_tz: *out = kexo_timestamp_tz_value(bytes); return kexo_text_whole;
    case kexo_value_encoding::interval_ym: *out = kexo_interval_ym_value(bytes); return kexo_text_whole;
    case kexo_value_encoding::interval_ds: *out = kexo_interval_ds_value(bytes); return kexo_text_whole;
    case kexo_value_encoding::text:
    case kexo_value_encoding::long_text:
    case kexo_value_encoding::national_text:
      return charset.value_to_wide(bytes.data(), bytes.size(), encoding == kexo_value_encoding::national_text,
                                   &out->set_text());
    case kexo_value_encoding::raw_bytes:
    case kexo_value_encoding::blob: out->set_bytes(bytes.data(), bytes.size()); return kexo_text_whole;
    case kexo_value_encoding::skip: break;
  }
  out->set_empty();
  return kexo_text_whole;
}
