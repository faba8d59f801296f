/*
 * Turns the raw bytes of one column value into an ole_variant, with the decoder chosen by the
 * value's encoding. kexo_decode_value handles text itself, through a string the caller supplies,
 * and passes other encodings to kexo_decode_value_into, which writes into an existing variant.
 */
#include "KXR/kexo_values.h"

#include "KXR/kexo_datetime.h"
#include "KXR/kexo_ieee.h"
#include "KXR/kexo_number.h"
#include "KXR/kexo_oratype.h"

// vt matters only to the two number encodings and charset only to the three text ones.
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
      // Only national_text sets the flag that selects the national set; long_text is read in the
      // database set like text. The characters go straight into the variant's own string.
      charset.to_wide(bytes.data(), bytes.size(), encoding == kexo_value_encoding::national_text,
                      &out->set_text());
      return;
    case kexo_value_encoding::raw_bytes:
    case kexo_value_encoding::blob:
      return out->set_bytes(bytes.data(), bytes.size());
    case kexo_value_encoding::skip:
      break;
  }
  // Reached by skip, or a value outside the enumerators, so a reused variant does not keep its
  // earlier content.
  out->set_empty();
}

ole_variant kexo_decode_value(kexo_value_encoding encoding, VARTYPE vt, kexo_byte_view bytes,
                              const kexo_charset& charset, std::u16string* text) {
  switch (encoding) {
    case kexo_value_encoding::text:
    case kexo_value_encoding::long_text:
    case kexo_value_encoding::national_text:
      // text must not be null here; other encodings leave it untouched.
      charset.to_wide(bytes.data(), bytes.size(), encoding == kexo_value_encoding::national_text, text);
      return ole_variant(*text);
    default:
      break;
  }
  ole_variant v;
  kexo_decode_value_into(encoding, vt, bytes, charset, &v);
  return v;
}
