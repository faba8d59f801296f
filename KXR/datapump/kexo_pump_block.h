// The chunked blocks in which a Data Pump dump stores each XML description.
//
// A block is a run of chunks, each behind a small header: `06 01 FE` or
// `03 01 FE` and a 2-byte big-endian length; `01 FE` and a 2-byte length;
// or any other 4 bytes, which keep the previous length (the whole block for
// the first chunk). Its text is single-byte text in the dump's character set
// or, when its first byte is 0, UTF-16 big-endian.
//
// kexo_block_reader walks the chunks of one block on the caller's stream and
// hands its text over piece by piece, so that a description is never held
// whole; `*stream` must outlive the reader. One thread.
#pragma once

#include <cstdint>
#include <vector>

class kexo_stream;

enum class kexo_block_status {
  ok,         // the block's text is in the vector
  truncated,  // the dump ends inside the block
  corrupt,    // the positions or a chunk header make no sense
};

class kexo_block_reader {
 public:
  kexo_block_reader(std::int64_t start, std::int64_t end, kexo_stream& stream);
  kexo_block_reader(const kexo_block_reader&) = delete;
  kexo_block_reader& operator=(const kexo_block_reader&) = delete;

  // Walks every chunk header, reading none of the text: whether the whole
  // block can be read. Starts the reading over.
  kexo_block_status check();
  // Up to `n` bytes of the block's text into `to`; 0 at its end (or where a
  // chunk turns out damaged: REQUIRES check() said ok first). Seeks the
  // stream itself, so others may use it between two reads.
  std::size_t read(std::uint8_t* to, std::size_t n);

 private:
  void restart();
  // Steps onto the next chunk's text; ok, or why there is none.
  kexo_block_status next_chunk();

  std::int64_t m_start;
  std::int64_t m_end;
  kexo_stream& m_stream;
  std::int64_t m_length = 0;  // the length the next plain header keeps
  std::int64_t m_at = 0;      // where the next chunk header or text byte lies
  std::int64_t m_left = 0;    // text bytes left in the current chunk
  bool m_last = false;        // the current chunk is the block's last
  bool m_first = true;
  bool m_done = false;
};

// Reads the block between `start` and `end` into `out` (replaced), followed
// by two zero bytes. Nothing is read at or after `end`.
kexo_block_status kexo_read_block(std::int64_t start, std::int64_t end, kexo_stream& stream,
                                  std::vector<std::uint8_t>& out);
