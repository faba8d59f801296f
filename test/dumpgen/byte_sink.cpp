#include "test/dumpgen/byte_sink.h"

#include <cstring>
#include <stdexcept>

namespace dumpgen {

namespace {
constexpr size_t spill_size = 1 << 20;
}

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

void byte_sink::spill_if_full() {
    if (file_ && buffer_.size() >= spill_size) flush();
}

void byte_sink::put(std::string_view bytes) {
    if (file_ && bytes.size() >= spill_size) {
        flush();
        if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
            throw std::runtime_error("write failed");
        written_ += bytes.size();
        return;
    }
    buffer_.append(bytes);
    spill_if_full();
}

void byte_sink::put_byte(uint8_t b) {
    buffer_.push_back(static_cast<char>(b));
    spill_if_full();
}

void byte_sink::put_zeros(size_t n) {
    buffer_.append(n, '\0');
    spill_if_full();
}

void byte_sink::put_le16(uint16_t v) { put(le16(v)); }
void byte_sink::put_be16(uint16_t v) { put(be16(v)); }

void byte_sink::put_be32(uint32_t v) {
    char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    put(std::string_view(b, 4));
}

void byte_sink::put_le64(uint64_t v) {
    char b[8];
    for (int i = 0; i < 8; ++i) b[i] = char(v >> (8 * i));
    put(std::string_view(b, 8));
}

void byte_sink::put_be64(uint64_t v) { put(be64(v)); }

void byte_sink::pad_to(uint64_t alignment) {
    uint64_t rest = position() % alignment;
    if (rest) put_zeros(alignment - rest);
}

void byte_sink::patch(uint64_t offset, std::string_view bytes) {
    if (offset + bytes.size() > position()) throw std::logic_error("patch beyond the written bytes");
    if (!file_) {
        buffer_.replace(offset, bytes.size(), bytes);
        return;
    }
    flush();
    long here = std::ftell(file_);
    std::fseek(file_, static_cast<long>(offset), SEEK_SET);
    std::fwrite(bytes.data(), 1, bytes.size(), file_);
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
