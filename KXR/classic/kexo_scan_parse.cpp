// The classic scan's line readers: CREATE TABLE, INSERT INTO, CREATE INDEX
// and ALTER TABLE lines.
#include <fmt/format.h>
#include <strings.h>

#include "KXR/classic/kexo_scan.h"
#include "KXR/classic/kexo_sql.h"
#include "KXR/kexo_msg.h"
#include "KXR/kexo_reader.h"
#include "KXR/kexo_search.h"
#include "KXR/kexo_stream.h"
#include "KXR/kexo_table.h"
#include "KXR/values/kexo_charset.h"
#include "KXR/values/kexo_charset_names.h"
#include "TK/tk_log.h"

namespace {

// A definition line longer than this is not read (the table is named).
constexpr std::int64_t max_definition_bytes = 16 << 20;
// How much of an unreadable name a message shows.
constexpr std::size_t shown_name_bytes = 128;

// A name as a message can show it: zero bytes and control bytes escaped.
std::string shown_name(std::string_view name) {
  std::string out;
  for (char c : name.substr(0, shown_name_bytes)) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) out += fmt::format("\\x{:02X}", b);
    else out.push_back(c);
  }
  if (name.size() > shown_name_bytes) out += "...";
  return out;
}

// The words after CREATE TABLE up to the line end, for a line whose name
// cannot be found the usual way.
std::string first_word_on_line(kexo_stream& stream) {
  std::string word;
  while (word.size() < shown_name_bytes) {
    int c = stream.get();
    if (c < 0 || c == '\n' || c == '(' || (c == ' ' && !word.empty())) break;
    if (c != ' ') word.push_back(static_cast<char>(c));
  }
  stream.clear();
  return embellish_name(word, '"');
}

}  // namespace

std::string kexo_classic_scan::name_problem(const std::string& name, const std::u16string& wide) const {
  if (name.find('\0') != std::string::npos) return fmt::format("its name holds a zero byte (\"{}\")", shown_name(name));
  if (wide.find(u'\uFFFD') != std::u16string::npos)
    return fmt::format("its name is not valid text in the export's character set (\"{}\")", shown_name(name));
  return {};
}

void kexo_classic_scan::note_unreadable_table(std::int64_t line_start, const std::string& name,
                                              const std::string& problem) {
  std::string shown = shown_name(name.empty() ? std::string("?") : name);
  std::u16string key = table_name_to_wide(shown);
  for (int n = 2; m_tables.count(key); ++n) key = table_name_to_wide(fmt::format("{}#{}", shown, n));
  tk_trace(3, "Table '{}' at {} cannot be read: {}", shown, line_start, problem);
  note_name(key, key);  // a table of the same name stays qualified
  close_current(line_start);
  table_info& info = m_tables[key];
  info.start = line_start;
  info.problem = fmt::format("its definition at byte offset {}: {}", line_start, problem);
  m_current.clear();
  m_current_short.clear();
  m_columns.reset();
  m_columns_key.clear();
  m_unreadable_key = key;
  m_unreadable_name = name;
}

bool kexo_classic_scan::read_block_without_definition(std::int64_t line_start) {
  const std::string name = m_insert_name;
  const std::int64_t rows = walk_described_block(line_start);
  if (rows < 0) return false;
  const std::string rows_text = rows == 1 ? std::string("1 row") : fmt::format("{} rows", rows);
  auto unreadable = m_tables.find(m_unreadable_key);
  if (!m_unreadable_key.empty() && name == m_unreadable_name && unreadable != m_tables.end()) {
    m_reader.m_rows_not_read += rows;
    unreadable->second.problem += fmt::format("; the {} behind its INSERT line at byte offset {} {} not read",
                                              rows_text, line_start, rows == 1 ? "is" : "are");
    return true;
  }
  // A table the dump gives rows but no definition, as it writes a nested
  // table's storage table: read by its INSERT line and column description.
  // A name that is not valid text is named as unreadable.
  const std::u16string wide = table_name_to_wide(name);
  const bool usable = name_problem(name, wide).empty() && !name.empty();
  std::u16string key = usable ? wide : table_name_to_wide(shown_name(name));
  for (int n = 2; m_tables.count(key); ++n) key = table_name_to_wide(fmt::format("{}#{}", shown_name(name), n));
  tk_trace(3, "Table '{}' at {} has {} but no definition", shown_name(name), line_start, rows_text);
  note_name(key, key);
  table_info& info = m_tables[key];
  info.start = line_start;
  if (!usable) {
    m_reader.m_rows_not_read += rows;
    info.problem = fmt::format(
        "the dump holds no CREATE TABLE line for it, only its INSERT line at byte offset {}, "
        "and {}; the table and its {} are not converted",
        line_start, name_problem(name, wide), rows_text);
    return true;
  }
  if (key != wide) info.name_in_dump = wide;
  if (auto owner = m_nested_storage.find(wide); owner != m_nested_storage.end()) {
    info.nested_owner = owner->second.first;
    info.nested_column = owner->second.second;
  }
  info.described_only = true;
  info.data_positions.push_back(line_start);
  return true;
}

void kexo_classic_scan::parse_table_description(std::int64_t line_start) {
  tk_trace(2, "kexo_reader::parse_table_description({})", line_start);
  const std::int64_t after_words = m_stream.tell();
  std::string name = embellish_name(read_object_name(m_stream), '"');
  if (name.empty()) {
    m_stream.seek(after_words);
    name = first_word_on_line(m_stream);
  }
  tk_trace(3, "Read table '{}' at position {}\n", name, line_start);
  kexo_status_line(fmt::format("Read table '{}' at position {}\n", name, line_start));

  std::int64_t line_end = 0;
  m_stream.seek(after_words);
  if (!seek_to_symbols(m_stream, "\n", line_end)) {
    note_unreadable_table(
        line_start, name,
        fmt::format("the dump ends at byte {} inside table \"{}\"", m_reader.file_size(), shown_name(name)));
    m_cut_inside_table = true;
    m_stream.seek(m_stream.end());
    return;
  }
  if (line_end - line_start > max_definition_bytes) {
    note_unreadable_table(
        line_start, name,
        fmt::format("its line is {} bytes long, over the limit of {}", line_end - line_start, max_definition_bytes));
    m_stream.seek(line_end - 1);
    return;
  }
  m_stream.seek(line_start);
  if (read_object_name(m_stream).empty() || name.empty()) {
    m_stream.clear();
    note_unreadable_table(line_start, name, "its name and column list cannot be found on its line");
    m_stream.seek(line_end - 1);
    return;
  }
  const std::u16string short_name = table_name_to_wide(name);
  const std::string tablespace = find_tablespace(line_start, line_end);
  const std::string key8 = tablespace.empty() ? name : tablespace + "." + name;
  // The first table of a name is shown under it; a later one (another
  // schema's table, or a schema written twice) under a key of its own.
  std::u16string key = short_name;
  if (m_tables.count(key) || m_keys_of_name.count(short_name)) {
    key = distinct_key(short_name, table_name_to_wide(tablespace));
    tk_trace(3, "Database contians 2 or more tables with the same name {}; this one is {}", key8, tk_log_utf8(key));
  }
  if (std::string problem = name_problem(name, short_name); !problem.empty()) {
    // A name that is not valid text is still a table: it is read under the
    // name as decoded, and named. A zero byte ends a name, so such a one is not.
    if (name.find('\0') != std::string::npos) {
      note_unreadable_table(line_start, name, problem);
      m_stream.seek(line_end - 1);
      return;
    }
    m_reader.report_loss(
        tk_exception(
            fmt::format("Table \"{}\" at byte offset {}: its name is not valid text in the export's character set {}; "
                        "it is read under the name \"{}\"",
                        escaped_bytes(name, shown_name_bytes), line_start,
                        kexo_charset_label(m_reader.charset().ddl_id()), tk_log_utf8(key)),
            tk_level::recoverable)
            .at_byte(line_start)
            .in_table(key));
  }
  m_unreadable_key.clear();
  m_unreadable_name.clear();
  tk_wtrace(1, u"wstr_copy_tablename='{}', wstr_tablename='{}'", short_name, key);
  note_name(short_name, key);
  close_current(line_start);

  m_tables[key].start = line_start;
  if (key != short_name) m_tables[key].name_in_dump = short_name;
  m_owner_of[key] = m_owner;
  m_tablespace_of[key] = table_name_to_wide(tablespace);
  m_keys_of_name[short_name].push_back(key);
  m_latest_key[{m_owner, short_name}] = key;
  m_current = key;
  m_current_short = short_name;
  m_reader.set_progress(line_start, m_reader.file_size());
  tk_trace(2, "Table: {}", tk_log_utf8(key));
  note_nested_storage(line_start, line_end, key);
  read_table_columns(line_start, key);
  m_stream.seek(line_start);
}

void kexo_classic_scan::note_nested_storage(std::int64_t line_start, std::int64_t line_end, const std::u16string& key) {
  std::string line;
  m_stream.seek(line_start);
  m_stream.read_append(line, static_cast<std::size_t>(line_end - line_start));
  m_stream.clear();
  for (const auto& [column, storage] : kexo_nested_storage_clauses(line))
    m_nested_storage[table_name_to_wide(storage)] = {key, table_name_to_wide(column)};
}

std::string kexo_classic_scan::find_tablespace(std::int64_t line_start, std::int64_t line_end) {
  std::string tablespace;
  m_stream.seek(line_start);
  while (m_stream.tell() < line_end && !m_stream.fail()) {
    if (m_stream.read_word() != kexo_text(KXM_TABLESPACE)) continue;
    // The name must stand on the same line.
    while (m_stream.tell() < line_end && m_stream.peek() == ' ') m_stream.get();
    if (m_stream.tell() < line_end - 1) tablespace = embellish_name(m_stream.read_word(), '"');
    break;
  }
  m_stream.seek(line_start);
  return tablespace;
}

void kexo_classic_scan::note_name(const std::u16string& short_name, const std::u16string& key) {
  if (m_non_unique_names.count(short_name)) return;
  auto it = m_unique_names.find(short_name);
  if (it == m_unique_names.end()) {
    m_unique_names[short_name] = key;
    tk_trace(1, "inserted into map_unique_names");
  } else {
    m_non_unique_names[short_name] = key;
    m_unique_names.erase(it);
    tk_trace(1, "inserted into map_non_unique_names");
  }
}

bool kexo_classic_scan::parse_insert(std::int64_t line_start, std::u16string* found) {
  tk_trace(1, "kexo_reader::parse_insert({})", line_start);
  m_insert_name.clear();
  if (m_stream.read_word() != "INTO") return false;
  const std::string name = embellish_name(read_object_name(m_stream), '"');
  m_insert_name = name;
  tk_trace(2, "Table name='{}'", name);
  const std::u16string short_name = table_name_to_wide(name);
  const std::u16string key = key_of(short_name);
  if (key.empty()) {
    tk_trace(2, "Table '{}' was not found!", name);
    return false;
  }
  tk_wtrace(1, u"Got pair: '{}'->'{}'", short_name, key);
  m_tables[key].data_positions.push_back(line_start);
  *found = key;
  return true;
}

void kexo_classic_scan::parse_index(std::int64_t line_start, bool unique) {
  tk_trace(2, "kexo_reader::parse_index({},'{}',b_unique={})", line_start, "", unique ? 1 : 0);
  const std::int64_t section_start = m_stream.tell();
  m_stream.read_word();  // the index name
  if (strcasecmp(m_stream.read_word().c_str(), "ON") != 0) return;
  const std::string table = m_stream.read_word();
  if (!is_quoted(table)) return;
  const std::u16string short_name = table_name_to_wide(embellish_name(table, '"'));
  const std::u16string key = key_of(short_name);
  if (key.empty()) return;
  tk_wtrace(2, u"Read CREATE INDEX section at position: {}", line_start);
  auto it = m_tables.find(key);
  if (it == m_tables.end()) return;
  std::int64_t end = 0;
  if (!seek_to_symbols(m_stream, "\n", end)) end = 0;
  it->second.index_sections.push_back({section_start, end, unique});
  back_before_line_end(end);
}

// Leaves the stream on the line end that a line reader went past, so that
// the scan's search for the next line finds it: the line right after an
// INDEX or ALTER line is read like any other.
void kexo_classic_scan::back_before_line_end(std::int64_t end) {
  if (end > 0) m_stream.seek(end - 1);
}

bool kexo_classic_scan::parse_alter(std::int64_t line_start) {
  tk_trace(1, "kexo_reader::parse_alter");
  const std::u16string short_name = table_name_to_wide(embellish_name(m_stream.read_word(), '"'));
  const std::u16string key = key_of(short_name);
  if (key.empty()) return false;
  auto it = m_tables.find(key);
  if (it == m_tables.end()) return true;
  const std::int64_t section_start = m_stream.tell();
  tk_wtrace(3, u"Read ALTER section for table '{}' at position: {}\n", short_name, section_start);
  kexo_status_line(
      fmt::format("Read ALTER section for table '{}' at position: {}\n", tk_log_utf8(short_name), section_start));
  std::int64_t end = 0;
  if (!seek_to_symbols(m_stream, "\n", end)) {
    m_stream.seek(section_start);
    if (!seek_to_symbols(m_stream, std::string_view("\0", 1), end)) return true;
  }
  it->second.alter_sections.push_back({section_start, end});
  // The run creates no foreign keys, but a run that converts the dump's
  // statements names each one it leaves out: it is collected too.
  if (m_reader.m_collect_sql && adds_foreign_key(section_start)) {
    const std::size_t collected = m_reader.m_lst_statements.size();
    read_sql_object(m_stream, line_start, m_reader.m_lst_statements);
    if (m_reader.m_lst_statements.size() > collected) check_statement_text(line_start);
  }
  back_before_line_end(end);
  return true;
}

bool kexo_classic_scan::adds_foreign_key(std::int64_t clause_at) {
  m_stream.seek(clause_at);
  if (m_stream.read_word() != kexo_text(KXM_ADD)) return false;
  std::string word = m_stream.read_word();
  if (word == kexo_text(KXM_CONSTRAINT)) {
    m_stream.read_word();  // its name
    word = m_stream.read_word();
  }
  return word == kexo_text(KXM_FOREIGN);
}
