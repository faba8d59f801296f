// The bounded row cursor: the same reads and the same failures whether the
// row lies in the stream's buffer or runs across its refills.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KXR/kexo_msg.h"
#include "KXR/kexo_row_cursor.h"
#include "KXR/kexo_row_errors.h"

namespace {

std::unique_ptr<kexo_stream> stream_of(const std::string& bytes, std::size_t chunk) {
  return std::make_unique<kexo_stream>(std::make_unique<kexo_memory_source>(bytes), chunk);
}

// Bytes 0, 1, 2, ... (mod 256).
std::string counting(std::size_t n) {
  std::string bytes;
  for (std::size_t i = 0; i < n; ++i) bytes.push_back(static_cast<char>(i & 0xFF));
  return bytes;
}

// The message of the framing error a call throws; empty when none.
template <class F>
std::string eof_message(F&& read) {
  try {
    read();
  } catch (const tk_exception& e) {
    EXPECT_TRUE(kexo_is_frame_error(e)) << e.message;
    return e.message;
  }
  return {};
}

std::string eof_at(std::int64_t offset) { return kexo_eof_error(offset).message; }

constexpr std::size_t chunks[] = {16, 17, 40, 64, 4096};

TEST(row_cursor, reads_values_alike_at_every_chunk_size) {
  const std::string bytes = counting(300);
  for (std::size_t chunk : chunks) {
    auto stream = stream_of(bytes, chunk);
    stream->seek(5);
    std::vector<std::uint8_t> scratch;
    kexo_row_cursor row(*stream, 300, scratch);
    std::uint16_t word = 0;
    ASSERT_TRUE(row.frame_u16le(&word)) << chunk;
    EXPECT_EQ(word, 0x0605);
    // Longer than the smaller chunks: read through the stream.
    kexo_byte_view value = row.bytes(100);
    ASSERT_EQ(value.size(), 100u);
    EXPECT_EQ(value.origin(), 7);
    EXPECT_EQ(value[0], 7);
    EXPECT_EQ(value[99], 106);
    row.skip(50);
    EXPECT_EQ(row.tell(), 157);
    std::uint8_t two[2];
    ASSERT_TRUE(row.peek2_at(3, two));
    EXPECT_EQ(two[0], 160);
    EXPECT_EQ(row.tell(), 157);
    row.seek(6);
    ASSERT_TRUE(row.peek2(two));
    EXPECT_EQ(two[0], 6);
    row.finish(200);
    EXPECT_EQ(stream->tell(), 200);
  }
}

TEST(row_cursor, value_bytes_stop_at_the_data_end_and_framing_words_at_the_stream_end) {
  struct read_case {
    const char* what;
    std::int64_t data_end;
    std::size_t take;  // value bytes asked for after the first 10 bytes
    std::string error;
  };
  const read_case cases[] = {
      {"up to the data end", 40, 30, ""},
      {"one byte past the data end", 40, 31, eof_at(10)},
      {"a data end beyond the stream", 1000, 90, ""},
      {"past the stream before the data end", 1000, 91, eof_at(10)},
  };
  for (std::size_t chunk : chunks) {
    for (const read_case& c : cases) {
      auto stream = stream_of(counting(100), chunk);
      std::vector<std::uint8_t> scratch;
      kexo_row_cursor row(*stream, c.data_end, scratch);
      row.skip(10);
      EXPECT_EQ(eof_message([&] { row.bytes(c.take); }), c.error) << c.what << ", chunk " << chunk;
      row.seek(10);
      EXPECT_EQ(eof_message([&] { row.skip(static_cast<std::int64_t>(c.take)); }), c.error) << c.what;
    }
    // The record's framing may be read behind the data end, up to the stream's end.
    auto stream = stream_of(counting(100), chunk);
    std::vector<std::uint8_t> scratch;
    kexo_row_cursor row(*stream, 40, scratch);
    row.seek(97);
    std::uint16_t word = 0;
    EXPECT_TRUE(row.frame_u16le(&word));
    EXPECT_EQ(word, 0x6261);
    EXPECT_EQ(row.data_left(), 0);
    EXPECT_FALSE(row.frame_u16le(&word));
    EXPECT_EQ(row.tell(), 99);
    std::uint8_t last = 0;
    EXPECT_TRUE(row.frame_u8(&last));
    EXPECT_FALSE(row.frame_u8(&last));
  }
}

// A Data Pump row's framing words stop where its value bytes do, and read
// alike across the stream's refills.
TEST(row_cursor, data_pump_framing_words_stop_at_the_data_end) {
  for (std::size_t chunk : chunks) {
    SCOPED_TRACE(chunk);
    auto stream = stream_of(counting(100), chunk);
    std::vector<std::uint8_t> scratch;
    kexo_row_cursor row(*stream, 40, scratch);
    for (std::int64_t at = 0; at + 3 <= 40; at += 3) {
      ASSERT_EQ(row.u8(), at);
      ASSERT_EQ(row.u16be(), (at + 1) << 8 | (at + 2));
    }
    EXPECT_EQ(row.tell(), 39);
    EXPECT_EQ(eof_message([&] { row.u16be(); }), eof_at(39));
    EXPECT_EQ(row.tell(), 39);
    EXPECT_EQ(row.u8(), 39);
    EXPECT_EQ(eof_message([&] { row.u8(); }), eof_at(40));
    // The stream's end when it comes first.
    auto short_stream = stream_of(counting(5), chunk);
    kexo_row_cursor short_row(*short_stream, 1000, scratch);
    short_row.skip(4);
    EXPECT_EQ(eof_message([&] { short_row.u16be(); }), eof_at(4));
  }
}

TEST(row_cursor, a_stream_reader_takes_over_and_hands_back) {
  for (std::size_t chunk : chunks) {
    auto stream = stream_of(counting(100), chunk);
    std::vector<std::uint8_t> scratch;
    kexo_row_cursor row(*stream, 100, scratch);
    row.skip(20);
    kexo_stream& lent = row.stream_here();
    EXPECT_EQ(lent.tell(), 20);
    lent.skip(30);
    row.adopt();
    EXPECT_EQ(row.tell(), 50);
    EXPECT_FALSE(row.failed());
    EXPECT_EQ(row.bytes(1)[0], 50);
    // A reader that ran into the end leaves the row failed until it moves.
    kexo_stream& again = row.stream_here();
    std::uint8_t sink[64];
    EXPECT_FALSE(again.read_exact(sink, sizeof sink));
    row.adopt();
    EXPECT_TRUE(row.failed());
    row.seek(60);
    EXPECT_FALSE(row.failed());
    // A failed row leaves the stream where its reading stopped.
    row.leave_stream();
    EXPECT_EQ(stream->tell(), 60);
  }
}

TEST(row_cursor, a_failed_stream_fails_the_row) {
  auto stream = stream_of(counting(10), 16);
  stream->seek(20);  // outside: the stream fails
  ASSERT_TRUE(stream->fail());
  std::vector<std::uint8_t> scratch;
  kexo_row_cursor row(*stream, 10, scratch);
  EXPECT_TRUE(row.failed());
}

}  // namespace

TEST(row_cursor, bytes_read_by_pointer_stop_at_the_window_and_the_data_end) {
  const std::string bytes = counting(300);
  for (std::size_t chunk : chunks) {
    for (std::int64_t data_end : {20, 300}) {
      SCOPED_TRACE(chunk);
      auto stream = stream_of(bytes, chunk);
      stream->seek(5);
      std::vector<std::uint8_t> scratch;
      kexo_row_cursor row(*stream, data_end, scratch);
      const std::uint8_t* at = row.at();
      const std::ptrdiff_t count = row.value_limit() - at;
      EXPECT_GT(count, 0);
      EXPECT_LE(count, data_end - 5);
      for (std::ptrdiff_t i = 0; i < count; ++i) ASSERT_EQ(at[i], (5 + i) & 0xFF);
      if (count < 3) continue;
      EXPECT_EQ(row.offset_of(at + 2), 7);
      row.move_to(at + 3);
      EXPECT_EQ(row.tell(), 8);
      std::uint16_t word = 0;
      ASSERT_TRUE(row.frame_u16le(&word));
      EXPECT_EQ(word, 0x0908);
    }
  }
}
