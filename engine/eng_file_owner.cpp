#include "engine/eng_file_owner.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <array>
#include <cstring>
#include <fstream>

namespace engine {

namespace {

constexpr std::size_t header_size = 100;
constexpr std::size_t application_id_offset = 68;

bool has_content(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// A URI that SQLite reads as this file alone, opened immutable: no lock, no
// journal, no -wal or -shm is read, made or changed.
std::string immutable_uri(const std::string& path) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       std::strchr("/._-~", c) != nullptr;
    if (plain && c != 0) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 0xF];
    }
  }
  return uri + "?immutable=1";
}

// A database the engine made before it marked its files holds its catalog.
database_file_kind kind_by_catalog(const std::string& path) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(immutable_uri(path).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  database_file_kind kind = database_file_kind::not_database;
  sqlite3_stmt* probe = nullptr;
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema WHERE name = '_tessaly_meta' AND type = 'table'",
                            -1, &probe, nullptr);
  if (rc == SQLITE_OK && sqlite3_step(probe) == SQLITE_ROW)
    kind = sqlite3_column_int(probe, 0) > 0 ? database_file_kind::ours : database_file_kind::foreign;
  sqlite3_finalize(probe);
  sqlite3_close_v2(db);
  return kind;
}

}  // namespace

database_file_kind inspect_database_file(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return database_file_kind::not_database;
  // An empty file with a journal beside it is a database whose pages are
  // all in that journal: someone's.
  if (st.st_size == 0)
    return has_content(path + "-wal") || has_content(path + "-journal") ? database_file_kind::foreign
                                                                        : database_file_kind::empty;
  std::array<unsigned char, header_size> header{};
  std::ifstream in(path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) return database_file_kind::not_database;
  if (std::memcmp(header.data(), "SQLite format 3", 16) != 0) return database_file_kind::not_database;
  const unsigned char* id = header.data() + application_id_offset;
  const auto application_id = static_cast<std::int32_t>(std::uint32_t{id[0]} << 24 | std::uint32_t{id[1]} << 16 |
                                                        std::uint32_t{id[2]} << 8 | std::uint32_t{id[3]});
  if (application_id == engine_application_id) return database_file_kind::ours;
  return kind_by_catalog(path);
}

}  // namespace engine
