// The tables a run converts, in order: the console's table list (typed or
// read from a file), a profile's selection, or the wizard's.
//
// A list may hold a million names, so each name is held once: the names'
// UTF-16 units sit end to end in blocks of fixed size (a growing list never
// copies what it holds), each entry says where its name lies, and one hash
// index of entry numbers answers "is this name in the list" exactly or
// ignoring case. Entries are views into the blocks: they stay valid until
// the list is cleared or assigned.
//
// Not thread-safe: filled before a run, read by the thread that runs it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class udb_table_list {
 public:
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::u16string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::u16string_view;

    const_iterator() = default;
    const_iterator(const udb_table_list* list, std::size_t at) : list_(list), at_(at) {}
    std::u16string_view operator*() const { return (*list_)[at_]; }
    std::u16string_view operator[](difference_type n) const { return (*list_)[at_ + n]; }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator was = *this;
      ++at_;
      return was;
    }
    const_iterator& operator--() {
      --at_;
      return *this;
    }
    const_iterator operator--(int) {
      const_iterator was = *this;
      --at_;
      return was;
    }
    const_iterator& operator+=(difference_type n) {
      at_ += n;
      return *this;
    }
    const_iterator& operator-=(difference_type n) {
      at_ -= n;
      return *this;
    }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.at_ == b.at_; }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.at_ <=> b.at_; }

   private:
    const udb_table_list* list_ = nullptr;
    std::size_t at_ = 0;
  };

  udb_table_list() = default;
  udb_table_list(std::initializer_list<std::u16string_view> names);
  // A list of names as the dump or the wizard gives them.
  udb_table_list(const std::vector<std::u16string>& names);  // NOLINT: converts implicitly, as a vector did
  udb_table_list& operator=(std::initializer_list<std::u16string_view> names);
  udb_table_list& operator=(const std::vector<std::u16string>& names);

  void push_back(std::u16string_view name);
  void clear();

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  // REQUIRES: i < size().
  std::u16string_view operator[](std::size_t i) const {
    const entry& e = entries_[i];
    return {blocks_[e.block].get() + e.offset, e.length};
  }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size()); }

  // Whether an entry equals `name` exactly.
  bool contains(std::u16string_view name) const;
  // Whether an entry equals `name` ignoring case.
  bool contains_nocase(std::u16string_view name) const;

  friend bool operator==(const udb_table_list& list, const std::vector<std::u16string>& names);

 private:
  static std::size_t folded_hash(std::u16string_view name);
  // Positions in the index are entry number + 1; 0 marks a free slot.
  void index_entry(std::uint32_t entry, std::size_t hash);
  void grow_index();
  // Calls `same` on each entry in the probe run of `hash` until it answers true.
  template <typename Same>
  bool any_with_hash(std::size_t hash, Same same) const;

  struct entry {
    std::uint32_t block;
    std::uint32_t offset;
    std::uint32_t length;
  };
  // Room for the units of `length`, in the last block or a new one.
  char16_t* room_for(std::size_t length);

  std::vector<std::unique_ptr<char16_t[]>> blocks_;
  std::size_t last_block_size_ = 0;  // units of the last block
  std::size_t last_block_used_ = 0;  // units of it taken
  std::vector<entry> entries_;
  std::vector<std::uint32_t> index_;
};
