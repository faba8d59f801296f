#pragma once
// ROWIDs as the engine hands them out: 18 characters of Oracle's extended
// ROWID alphabet (A-Z a-z 0-9 + /), the first 6 holding the table's object
// number from the catalog and the last 12 SQLite's rowid of the row. A ROWID
// stays the same for the life of the row.
// Thread use: pure functions; any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct row_address {
  std::int64_t object_id = 0;
  std::int64_t rowid = 0;
};

inline constexpr std::size_t rowid_length = 18;

std::string encode_rowid(const row_address& address);
// The same characters into `out`, without a string.
void encode_rowid(const row_address& address, char (&out)[rowid_length]);
std::optional<row_address> decode_rowid(std::string_view text);

}  // namespace engine
