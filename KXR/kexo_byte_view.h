// kexo_byte_view: a bounds-checked window on bytes already read from a dump.
//
// Every value decoder reads through one, so a corrupt length can never make
// it read past the bytes it was given: an access outside the window throws
// kexo_short_value (a level-0 tk_exception whose message names the dump
// offset). `origin` is the dump offset of the first byte, for messages only.
// The view does not own the bytes; they must outlive it. A plain value; any
// thread may use its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "TK/tk_excep.h"

class kexo_short_value : public tk_exception {
 public:
  kexo_short_value(std::int64_t offset, std::size_t wanted, std::size_t have);
};

class kexo_byte_view {
 public:
  kexo_byte_view() = default;
  kexo_byte_view(const std::uint8_t* data, std::size_t size, std::int64_t origin = 0)
      : data_(data), size_(data ? size : 0), origin_(origin) {}

  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::int64_t origin() const { return origin_; }

  // Byte i. Throws kexo_short_value when i >= size().
  std::uint8_t operator[](std::size_t i) const {
    if (i >= size_) throw kexo_short_value(origin_, i + 1, size_);
    return data_[i];
  }
  std::uint8_t back() const { return (*this)[size_ - 1]; }

  // n bytes from `offset`. Throws kexo_short_value when they are not there.
  kexo_byte_view sub(std::size_t offset, std::size_t n) const {
    if (offset > size_ || n > size_ - offset) throw kexo_short_value(origin_, offset + n, size_);
    return kexo_byte_view(data_ + offset, n, origin_ + static_cast<std::int64_t>(offset));
  }
  // Everything from `offset` on (empty when offset >= size()).
  kexo_byte_view from(std::size_t offset) const {
    return offset >= size_ ? kexo_byte_view(nullptr, 0, origin_ + static_cast<std::int64_t>(size_))
                           : sub(offset, size_ - offset);
  }

  std::uint32_t u32be(std::size_t offset) const {
    kexo_byte_view b = sub(offset, 4);
    return std::uint32_t{b.data_[0]} << 24 | std::uint32_t{b.data_[1]} << 16 | std::uint32_t{b.data_[2]} << 8 |
           b.data_[3];
  }
  std::uint64_t u64be(std::size_t offset) const { return std::uint64_t{u32be(offset)} << 32 | u32be(offset + 4); }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::int64_t origin_ = 0;
};
