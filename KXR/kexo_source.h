// Byte sources: where the dump reader's bytes come from.
//
// A `kexo_source` answers "give me up to n bytes at offset p" and knows its
// size; it keeps no cursor. Three kinds exist: `kexo_file_source` (a file on
// disk, read with 64-bit offsets), `kexo_memory_source` (bytes held in
// memory, for tests and the fuzz target) and `kexo_faulty_source` (wraps
// another source and either ends early or fails at a chosen byte, so tests
// can cut or break a dump anywhere). The reader never touches a file any
// other way; `kexo_stream` (kexo_stream.h) puts a buffered cursor on top.
//
// A source is owned by the one `kexo_stream` that reads it and is used by
// one thread at a time. Sources that hold a file descriptor cannot be copied
// and close it in their destructor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class kexo_source {
 public:
  virtual ~kexo_source() = default;

  // Size in bytes, fixed for the life of the source.
  virtual std::int64_t size() const = 0;

  // Copies up to `n` bytes from `pos` into `dst`. Returns the count copied
  // (fewer than `n` only at the end of the source), or -1 on a read error.
  // REQUIRES: 0 <= pos.
  virtual std::int64_t read_at(std::int64_t pos, void* dst, std::size_t n) = 0;
};

// A file opened read-only. `open` returns null when the file cannot be
// opened or its size cannot be told; `error` then says why.
class kexo_file_source final : public kexo_source {
 public:
  static std::unique_ptr<kexo_file_source> open(const std::string& path, std::string* error = nullptr);
  ~kexo_file_source() override;
  kexo_file_source(const kexo_file_source&) = delete;
  kexo_file_source& operator=(const kexo_file_source&) = delete;

  std::int64_t size() const override { return m_size; }
  std::int64_t read_at(std::int64_t pos, void* dst, std::size_t n) override;

 private:
  kexo_file_source(int fd, std::int64_t size) : m_fd(fd), m_size(size) {}
  int m_fd;
  std::int64_t m_size;
};

// Bytes held in memory (a copy of what it was given).
class kexo_memory_source final : public kexo_source {
 public:
  explicit kexo_memory_source(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}
  explicit kexo_memory_source(const std::string& bytes) : m_bytes(bytes.begin(), bytes.end()) {}
  kexo_memory_source(const void* data, std::size_t n);

  std::int64_t size() const override { return static_cast<std::int64_t>(m_bytes.size()); }
  std::int64_t read_at(std::int64_t pos, void* dst, std::size_t n) override;

 private:
  std::vector<std::uint8_t> m_bytes;
};

// Another source seen through a fault: with `fail_at` set, every read that
// reaches that byte returns -1 (a read error, as a bad disk gives); with
// `end_at` set, the source looks `end_at` bytes long (a cut file).
class kexo_faulty_source final : public kexo_source {
 public:
  enum class fault { read_error, cut };
  kexo_faulty_source(std::unique_ptr<kexo_source> inner, fault kind, std::int64_t at);

  std::int64_t size() const override;
  std::int64_t read_at(std::int64_t pos, void* dst, std::size_t n) override;

 private:
  std::unique_ptr<kexo_source> m_inner;
  fault m_kind;
  std::int64_t m_at;
};
