#pragma once
// Whose a database file is, found without writing a byte of it or of its
// journal files: the engine takes over only a file it created (or an empty
// one) and leaves every other SQLite database exactly as it was.
//
// The engine marks a file it creates with its application id in the SQLite
// header before the first table exists; files made before that mark are
// known by their `_tessaly_meta` catalog table. Free of state; any thread.

#include <cstdint>
#include <string>

namespace engine {

// "Tsly" in the header's application id field (offset 68).
inline constexpr std::int32_t engine_application_id = 0x54736C79;

enum class database_file_kind {
  empty,         // zero bytes, and no journal file beside it that holds pages
  ours,          // made by the engine
  foreign,       // a SQLite database something else made
  not_database,  // bytes that are no SQLite database
};

// REQUIRES: `path` is a resolved path (port::resolved_path) of a regular file.
database_file_kind inspect_database_file(const std::string& path);

}  // namespace engine
