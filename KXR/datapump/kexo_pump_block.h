// The chunked blocks in which a Data Pump dump stores each XML description,
// and the description's text as the XML parser takes it.
//
// A block is a run of chunks, each behind a small header: `06 01 FE` or
// `03 01 FE` and a 2-byte big-endian length; `01 FE` and a 2-byte length;
// or any other 4 bytes, which keep the previous length (the whole block for
// the first chunk). Its text is single-byte text in the dump's character set
// or, when its first byte is 0, UTF-16 big-endian. Free functions over the
// caller's stream; one thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class kexo_charset;
class kexo_stream;

enum class kexo_block_status {
  ok,         // the block's text is in the vector
  truncated,  // the dump ends inside the block
  corrupt,    // the positions or a chunk header make no sense
};

// Reads the block between `start` and `end` into `out` (replaced), followed
// by two zero bytes. Nothing is read at or after `end`. The stream is left
// after the last chunk read.
kexo_block_status kexo_read_block(std::int64_t start, std::int64_t end, kexo_stream& stream,
                                  std::vector<std::uint8_t>& out);

// The block's text as UTF-8 (without the zero bytes behind it): single-byte
// text decoded by the dump's database character set, UTF-16 big-endian by
// its byte pairs.
std::string kexo_description_utf8(const std::vector<std::uint8_t>& block, const kexo_charset& charset);
