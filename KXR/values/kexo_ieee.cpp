/*
 * Turns the stored bytes of a BINARY_FLOAT or BINARY_DOUBLE into an ole_variant: the length is
 * checked first, then the big-endian word is read, unflipped and reinterpreted as a native float
 * or double.
 */
#include "KXR/values/kexo_ieee.h"

#include <fmt/format.h>

#include <bit>

#include "TK/tk_excep.h"
#include "port/oci/oracle_types.h"

namespace {

template <class Bits>
Bits unflip(Bits stored) {
  constexpr Bits sign = Bits{1} << (sizeof(Bits) * 8 - 1);
  // A set top bit marks a positive number: 0xBF800000 gives 0x3F800000, which is 1.0f, while
  // 0x407FFFFF is inverted to 0xBF800000, which is -1.0f.
  return (stored & sign) ? stored & ~sign : ~stored;
}

void check_size(const kexo_byte_view& bytes, std::size_t wanted, oracle_code code) {
  const std::string_view type = oracle_type_of(code)->name;
  if (bytes.size() != wanted)
    throw tk_exception(fmt::format("Can't read record. A {} value at byte offset {} has {} bytes, not {}", type,
                                   bytes.origin(), bytes.size(), wanted),
                       tk_level::recoverable)
        .at_byte(bytes.origin());
}

}  // namespace

ole_variant kexo_binary_float_value(kexo_byte_view bytes) {
  check_size(bytes, 4, oracle_code::binary_float);
  float f = std::bit_cast<float>(unflip(bytes.u32be(0)));
  return ole_variant(f);
}

ole_variant kexo_binary_double_value(kexo_byte_view bytes) {
  check_size(bytes, 8, oracle_code::binary_double);
  return ole_variant(std::bit_cast<double>(unflip(bytes.u64be(0))));
}
