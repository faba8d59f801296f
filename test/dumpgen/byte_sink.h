// Byte sink: the one place where dumpgen's output bytes go.
//
// A sink buffers bytes and hands them to a file (streaming, flat memory
// whatever the dump's size) or keeps them in memory (tests, and dumps that
// are built first and copied later). It counts the bytes written so far, so
// writers can record positions, and it can overwrite bytes already written
// (a header field whose value is known only at the end). A sink is used by
// one thread; it cannot be copied.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace dumpgen {

class byte_sink {
public:
    // A sink that keeps everything in memory (bytes()).
    byte_sink();
    // A sink that writes to `path`, replacing the file. Throws on failure.
    explicit byte_sink(const std::string& path);
    ~byte_sink();
    byte_sink(const byte_sink&) = delete;
    byte_sink& operator=(const byte_sink&) = delete;

    void put(std::string_view bytes) {
        if (bytes.size() >= spill_size) return put_large(bytes);
        buffer_.append(bytes.data(), bytes.size());
        spill_if_full();
    }
    void put_byte(uint8_t b) {
        buffer_.push_back(static_cast<char>(b));
        spill_if_full();
    }
    void put_zeros(size_t n);
    void put_le16(uint16_t v) {
        const char b[2] = {char(v & 0xFF), char(v >> 8)};
        put(std::string_view(b, 2));
    }
    void put_be16(uint16_t v) {
        const char b[2] = {char(v >> 8), char(v & 0xFF)};
        put(std::string_view(b, 2));
    }
    void put_le64(uint64_t v);
    void put_be64(uint64_t v);
    // Zero bytes up to the next multiple of `alignment`.
    void pad_to(uint64_t alignment);

    // Number of bytes written so far.
    uint64_t position() const { return written_ + buffer_.size(); }

    // Overwrites bytes already written at `offset` (offset + size <= position()).
    void patch(uint64_t offset, std::string_view bytes);

    // Writes out what is buffered; the destructor does it too.
    void flush();

    // Memory sinks only: everything written.
    const std::string& bytes() const { return buffer_; }

private:
    static constexpr size_t spill_size = 1 << 20;

    void spill_if_full() {
        if (file_ && buffer_.size() >= spill_size) flush();
    }
    void put_large(std::string_view bytes);

    std::FILE* file_ = nullptr;
    std::string buffer_;
    uint64_t written_ = 0;
};

std::string be16(uint16_t v);
std::string le16(uint16_t v);
std::string be64(uint64_t v);

}  // namespace dumpgen
