// Small hand-written row fixtures for the row-decoder tests: a schema of
// dump columns, a byte builder and a stream over the bytes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "KXR/kexo_reader_th.h"
#include "KXR/kexo_source.h"
#include "KXR/kexo_stream.h"
#include "KXR/values/kexo_oratype.h"

namespace rows_fixture {

struct bytes {
  std::vector<std::uint8_t> b;
  bytes& u8(std::uint8_t v) { return b.push_back(v), *this; }
  bytes& u16(std::uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
  bytes& u64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  bytes& raw(std::initializer_list<std::uint8_t> v) { return b.insert(b.end(), v), *this; }
  bytes& text(const std::string& s) { return b.insert(b.end(), s.begin(), s.end()), *this; }
  bytes& fill(std::size_t n, std::uint8_t v) { return b.insert(b.end(), n, v), *this; }
  // A column value: its length and its bytes.
  bytes& value(std::initializer_list<std::uint8_t> v) { return u16(static_cast<std::uint16_t>(v.size())).raw(v); }
  bytes& value(const std::string& s) { return u16(static_cast<std::uint16_t>(s.size())).text(s); }
};

inline std::unique_ptr<kexo_stream> stream_of(const bytes& b) {
  return std::make_unique<kexo_stream>(std::make_unique<kexo_memory_source>(b.b));
}

inline t_orcale_ftd& add(udb_schema& schema, const std::u16string& name, int oratype, VARTYPE vt, int size = 0,
                         std::uint16_t charset_id = 0) {
  auto column = std::make_unique<t_orcale_ftd>(size, oratype, name, vt, false, false, ole_variant());
  column->charset_id = charset_id;
  auto& ref = *column;
  schema.push_back(std::move(column));
  return ref;
}

}  // namespace rows_fixture
