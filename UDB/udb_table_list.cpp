// The run's table list: names end to end in blocks, one hash index of entries.
#include "UDB/udb_table_list.h"

#include <algorithm>
#include <stdexcept>

#include "port/sys/unicase.h"

namespace {

// FNV-1a over UTF-16 units.
constexpr std::size_t hash_start = 14695981039346656037ull;
constexpr std::size_t hash_step(std::size_t hash, char16_t unit) { return (hash ^ unit) * 1099511628211ull; }

// 128 KB a block: small beside a long list, large beside any name.
constexpr std::size_t block_units = 64 * 1024;

}  // namespace

udb_table_list::udb_table_list(std::initializer_list<std::u16string_view> names) {
  for (std::u16string_view name : names) push_back(name);
}

udb_table_list::udb_table_list(const std::vector<std::u16string>& names) {
  for (const std::u16string& name : names) push_back(name);
}

udb_table_list& udb_table_list::operator=(std::initializer_list<std::u16string_view> names) {
  clear();
  for (std::u16string_view name : names) push_back(name);
  return *this;
}

udb_table_list& udb_table_list::operator=(const std::vector<std::u16string>& names) {
  clear();
  for (const std::u16string& name : names) push_back(name);
  return *this;
}

void udb_table_list::clear() {
  blocks_.clear();
  last_block_size_ = 0;
  last_block_used_ = 0;
  entries_.clear();
  index_.clear();
}

char16_t* udb_table_list::room_for(std::size_t length) {
  if (blocks_.empty() || last_block_size_ - last_block_used_ < length) {
    // A name longer than a block has a block of its own size.
    last_block_size_ = std::max(length, block_units);
    blocks_.push_back(std::make_unique_for_overwrite<char16_t[]>(last_block_size_));
    last_block_used_ = 0;
  }
  char16_t* room = blocks_.back().get() + last_block_used_;
  last_block_used_ += length;
  return room;
}

std::size_t udb_table_list::folded_hash(std::u16string_view name) {
  // Most names are ASCII, whose folding is a-z for A-Z: no folded copy needed.
  std::size_t hash = hash_start;
  for (char16_t unit : name) {
    if (unit >= 0x80) {
      hash = hash_start;
      for (char16_t folded : port::fold_case(name)) hash = hash_step(hash, folded);
      return hash;
    }
    hash = hash_step(hash, unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit);
  }
  return hash;
}

void udb_table_list::push_back(std::u16string_view name) {
  if (entries_.size() >= UINT32_MAX - 1 || name.size() >= UINT32_MAX)
    throw std::length_error("a table list of more than 4 billion names or units in a name");
  char16_t* room = room_for(name.size());
  std::copy(name.begin(), name.end(), room);
  entries_.push_back({static_cast<std::uint32_t>(blocks_.size() - 1),
                      static_cast<std::uint32_t>(room - blocks_.back().get()),
                      static_cast<std::uint32_t>(name.size())});
  // Kept at most half full, so that a run of probes stays short.
  if (index_.size() < 2 * entries_.size()) {
    grow_index();
    return;
  }
  index_entry(static_cast<std::uint32_t>(entries_.size() - 1), folded_hash(name));
}

void udb_table_list::grow_index() {
  std::size_t slots = index_.empty() ? 16 : index_.size();
  while (slots < 4 * entries_.size()) slots *= 2;
  index_.assign(slots, 0);
  // In list order, so that a probe run meets equal names first to last.
  for (std::size_t at = 0; at < entries_.size(); ++at)
    index_entry(static_cast<std::uint32_t>(at), folded_hash((*this)[at]));
}

void udb_table_list::index_entry(std::uint32_t entry, std::size_t hash) {
  const std::size_t mask = index_.size() - 1;
  std::size_t slot = hash & mask;
  while (index_[slot] != 0) slot = (slot + 1) & mask;
  index_[slot] = entry + 1;
}

template <typename Same>
bool udb_table_list::any_with_hash(std::size_t hash, Same same) const {
  if (index_.empty()) return false;
  const std::size_t mask = index_.size() - 1;
  for (std::size_t slot = hash & mask; index_[slot] != 0; slot = (slot + 1) & mask) {
    if (same((*this)[index_[slot] - 1])) return true;
  }
  return false;
}

bool udb_table_list::contains(std::u16string_view name) const {
  return any_with_hash(folded_hash(name), [name](std::u16string_view entry) { return entry == name; });
}

bool udb_table_list::contains_nocase(std::u16string_view name) const {
  return any_with_hash(folded_hash(name),
                       [name](std::u16string_view entry) { return port::compare_nocase(entry, name) == 0; });
}

bool operator==(const udb_table_list& list, const std::vector<std::u16string>& names) {
  if (list.size() != names.size()) return false;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (list[i] != names[i]) return false;
  return true;
}
