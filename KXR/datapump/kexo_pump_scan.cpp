#include "KXR/datapump/kexo_pump_scan.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "KXR/datapump/kexo_parser.h"
#include "KXR/datapump/kexo_pump_block.h"
#include "KXR/datapump/kexo_xml_text.h"
#include "KXR/kexo_file.h"
#include "KXR/kexo_msg.h"
#include "KXR/kexo_reader.h"
#include "KXR/kexo_search.h"
#include "KXR/kexo_stream.h"
#include "TK/tk_log.h"
#include "port/sys/codepage.h"

namespace {

constexpr std::size_t look_ahead = 128;
// A segment header: this mark, then 6-byte big-endian fields every 8 bytes
// from its 9th byte (as a real 12c dump has them).
constexpr char segment_mark[] = {'\xFF', '\xFF', '\x24', '\x24', '\x0A'};
constexpr std::size_t segment_header_size = 8 + 6 * 8;
// How far behind its header a segment's description may start.
constexpr std::uint64_t header_reach = 64 * 1024;
constexpr const char* xml_version = "?xml version";
constexpr const char* rowset_row = "<ROWSET><ROW>";
constexpr const char* end_tag = "</ROW></ROWSET>";
// The whole end tag as UTF-16 big-endian text, from the low byte of its
// "<" on (the scan stands behind that byte when it meets a "<").
constexpr char utf16_end_tag[] =
    "\x3C\x00\x2F\x00\x52\x00\x4F\x00\x57\x00\x3E\x00\x3C\x00\x2F\x00\x52\x00\x4F\x00\x57\x00\x53\x00\x45\x00\x54\x00"
    "\x3E";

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

bool kexo_is_job_table_name(std::u16string_view name) {
  constexpr std::u16string_view head = u"SYS_EXPORT_";
  if (!name.starts_with(head)) return false;
  name.remove_prefix(head.size());
  for (std::u16string_view kind : {u"SCHEMA_", u"TABLE_", u"FULL_", u"TABLESPACE_", u"TRANSPORTABLE_"}) {
    if (!name.starts_with(kind)) continue;
    const std::u16string_view number = name.substr(kind.size());
    return number.size() == 2 &&
           std::all_of(number.begin(), number.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
  }
  return false;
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
    m_reader.report_scan_failure(tk_exception(kexo_text(KXM_CORRUPT_DUMP), tk_level::ends_operation)
                                     .at_byte(std::min(m_stream.tell(), m_stream.end())));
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

std::int64_t kexo_pump_scan::next_header_from(std::int64_t from) {
  if (m_header_from >= 0 && from >= m_header_from && (m_next_header < 0 || from <= m_next_header)) return m_next_header;
  m_header_from = from;
  m_next_header = -1;
  std::int64_t after = 0;
  if (m_stream.seek(from) && seek_to_symbols(m_stream, std::string_view(segment_mark, sizeof segment_mark), after))
    m_next_header = after - static_cast<std::int64_t>(sizeof segment_mark);
  m_stream.clear();
  m_stream.seek(from);
  return m_next_header;
}

std::optional<kexo_pump_scan::segment_header> kexo_pump_scan::read_segment_header(std::int64_t at) {
  std::uint8_t bytes[segment_header_size];
  if (!m_stream.seek(at) || !m_stream.read_exact(bytes, sizeof bytes)) {
    m_stream.clear();
    return std::nullopt;
  }
  auto field = [&](int i) {
    std::uint64_t v = 0;
    for (int b = 0; b < 6; ++b) v = v << 8 | bytes[8 + static_cast<std::size_t>(i) * 8 + b];
    return v;
  };
  // Fields: the description's length and offset, the rows' length and
  // offset, 8, and the segment's end (the rows' end padded to 8 bytes);
  // offsets from the header's start.
  const std::uint64_t doc_length = field(0), doc_at = field(1), data_length = field(2), data_at = field(3),
                      data_end = field(5);
  constexpr std::uint64_t far = std::uint64_t{1} << 46;
  if (field(4) != 8 || doc_at < segment_header_size || doc_at > header_reach || doc_length == 0 || doc_length > far ||
      data_at < doc_at + doc_length || data_end > far || data_length == 0 || data_end < data_at + data_length ||
      data_end - (data_at + data_length) >= 8)
    return std::nullopt;
  segment_header h;
  h.at = at;
  h.doc = at + static_cast<std::int64_t>(doc_at);
  h.doc_end = h.doc + static_cast<std::int64_t>(doc_length);
  h.data = at + static_cast<std::int64_t>(data_at);
  h.data_end = h.data + static_cast<std::int64_t>(data_length);
  h.end = at + static_cast<std::int64_t>(data_end);
  return h;
}

void kexo_pump_scan::take_segment_header(std::int64_t at) {
  auto h = read_segment_header(at);
  if (!h) {  // the mark alone, not a header
    m_stream.seek(at + static_cast<std::int64_t>(sizeof segment_mark));
    return;
  }
  tk_trace(1, "Segment header at {}: description {}..{}, rows {}..{}", at, h->doc, h->doc_end, h->data, h->data_end);
  if (m_pending) lose_pending(fmt::format("its description at byte offset {} is damaged", m_pending->doc));
  m_headers_seen = true;
  m_pending = h;
  m_stream.seek(at + segment_header_size);
  if (h->doc_end > m_stream.end()) {
    // Cut before the rows: the description ends behind the dump's end.
    const std::u16string table = visible_name(h->doc, m_stream.end());
    m_pending.reset();
    m_lost.push_back({table,
                      fmt::format("the dump ends at byte {} inside the description of its data segment at byte "
                                  "offset {}, before its rows; they are not read",
                                  m_stream.end(), h->doc),
                      m_stream.end()});
    mark_cut(false);
    m_stream.seek(m_stream.end());
  }
}

void kexo_pump_scan::lose_pending(const std::string& why) {
  const segment_header h = *m_pending;
  m_pending.reset();
  const std::u16string table = visible_name(h.doc, std::min(h.doc_end, m_stream.end()));
  m_lost.push_back({table,
                    fmt::format("its data segment at byte offset {} cannot be read: {}; its rows (bytes {} to "
                                "{}) are not read",
                                h.at, why, h.data, h.data_end),
                    h.at});
  m_stream.clear();
  m_stream.seek(std::min(std::max(h.data_end, h.doc_end), m_stream.end()));
}

std::u16string kexo_pump_scan::visible_name(std::int64_t from, std::int64_t to) {
  // The names of a description's SCHEMA_OBJ, in whatever form its text is:
  // UTF-16 units lose their zero bytes, single-byte text is read as it is.
  if (to <= from) return {};
  std::string bytes(static_cast<std::size_t>(std::min<std::int64_t>(to - from, 4096)), '\0');
  if (!m_stream.seek(from)) return {};
  bytes.resize(m_stream.read(bytes.data(), bytes.size()));
  m_stream.clear();
  std::erase(bytes, '\0');
  auto tagged = [&](std::string_view tag, std::size_t from_at) -> std::pair<std::string, std::size_t> {
    const std::string open = fmt::format("<{}>", tag), close = fmt::format("</{}>", tag);
    const std::size_t at = bytes.find(open, from_at);
    if (at == std::string::npos) return {"", std::string::npos};
    const std::size_t value = at + open.size(), stop = bytes.find(close, value);
    if (stop == std::string::npos || stop - value > 128) return {"", std::string::npos};
    std::string text = bytes.substr(value, stop - value);
    for (char c : text)
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return {"", std::string::npos};
    return {text, stop};
  };
  // The table's owner comes first, near the start (in a table description
  // inside its SCHEMA_OBJ; a key's index names its owner much later); a
  // column's NAME is not the table's, so the NAME must follow the
  // OWNER_NAME closely.
  auto [owner, after] = tagged("OWNER_NAME", 0);
  if (owner.empty() || after > 1024) return {};
  auto [name, ignored] = tagged("NAME", after);
  if (name.empty() || bytes.find("<NAME>", after) > after + 32) return {};
  const std::string qualified = owner.empty() ? name : owner + "." + name;
  return std::u16string(qualified.begin(), qualified.end());
}

bool kexo_pump_scan::skip_to(std::int64_t end) {
  m_previous_end = end;
  m_stream.clear();
  if (m_stream.tell() < end) m_stream.seek(end);
  return true;
}

bool kexo_pump_scan::in_directory(std::int64_t pos) const {
  return m_directory && pos >= m_directory->first && pos < m_directory->second;
}

bool kexo_pump_scan::placed_elsewhere(std::int64_t pos, int kind) const {
  // Table and key descriptions come before the data or in the directory;
  // data descriptions only where a header places them.
  return m_headers_seen && m_data_seen && (kind == 2 || !in_directory(pos));
}

void kexo_pump_scan::mark_cut(bool inside_directory) {
  if (!m_cut) m_cut_in_directory = inside_directory;
  m_cut = true;
}

bool kexo_pump_scan::step() {
  const std::int64_t here = m_stream.tell();
  const std::int64_t header = next_header_from(here);
  std::int64_t pos = 0;
  if (!seek_to_symbols(m_stream, "<", pos, header)) {
    m_stream.clear();
    if (header < 0) {
      if (m_pending) lose_pending(fmt::format("no description stands at byte offset {}", m_pending->doc));
      return false;
    }
    take_segment_header(header);
    return true;
  }
  m_reader.set_scan_position(pos);
  // A description that a segment header places starts within a few bytes
  // of where it says; passing that place unmet, it is damaged.
  if (m_pending && pos - 1 > m_pending->doc + 8) {
    lose_pending(fmt::format("no description stands at byte offset {}", m_pending->doc));
    return true;
  }
  std::uint8_t after[look_ahead];
  std::size_t n = m_stream.read(after, look_ahead);
  m_stream.clear();
  text_form form = form_of(after, n);
  m_stream.seek(pos);
  if (form == text_form::none) return true;
  if (m_latest) m_latest->segment_ends.push_back(pos - 2);
  if (!has_rowset(after, n, form)) return true;
  const std::int64_t start = pos - (form == text_form::single_byte ? 5 : 6);
  std::int64_t end = 0;
  kexo_block_status status = kexo_block_status::truncated;
  std::optional<kexo_block_reader> block;
  if (find_end(form, end)) {
    m_reader.set_progress(end, m_reader.file_size());
    tk_trace(3, "XML start pos (stage 1): {}\n", pos);
    kexo_status_line(fmt::format("XML start pos (stage 1): {}\n", pos));
    block.emplace(start, end, m_stream);
    status = block->check();
  }
  if (status == kexo_block_status::truncated) {
    if (m_pending) {
      lose_pending(fmt::format("the dump ends at byte {} inside its description", m_stream.end()));
      mark_cut(false);
    } else {
      report_cut(start, visible_name(start, m_stream.end()));
    }
    return false;
  }
  std::optional<segment_header> segment;
  if (m_pending && pos - 1 >= m_pending->doc) segment = std::exchange(m_pending, std::nullopt);
  if (status != kexo_block_status::ok) {
    if (segment) {
      m_pending = segment;
      lose_pending("the chunk headers of its description are damaged");
      return true;
    }
    if (!placed_elsewhere(start, 1)) report_unreadable(start, end, "its chunk headers are damaged");
    return skip_to(end);
  }
  kexo_xml_block_text text(*block, m_reader.charset());
  kexo_parser parser(false);
  kexo_constraint_index_map keys;  // the file's only once the description is taken
  parser.set_constraint_indexes(&keys);
  std::u16string name = parser.parse_table_name(text);
  const int kind = parser.row_kind();
  if (segment && (name.empty() || kind != 2)) {
    m_pending = segment;
    lose_pending(parser.failure() ? "its description cannot be read: " + parser.failure()->message
                                  : std::string("its description is not a data description"));
    return true;
  }
  if (!segment && placed_elsewhere(start, kind)) {
    // Not where the dump's headers or its directory place descriptions:
    // either bytes of some row, never structure, or a data description
    // whose header is damaged, whose rows cannot be placed.
    tk_trace(3, "A description at {} lies where no header places one; not read", start);
    if (kind == 2 && !name.empty() && !in_directory(start))
      m_lost.push_back({parser.get_owner() + u"." + name,
                        fmt::format("no segment header places its data description at byte offset {} (the header is "
                                    "damaged), so its rows cannot be told from other bytes; they are not read",
                                    start),
                        start});
    return skip_to(end);
  }
  if (auto* file_keys = m_file.get_constraint_indexes())
    for (auto& [table, indexes] : keys)
      for (auto& index : indexes) (*file_keys)[table].push_back(index);
  m_file.add_relationships(parser.foreign_keys());
  for (const auto& [table, check] : parser.global_checks()) m_file.add_check(table, check);
  if (!name.empty()) {
    enter(name, parser.get_owner(), kind, start, end, segment);
  } else if (parser.failure()) {
    report_unreadable(start, end, parser.failure()->message);
  }
  m_previous_end = end;
  tk_trace(1, "open_datapump: start_pos={}, end_pos={}", start, end);
  m_stream.clear();
  if (m_stream.tell() < end) m_stream.seek(end);
  // The rows of an ordinary table are stepped over: nothing in them is
  // looked at for structure. The directory's rows are where its
  // descriptions are.
  if (segment && !in_directory(segment->data)) {
    if (segment->data_end > m_stream.end()) return false;
    m_stream.seek(std::min(segment->end, m_stream.end()));
  }
  return true;
}

void kexo_pump_scan::enter(const std::u16string& name, const std::u16string& owner, int kind, std::int64_t start,
                           std::int64_t end, const std::optional<segment_header>& segment) {
  const std::u16string qualified = owner + u"." + name;
  std::u16string key = name;
  auto same = m_tables.find(name);
  if (same != m_tables.end() && same->second.owner_name != qualified) key = qualified;
  table_info& info = m_tables[key];
  info.owner_name = qualified;
  if (key != name) info.name_in_dump = name;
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
    m_described.insert(qualified);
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
  if (segment) return take_data_segment(info, key, start, *segment);
  find_data_segment(info, start, end);
}

void kexo_pump_scan::take_data_segment(table_info& info, const std::u16string& key, std::int64_t start,
                                       const segment_header& h) {
  m_data_seen = true;
  if (h.data_end > m_stream.end()) {
    mark_cut(false);
    report_short(fmt::format("The dump ends at byte {} inside table {}: its rows run to byte {}; the rows "
                             "behind the end and every later table are missing.",
                             m_stream.end(), port::utf16_to_utf8(key), h.data_end),
                 key);
  }
  if (!m_stream.seek(h.data) || !kexo_is_pump_row_marker(m_stream.peek())) {
    m_stream.clear();
    info.rows_missing.push_back(
        fmt::format("no row begins at byte offset {}, where the header of its data segment "
                    "at byte offset {} puts its rows; they (bytes {} to {}) are not read",
                    h.data, h.at, h.data, h.data_end));
    // Inside the file: a cut dump's header may place the rows behind its end.
    if (!info.rows_missing_at) info.rows_missing_at = std::min(h.data, m_stream.end());
    return;
  }
  info.data_positions.push_back(start);
  info.data_starts.push_back(h.data);
  info.data_ends.push_back(h.data_end);
  tk_trace(1, ">>>> end_pos={}", h.data);
  m_latest = &info;
  // The directory is the job's master table: the one the header names, or
  // by the name an export gives it when the header names none.
  const std::u16string_view own_name = std::u16string_view(info.owner_name).substr(info.owner_name.find(u'.') + 1);
  const bool directory = m_job_table.empty() ? kexo_is_job_table_name(own_name) : info.owner_name == m_job_table;
  if (directory) m_directory = {h.data, h.data_end};
  if (directory && m_job_table.empty()) m_found_job = info.owner_name;
}

void kexo_pump_scan::report_short(const std::string& message, const std::u16string& table) {
  tk_trace(3, "{}", message);
  if (m_cut_reported) return;
  m_cut_reported = true;
  tk_exception e(message, tk_level::recoverable);
  e.at_byte(m_stream.end());  // each names where the dump ends
  if (!table.empty()) e.in_table(table);
  m_reader.report_scan_failure(e);
}

void kexo_pump_scan::report_unreadable(std::int64_t start, std::int64_t end, const std::string& why) {
  const std::u16string table = visible_name(start, end);
  tk_exception failure(
      table.empty()
          ? fmt::format(
                "The XML description at byte offset {} cannot be read: {}; the object it describes is not read.", start,
                why)
          : fmt::format("The XML description of {} at byte offset {} cannot be read: {}; that table is not read.",
                        port::utf16_to_utf8(table), start, why),
      tk_level::recoverable);
  failure.at_byte(start).in_table(table);
  m_reader.report_scan_failure(failure);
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
  m_data_seen = true;
  info.data_positions.push_back(start);
  info.data_starts.push_back(marker);
  info.data_ends.push_back(0);
  tk_trace(1, ">>>> end_pos={}", marker);
  m_latest = &info;
}

void kexo_pump_scan::report_cut(std::int64_t position, const std::u16string& table) {
  tk_trace(3, "The dump ends inside the XML description at {}", position);
  mark_cut(in_directory(position));
  report_short(
      fmt::format("{} The dump ends at byte {} inside the XML description {}that starts at byte offset {}; "
                  "{} is not read{}.",
                  kexo_text(KXM_CORRUPT_DUMP), m_stream.end(),
                  table.empty() ? "" : "of " + port::utf16_to_utf8(table) + " ", position,
                  table.empty() ? "the object it describes" : "that table",
                  in_directory(position) ? ", nor any table described behind it" : ", nor any table or rows behind it"),
      table);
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
    report_short(
        fmt::format("The dump holds no table: it ends at byte {}, cut short before its first table, or "
                    "is not a Data Pump export.",
                    m_stream.end()));
  } else if (!m_job_table.empty() && std::none_of(m_tables.begin(), m_tables.end(), [&](const auto& entry) {
               return entry.second.owner_name == m_job_table;
             })) {
    mark_cut(false);
    report_short(
        fmt::format("The dump is cut: it ends at byte {} without the export job's master table {}, which "
                    "an export writes last; the tables after byte {} are missing.",
                    m_stream.end(), port::utf16_to_utf8(m_job_table), m_previous_end));
  } else if (m_job_table.empty() && m_found_job.empty() && (m_block_size > 0 || m_headers_seen)) {
    // Every export writes its job's master table after the tables: a dump
    // of one file without it ends early, whatever its last table looks like.
    // (Only a file laid out as an export lays it out, in blocks or with its
    // data placed by segment headers, can be held to that.)
    mark_cut(false);
    report_short(
        fmt::format("The dump is cut: it ends at byte {} without an export job's master table, which an "
                    "export writes last; the tables after byte {} are missing.",
                    m_stream.end(), m_previous_end));
  }
  for (const lost_rows& lost : m_lost) {
    auto owner = std::find_if(m_tables.begin(), m_tables.end(), [&](const auto& entry) {
      return !lost.table.empty() && (entry.second.owner_name == lost.table || entry.first == lost.table);
    });
    if (owner != m_tables.end()) {
      owner->second.rows_missing.push_back(lost.why);
      if (!owner->second.rows_missing_at) owner->second.rows_missing_at = lost.at;
      continue;
    }
    m_reader.report_loss(tk_exception(lost.table.empty()
                                          ? fmt::format("Rows of a table whose name cannot be read: {}.", lost.why)
                                          : fmt::format("Rows of table {}, which the dump does not describe: {}.",
                                                        port::utf16_to_utf8(lost.table), lost.why),
                                      tk_level::recoverable)
                             .at_byte(lost.at)
                             .in_table(lost.table));
  }
  // Behind a cut lie the rows of every table not met yet; only a cut
  // inside the directory comes after all of them.
  if (m_cut && !m_cut_in_directory)
    for (auto& [key, info] : m_tables)
      if (info.data_starts.empty() && info.rows_missing.empty() && info.problem.empty()) {
        info.rows_missing.push_back(
            fmt::format("the dump ends at byte {} before any of its rows: whether it has rows, "
                        "and which, cannot be told",
                        m_stream.end()));
        info.rows_missing_at = m_stream.end();
      }
  // A table known only by the description of its data, in a dump that
  // describes its tables: most likely a damaged name, whose rows belong to
  // another table. The export's own tables are described so: its job's
  // master table, of whichever user ran it, and those of owner SYS.
  if (m_headers_seen && !m_described.empty())
    for (const auto& [key, info] : m_tables)
      if (!info.data_starts.empty() && !m_described.contains(info.owner_name) &&
          !info.owner_name.starts_with(u"SYS.") && info.owner_name != job_table())
        m_reader.report_loss(tk_exception(
            fmt::format("The dump holds rows for table {} but no table description of it; they are read by the "
                        "description of their data, and may belong to another table.",
                        port::utf16_to_utf8(info.owner_name)),
            tk_level::recoverable));
}
