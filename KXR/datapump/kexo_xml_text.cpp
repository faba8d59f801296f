#include "KXR/datapump/kexo_xml_text.h"

#include <algorithm>

#include "KXR/datapump/kexo_pump_block.h"
#include "KXR/values/kexo_charset.h"
#include "port/sys/codepage.h"

namespace {

constexpr std::size_t piece_size = 64 * 1024;
// Multi-byte text is decoded up to a byte that is a character of its own in
// every multi-byte set a database uses (ASCII punctuation and controls,
// never a lead or trail byte); a longer run without one is split anyway,
// at worst misreading one character of a text far longer than any the
// reader uses.
constexpr std::size_t longest_run = 256 * 1024;
// A UTF-16 description may keep a 06 01 FE chunk header at every multiple
// of this offset; it is left out.
constexpr std::uint64_t utf16_block = 8132;
constexpr std::uint64_t utf16_header = 5;

bool splits_safely(std::uint8_t byte) { return byte < 0x30 || (byte >= 0x3A && byte <= 0x3F); }

}  // namespace

bool kexo_xml_memory_text::next(std::string* out) {
  if (m_text.empty()) return false;
  const std::size_t n = std::min(m_piece, m_text.size());
  out->append(m_text.substr(0, n));
  m_text.remove_prefix(n);
  return true;
}

kexo_xml_block_text::kexo_xml_block_text(kexo_block_reader& block, const kexo_charset& charset)
    : m_block(block), m_charset(charset) {}

bool kexo_xml_block_text::next(std::string* out) {
  if (m_ended && m_bytes.empty() && m_units.empty()) return false;
  if (!m_ended) {
    const std::size_t at = m_bytes.size();
    m_bytes.resize(at + piece_size);
    const std::size_t n = m_block.read(m_bytes.data() + at, piece_size);
    m_bytes.resize(at + n);
    if (n == 0) {
      // The block as a whole ends in two zero bytes.
      m_bytes.push_back(0);
      m_bytes.push_back(0);
      m_ended = true;
    }
  }
  if (m_form == form::unknown && !m_bytes.empty()) {
    if (m_bytes[0] == 0) m_form = form::utf16;
    else m_form = m_charset.charset_mode() == kexo_mode_utf16be ? form::utf16_plain : form::bytes;
  }
  if (m_form == form::bytes) {
    decode_bytes(m_ended, out);
  } else {
    decode_utf16(m_ended, out);
  }
  return true;
}

void kexo_xml_block_text::decode_bytes(bool last, std::string* out) {
  auto zero = std::find(m_bytes.begin(), m_bytes.end(), std::uint8_t{0});
  if (zero != m_bytes.end()) {
    m_bytes.erase(zero, m_bytes.end());
    last = m_ended = true;
  }
  std::size_t n = m_bytes.size();
  if (!last && m_charset.max_bytes_per_char(false) > 1) {
    std::size_t cut = n;
    while (cut > 0 && !splits_safely(m_bytes[cut - 1])) --cut;
    if (cut > 0 || n >= longest_run) n = cut > 0 ? cut : n;
    else n = 0;
  }
  if (n == 0) return;
  m_charset.to_wide(m_bytes.data(), n, false, &m_units);
  m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(n));
  flush_units(last && m_bytes.empty(), out);
  m_units.clear();
}

// As utf16be_to_wide reads a whole block: pairs of bytes, a 06 01 FE header
// at an 8132-byte boundary left out, an odd last byte as the high one.
void kexo_xml_block_text::decode_utf16(bool last, std::string* out) {
  const bool skip_headers = m_form == form::utf16;
  const std::uint64_t end = m_base + m_bytes.size();
  auto at = [&](std::uint64_t p) { return m_bytes[static_cast<std::size_t>(p - m_base)]; };
  while (m_pos < end) {
    if (!last && m_pos + 2 * utf16_header > end) break;  // the rules below look a few bytes ahead
    const std::uint64_t into = m_pos % utf16_block;
    if (skip_headers && into <= 1) {
      const std::uint64_t start = m_pos - into;
      if (start + 3 <= end && at(start) == 0x06 && at(start + 1) == 0x01 && at(start + 2) == 0xFE) {
        m_pos = start + utf16_header;
        continue;
      }
    }
    const unsigned low = m_pos + 1 < end ? at(m_pos + 1) : 0;
    put_unit(static_cast<char16_t>(at(m_pos) << 8 | low));
    m_pos += 2;
  }
  // One byte before the next unit stays: a header check may look back at it.
  const std::uint64_t keep_from = std::min(end, m_pos > 0 ? m_pos - 1 : 0);
  if (keep_from > m_base) {
    m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(keep_from - m_base));
    m_base = keep_from;
  }
  if (last) m_bytes.clear();
  flush_units(last, out);
}

void kexo_xml_block_text::put_unit(char16_t unit) {
  if (unit == 0) {
    ++m_zero_units;
    return;
  }
  m_units.append(m_zero_units, u'\0');
  m_zero_units = 0;
  m_units.push_back(unit);
}

// Writes the units decoded as UTF-8; a high surrogate at the end waits for
// the low one the next piece may bring.
void kexo_xml_block_text::flush_units(bool last, std::string* out) {
  std::size_t n = m_units.size();
  if (!last && n > 0 && m_units[n - 1] >= 0xD800 && m_units[n - 1] <= 0xDBFF) --n;
  out->append(port::utf16_to_utf8(std::u16string_view(m_units).substr(0, n)));
  m_units.erase(0, n);
}
