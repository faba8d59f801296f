#include "KXR/datapump/kexo_pump_scan.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "KXR/kexo_file.h"
#include "KXR/kexo_msg.h"
#include "KXR/datapump/kexo_parser.h"
#include "KXR/datapump/kexo_pump_block.h"
#include "KXR/kexo_reader.h"
#include "KXR/kexo_search.h"
#include "KXR/kexo_stream.h"
#include "TK/tk_log.h"
#include "port/sys/codepage.h"

namespace {

constexpr std::size_t look_ahead = 128;
constexpr const char* xml_version = "?xml version";
constexpr const char* rowset_row = "<ROWSET><ROW>";
constexpr const char* end_tag = "</ROW></ROWSET>";
// The whole end tag as UTF-16 big-endian text, from the low byte of its
// "<" on (the scan stands behind that byte when it meets a "<").
constexpr char utf16_end_tag[] =
    "\x3C\x00\x2F\x00\x52\x00\x4F\x00\x57\x00\x3E\x00\x3C\x00\x2F\x00\x52\x00\x4F\x00\x57\x00\x53\x00\x45\x00\x54\x00\x3E";

char upper(std::uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : static_cast<char>(c); }

// `text` as single-byte text at `at`, exactly.
bool single_byte_at(const std::uint8_t* p, std::size_t n, std::size_t at, const char* text) {
  std::size_t len = std::strlen(text);
  return at + len <= n && std::memcmp(p + at, text, len) == 0;
}

// `text` as the code units of UTF-16 text whose low bytes come first from
// `at` on (the high byte of each, 0, follows it), letter case ignored or not.
bool utf16_at(const std::uint8_t* p, std::size_t n, std::size_t at, const char* text, bool ignore_case) {
  std::size_t len = std::strlen(text);
  if (at + 2 * len > n) return false;
  for (std::size_t i = 0; i < len; ++i) {
    std::uint8_t lo = p[at + 2 * i];
    if (p[at + 2 * i + 1] != 0) return false;
    if (ignore_case ? upper(lo) != upper(static_cast<std::uint8_t>(text[i])) : lo != static_cast<std::uint8_t>(text[i]))
      return false;
  }
  return true;
}

}  // namespace

bool kexo_is_pump_row_marker(int byte) {
  return byte == 0x08 || byte == 0x09 || byte == 0x0C || byte == 0x18 || byte == 0x1C || byte == 0x3C;
}

kexo_pump_scan::kexo_pump_scan(kexo_reader& reader, kexo_stream& stream, kexo_file& file)
    : m_reader(reader), m_stream(stream), m_file(file), m_tables(*file.tables()) {}

void kexo_pump_scan::run() {
  try {
    while (step()) {
    }
  } catch (const tk_exception& e) {
    tk_trace(3, "Couldn't read dump file");
    m_reader.report_scan_failure(e);
  } catch (const std::exception& e) {
    tk_trace(3, "Couldn't read dump file: {}", e.what());
    m_reader.report_scan_failure(tk_exception(kexo_text(KXM_CORRUPT_DUMP), tk_level::ends_operation));
  }
}

kexo_pump_scan::text_form kexo_pump_scan::form_of(const std::uint8_t* after, std::size_t n) const {
  if (single_byte_at(after, n, 0, xml_version)) return text_form::single_byte;
  if (n > 0 && after[0] == 0 && utf16_at(after, n, 1, xml_version, true)) return text_form::utf16;
  return text_form::none;
}

bool kexo_pump_scan::has_rowset(const std::uint8_t* after, std::size_t n, text_form form) const {
  for (std::size_t at = 0; at < n; ++at) {
    if (form == text_form::single_byte && single_byte_at(after, n, at, rowset_row)) return true;
    if (form == text_form::utf16 && utf16_at(after, n, at, rowset_row, false)) return true;
  }
  return false;
}

bool kexo_pump_scan::find_end(text_form form, std::int64_t& end) {
  if (form == text_form::single_byte) return seek_to_symbols(m_stream, end_tag, end);
  return seek_to_symbols(m_stream, std::string_view(utf16_end_tag, sizeof utf16_end_tag - 1), end);
}

bool kexo_pump_scan::step() {
  std::int64_t pos = 0;
  if (!seek_to_symbols(m_stream, "<", pos)) return false;
  m_reader.set_scan_position(pos);
  std::uint8_t after[look_ahead];
  std::size_t n = m_stream.read(after, look_ahead);
  m_stream.clear();
  text_form form = form_of(after, n);
  m_stream.seek(pos);
  if (form == text_form::none) return true;
  if (m_latest) m_latest->segment_ends.push_back(pos - 2);
  if (!has_rowset(after, n, form)) return true;
  std::int64_t end = 0;
  if (!find_end(form, end)) {
    report_cut(pos);
    return false;
  }
  m_reader.set_progress(end, m_reader.file_size());
  const std::int64_t start = pos - (form == text_form::single_byte ? 5 : 6);
  tk_trace(3, "XML start pos (stage 1): {}\n", pos);
  kexo_status_line(fmt::format("XML start pos (stage 1): {}\n", pos));
  kexo_block_status status = kexo_read_block(start, end, m_stream, m_block);
  if (status == kexo_block_status::truncated) {
    report_cut(start);
    return false;
  }
  if (status == kexo_block_status::ok) {
    std::string text = kexo_description_utf8(m_block, m_reader.charset());
    kexo_parser parser(false);
    parser.set_constraint_indexes(m_file.get_constraint_indexes());
    std::u16string name = parser.parse_table_name(text.c_str(), text.size() + 1);
    m_file.add_relationships(parser.foreign_keys());
    if (!name.empty()) {
      enter(name, parser.get_owner(), parser.row_kind(), start, end, form);
    } else if (parser.failure()) {
      report_unreadable(start, parser.failure()->message);
    }
  } else {
    report_unreadable(start, "its chunk headers are damaged");
  }
  m_previous_end = end;
  tk_trace(1, "open_datapump: start_pos={}, end_pos={}", start, end);
  m_stream.clear();
  if (m_stream.tell() < end) m_stream.seek(end);
  return true;
}

void kexo_pump_scan::enter(const std::u16string& name, const std::u16string& owner, int kind, std::int64_t start,
                           std::int64_t end, text_form form) {
  const std::u16string qualified = owner + u"." + name;
  std::u16string key = name;
  auto same = m_tables.find(name);
  if (same != m_tables.end() && same->second.owner_name != qualified) key = qualified;
  table_info& info = m_tables[key];
  info.owner_name = qualified;
  // A name the dump's character set cannot give, or with control
  // characters, cannot name a target table: the table stays listed and
  // opening it says why.
  for (char16_t c : name) {
    if (c == 0xFFFD || c < 0x20 || c == 0x7F) {
      info.problem = "its name is not valid text in the dump's character set";
      break;
    }
  }
  if (kind != 2) {
    info.start = start;
    info.end = end;
    tk_trace(1, ">>> start_pos={},end_pos={}", start, end);
    return;
  }
  if (info.start == 0) {
    info.start = start;
    info.end = end;
    tk_trace(1, ">> start_pos={},end_pos={}", start, end);
  }
  (void)form;
  find_data_segment(info, start, end);
  if (!info.data_starts.empty() && m_latest == &info) {
    auto data_end = recorded_data_end(start);
    if (data_end && *data_end > m_stream.end())
      report_short(fmt::format("The dump ends at byte {} inside table {}: its rows run to byte {}; the rows "
                               "behind the end and every later table are missing.",
                               m_stream.end(), port::utf16_to_utf8(key), *data_end));
  }
}

std::optional<std::int64_t> kexo_pump_scan::recorded_data_end(std::int64_t document_start) {
  // guess: the block before a data segment's description starts with
  // FF FF 24 24 0A and 6-byte big-endian fields every 8 bytes from its 9th
  // byte: the
  // description's length and offset, the data's length and offset, 8, and
  // the data's end, offsets from the block's start (as a real 12c dump has).
  static constexpr std::uint8_t mark[] = {0xFF, 0xFF, 0x24, 0x24, 0x0A};
  constexpr std::int64_t reach = 64 * 1024;
  constexpr std::size_t fields_size = 8 + 6 * 8;
  const std::int64_t from = std::max(m_previous_end, document_start - reach);
  if (from >= document_start) return std::nullopt;
  std::vector<std::uint8_t> before(static_cast<std::size_t>(document_start - from));
  if (!m_stream.seek(from) || m_stream.read(before.data(), before.size()) != before.size()) return std::nullopt;
  m_stream.clear();
  for (std::size_t at = before.size() >= fields_size ? before.size() - fields_size + 1 : 0; at-- > 0;) {
    if (std::memcmp(before.data() + at, mark, sizeof mark) != 0) continue;
    auto field = [&](int i) {
      std::uint64_t v = 0;
      for (int b = 0; b < 6; ++b) v = v << 8 | before[at + 8 + static_cast<std::size_t>(i) * 8 + b];
      return v;
    };
    const std::int64_t base = from + static_cast<std::int64_t>(at);
    const std::uint64_t doc_offset = field(1), data_end = field(5);
    if (doc_offset > static_cast<std::uint64_t>(reach) || data_end > static_cast<std::uint64_t>(INT64_MAX / 2))
      return std::nullopt;
    const std::int64_t doc_at = base + static_cast<std::int64_t>(doc_offset);
    if (doc_at < document_start - 16 || doc_at > document_start + 16) return std::nullopt;
    return base + static_cast<std::int64_t>(data_end);
  }
  return std::nullopt;
}

void kexo_pump_scan::report_short(const std::string& message) {
  tk_trace(3, "{}", message);
  if (m_cut_reported) return;
  m_cut_reported = true;
  m_reader.report_scan_failure(tk_exception(message, tk_level::recoverable));
}

void kexo_pump_scan::report_unreadable(std::int64_t start, const std::string& why) {
  m_reader.report_scan_failure(tk_exception(
      fmt::format("The XML description at byte offset {} cannot be read: {}; the object it describes is not read.",
                  start, why), tk_level::recoverable));
}

// The rows of a STRMTABLE_T description start behind it, after zero bytes,
// with a row marker.
void kexo_pump_scan::find_data_segment(table_info& info, std::int64_t start, std::int64_t end) {
  if (!m_stream.seek(end)) return;
  int byte = m_stream.get();
  while (byte == 0) byte = m_stream.get();
  if (!kexo_is_pump_row_marker(byte)) return;
  tk_trace(1, "Got stop-symbol: '{:c}'", static_cast<char>(byte));
  const std::int64_t marker = m_stream.tell() - 1;
  info.data_positions.push_back(start);
  info.data_starts.push_back(marker);
  tk_trace(1, ">>>> end_pos={}", marker);
  m_latest = &info;
}

void kexo_pump_scan::report_cut(std::int64_t position) {
  tk_trace(3, "The dump ends inside the XML description at {}", position);
  report_short(fmt::format("{} The dump ends at byte {} inside the XML description that starts at byte offset {}; "
                           "only the tables before it are read.",
                           kexo_text(KXM_CORRUPT_DUMP), m_stream.end(), position));
}

void kexo_pump_scan::finish() {
  if (m_latest && !m_latest->data_starts.empty()) m_latest->segment_ends.push_back(m_latest->data_starts.back());
  for (auto it = m_tables.begin(); it != m_tables.end();) {
    if (it->second.start == 0 && it->second.end == 0) {
      it = m_tables.erase(it);
    } else {
      ++it;
    }
  }
  if (m_tables.empty()) {
    report_short(fmt::format("The dump holds no table: it ends at byte {}, cut short before its first table, or "
                             "is not a Data Pump export.",
                             m_stream.end()));
    return;
  }
  if (m_job_table.empty()) return;
  for (const auto& [key, info] : m_tables)
    if (info.owner_name == m_job_table) return;
  report_short(fmt::format("The dump is cut: it ends at byte {} without the export job's master table {}, which "
                           "an export writes last; the tables after byte {} are missing.",
                           m_stream.end(), port::utf16_to_utf8(m_job_table), m_previous_end));
}
