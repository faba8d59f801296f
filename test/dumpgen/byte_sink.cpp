/*
 * Collects output in one buffer and, when a file is open, spills it there. The file pointer tells
 * the two modes apart: without it the buffer is the whole output and is never cleared. The
 * position is written_ plus the buffer's size, so code that moves bytes to the file must add them
 * to written_.
 */
#include "test/dumpgen/byte_sink.h"

#include <cstring>
#include <stdexcept>

namespace dumpgen {

byte_sink::byte_sink() = default;

byte_sink::byte_sink(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {
    if (!file_) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    buffer_.reserve(spill_size + 65536);
}

byte_sink::~byte_sink() {
    if (!file_) return;
    flush();
    std::fclose(file_);
}

void byte_sink::put_large(std::string_view bytes) {
    if (!file_) {
        buffer_.append(bytes);
        return;
    }
    // Bytes buffered earlier must reach the file first, or the large block would land ahead of
    // them.
    flush();
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) throw std::runtime_error("write failed");
    written_ += bytes.size();
}

void byte_sink::put_zeros(size_t n) {
    buffer_.append(n, '\0');
    spill_if_full();
}

void byte_sink::put_le64(uint64_t v) {
    char b[8];
    for (int i = 0; i < 8; ++i) b[i] = char(v >> (8 * i));
    put(std::string_view(b, 8));
}

void byte_sink::put_be64(uint64_t v) { put(be64(v)); }

void byte_sink::pad_to(uint64_t alignment) {
    // At position 10 with alignment 8 the rest is 2, so six zeros follow. The alignment must not
    // be 0.
    uint64_t rest = position() % alignment;
    if (rest) put_zeros(alignment - rest);
}

void byte_sink::patch(uint64_t offset, std::string_view bytes) {
    if (offset + bytes.size() > position()) throw std::logic_error("patch beyond the written bytes");
    if (!file_) {
        buffer_.replace(offset, bytes.size(), bytes);
        return;
    }
    // The range may still be in the buffer; flushing puts it in the file, where the seek can reach
    // it.
    flush();
    long here = std::ftell(file_);
    std::fseek(file_, static_cast<long>(offset), SEEK_SET);
    std::fwrite(bytes.data(), 1, bytes.size(), file_);
    // Returns to the end, so that the next flush appends.
    std::fseek(file_, here, SEEK_SET);
}

void byte_sink::flush() {
    if (!file_ || buffer_.empty()) return;
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
        throw std::runtime_error("write failed");
    written_ += buffer_.size();
    buffer_.clear();
}

std::string be16(uint16_t v) { return {char(v >> 8), char(v & 0xFF)}; }
std::string le16(uint16_t v) { return {char(v & 0xFF), char(v >> 8)}; }

std::string be64(uint64_t v) {
    std::string s(8, '\0');
    for (int i = 0; i < 8; ++i) s[7 - i] = char(v >> (8 * i));
    return s;
}

}  // namespace dumpgen
