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

constexpr std::size_t wal_header_size = 32;

std::uintmax_t size_of(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uintmax_t>(st.st_size) : 0;
}

// Whether a rollback journal beside an empty file would put a database
// back. SQLite starts a journal zeroed and reads one without its magic
// number as holding nothing; one whose header says the database had no
// page before its transaction rolls back to an empty file. A run killed
// while it marked a new file leaves one of those two.
bool journal_holds_pages(const std::string& path) {
  static constexpr unsigned char magic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
  constexpr std::size_t pages_at = 16;  // the database's size in pages before the transaction
  std::array<unsigned char, pages_at + 4> head{};
  std::ifstream in(path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(head.data()), sizeof magic)) return false;
  if (std::memcmp(head.data(), magic, sizeof magic) != 0) return false;
  // A header cut short is read as holding pages: nothing is discarded on a guess.
  if (!in.read(reinterpret_cast<char*>(head.data()) + sizeof magic, head.size() - sizeof magic)) return true;
  return (head[pages_at] | head[pages_at + 1] | head[pages_at + 2] | head[pages_at + 3]) != 0;
}

// A -wal beside an empty file holds a database when it has a frame past
// its header.
bool wal_holds_frames(const std::string& path) { return size_of(path) > wal_header_size; }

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
  // An empty file with a journal beside it that holds pages is a database
  // whose pages are all in that journal: someone's.
  if (st.st_size == 0)
    return wal_holds_frames(path + "-wal") || journal_holds_pages(path + "-journal") ? database_file_kind::foreign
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
