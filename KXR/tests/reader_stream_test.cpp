// The byte sources and the stream cursor: chunk edges, limits, words and
// the state after a cut or a read error.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "KXR/kexo_stream.h"
#include "testsupport/test_env.h"

namespace {

// The stream owns its source through the nested unique_ptr. With the default chunk of 16 bytes, a
// longer input needs more than one fill of the buffer.
std::unique_ptr<kexo_stream> stream_of(const std::string& bytes, std::size_t chunk = 16) {
  return std::make_unique<kexo_stream>(std::make_unique<kexo_memory_source>(bytes), chunk);
}

TEST(reader_stream, reads_across_chunk_edges_at_every_chunk_size) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes.push_back(static_cast<char>(i));
  // The sizes 299 and 300 lie on either side of the input's end: 299 leaves one last byte for a
  // second fill, while 300 and 4096 hold all of it at once.
  for (std::size_t chunk : {16, 17, 31, 64, 299, 300, 4096}) {
    auto s = stream_of(bytes, chunk);
    std::string got;
    // Asking for more than there is gives the 300 bytes that exist and sets both eof and fail. The
    // seek below has to clear them, or the stream could not be used again.
    EXPECT_EQ(s->read_append(got, 1000), 300u) << chunk;
    EXPECT_EQ(got, bytes);
    EXPECT_TRUE(s->eof());
    EXPECT_TRUE(s->fail());
    ASSERT_TRUE(s->seek(290));
    EXPECT_TRUE(s->good());
    // Byte 290 was stored as 290 - 256 = 34, and get() returns it as an int, which leaves -1 free
    // to mean that no byte came.
    EXPECT_EQ(s->get(), 290 % 256);
  }
}

TEST(reader_stream, integers_in_both_byte_orders) {
  // The length 12 is given because the bytes contain zeros, at which a plain C string would end.
  // They split into 01 02, 01 02 and the eight bytes 00 00 00 00 00 00 01 00, which are 256 in
  // big-endian order.
  auto s = stream_of(std::string("\x01\x02\x01\x02\x00\x00\x00\x00\x00\x00\x01\x00", 12));
  std::uint16_t le = 0, be = 0;
  std::int64_t big = 0;
  ASSERT_TRUE(s->read_u16le(le));
  ASSERT_TRUE(s->read_u16be(be));
  ASSERT_TRUE(s->read_i64be(big));
  EXPECT_EQ(le, 0x0201);
  EXPECT_EQ(be, 0x0102);
  EXPECT_EQ(big, 256);
  std::uint16_t keep = 7;
  // All 12 bytes are used up by now. A failed read must leave the caller's variable as it was.
  EXPECT_FALSE(s->read_u16le(keep));
  EXPECT_EQ(keep, 7);
}

TEST(reader_stream, words_stop_at_spaces_and_zero_bytes) {
  const char text[] = "\x03\x00\x1f EXPORT:V10.02.01\nDUSER\0RTBS\n";
  // sizeof counts the literal's closing zero, which is dropped here; the zero inside the text
  // stays and separates two words.
  auto s = stream_of(std::string(text, sizeof text - 1));
  s->skip(3);
  EXPECT_EQ(s->read_word(), "EXPORT:V10.02.01");
  // A word ends before its separator, which stays unread. The next read_word passes over it first.
  EXPECT_EQ(s->peek(), '\n');
  EXPECT_EQ(s->read_word(), "DUSER");
  EXPECT_EQ(s->read_word(), "RTBS");
  EXPECT_EQ(s->read_word(), "");
  EXPECT_TRUE(s->fail());
}

TEST(reader_stream, long_word_is_consumed_but_kept_bounded) {
  auto s = stream_of(std::string(10000, 'x') + " y");
  // The limit of 100 bounds only the text returned. The position still moves past all 10000
  // letters, so the next word is "y" and not the rest of this one.
  EXPECT_EQ(s->read_word(100).size(), 100u);
  EXPECT_EQ(s->tell(), 10000);
  EXPECT_EQ(s->read_word(), "y");
}

TEST(reader_stream, end_limit_stops_reads_and_seeks) {
  auto s = stream_of("0123456789");
  s->set_end(4);
  char b[10];
  EXPECT_EQ(s->read(b, 10), 4u);
  // The end itself is a valid position with nothing left to read; one byte further is refused. The
  // limit leaves source_size() at 10.
  EXPECT_FALSE(s->seek(5));
  EXPECT_TRUE(s->seek(4));
  EXPECT_EQ(s->remaining(), 0);
  EXPECT_EQ(s->source_size(), 10);
}

TEST(reader_stream, cut_source_ends_and_failing_source_is_bad) {
  auto cut = std::make_unique<kexo_faulty_source>(std::make_unique<kexo_memory_source>(std::string(100, 'a')),
                                                  kexo_faulty_source::fault::cut, 10);
  kexo_stream s1(std::move(cut), 16);
  // A cut source looks like a shorter file: the stream ends at 10 and a short read there is no
  // read error.
  EXPECT_EQ(s1.end(), 10);
  std::string out;
  EXPECT_EQ(s1.read_append(out, 100), 10u);
  EXPECT_FALSE(s1.bad());

  auto broken = std::make_unique<kexo_faulty_source>(std::make_unique<kexo_memory_source>(std::string(100, 'a')),
                                                     kexo_faulty_source::fault::read_error, 40);
  kexo_stream s2(std::move(broken), 16);
  out.clear();
  // The source fails at offset 40, but the stream fills 16 bytes at a time. The fills at 0 and 16
  // succeed and the one at 32 fails as a whole, so 32 bytes arrive and not 40.
  EXPECT_EQ(s2.read_append(out, 100), 32u);
  EXPECT_TRUE(s2.bad());
  EXPECT_FALSE(s2.skip(-8)) << "a step within a read keeps the read error";
  EXPECT_TRUE(s2.bad());
  EXPECT_EQ(s2.get(), -1);
  EXPECT_TRUE(s2.seek(0)) << "a seek starts afresh";
  EXPECT_TRUE(s2.good());
  EXPECT_EQ(s2.get(), 'a');
  // The error is met again where it lies.
  EXPECT_TRUE(s2.seek(38));
  char b[4];
  // Bytes 38 to 41 run across the failing offset 40.
  EXPECT_FALSE(s2.read_exact(b, 4));
  EXPECT_TRUE(s2.bad());
  EXPECT_FALSE(s2.seek(101)) << "outside the stream";
  EXPECT_TRUE(s2.fail());
  EXPECT_FALSE(s2.bad()) << "a failed seek has still cleared the read error";
}

// Values are read where they lie in the buffer: every piece, at every
// chunk size, must be the file's bytes, and a piece that cannot lie in the
// buffer at once must leave the stream as it was for read() to take over.
TEST(reader_stream, take_gives_the_bytes_in_place_or_leaves_the_stream_as_it_was) {
  std::string bytes;
  // Steps of 7 give 256 different values before the pattern repeats, so a piece taken from a
  // slightly wrong place does not match.
  for (int i = 0; i < 300; ++i) bytes.push_back(static_cast<char>(i * 7));
  for (std::size_t chunk : {16, 17, 31, 64, 300, 4096}) {
    for (std::size_t piece : {1, 2, 5, 16, 17}) {
      auto s = stream_of(bytes, chunk);
      std::string got;
      while (s->remaining() > 0) {
        const std::int64_t at = s->tell();
        const std::uint8_t* p = s->take(piece);
        if (!p) {
          // Only two reasons allow a refusal: the piece is larger than the chunk, or fewer bytes
          // remain. With pieces of 16, eighteen takes reach 288 and the last 12 bytes come through
          // read().
          EXPECT_TRUE(piece > chunk || static_cast<std::int64_t>(piece) > s->remaining()) << chunk << "/" << piece;
          EXPECT_EQ(s->tell(), at);
          EXPECT_TRUE(s->good());
          char rest[32];
          const std::size_t n = s->read(rest, std::min<std::size_t>(piece, sizeof rest));
          got.append(rest, n);
          continue;
        }
        EXPECT_EQ(s->tell(), at + static_cast<std::int64_t>(piece));
        // The pointer leads into the stream's buffer, so the bytes are copied before the stream is
        // used again.
        got.append(reinterpret_cast<const char*>(p), piece);
      }
      EXPECT_EQ(got, bytes) << chunk << "/" << piece;
    }
  }
  auto limited = stream_of(bytes);
  limited->set_end(10);
  ASSERT_TRUE(limited->seek(8));
  EXPECT_EQ(limited->take(3), nullptr) << "never past end()";
  EXPECT_EQ(limited->tell(), 8);
  EXPECT_TRUE(limited->good());
}

// A span must be the bytes at the position, never past end(), refilled when
// too few are buffered, and must leave the position where it was.
TEST(reader_stream, span_shows_the_buffered_bytes_without_moving) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes.push_back(static_cast<char>(i * 11));
  for (std::size_t chunk : {16, 17, 64, 4096}) {
    for (std::size_t want : {1, 8, 16, 40}) {
      auto s = stream_of(bytes, chunk);
      // Steps of 7 shift the position against the chunk edges. The last one, 294, leaves only 6
      // bytes.
      for (std::int64_t at = 0; at < 300; at += 7) {
        ASSERT_TRUE(s->seek(at));
        std::size_t count = 0;
        const std::uint8_t* p = s->span(want, &count);
        ASSERT_NE(p, nullptr) << chunk << "/" << want << "/" << at;
        EXPECT_EQ(s->tell(), at);
        EXPECT_LE(count, 300u - at);
        // The span may be shorter than asked, but not below the smallest of the wish, the chunk
        // and the bytes left: with chunk 16 and a wish of 40, at least 16 at position 0 and 6 at
        // 294.
        EXPECT_GE(count, std::min({want, chunk, static_cast<std::size_t>(300 - at)})) << chunk << "/" << at;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), count), bytes.substr(at, count));
      }
    }
  }
  auto limited = stream_of(bytes, 64);
  limited->set_end(10);
  ASSERT_TRUE(limited->seek(4));
  std::size_t count = 0;
  ASSERT_NE(limited->span(64, &count), nullptr);
  EXPECT_EQ(count, 6u) << "cut at end()";
  ASSERT_TRUE(limited->seek(10));
  // At the end there is no span, and count is set to 0 rather than keeping the 6 from the call
  // before.
  EXPECT_EQ(limited->span(1, &count), nullptr);
  EXPECT_EQ(count, 0u);

  auto broken = std::make_unique<kexo_faulty_source>(std::make_unique<kexo_memory_source>(std::string(100, 'a')),
                                                     kexo_faulty_source::fault::read_error, 40);
  kexo_stream failing(std::move(broken), 16);
  // The seek succeeds even behind the failing offset; the error is met when span needs the bytes.
  ASSERT_TRUE(failing.seek(41));
  EXPECT_EQ(failing.span(4, &count), nullptr);
  EXPECT_EQ(failing.tell(), 41);
}

TEST(reader_stream, take_after_a_read_error_gives_nothing) {
  auto broken = std::make_unique<kexo_faulty_source>(std::make_unique<kexo_memory_source>(std::string(100, 'a')),
                                                     kexo_faulty_source::fault::read_error, 40);
  kexo_stream s(std::move(broken), 16);
  ASSERT_TRUE(s.seek(38));
  EXPECT_EQ(s.take(4), nullptr);
  EXPECT_EQ(s.tell(), 38);
  char b[4];
  // A null from take does not tell why. The read that follows at the same position meets the error
  // and sets bad().
  EXPECT_FALSE(s.read_exact(b, 4));
  EXPECT_TRUE(s.bad());
}

TEST(reader_stream, file_source_reads_and_refuses_missing_file) {
  std::string dir = test_env::make_temp_dir("stream");
  std::string path = dir + "/f.bin";
  // The temporary ofstream is destroyed at the end of this statement, which writes out and closes
  // the file before it is opened for reading.
  std::ofstream(path, std::ios::binary) << "hello world";
  auto src = kexo_file_source::open(path);
  ASSERT_TRUE(src);
  kexo_stream s(std::move(src), 16);
  EXPECT_EQ(s.read_word(), "hello");
  EXPECT_EQ(s.read_word(), "world");
  std::string why;
  EXPECT_FALSE(kexo_file_source::open(dir + "/missing", &why));
  EXPECT_FALSE(why.empty());
  // A directory is refused like a missing file, with a null source instead of an exception.
  EXPECT_FALSE(kexo_file_source::open(dir, &why));
}

}  // namespace
