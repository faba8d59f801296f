// The classic scan's line readers: CREATE TABLE, INSERT INTO, CREATE INDEX
// and ALTER TABLE lines.
#include <strings.h>

#include "KXR/kexo_msg.h"
#include "KXR/kexo_reader.h"
#include "KXR/kexo_scan.h"
#include "KXR/kexo_search.h"
#include "KXR/kexo_stream.h"
#include "TK/tk_log.h"

// Expects the stream just before the table's name. The line end is found first because it bounds
// the search for the tablespace, which is needed to build the key.
void kexo_classic_scan::parse_table_description(std::int64_t line_start) {
  tk_trace(2, "kexo_reader::parse_table_description({})", line_start);
  const std::string name = embellish_name(read_object_name(m_stream), '"');
  if (name.empty()) return;
  tk_trace(3, "Read table '{}' at position {}\n", name, line_start);
  kexo_status_line(fmt::format("Read table '{}' at position {}\n", name, line_start));

  std::int64_t line_end = 0;
  if (!seek_to_symbols(m_stream, "\n", line_end)) {
    tk_trace(3, "The definition of table '{}' has no line end: the dump ends inside it", name);
    return;
  }
  const std::string tablespace = find_tablespace(line_start, line_end);
  // Table EMP in tablespace USERS gets the key USERS.EMP; without a tablespace it is EMP.
  const std::string key8 = tablespace.empty() ? name : tablespace + "." + name;
  const std::u16string short_name = table_name_to_wide(name);
  const std::u16string key = table_name_to_wide(key8);
  tk_wtrace(1, u"wstr_copy_tablename='{}', wstr_tablename='{}'", short_name, key);
  // Noted before the check for a known key, so a repeated name counts as a duplicate even when it
  // adds no entry to the map.
  note_name(short_name, key);
  close_current(line_start);

  // The first table with a key keeps its entry. A later one with the same key adds nothing and
  // leaves no section open.
  if (!m_tables.count(key)) {
    m_tables[key].start = line_start;
    m_current = key;
    m_current_short = short_name;
    m_reader.set_progress(line_start, m_reader.file_size());
    tk_trace(2, "Table: {}", key8);
  } else {
    tk_trace(3, "Database contians 2 or more tables with the same name {}", key8);
    m_current.clear();
    m_current_short.clear();
  }
  m_stream.clear();
  m_stream.seek(line_start);
}

// Reads the line word by word until the keyword turns up, and returns an empty string when it does
// not. The stream is put back at the line's start either way, with any failure cleared.
std::string kexo_classic_scan::find_tablespace(std::int64_t line_start, std::int64_t line_end) {
  std::string tablespace;
  m_stream.seek(line_start);
  while (m_stream.tell() < line_end && !m_stream.fail()) {
    if (m_stream.read_word() != kexo_text(KXM_TABLESPACE)) continue;
    // The name must stand on the same line.
    while (m_stream.tell() < line_end && m_stream.peek() == ' ') m_stream.get();
    // line_end lies one past the newline. With the newline at 99 and line_end 100, a position of
    // 99 means nothing follows the keyword, and the name stays empty.
    if (m_stream.tell() < line_end - 1) tablespace = embellish_name(m_stream.read_word(), '"');
    break;
  }
  m_stream.clear();
  m_stream.seek(line_start);
  return tablespace;
}

// Keeps a short name in at most one of the two maps. EMP seen first as A.EMP goes into the unique
// map; seen again as B.EMP it moves to the other one, and from then on it is no longer unique.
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

bool kexo_classic_scan::parse_insert(std::int64_t line_start) {
  tk_trace(1, "kexo_reader::parse_insert({})", line_start);
  if (m_stream.read_word() != "INTO") return false;
  const std::string name = embellish_name(read_object_name(m_stream), '"');
  tk_trace(2, "Table name='{}'", name);
  const std::u16string short_name = table_name_to_wide(name);
  const std::u16string key = key_of(short_name);
  if (key.empty()) {
    tk_trace(2, "Table '{}' was not found!", name);
    return false;
  }
  tk_wtrace(1, u"Got pair: '{}'->'{}'", short_name, key);
  // A table may have several INSERT lines; their starts are kept in the order the scan meets them.
  m_tables[key].data_positions.push_back(line_start);
  return true;
}

void kexo_classic_scan::parse_index(std::int64_t line_start, bool unique) {
  tk_trace(2, "kexo_reader::parse_index({},'{}',b_unique={})", line_start, "", unique ? 1 : 0);
  // Taken before the index name is read, so the recorded section runs from that name to just past
  // the line end.
  const std::int64_t section_start = m_stream.tell();
  m_stream.read_word();  // the index name
  if (strcasecmp(m_stream.read_word().c_str(), "ON") != 0) return;
  const std::string table = m_stream.read_word();
  // Only a quoted table name is accepted; a line with any other word here is passed over.
  if (!is_quoted(table)) return;
  const std::u16string short_name = table_name_to_wide(embellish_name(table, '"'));
  const std::u16string key = key_of(short_name);
  if (key.empty()) return;
  tk_wtrace(2, u"Read CREATE INDEX section at position: {}", line_start);
  auto it = m_tables.find(key);
  if (it == m_tables.end()) return;
  std::int64_t end = 0;
  // Without a line end the section is still recorded, with 0 as its end, and the stream is not
  // moved back.
  if (!seek_to_symbols(m_stream, "\n", end)) end = 0;
  it->second.index_sections.push_back({section_start, end, unique});
  back_before_line_end(end);
}

// Leaves the stream on the line end that a line reader went past, so that
// the scan's search for the next line finds it: the line right after an
// INDEX or ALTER line is read like any other.
void kexo_classic_scan::back_before_line_end(std::int64_t end) {
  // With the newline at 499, end is 500 and the stream goes to 499. An end of 0 means that none
  // was found.
  if (end > 0) m_stream.seek(end - 1);
}

// False only when no key can be told for the name. A table absent from the map, or a section
// without an end, gives true with nothing recorded.
bool kexo_classic_scan::parse_alter() {
  tk_trace(1, "kexo_reader::parse_alter");
  const std::u16string short_name = table_name_to_wide(embellish_name(m_stream.read_word(), '"'));
  const std::u16string key = key_of(short_name);
  if (key.empty()) return false;
  auto it = m_tables.find(key);
  if (it == m_tables.end()) return true;
  const std::int64_t section_start = m_stream.tell();
  tk_wtrace(3, u"Read ALTER section for table '{}' at position: {}\n", short_name, section_start);
  kexo_status_line(fmt::format("Read ALTER section for table '{}' at position: {}\n",
                          tk_log_utf8(short_name), section_start));
  std::int64_t end = 0;
  if (!seek_to_symbols(m_stream, "\n", end)) {
    // The search for a newline moved the stream, so the second search, for a zero byte as the end,
    // must start again from the section.
    m_stream.seek(section_start);
    // The length is given because a view made from the literal alone would stop at the zero byte
    // and be empty.
    if (!seek_to_symbols(m_stream, std::string_view("\0", 1), end)) return true;
  }
  it->second.alter_sections.push_back({section_start, end});
  back_before_line_end(end);
  return true;
}
