// kexo_table: indexes, primary and foreign keys, and column defaults of a
// classic table, from its CREATE INDEX and ALTER TABLE sections.
#include <fmt/format.h>
#include <strings.h>

#include <algorithm>
#include <cctype>

#include "KXR/kexo_column_default.h"
#include "KXR/kexo_file.h"
#include "KXR/kexo_msg.h"
#include "KXR/kexo_search.h"
#include "KXR/kexo_stream.h"
#include "KXR/kexo_table.h"
#include "TK/tk_log.h"
#include "port/sys/codepage.h"

namespace {

// Longest parenthesised column list read: far beyond any real index.
constexpr std::size_t max_list_bytes = 64 * 1024;

std::string without_chars(std::string_view text, std::string_view drop) {
  std::string out;
  for (char c : text)
    if (drop.find(c) == std::string_view::npos) out.push_back(c);
  return out;
}

std::vector<std::string> split_commas(const std::string& text) {
  std::vector<std::string> pieces(1);
  for (char c : text) {
    if (c == ',') {
      pieces.emplace_back();
    } else {
      pieces.back().push_back(c);
    }
  }
  return pieces;
}

// Reads a word only while the section lasts.
std::string word_before(kexo_stream& stream, std::int64_t limit) {
  if (stream.tell() >= limit) return {};
  return stream.read_word();
}

}  // namespace

std::string kexo_table::get_index_fields(std::int64_t limit) {
  int c = m_stream->get();
  while (c == ' ' || c == '\t') c = m_stream->get();
  if (c < 0 || m_stream->tell() > limit) return {};
  if (c != '(') return word_before(*m_stream, limit);
  std::string list;
  while (list.size() < max_list_bytes && m_stream->tell() < limit) {
    c = m_stream->get();
    if (c < 0 || c == '(') return {};
    list.push_back(static_cast<char>(c));
    if (c == ')') return list;
  }
  return {};
}

void kexo_table::get_field_list(std::int64_t limit, std::vector<std::u16string>& out) {
  out.clear();
  std::string list = without_chars(trim_blanks(get_index_fields(limit)), "()\"");
  for (const std::string& piece : split_commas(list)) out.push_back(dump_text(trim_blanks(piece)));
}

bool kexo_table::parse_indexes(const std::vector<index_section>& sections) {
  const std::int64_t saved = m_stream->tell();
  bool ok = true;
  for (const index_section& section : sections) {
    // A line without its end is the dump's last: its index is read as far
    // as the dump goes, and kept when its column list is whole.
    const bool whole_line = section.end > section.start;
    const std::int64_t limit = whole_line ? section.end : m_stream->end();
    m_stream->clear();  // a read that met the dump's end
    m_stream->seek(section.start);
    std::string index_name = word_before(*m_stream, limit);
    word_before(*m_stream, limit);  // ON
    word_before(*m_stream, limit);  // the table
    const std::string fields = get_index_fields(limit);
    std::string list = without_chars(trim_blanks(fields), "()\"");
    const std::u16string index_wide = ddl_text(without_chars(index_name, "\""), section.start, "index name");
    const std::string index_text = port::utf16_to_utf8(index_wide);
    if (!whole_line && (fields.empty() || fields.back() != ')')) {
      ok = false;
      m_set_up_losses
          .emplace_back(fmt::format("Table \"{}\": index \"{}\" is left out: the dump ends at byte {} "
                                    "inside its CREATE INDEX line, before its column list is whole",
                                    port::utf16_to_utf8(name), index_text, m_stream->end()),
                        tk_level::recoverable)
          .at_byte(m_stream->end())
          .in_table(name);
      continue;
    }
    auto leave_out = [&] {
      m_set_up_losses
          .emplace_back(fmt::format("Table \"{}\": index \"{}\" is left out: it is built on an "
                                    "expression or a descending column, which the reader does not read",
                                    port::utf16_to_utf8(name), index_text),
                        tk_level::recoverable)
          .at_byte(section.start)
          .in_table(name);
    };
    if (list.empty()) {  // an index on an expression
      leave_out();
      continue;
    }
    std::vector<std::u16string> columns;
    bool all_found = true;
    for (const std::string& piece : split_commas(list)) {
      std::u16string column = dump_text(trim_blanks(piece));
      bool found = std::any_of(schema.begin(), schema.end(), [&](const auto& f) { return f->name == column; });
      all_found = all_found && found;
      columns.push_back(std::move(column));
    }
    if (!all_found) {  // a descending column or an expression
      leave_out();
      continue;
    }
    indexes.push_back(udb_index(index_wide, section.unique, false, columns));
  }
  m_stream->clear();
  m_stream->seek(saved);
  return ok;
}

bool kexo_table::parse_alters(const std::vector<alter_section>& sections) {
  tk_trace(2, "kexo_table::parse_alters");
  const std::int64_t saved = m_stream->tell();
  udb_relationships foreign_keys;
  bool ok = true;
  try {
    for (const alter_section& section : sections) {
      m_stream->seek(section.start);
      while (!m_stream->fail() && m_stream->tell() < section.end) {
        std::string word = m_stream->read_word();
        if (word == kexo_text(KXM_ADD)) {
          parse_add_constraint(section.end, foreign_keys);
        } else if (word == kexo_text(KXM_MODIFY) && m_stream->read_word() == kexo_text(KXM_DEFAULT)) {
          // The clause's text follows the line: it may reach to the end of
          // the table's section, or of the dump for a section outside it.
          parse_default_clause(section.start < m_end_pos ? m_end_pos : m_stream->end());
        }
      }
    }
    m_database->create_relationships(foreign_keys);
  } catch (const std::exception& e) {
    // What was read before stays; the rest is named as lost.
    tk_trace(2, "kexo_table::parse_alters failed: {}", e.what());
    ok = false;
    const std::int64_t at = sections.empty() ? m_end_pos : sections.front().start;
    m_set_up_losses
        .emplace_back(fmt::format("Table \"{}\": its ALTER TABLE statements from byte offset {} cannot all be read "
                                  "({}); the keys and defaults they hold may be missing",
                                  port::utf16_to_utf8(name), at, e.what()),
                      tk_level::recoverable)
        .at_byte(at)
        .in_table(name);
  }
  m_stream->seek(saved);
  return ok;
}

void kexo_table::set_default(t_ftd& column, std::string_view text) const {
  const auto read = kexo_read_default(text);
  column.default_is_expression = read && read->expression;
  // DEFAULT NULL is no default at all.
  if (!read) {
    column.default_value = ole_variant();
    return;
  }
  column.default_value = ole_variant(dump_text(read->value));
  tk_trace(2, "Got def.value: '{}' for field {}", read->value, port::utf16_to_utf8(column.name));
}

void kexo_table::parse_default_clause(std::int64_t limit) {
  std::uint8_t head[3];
  if (!m_stream->read_exact(head, 3) || head[0] != '\n') return;
  const std::int64_t length = head[1] | head[2] << 8;
  if (m_stream->tell() + length > limit) {
    tk_trace(3, "A default clause at {} runs past its section: left out", m_stream->tell());
    m_set_up_losses
        .emplace_back(fmt::format("Table \"{}\": the default clause at byte offset {} is left out: its "
                                  "length runs past the table's section",
                                  port::utf16_to_utf8(name), m_stream->tell()),
                      tk_level::recoverable)
        .at_byte(m_stream->tell())
        .in_table(name);
    return;
  }
  const std::int64_t at = m_stream->tell();
  std::string bytes;
  m_stream->read_append(bytes, static_cast<std::size_t>(length));
  auto unreadable = [&] {
    m_set_up_losses
        .emplace_back(fmt::format("Table \"{}\": the default clause at byte offset {} is left out: it "
                                  "names no column and default",
                                  port::utf16_to_utf8(name), at),
                      tk_level::recoverable)
        .at_byte(at)
        .in_table(name);
  };
  std::string_view text(bytes.c_str());
  std::size_t open = text.find('(');
  if (open == std::string_view::npos) return unreadable();
  // ("C" DEFAULT value ): the column is the quoted name, so a name that
  // holds the word (DEFAULT_VIEW_FLAG) is not cut at it; the value runs to
  // the last ")", blanks before it dropped.
  text = text.substr(open + 1);
  text.remove_prefix(std::min(text.size(), text.find_first_not_of(" \t")));
  std::string column;
  if (!text.empty() && text.front() == '"') {
    std::size_t close = text.find('"', 1);
    if (close == std::string_view::npos) return unreadable();
    column = std::string(text.substr(1, close - 1));
    text = text.substr(close + 1);
  } else {
    std::size_t blank = text.find_first_of(" \t");
    if (blank == std::string_view::npos) return unreadable();
    column = std::string(text.substr(0, blank));
    text = text.substr(blank);
  }
  text.remove_prefix(std::min(text.size(), text.find_first_not_of(" \t")));
  const std::string_view keyword = kexo_text(KXM_DEFAULT);
  if (text.substr(0, keyword.size()) != keyword) return unreadable();
  text = text.substr(keyword.size());
  if (std::size_t close = text.rfind(')'); close != std::string_view::npos) text = text.substr(0, close);
  const std::size_t value_in_text = std::min(text.size(), text.find_first_not_of(" \t"));
  ddl_text(text.substr(value_in_text), at + (text.data() - bytes.data()) + static_cast<std::int64_t>(value_in_text),
           "default");  // named when it is not valid text
  int index = schema.get_field_idx(dump_text(column));
  if (index < 0) {
    // A column left out of the table was named already.
    if (m_left_out.get_field_idx(dump_text(column)) >= 0) return;
    m_set_up_losses
        .emplace_back(fmt::format("Table \"{}\": the default of column \"{}\" is left out: the table "
                                  "has no such column",
                                  port::utf16_to_utf8(name), port::utf16_to_utf8(dump_text(column))),
                      tk_level::recoverable)
        .at_byte(at)
        .in_table(name);
    return;
  }
  set_default(*schema[index], text);
}

void kexo_table::add_key(const udb_index& key) {
  if (key.name.empty()) {
    // The same key read twice (a schema the dump holds twice) is one key.
    const bool known = std::any_of(indexes.begin(), indexes.end(), [&](const udb_index& other) {
      return other.name.empty() && other.primary == key.primary && other.columns == key.columns;
    });
    if (!known) indexes.std::vector<udb_index>::push_back(key);
  } else {
    indexes.push_back(key);
  }
}

bool kexo_table::key_state_enabled(std::int64_t limit) {
  // The words behind a key's columns up to the statement's end: USING INDEX
  // ... ENABLE, or DISABLE [NOVALIDATE] for a key whose rows may break it.
  const std::int64_t saved = m_stream->tell();
  bool enabled = true;
  for (std::string word = word_before(*m_stream, limit); !word.empty(); word = word_before(*m_stream, limit)) {
    if (word == kexo_text(KXM_ADD) || word == kexo_text(KXM_MODIFY)) break;
    if (strcasecmp(word.c_str(), "DISABLE") == 0) enabled = false;
  }
  m_stream->clear();
  m_stream->seek(saved);
  return enabled;
}

void kexo_table::parse_add_constraint(std::int64_t limit, udb_relationships& foreign_keys) {
  std::string constraint_name;
  const std::int64_t clause_at = m_stream->tell();
  std::string word = word_before(*m_stream, limit);
  if (word == kexo_text(KXM_CONSTRAINT)) {
    std::string quoted = word_before(*m_stream, limit);
    constraint_name = quoted.size() >= 2 ? quoted.substr(1, quoted.size() - 2) : std::string();
    word = word_before(*m_stream, limit);
  }
  if (word == kexo_text(KXM_PRIMARY) || word == kexo_text(KXM_UNIQUE)) {
    // ADD [CONSTRAINT "N"] PRIMARY KEY (...) or UNIQUE (...): without a
    // name (two blanks after ADD) Oracle named the key itself.
    const bool primary = word == kexo_text(KXM_PRIMARY);
    if (primary) word_before(*m_stream, limit);  // KEY
    std::vector<std::u16string> columns;
    get_field_list(limit, columns);
    udb_index key(ddl_text(constraint_name, clause_at, "key name"), !primary, primary, columns);
    key.enabled = key_state_enabled(limit);
    add_key(key);
  } else if (word == kexo_text(KXM_FOREIGN)) {
    word_before(*m_stream, limit);  // KEY
    std::vector<std::u16string> columns, referenced;
    get_field_list(limit, columns);
    word_before(*m_stream, limit);  // REFERENCES
    const std::int64_t table_at = m_stream->tell();
    std::u16string table =
        ddl_text(without_chars(word_before(*m_stream, limit), "\""), table_at, "referenced table name");
    get_field_list(limit, referenced);
    foreign_keys.push_back(
        udb_relationship(ddl_text(constraint_name, clause_at, "key name"), u"", name, table, columns, referenced, u""));
  }
}
