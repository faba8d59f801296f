#include "KXR/datapump/kexo_pump_block.h"

#include "KXR/values/kexo_charset.h"
#include "KXR/kexo_stream.h"
#include "TK/tk_log.h"
#include "port/sys/codepage.h"

namespace {

bool read_length(kexo_stream& stream, std::int64_t& length) {
  std::uint16_t v = 0;
  if (!stream.read_u16be(v)) return false;
  length = v;
  return true;
}

}  // namespace

kexo_block_status kexo_read_block(std::int64_t start, std::int64_t end, kexo_stream& stream,
                                  std::vector<std::uint8_t>& out) {
  out.clear();
  const std::int64_t total = end - start - 4;
  if (start < 0 || total < 0) {
    tk_trace(3, "Corrupt XML block: start {}, end {}", start, end);
    return kexo_block_status::corrupt;
  }
  if (!stream.seek(start)) return kexo_block_status::truncated;
  std::int64_t length = total;
  // Chunks follow one another while a chunk header still fits before the
  // end, however short the last chunk is.
  do {
    std::uint8_t head[2];
    if (!stream.read_exact(head, 2)) return kexo_block_status::truncated;
    if ((head[0] == 0x06 || head[0] == 0x03) && head[1] == 0x01) {
      int mark = stream.get();
      if (mark < 0) return kexo_block_status::truncated;
      if (mark != 0xFE) {
        tk_trace(3, "Corrupt XML block at {}: chunk header {:02X} 01 {:02X}", stream.tell() - 3, head[0], mark);
        return kexo_block_status::corrupt;
      }
      if (!read_length(stream, length)) return kexo_block_status::truncated;
    } else if (head[0] == 0x01 && head[1] == 0xFE) {
      if (!read_length(stream, length)) return kexo_block_status::truncated;
    } else if (!stream.skip(2) || stream.tell() > stream.end()) {
      return kexo_block_status::truncated;
    }
    // A chunk never reaches past the block: what lies behind its end is
    // not part of the description.
    std::int64_t room = end - stream.tell();
    std::int64_t take = length < room ? length : (room > 0 ? room : 0);
    std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(take));
    if (take > 0 && !stream.read_exact(out.data() + at, static_cast<std::size_t>(take))) {
      out.resize(at);
      return kexo_block_status::truncated;
    }
    if (take < length) break;
  } while (stream.tell() + 4 <= end);
  out.push_back(0);
  out.push_back(0);
  return kexo_block_status::ok;
}

std::string kexo_description_utf8(const std::vector<std::uint8_t>& block, const kexo_charset& charset) {
  std::u16string wide;
  if (!block.empty() && block[0] != 0) {
    charset.to_wide(block.data(), block.size(), false, &wide);
  } else {
    utf16be_to_wide(block.data(), block.size(), true, &wide);
  }
  while (!wide.empty() && wide.back() == u'\0') wide.pop_back();
  return port::utf16_to_utf8(wide);
}
