/*
 * Returns the decoded value itself: texts are converted in the caller's scratch string and copied
 * out of it, and the other encodings go through kexo_decode_value_into.
 */
#include "KXR/values/kexo_values.h"

#include "KXR/values/kexo_datetime.h"
#include "KXR/values/kexo_ieee.h"
#include "KXR/values/kexo_number.h"
#include "KXR/values/kexo_oratype.h"

ole_variant kexo_decode_value(kexo_value_encoding encoding, VARTYPE vt, kexo_byte_view bytes,
                              const kexo_charset& charset, std::u16string* text) {
  switch (encoding) {
    case kexo_value_encoding::text:
    case kexo_value_encoding::long_text:
    case kexo_value_encoding::national_text:
      // The index value_to_wide returns is dropped; kexo_decode_value_into passes it on.
      charset.value_to_wide(bytes.data(), bytes.size(), encoding == kexo_value_encoding::national_text, text);
      return ole_variant(*text);
    default: break;
  }
  ole_variant v;
  kexo_decode_value_into(encoding, vt, bytes, charset, &v);
  return v;
}
