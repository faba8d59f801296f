// The classic scan's walk over a block of rows: the rows are stepped over by
// their framing, so no byte of row data is ever read as a line.
#include <algorithm>
#include <cctype>
#include <string_view>

#include <fmt/format.h>

#include "KXR/classic/kexo_scan.h"
#include "KXR/kexo_reader.h"
#include "KXR/kexo_reader_th.h"
#include "KXR/kexo_row_errors.h"
#include "KXR/kexo_search.h"
#include "KXR/kexo_stream.h"
#include "KXR/kexo_table.h"
#include "TK/tk_log.h"

namespace {

// An INSERT line longer than this is not one: it is not walked.
constexpr std::int64_t max_insert_line = 1 << 20;

// The quoted names of an INSERT line's column list, between its first "("
// and "VALUES (".
std::vector<std::string> insert_column_names(const std::string& line) {
  std::vector<std::string> names;
  std::size_t open = line.find('(');
  std::size_t values = line.rfind("VALUES (");
  if (open == std::string::npos || values == std::string::npos || values < open) return names;
  std::size_t pos = open;
  for (;;) {
    std::size_t first = line.find('"', pos);
    if (first == std::string::npos || first >= values) break;
    std::size_t last = line.find('"', first + 1);
    if (last == std::string::npos || last >= values) break;
    names.push_back(line.substr(first + 1, last - first - 1));
    pos = last + 1;
  }
  return names;
}

// The quoted column names of a whole INSERT line: INSERT INTO, the table's
// name, the list, "VALUES (", the line end. Empty for any other line.
std::vector<std::string> whole_insert_columns(const std::string& line) {
  if (!line.starts_with("INSERT INTO ") || !line.ends_with('\n')) return {};
  const std::string list = insert_column_list(line);
  if (list.empty()) return {};
  return insert_column_names("(" + list + ") VALUES (");
}

// The longest word that starts a section of a classic dump.
constexpr std::size_t max_section_word = 32;

// The words Oracle starts a section's line with. Those that name their
// object right behind the word (METRICST<name>, in the export's own
// character set) start a section whatever follows them.
constexpr std::string_view section_words[] = {"TABLE",
                                              "CREATE",
                                              "INSERT",
                                              "ENDTABLE",
                                              "ALTER",
                                              "COMMENT",
                                              "GRANT",
                                              "AUDIT",
                                              "DROP",
                                              "DELETE",
                                              "UPDATE",
                                              "SELECT",
                                              "TRUNCATE",
                                              "EXIT",
                                              "CONNECT",
                                              "ANALSTATS",
                                              "ANALCOMPUTE",
                                              "PROCACTION",
                                              "BEGINPROCOBJECT",
                                              "ENDPROCOBJECT",
                                              "BEGINTYPE",
                                              "ENDTYPE",
                                              "BEGINSYNONYM4TYPE",
                                              "ENDSYNONYM4TYPE"};
constexpr std::string_view named_section_prefix = "METRIC";

// `head`: the capitals and digits a line starts with; `next`: the byte
// after them (-1 at the dump's end).
bool starts_section(const std::string& head, int next) {
  if (head.starts_with(named_section_prefix)) return true;
  const bool word_ends = next < 0 || next == ' ' || next == '\n';
  for (std::string_view word : section_words)
    if (head == word && word_ends) return true;
  // A word of three or more capitals alone at the line's start: a section
  // this list does not name yet.
  const auto is_digit = [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)) != 0; };
  return head.size() >= 3 && word_ends && std::none_of(head.begin(), head.end(), is_digit);
}

// Collects what skip_field_description reads, for as long as it lives.
class described_by {
 public:
  described_by(kexo_reader_th& decoder, std::vector<kexo_reader_th::described_column>* out) : m_decoder(decoder) {
    m_decoder.m_described = out;
  }
  ~described_by() { m_decoder.m_described = nullptr; }
  described_by(const described_by&) = delete;
  described_by& operator=(const described_by&) = delete;

 private:
  kexo_reader_th& m_decoder;
};

// Restores the decoder's reading mode, whatever happens in the walk.
class frame_only_mode {
 public:
  explicit frame_only_mode(kexo_reader_th& decoder) : m_decoder(decoder) {
    m_decoder.m_frame_only = true;
    m_decoder.m_left_out = nullptr;
    m_decoder.forget_schema();
  }
  ~frame_only_mode() {
    m_decoder.m_frame_only = false;
    m_decoder.forget_schema();
  }
  frame_only_mode(const frame_only_mode&) = delete;
  frame_only_mode& operator=(const frame_only_mode&) = delete;

 private:
  kexo_reader_th& m_decoder;
};

}  // namespace

void kexo_classic_scan::read_table_columns(std::int64_t line_start, const std::u16string& key) {
  m_columns.reset();
  m_columns_key.clear();
  auto columns = std::make_unique<kexo_table>(nullptr, false, key, m_decoder.charset(), nullptr);
  try {
    if (!columns->read_columns(m_stream, line_start, m_reader.file_size())) return;
  } catch (const tk_exception& e) {
    // The table's set-up names the column; its rows cannot be walked.
    tk_trace(3, "The columns of table at {} cannot be read: {}", line_start, e.message);
    return;
  }
  m_decoder.reset();
  m_skip_blob_flag = m_decoder.m_skip_blob_flag;
  m_columns = std::move(columns);
  m_columns_key = key;
}

bool kexo_classic_scan::walk_rows(std::int64_t line_start, const std::u16string& key) {
  if (!m_columns || key != m_columns_key) {
    // The table's set-up names what is wrong with its definition; its rows
    // are framed by their own description.
    tk_trace(3,
             "The rows behind the INSERT line at {} are walked by their description: their table's columns "
             "are unknown",
             line_start);
    if (const std::int64_t rows = walk_described_block(line_start); rows >= 0) {
      if (!m_tables[key].described_only) m_reader.m_rows_not_read += rows;
      return true;
    }
    stop_scan(line_start, fmt::format("the columns of table \"{}\" cannot be read, and the rows behind its INSERT "
                                      "line cannot be stepped over by their own description",
                                      tk_log_utf8(key)));
    return false;
  }
  m_stream.seek(line_start);
  std::int64_t line_end = 0;
  if (!seek_to_symbols(m_stream, "\n", line_end) || line_end - line_start > max_insert_line) {
    m_stream.seek(line_start);
    m_cut_inside_table = true;  // the table's set-up names it
    stop_scan(line_start, {});
    return false;
  }
  std::string line;
  m_stream.seek(line_start);
  m_stream.read_append(line, static_cast<std::size_t>(line_end - line_start));
  std::vector<std::u16string> names;
  for (const std::string& name : insert_column_names(line)) names.push_back(m_reader.ddl_to_wide(name));
  if (!names.empty()) m_decoder.m_field_names = std::move(names);  // else the previous block's list
  std::int64_t rows = 0;
  try {
    rows = walk_block(line_end, m_columns->schema, &m_skip_blob_flag);
  } catch (const tk_exception& e) {
    tk_trace(3, "The rows behind the INSERT line at {} cannot be walked from byte {}: {}", line_start, m_stream.tell(),
             e.message);
    // Rows that run out of bytes: the dump ends inside this table, which
    // says so when it is read; a broken row the table names too.
    const bool cut = kexo_is_dump_end(e);
    if (cut) m_cut_inside_table = true;
    stop_scan(line_start, cut ? std::string()
                              : fmt::format("the rows of table \"{}\" behind the INSERT line there "
                                            "break",
                                            tk_log_utf8(key)));
    return false;
  }
  if (!block_end_proved()) {
    stop_scan(line_start, fmt::format("the {} rows of table \"{}\" behind the INSERT line there end where no "
                                      "section of the dump starts",
                                      rows, tk_log_utf8(key)));
    return false;
  }
  return true;
}

// From the column description: the rows, FF FF.
std::int64_t kexo_classic_scan::walk_block(std::int64_t desc_at, udb_schema& schema, std::int16_t* skip_blob_flag) {
  frame_only_mode mode(m_decoder);
  m_stream.seek(desc_at);
  m_decoder.m_skip_blob_flag = *skip_blob_flag;
  m_decoder.skip_field_description(m_stream, schema);
  *skip_blob_flag = m_decoder.m_skip_blob_flag;
  const std::int64_t end = m_reader.file_size();
  // The overall progress is told after every so many rows.
  constexpr std::int64_t rows_per_report = 4096;
  std::int64_t rows = 0;
  for (;;) {
    const std::int64_t framed = m_decoder.frame_rows(m_stream, schema, end, rows_per_report);
    rows += framed;
    if (framed < rows_per_report) break;
    m_reader.set_progress(m_stream.tell(), end);
  }
  tk_trace(2, "Walked {} rows up to {}", rows, m_stream.tell());
  return rows;
}

bool kexo_classic_scan::described_columns(std::int64_t desc_at, std::size_t expected, udb_schema* out) {
  std::vector<kexo_reader_th::described_column> described;
  {
    described_by collect(m_decoder, &described);
    udb_schema none(0);
    m_stream.seek(desc_at);
    m_decoder.reset();
    try {
      m_decoder.skip_field_description(m_stream, none);
    } catch (const tk_exception& e) {
      tk_trace(3, "The column description at {} cannot be read: {}", desc_at, e.message);
      return false;
    }
  }
  if (described.size() != expected) return false;
  for (std::size_t i = 0; i < described.size(); ++i) {
    const auto& d = described[i];
    const int oratype = t_orcale_ftd::native2oratype(d.type, d.charset_id);
    auto column = std::make_unique<t_orcale_ftd>(d.size, oratype, m_reader.ddl_to_wide(std::to_string(i + 1)),
                                                 t_orcale_ftd::ora2oletype(oratype, d.size, 0, 0, d.charset_id), false,
                                                 false, ole_variant());
    column->type_code = d.type;
    column->charset_id = d.charset_id;
    out->push_back(std::move(column));
  }
  return true;
}

std::int64_t kexo_classic_scan::walk_described_block(std::int64_t line_start) {
  m_stream.seek(line_start);
  std::int64_t line_end = 0;
  std::vector<std::string> names;
  if (seek_to_symbols(m_stream, "\n", line_end, line_start + max_insert_line)) {
    std::string line;
    m_stream.seek(line_start);
    m_stream.read_append(line, static_cast<std::size_t>(line_end - line_start));
    names = whole_insert_columns(line);
  }
  udb_schema schema(0);
  std::int64_t rows = -1;
  if (!names.empty() && described_columns(line_end, names.size(), &schema)) {
    std::vector<std::u16string> field_names;
    for (const auto& column : schema) field_names.push_back(column->name);
    m_decoder.m_field_names = std::move(field_names);
    m_decoder.reset();
    std::int16_t skip_blob_flag = m_decoder.m_skip_blob_flag;
    try {
      rows = walk_block(line_end, schema, &skip_blob_flag);
      if (!block_end_proved()) rows = -1;
    } catch (const tk_exception& e) {
      tk_trace(3, "The rows behind the INSERT line at {} cannot be walked by their description: {}", line_start,
               e.message);
      rows = -1;
    }
  }
  if (rows < 0) m_stream.seek(line_start);
  return rows;
}

bool kexo_classic_scan::block_end_proved() {
  std::uint8_t mark[2];
  if (!m_stream.read_exact(mark, 2) || mark[0] != 0xFF || mark[1] != 0xFF) return false;
  const std::int64_t after = m_stream.tell();
  if (m_stream.remaining() == 0) return true;
  if (m_stream.get() != '\n') return false;
  // A line that starts a section (after any empty lines), or the dump's end.
  int c = m_stream.get();
  while (c == '\n') c = m_stream.get();
  std::string head;
  for (; c >= 0 && head.size() < max_section_word; c = m_stream.get()) {
    if (!std::isupper(c) && !std::isdigit(c)) break;
    head.push_back(static_cast<char>(c));
  }
  const bool proved = (c < 0 && head.empty()) || starts_section(head, c);
  m_stream.seek(after);
  return proved;
}

void kexo_classic_scan::other_line(std::int64_t line_start) {
  m_stream.seek(line_start);
  const std::int64_t desc_at = rows_behind(line_start);
  if (desc_at >= 0) return step_over_damaged_block(line_start, desc_at, "its INSERT line cannot be read");
  m_stream.seek(line_start);
}

std::int64_t kexo_classic_scan::rows_behind(std::int64_t line_start) {
  if (!m_columns || m_columns_key != m_current || m_current.empty()) return -1;
  const std::uint16_t columns = static_cast<std::uint16_t>(m_columns->schema.size());
  // A column description: the column count, then the first column's type.
  auto description_at = [&](std::int64_t at) {
    static constexpr std::uint16_t types[] = {1,   2,   8,   12,  23,  24,  58,  69,  96,  100, 101,
                                              112, 113, 114, 121, 122, 123, 180, 181, 182, 183, 231};
    std::uint16_t count = 0, type = 0;
    if (!m_stream.seek(at) || !m_stream.read_u16le(count) || !m_stream.read_u16le(type)) return false;
    if (count != columns || count == 0) return false;
    for (std::uint16_t known : types)
      if (type == known) return true;
    return false;
  };
  std::int64_t result = -1;
  m_stream.seek(line_start);
  std::int64_t line_end = 0;
  const bool has_end = seek_to_symbols(m_stream, "\n", line_end, line_start + max_insert_line);
  if (description_at(line_start)) {
    result = line_start;  // the INSERT line's own line end is damaged away
  } else if (has_end) {
    std::string line;
    m_stream.seek(line_start);
    m_stream.read_append(line, static_cast<std::size_t>(std::min<std::int64_t>(line_end - line_start, 4096)));
    const bool insert_like = line.rfind("INSERT", 0) == 0 || (line.find(" INTO \"") != std::string::npos &&
                                                              line.find("VALUES (:") != std::string::npos);
    if (insert_like || description_at(line_end)) result = line_end;
  }
  m_stream.seek(line_start);
  return result;
}

void kexo_classic_scan::step_over_damaged_block(std::int64_t line_start, std::int64_t desc_at, const std::string& why) {
  const std::u16string key = m_current;
  std::vector<std::u16string> names;
  for (const auto& column : m_columns->schema) names.push_back(column->name);
  m_decoder.m_field_names = std::move(names);
  std::int64_t rows = -1;
  try {
    std::uint16_t count = 0;
    m_stream.seek(desc_at);
    if (m_stream.read_u16le(count) && count == m_columns->schema.size())
      rows = walk_block(desc_at, m_columns->schema, &m_skip_blob_flag);
  } catch (const tk_exception& e) {
    tk_trace(3, "The rows behind the damaged INSERT line at {} cannot be walked: {}", line_start, e.message);
    rows = -1;
  }
  if (rows < 0 || !block_end_proved()) {
    return stop_scan(line_start, fmt::format("in table \"{}\" a line there looks like an INSERT line but {}, and "
                                             "the rows behind it cannot be stepped over",
                                             tk_log_utf8(key), why));
  }
  m_reader.m_rows_not_read += rows;
  tk_exception loss(
      fmt::format("Table \"{}\": {} at byte offset {} {} not read: {}. The table is read after this damage; "
                  "the dump is read on from byte offset {}, where those rows end.",
                  tk_log_utf8(key), rows == 1 ? std::string("1 row") : fmt::format("{} rows", rows), line_start,
                  rows == 1 ? "is" : "are", why, m_stream.tell()),
      tk_level::recoverable);
  loss.at_byte(line_start).in_table(key);
  m_reader.report_loss(loss);
}

void kexo_classic_scan::stop_scan(std::int64_t at, const std::string& why) {
  m_stopped = true;
  if (!why.empty()) {
    m_reader.report_loss(
        tk_exception(
            fmt::format("The dump is read only up to byte offset {}: {}. No table after that point is read.", at, why),
            tk_level::recoverable)
            .at_byte(at));
  }
  m_stream.seek(m_stream.end());
}
