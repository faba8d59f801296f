// The classic dump scan: finds each table's sections, line by line.
#include "KXR/classic/kexo_scan.h"

#include <algorithm>
#include <list>

#include <fmt/format.h>

#include "KXR/classic/kexo_sql.h"
#include "KXR/kexo_msg.h"
#include "KXR/kexo_reader.h"
#include "KXR/kexo_reader_th.h"
#include "KXR/kexo_search.h"
#include "KXR/kexo_stream.h"
#include "KXR/kexo_table.h"
#include "KXR/values/kexo_charset.h"
#include "KXR/values/kexo_charset_names.h"
#include "TK/tk_log.h"

kexo_classic_scan::kexo_classic_scan(kexo_reader& reader, kexo_reader_th& decoder, kexo_stream& stream,
                                     kexo_table_map& tables)
    : m_decoder(decoder), m_reader(reader), m_stream(stream), m_tables(tables) {}

kexo_classic_scan::~kexo_classic_scan() = default;

void kexo_classic_scan::run() {
  tk_trace(2, "kexo_reader::find_ora_objects");
  m_reader.m_lst_statements.clear();
  tk_trace(1, "Right before the cycle");
  try {
    scan_lines();
  } catch (const tk_exception& e) {
    tk_trace(3, "Couldn't read dump file");
    m_reader.report_scan_failure(e);
  } catch (const std::exception&) {
    tk_trace(3, "Couldn't read dump file");
    m_reader.report_scan_failure(tk_exception(kexo_text(KXM_CORRUPT_DUMP), tk_level::ends_operation)
                                     .at_byte(std::min(m_stream.tell(), m_stream.end())));
  }
  tk_trace(1, "Right after the cycle");
  finish();
  report_early_end();
}

void kexo_classic_scan::scan_lines() {
  std::int64_t line_start = 0;
  while (!m_stream.fail() && m_stream.remaining() > 0) {
    if (!seek_to_symbols(m_stream, "\n", line_start)) break;
    m_reader.set_progress(line_start, m_reader.file_size());
    scan_line(line_start);
  }
}

void kexo_classic_scan::scan_line(std::int64_t line_start) {
  std::string token = m_stream.read_word();
  // A keyword counts only where it starts the line. Otherwise the search
  // for the next line starts over from this line's start, so that a line
  // after an empty one is not passed over with it.
  if (token.empty() || m_stream.tell() - line_start != static_cast<std::int64_t>(token.size()))
    return other_line(line_start);

  if (token == kexo_text(KXM_CONNECT)) return read_connect_line();
  if (token == "EXIT") {
    m_seen_end_mark = true;
    return;
  }
  if (token == "BEGINSYNONYM4TYPE") return skip_synonym_block(line_start);
  if (token == kexo_text(KXM_CREATE)) {
    const std::int64_t after_create = m_stream.tell();
    std::string word = m_stream.read_word();
    if (word == kexo_text(KXM_TABLE)) return parse_table_description(line_start);
    // A global temporary table is a table of the dump too, without rows.
    if (word == "GLOBAL" && m_stream.read_word() == "TEMPORARY" && m_stream.read_word() == kexo_text(KXM_TABLE))
      return parse_table_description(line_start);
    bool unique = word == kexo_text(KXM_UNIQUE);
    if (unique) word = m_stream.read_word();
    if (word == kexo_text(KXM_INDEX)) return parse_index(line_start, unique);
    m_stream.seek(after_create);
  } else if (token == kexo_text(KXM_TABLE)) {
    return read_table_end_line(line_start);
  } else if (token == kexo_text(KXM_ALTER)) {
    token = m_stream.read_word();
    if (token == kexo_text(KXM_TABLE) && parse_alter(line_start)) return;
  } else if (token == kexo_text(KXM_INSERT)) {
    return read_insert_line(line_start);
  } else if (!is_sql_verb(token)) {
    return other_line(line_start);
  }
  // A statement's text is stepped over whole, kept or not, so that none of
  // its lines is read as a line of the dump.
  if (!is_sql_verb(token)) return;
  if (m_reader.m_collect_sql) {
    const std::size_t collected = m_reader.m_lst_statements.size();
    read_sql_object(m_stream, line_start, m_reader.m_lst_statements);
    if (m_reader.m_lst_statements.size() > collected) check_statement_text(line_start);
  } else {
    std::list<std::string> not_kept;
    read_sql_object(m_stream, line_start, not_kept);
    if (!not_kept.empty()) count_statement_not_collected(not_kept.front());
  }
}

void kexo_classic_scan::count_statement_not_collected(std::string_view statement) {
  const std::string kind = statement_kind(statement);
  auto& kinds = m_reader.m_statements_not_collected;
  auto found = std::find_if(kinds.begin(), kinds.end(), [&](const auto& counted) { return counted.first == kind; });
  if (found == kinds.end()) kinds.emplace_back(kind, 1);
  else ++found->second;
}

// CONNECT <user> starts the next schema's objects; "CONNECT BY" starts a
// line of a query, not a schema.
void kexo_classic_scan::read_connect_line() {
  const std::int64_t after_keyword = m_stream.tell();
  if (m_stream.peek() != ' ') return;
  std::string user = m_stream.read_word();
  if (user.empty() || user == "BY" || m_stream.peek() != '\n') {
    m_stream.seek(after_keyword);
    return;
  }
  tk_trace(1, "Got __CONNECT at {}", after_keyword);
  m_owner = table_name_to_wide(embellish_name(user, '"'));
}

void kexo_classic_scan::read_insert_line(std::int64_t line_start) {
  tk_trace(2, "Reading table. Found INSERT at pos: {}", line_start);
  std::u16string key;
  if (!parse_insert(line_start, &key)) {
    // An INSERT line that does not name a table the dump describes: where
    // the open table still waits for its rows and its column description
    // stands behind the line, it is that table's line, damaged; else a table
    // with no definition of its own (a nested table's storage table).
    const std::int64_t desc_at = rows_behind(line_start);
    const auto open = m_tables.find(m_current);
    const bool open_waits = open != m_tables.end() && open->second.data_positions.empty();
    if (!(desc_at >= 0 && open_waits) && read_block_without_definition(line_start)) return;
    const std::string why =
        m_insert_name.empty()
            ? std::string("its INSERT line cannot be read")
            : fmt::format("the INSERT line there names table \"{}\", which the dump describes nowhere before it",
                          tk_log_utf8(table_name_to_wide(m_insert_name)));
    if (desc_at >= 0) return step_over_damaged_block(line_start, desc_at, why);
    return stop_scan(line_start, fmt::format("the INSERT line there names no table the dump describes before it, "
                                             "so its rows cannot be stepped over"));
  }
  walk_rows(line_start, key);
}

void kexo_classic_scan::skip_synonym_block(std::int64_t line_start) {
  tk_trace(1, "Got BEGINSYNONYM4TYPE at {}", line_start);
  std::int64_t pos = 0;
  seek_to_symbols(m_stream, "ENDSYNONYM4TYPE", pos);
}

void kexo_classic_scan::read_table_end_line(std::int64_t line_start) {
  tk_trace(1, "Got __TABLE at {}", line_start);
  const std::int64_t after_keyword = m_stream.tell();
  m_stream.read_word();
  const std::int64_t after_name = m_stream.tell();
  if (m_stream.peek() != '\n') {
    m_stream.seek(after_keyword);
    return;
  }
  if (!m_current.empty() && m_tables.count(m_current)) {
    tk_wtrace(2, u"Store end pos. for previous table '{}': {}", m_current, line_start);
    m_tables[m_current].end = line_start;
  }
  m_current.clear();
  m_current_short.clear();
  m_unreadable_key.clear();
  m_unreadable_name.clear();
  m_stream.seek(after_name);
}

// A dump without its end mark was cut; when the cut lies inside a table,
// that table names it, else it is named here.
void kexo_classic_scan::report_early_end() {
  if (m_seen_end_mark || m_cut_inside_table || m_stopped || m_reader.get_progress() < 0) return;
  std::string last;
  std::int64_t last_start = -1;
  for (const auto& [key, info] : m_tables)
    if (info.start > last_start) last_start = info.start, last = tk_log_utf8(key);
  std::string message =
      last.empty()
          ? fmt::format("The dump ends at byte {} before its end mark: tables may be missing.", m_reader.file_size())
          : fmt::format(
                "The dump ends at byte {} before its end mark, after table \"{}\": tables that "
                "followed it are missing.",
                m_reader.file_size(), last);
  m_reader.report_loss(tk_exception(message, tk_level::recoverable));
}

void kexo_classic_scan::finish() {
  m_stream.clear();
  const std::int64_t size = m_reader.file_size();
  if (!m_tables.empty() && !m_current.empty() && m_tables.count(m_current)) m_tables[m_current].end = size;
  // A table whose section was never closed reaches the end of the dump;
  // with an end of 0 its rows could not be read.
  for (auto& [key, info] : m_tables) {
    if (info.end == 0) info.end = size;
  }
  for (const auto& [short_name, key] : m_unique_names) {
    auto it = m_tables.find(key);
    if (it == m_tables.end() || key == short_name || m_tables.count(short_name)) continue;
    table_info info = std::move(it->second);
    m_tables.erase(it);
    m_tables[short_name] = std::move(info);
  }
}

// A statement is run as it is decoded; text that is not valid in the
// export's set is named, so that a changed statement is not run in silence.
void kexo_classic_scan::check_statement_text(std::int64_t line_start) {
  const std::u16string text = m_reader.ddl_to_wide(m_reader.m_lst_statements.back());
  if (text.find(u'\uFFFD') == std::u16string::npos) return;
  std::string first_line = tk_log_utf8(text.substr(0, text.find(u'\n')));
  m_reader.report_loss(
      tk_exception(
          fmt::format(
              "The statement at byte offset {} is not valid text in the export's character set {}; it is read as "
              "\"{}\"",
              line_start, kexo_charset_label(m_reader.charset().ddl_id()), first_line),
          tk_level::recoverable)
          .at_byte(line_start));
}

std::u16string kexo_classic_scan::table_name_to_wide(const std::string& name) const {
  return m_reader.ddl_to_wide(name);
}

std::u16string kexo_classic_scan::key_of(const std::u16string& short_name) const {
  auto it = m_unique_names.find(short_name);
  if (it != m_unique_names.end()) return it->second;
  // A name shared by several tables: the lines of a table stand in its
  // own section, so they belong to the table whose section is open; the
  // lines after the tables (foreign keys) follow each schema's tables, so
  // they belong to the latest table of that name in the schema.
  if (!m_current.empty() && m_current_short == short_name) return m_current;
  auto latest = m_latest_key.find({m_owner, short_name});
  if (latest != m_latest_key.end()) return latest->second;
  return {};
}

std::u16string kexo_classic_scan::distinct_key(const std::u16string& short_name, const std::u16string& tablespace) {
  const std::vector<std::u16string>& earlier = m_keys_of_name[short_name];
  // True when `mine` is known and no earlier table of the name has it.
  auto tells_apart = [&](const std::map<std::u16string, std::u16string>& of, const std::u16string& mine) {
    if (mine.empty()) return false;
    for (const auto& key : earlier) {
      auto it = of.find(key);
      if (it != of.end() && it->second == mine) return false;
    }
    return true;
  };
  if (tells_apart(m_owner_of, m_owner) && !m_tables.count(m_owner + u"." + short_name))
    return m_owner + u"." + short_name;
  if (tells_apart(m_tablespace_of, tablespace) && !m_tables.count(tablespace + u"." + short_name))
    return tablespace + u"." + short_name;
  for (int n = 2;; ++n) {
    std::u16string numbered = short_name + u"." + table_name_to_wide(std::to_string(n));
    if (!m_tables.count(numbered)) return numbered;
  }
}

void kexo_classic_scan::close_current(std::int64_t end) {
  if (!m_current.empty() && m_tables.count(m_current)) m_tables[m_current].end = end;
}
