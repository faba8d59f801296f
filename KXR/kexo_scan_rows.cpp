// The classic scan's walk over a block of rows: the rows are stepped over by
// their framing, so no byte of row data is ever read as a line.
#include <fmt/format.h>

#include "KXR/kexo_msg.h"
#include "KXR/kexo_reader.h"
#include "KXR/kexo_reader_th.h"
#include "KXR/kexo_row_errors.h"
#include "KXR/kexo_scan.h"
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
    tk_trace(3, "The rows behind the INSERT line at {} cannot be walked: their table's columns are unknown",
             line_start);
    return false;
  }
  m_stream.seek(line_start);
  std::int64_t line_end = 0;
  if (!seek_to_symbols(m_stream, "\n", line_end) || line_end - line_start > max_insert_line) {
    m_stream.seek(line_start);
    m_cut_inside_table = true;  // the table's set-up names it
    return false;
  }
  std::string line;
  m_stream.seek(line_start);
  m_stream.read_append(line, static_cast<std::size_t>(line_end - line_start));
  std::vector<std::u16string> names;
  for (const std::string& name : insert_column_names(line)) names.push_back(m_reader.ddl_to_wide(name));
  if (!names.empty()) m_decoder.m_field_names = std::move(names);  // else the previous block's list
  try {
    walk_block(line_end);
    return true;
  } catch (const tk_exception& e) {
    tk_trace(3, "The rows behind the INSERT line at {} cannot be walked from byte {}: {}", line_start,
             m_stream.tell(), e.message);
    // Rows that run out of bytes: the dump ends inside this table, which
    // says so when it is read.
    if (e.message.rfind(kexo_text(KXM_EOF_REACHED), 0) == 0) m_cut_inside_table = true;
    m_stream.clear();
    if (m_stream.tell() < line_end) m_stream.seek(line_end);
    return false;
  }
}

// From the end of the INSERT line: the column description, the rows, FF FF.
void kexo_classic_scan::walk_block(std::int64_t line_end) {
  frame_only_mode mode(m_decoder);
  m_stream.seek(line_end);
  m_decoder.m_skip_blob_flag = m_skip_blob_flag;
  m_decoder.skip_field_description(m_stream, m_columns->schema);
  m_skip_blob_flag = m_decoder.m_skip_blob_flag;
  const std::int64_t end = m_reader.file_size();
  // The overall progress is told after every so many rows.
  constexpr std::int64_t rows_per_report = 4096;
  std::int64_t rows = 0;
  for (;;) {
    const std::int64_t framed = m_decoder.frame_rows(m_stream, m_columns->schema, end, rows_per_report);
    rows += framed;
    if (framed < rows_per_report) break;
    m_reader.set_progress(m_stream.tell(), end);
  }
  tk_trace(2, "Walked {} rows up to {}", rows, m_stream.tell());
  m_stream.skip(2);  // FF FF; the scan goes on with the line after it
}
