// kexo_table: the classic set-up from the CREATE TABLE text and the INSERT
// statements.
#include <fmt/format.h>
#include <strings.h>

#include "KXR/kexo_column_builder.h"
#include "KXR/kexo_msg.h"
#include "KXR/kexo_reader_th.h"
#include "KXR/kexo_row_errors.h"
#include "KXR/kexo_search.h"
#include "KXR/kexo_stream.h"
#include "KXR/kexo_table.h"
#include "KXR/values/kexo_charset.h"
#include "KXR/values/kexo_charset_names.h"
#include "KXR/values/kexo_oratype.h"
#include "KXR/values/kexo_values.h"
#include "TK/tk_errh.h"
#include "TK/tk_log.h"
#include "port/sys/codepage.h"

namespace {

// Longer DDL or INSERT lines than this are corrupt data: never allocated.
constexpr std::int64_t max_line_bytes = 16 << 20;

// Whether a character stands outside "names" and 'literals': a default
// such as 'a, b' or ')(' is not taken for the definition's structure.
class quote_tracker {
 public:
  // Takes the next character; true when it lies outside both.
  bool outside(char c) {
    if (c == '\'' && !in_name_) in_literal_ = !in_literal_;
    else if (c == '"' && !in_literal_) in_name_ = !in_name_;
    return !in_name_ && !in_literal_ && c != '\'' && c != '"';
  }

 private:
  bool in_name_ = false;
  bool in_literal_ = false;
};

// Splits at `separator` outside quotes and outside parentheses (by depth,
// so nested parentheses stay in one piece).
std::vector<std::string> split_outside(std::string_view text, char separator) {
  std::vector<std::string> pieces(1);
  int depth = 0;
  quote_tracker quotes;
  for (char c : text) {
    const bool outside = quotes.outside(c);
    if (outside && c == '(') ++depth;
    if (outside && c == ')' && depth > 0) --depth;
    if (c == separator && outside && depth == 0) {
      pieces.emplace_back();
      continue;
    }
    pieces.back().push_back(c);
  }
  return pieces;
}

// The text between the first "(" and its matching ")", or nothing.
std::optional<std::string_view> parenthesised(std::string_view text) {
  std::size_t open = text.find('(');
  if (open == std::string_view::npos) return std::nullopt;
  int depth = 0;
  quote_tracker quotes;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (!quotes.outside(text[i])) continue;
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0) return text.substr(open + 1, i - open - 1);
  }
  return std::nullopt;
}

bool equals_nocase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Words that end a default written in the column's definition.
bool ends_default(std::string_view word) {
  for (std::string_view w :
       {"NOT", "NULL", "ENABLE", "DISABLE", "CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "REFERENCES"})
    if (equals_nocase(word, w)) return true;
  return false;
}

// The text of `"C" type DEFAULT value [NOT NULL ENABLE]` after DEFAULT,
// its words joined by one blank; none without a DEFAULT word.
std::optional<std::string> inline_default(const std::vector<std::string>& words, std::size_t first) {
  for (std::size_t i = first; i < words.size(); ++i) {
    if (!equals_nocase(words[i], "DEFAULT")) continue;
    std::string value;
    for (std::size_t k = i + 1; k < words.size(); ++k) {
      if (words[k].empty()) continue;  // runs of blanks
      if (!value.empty() && ends_default(words[k])) break;
      if (!value.empty()) value += ' ';
      value += words[k];
    }
    return value;
  }
  return std::nullopt;
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// The word is `keyword`, alone or with its parenthesis: UNIQUE, UNIQUE("A").
bool is_keyword(std::string_view word, std::string_view keyword) {
  return starts_with_nocase(word, keyword) && (word.size() == keyword.size() || word[keyword.size()] == '(');
}

// Upper-case words without their sizes, one blank between them.
std::string bare_words(std::string_view text) {
  std::string words;
  int depth = 0;
  for (char c : text) {
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (depth != 0 || c == ')') continue;
    if (c == ' ' && (words.empty() || words.back() == ' ')) continue;
    words += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  while (!words.empty() && words.back() == ' ') words.pop_back();
  return words;
}

// Whether `word` continues the type named so far in `text` to a longer
// name of a classic type: LONG RAW, TIMESTAMP(6) WITH [LOCAL] TIME ZONE,
// INTERVAL DAY(2) TO SECOND(6), INTERVAL YEAR(2) TO MONTH.
bool continues_type_name(std::string_view text, std::string_view word) {
  const std::string named = bare_words(text) + ' ' + bare_words(word);
  for (const oracle_type& row : oracle_type_rows()) {
    if (!row.is_classic_word() || !row.name.starts_with(named)) continue;
    if (row.name.size() == named.size() || row.name[named.size()] == ' ') return true;
  }
  return false;
}

// Words that may follow a column's type in its definition.
bool follows_type(std::string_view word) {
  for (std::string_view w : {"DEFAULT", "NOT", "NULL", "CONSTRAINT", "ENABLE", "DISABLE", "PRIMARY", "UNIQUE", "CHECK",
                             "REFERENCES", "COLLATE", "VISIBLE", "INVISIBLE", "GENERATED", "AS", "ENCRYPT", "SORT"})
    if (is_keyword(word, w)) return true;
  return false;
}

// Whether the type named so far in `text` is the start of a longer classic
// type's name (LONG of LONG RAW, TIMESTAMP of TIMESTAMP WITH TIME ZONE).
bool starts_longer_type_name(std::string_view text) {
  const std::string named = bare_words(text) + ' ';
  for (const oracle_type& row : oracle_type_rows())
    if (row.is_classic_word() && row.name.starts_with(named)) return true;
  return false;
}

// The column's type over as many words as it takes, in one spelling
// whatever the blanks: Oracle writes a blank (or several) before a
// parenthesis, "TIMESTAMP (6) WITH TIME ZONE", "INTERVAL DAY (2) TO
// SECOND (0)", and the writer is handed "TIMESTAMP(6) WITH TIME ZONE", as a
// Data Pump dump names it. *used is the count of words it took from
// words[1] on (empty words between blanks included).
std::string full_type_text(const std::vector<std::string>& words, std::size_t* used) {
  std::string text = words[1];
  *used = 1;
  for (std::size_t i = 2; i < words.size(); ++i) {
    std::size_t next = i;
    while (next < words.size() && words[next].empty()) ++next;  // runs of blanks
    if (next == words.size()) break;
    const std::string& word = words[next];
    // The sizes belong to the word before them, unless that word already has its own.
    if (word.front() == '(' && !text.empty() && text.back() != ')') {
      text += word;
    } else if (continues_type_name(text, word)) {
      text += ' ';
      text += word;
    } else {
      break;
    }
    *used = next;
    i = next;
  }
  return text;
}

// The type a target column of a classic word is made with, from the table of
// Oracle types; none where the word as written is the target's type (or
// names none the table has: the reader leaves out what it cannot decode).
std::optional<std::u16string> table_target_type(const kexo_column_type& type) {
  if (!type.row || type.row->create_text.empty() || kexo_target_keeps_word(*type.row)) return std::nullopt;
  return kexo_create_text(*type.row, type.size, type.national, type.precision, type.scale);
}

// Whether a sized text type counts its length in characters: VARCHAR2(6
// CHAR) does, VARCHAR2(6) and VARCHAR2(6 BYTE) count bytes.
bool length_in_characters(std::string_view type_text) {
  const std::size_t open = type_text.find('(');
  const std::size_t close = type_text.find(')', open == std::string_view::npos ? 0 : open);
  if (open == std::string_view::npos || close == std::string_view::npos) return false;
  std::string_view inner = type_text.substr(open + 1, close - open - 1);
  while (!inner.empty() && (inner.back() == ' ' || inner.back() == '\t')) inner.remove_suffix(1);
  const std::size_t blank = inner.find_last_of(" \t");
  return blank != std::string_view::npos && equals_nocase(inner.substr(blank + 1), "CHAR");
}

// The type text of a VARCHAR2 or CHAR column of the database character set,
// as a Data Pump description of the same column gives it, so that both
// formats make the same target column: VARCHAR2(n), VARCHAR2(n CHAR),
// CHAR(n) or CHAR(n CHAR).
std::u16string database_text_type_text(const kexo_column_type& type, std::string_view type_text) {
  if (type.national || type.vartype != VT_BSTR || (type.oratype != ORA_VARCHAR2 && type.oratype != ORA_CHAR)) return {};
  const bool characters = length_in_characters(type_text);
  const std::string_view name =
      oracle_type_of(type.oratype == ORA_CHAR ? oracle_code::char_ : oracle_code::varchar2)->name;
  return port::utf8_to_utf16(fmt::format("{}({}{})", name, type.size, characters ? " CHAR" : ""));
}

// A global temporary table's kind from the text after its column list:
// ON COMMIT PRESERVE ROWS keeps a session's rows, ON COMMIT DELETE ROWS
// (Oracle's default) a transaction's.
udb_table_kind temporary_kind(std::string_view definition) {
  const auto columns = parenthesised(definition);
  const std::string_view after =
      columns ? definition.substr(columns->data() + columns->size() - definition.data()) : std::string_view();
  std::vector<std::string> words = split_outside(after, ' ');
  std::erase_if(words, [](const std::string& w) { return w.empty(); });
  for (std::size_t i = 0; i + 2 < words.size(); ++i)
    if (words[i] == "ON" && words[i + 1] == "COMMIT")
      return words[i + 2] == "PRESERVE" ? udb_table_kind::temporary_session : udb_table_kind::temporary_transaction;
  return udb_table_kind::temporary_transaction;
}

// NCHAR(n), NVARCHAR2(n) or NCLOB.
std::u16string national_type_text(const kexo_column_type& type) {
  const oracle_code code = type.oratype == ORA_CLOB    ? oracle_code::clob
                           : type.oratype == ORA_NCHAR ? oracle_code::char_
                                                       : oracle_code::varchar2;
  return native2text_of_form(oracle_code_number(code), type.size, true, 0, 0);
}

}  // namespace

bool kexo_table::_init2(std::int64_t return_pos, const table_info& info) {
  tk_trace(2, "kexo_table::_init2({})", info.start);
  // What the scan found wrong with the table's definition is the table's
  // refusal: it stays in the list and is named with its reason.
  if (!info.problem.empty())
    throw tk_exception(fmt::format("Table \"{}\" cannot be read: {}", port::utf16_to_utf8(name), info.problem),
                       tk_level::recoverable)
        .at_byte(info.start)  // the classic scan's problems name the line there first
        .in_table(name);
  bool defined = false;
  m_set_up_losses.clear();
  m_bad_text_at.clear();
  try {
    m_start_pos = info.start;
    m_end_pos = info.end;
    defined = read_definition();
    m_lst_records.clear();
    if (!defined) {
      tk_trace(2, "process_table_desc FAILED");
      tk_exception e(fmt::format("Table \"{}\" cannot be read: its definition at byte offset {} cannot be parsed",
                                 port::utf16_to_utf8(name), info.start),
                     tk_level::recoverable);
      e.at_byte(info.start).in_table(name);
      throw e;
    }
    std::string column_list;
    for (std::int64_t data_position : info.data_positions) {
      if (!read_insert_block(data_position, column_list)) break;
    }
  } catch (const tk_exception& e) {
    m_stream->seek(return_pos);
    tk_trace(3, "The exception occured during a tableinitialization.\n");
    if (e.level != tk_level::recoverable || !kexo_is_dump_end(e) || m_end_pos < m_stream->end()) throw;
    throw kexo_cut_inside_table(name, m_stream->end(), e.message,
                                fmt::format("Table \"{}\" cannot be read: ", port::utf16_to_utf8(name)));
  } catch (const std::exception& e) {
    // Not one of the reader's own errors: the table is refused with it
    // named, never read on as if its set-up had held.
    m_stream->seek(return_pos);
    tk_trace(3, "The exception occured during a table initialization. {}", e.what());
    throw tk_exception(fmt::format("Table \"{}\" cannot be read: {}", port::utf16_to_utf8(name), e.what()),
                       tk_level::recoverable)
        .at_byte(info.start)
        .in_table(name);
  }
  m_stream->clear();
  report_twice_named_columns();
  leave_out_undecodable_columns();
  for (const udb_index& key : m_inline_keys) add_key(key);
  parse_indexes(info.index_sections);
  parse_alters(info.alter_sections);
  m_stream->clear();
  if (auto* handler = error_handler::instance_or_null())
    for (const tk_exception& loss : m_set_up_losses) handler->handle(loss, false);
  return defined;
}

bool kexo_table::read_columns(kexo_stream& stream, std::int64_t start, std::int64_t end) {
  m_stream = &stream;
  m_start_pos = start;
  m_end_pos = end;
  const bool ok = read_definition();
  m_stream->clear();
  return ok;
}

void kexo_table::leave_out_undecodable_columns() {
  for (std::size_t i = 0; i < schema.size();) {
    auto& column = static_cast<t_orcale_ftd&>(*schema[i]);
    auto known = m_unknown_types.find(column.name);
    // A type word the reader does not know is never guessed at: the column
    // is left out, whatever its values decode as by the type number the
    // rows' description gives (a user-defined type's, an object, a nested
    // table, a VARRAY, which the target knows no more than the reader).
    const bool undecodable = known != m_unknown_types.end();
    if (!undecodable) {
      ++i;
      continue;
    }
    std::string kind;
    if (column.oratype == ORA_OBJECT) kind = " (an object type)";
    if (column.oratype == ORA_VARRAY) kind = " (a VARRAY)";
    if (column.oratype == ORA_NESTED_TABLE) kind = " (a nested table)";
    std::string storage;
    if (auto stored = m_nested_storage.find(column.name); stored != m_nested_storage.end())
      storage =
          fmt::format("; its elements are the rows of its storage table \"{}\"", port::utf16_to_utf8(stored->second));
    tk_exception e(
        fmt::format("Table \"{}\": column \"{}\" of type {}{} is left out: the reader cannot decode its "
                    "values; the other columns and every row are read{}",
                    port::utf16_to_utf8(name), port::utf16_to_utf8(column.name), known->second, kind, storage),
        tk_level::recoverable);
    tk_trace(3, "{}", e.message);
    m_left_out.push_back(std::move(schema[i]));
    schema.erase(schema.begin() + static_cast<std::ptrdiff_t>(i));
    if (auto* handler = error_handler::instance_or_null()) handler->handle(e, false);
  }
}

void kexo_table::report_twice_named_columns() {
  auto* handler = error_handler::instance_or_null();
  for (const auto& [given, read_as] : m_twice_named) {
    for (const std::u16string& other : read_as) {
      tk_exception e(fmt::format("Column \"{}\" is named twice in the description of table \"{}\"; the "
                                 "second is read as \"{}\"",
                                 port::utf16_to_utf8(given), port::utf16_to_utf8(name), port::utf16_to_utf8(other)),
                     tk_level::recoverable);
      tk_trace(3, "{}", e.message);
      if (handler) handler->handle(e, false);
    }
  }
}

bool kexo_table::read_definition() {
  m_stream->seek(m_start_pos);
  bool temporary = false;
  while (m_stream->tell() < m_end_pos && !m_stream->fail()) {
    const std::string word = m_stream->read_word();
    if (word == kexo_text(KXM_TABLE)) break;
    if (word == "TEMPORARY") temporary = true;  // CREATE GLOBAL TEMPORARY TABLE
  }
  read_object_name(*m_stream);  // leaves the stream at the "("
  const std::int64_t open_pos = m_stream->tell();
  auto line_end = find_delimeter('\n', m_end_pos);
  if (!line_end || *line_end - open_pos > max_line_bytes) return false;
  std::string text;
  m_stream->read_append(text, static_cast<std::size_t>(*line_end - open_pos));
  m_columns_at = open_pos;
  schema.table_kind = temporary ? temporary_kind(text.c_str()) : udb_table_kind::ordinary;
  m_nested_storage.clear();
  for (const auto& [column, storage] : kexo_nested_storage_clauses(text.c_str()))
    m_nested_storage[dump_text(column)] = dump_text(storage);
  return process_table_desc(text.c_str());
}

// One INSERT statement: its column list, and the block of rows behind it.
// False when no further block can be read.
bool kexo_table::read_insert_block(std::int64_t data_position, std::string& column_list) {
  try {
    m_stream->seek(data_position);
    auto line_end = find_delimeter('\n', m_end_pos);
    if (!line_end) throw kexo_eof_error(m_stream->end());  // the dump ends inside the statement
    std::int64_t after_into = 0, after_paren = 0, after_values = 0;
    if (!seek_to_symbols(*m_stream, "INTO", after_into, *line_end)) {
      tk_trace(2, "FAILED to seek 'INTO' token");
      throw kexo_unexpected_data(data_position);
    }
    if (!seek_to_symbols(*m_stream, "(", after_paren, *line_end)) {
      tk_trace(2, "FAILED to seek '(' pattern");
      throw kexo_unexpected_data(data_position);
    }
    if (!seek_to_symbols(*m_stream, "VALUES (", after_values, *line_end)) {
      tk_trace(2, "FAILED to seek 'VALUES' token");
      throw kexo_unexpected_data(data_position);
    }
    const std::int64_t list_length = after_values - after_paren - 8;
    if (list_length > 2) {
      column_list.clear();
      m_stream->seek(after_paren);
      m_stream->read_append(column_list, static_cast<std::size_t>(list_length - 1));
    }
    m_stream->seek(*line_end);
    m_decoder->skip_field_description(*m_stream, schema);
    if (m_decoder->check_for_eof(*m_stream)) {
      tk_trace(2, ">> EndOfTable <<");
      return true;
    }
    const std::int64_t first_row = m_stream->tell();
    if (m_segments.empty()) {
      m_lst_records.assign(1, first_row);
      m_first_row = first_row;
      m_start_pos = first_row;
    }
    m_segments.push_back({first_row, 0, m_decoder->m_skip_blob_flag != 0, get_fields_names(column_list)});
    return true;
  } catch (const tk_exception& e) {
    // Without rows read so far the table fails as a whole; otherwise the
    // blocks before stay readable and this one is reported at its turn.
    if (m_segments.empty()) throw;
    tk_trace(3, "Rows of table from position {} cannot be read: {}", data_position, e.what());
    m_pending_error = e.level == tk_level::recoverable ? e : kexo_unexpected_data(data_position);
    return false;
  }
}

std::optional<std::int64_t> kexo_table::find_delimeter(char c, std::int64_t limit) {
  tk_trace(1, "kexo_table::find_delimeter('{}')", c == '\n' ? std::string("\\n") : std::string(1, c));
  const std::int64_t start = m_stream->tell();
  std::int64_t after = 0;
  bool found = seek_to_symbols(*m_stream, "\n", after, limit > start ? limit : -1);
  m_stream->seek(start);
  if (!found) return std::nullopt;
  return after;
}

bool kexo_table::process_table_desc(std::string_view text) {
  tk_trace(1, "kexo_table::process_table_desc({})", text);
  auto columns = parenthesised(text);
  if (!columns) {
    tk_trace(2, "Incorrect field format.\n");
    return false;
  }
  m_twice_named.clear();
  std::vector<std::string> pieces = split_outside(*columns, ',');
  std::string last = trim_blanks(pieces.back());
  pieces.pop_back();
  if (!last.empty()) pieces.push_back(last);
  m_inline_keys.clear();
  // Each piece's offset: the pieces lie one after the other, a comma apart.
  std::int64_t at = m_columns_at < 0 ? -1 : m_columns_at + (columns->data() - text.data());
  for (const std::string& piece : pieces) {
    m_piece_at = at;
    if (at >= 0) at += static_cast<std::int64_t>(piece.size()) + 1;
    if (add_field(piece)) continue;
    throw tk_exception(u"Cannot parse table description, [TABLE] " + name + u": " + dump_text(piece),
                       tk_level::recoverable);
  }
  return true;
}

bool kexo_table::add_field(std::string_view raw_piece) {
  tk_trace(1, "kexo_table::add_field({})", raw_piece);
  const std::string piece = trim_blanks(raw_piece);
  if (read_inline_constraint(piece)) return true;
  std::vector<std::string> words = split_outside(piece, ' ');
  if (std::string last = trim_blanks(words.back()); last.empty()) {
    words.pop_back();
  } else {
    words.back() = last;
  }
  if (words.size() < 2) {
    tk_trace(2, "Missing required tokens <field name>or/and <type>\n");
    return false;
  }
  const std::size_t blanks = raw_piece.find_first_not_of(' ');
  const std::int64_t name_at =
      m_piece_at < 0 ? -1
                     : m_piece_at + static_cast<std::int64_t>(blanks == std::string_view::npos ? 0 : blanks) +
                           (words[0].starts_with('"') ? 1 : 0);
  const std::u16string column_name = ddl_text(embellish_name(words[0], '"'), name_at, "column name");
  std::size_t type_words = 1;
  std::string type_text = full_type_text(words, &type_words);
  // A type whose name goes on in a word that neither continues it nor may
  // follow a type (LONG R\xDFW, TIMESTAMP(6) WITH TIME ZQNE) is no type the
  // reader knows: the column is named, never read as the shorter type.
  if (const std::size_t next = 1 + type_words; next < words.size() && starts_longer_type_name(type_text)) {
    std::size_t k = next;
    while (k < words.size() && words[k].empty()) ++k;
    if (k < words.size() && !follows_type(words[k])) {
      type_text += ' ' + words[k];
      type_words = k;
    }
  }
  bool not_null = false;
  for (std::size_t i = 1 + type_words; i + 1 < words.size(); ++i)
    if (words[i] == "NOT" && words[i + 1] == "NULL") not_null = true;
  kexo_column_type type;
  if (!kexo_classic_type(type_text, 1 + type_words < words.size() ? words[1 + type_words] : "", &type)) {
    tk_trace(2, "Failed to get field type.\n");
    return false;
  }
  tk_trace(1, "kexo_table::get_type(type='{}',scale={},prec={})", type_text, type.scale, type.precision);
  kexo_column_spec spec;
  spec.name = column_name;
  spec.oratype = type.oratype;
  spec.vartype = type.vartype;
  spec.size = type.size;
  spec.precision = type.precision;
  spec.scale = type.scale;
  spec.not_null = not_null;
  spec.type_code = type.type_code;
  const bool interval = type.oratype == ORA_INTERVAL_YM || type.oratype == ORA_INTERVAL_DS;
  if (m_store_native_type && (type.vartype != VT_BSTR || interval)) {
    const std::optional<std::u16string> target = table_target_type(type);
    spec.native_type = target ? *target : dump_text(type_text);
  }
  // Without its own type text a national column would be made in the
  // database character set; its length counts characters.
  if (m_store_native_type && type.national) spec.native_type = national_type_text(type);
  // A length in bytes holds no more UTF-16 units than bytes; only a length
  // in characters needs room for more.
  if (m_store_native_type && type.size > 0 && spec.native_type.empty())
    spec.native_type = database_text_type_text(type, type_text);
  if (type.oratype == ORA_UNKNOWN_WORD) m_unknown_types[column_name] = type_text;
  auto column = kexo_build_column(spec);
  if (auto text = inline_default(words, 1 + type_words)) {
    // Named when it is not valid text; the piece's offset stands for the default's.
    ddl_text(*text, name_at, "default");
    set_default(*column, *text);
  }
  // Names that differ only in case are two columns in Oracle (ID and Id)
  // and keep their names; a name given twice (Oracle never writes one) is
  // made unique, so the values of both arrive.
  if (!add_column_exact(std::move(column))) m_twice_named[column_name].push_back(schema.back()->name);
  return true;
}

bool kexo_table::read_inline_constraint(std::string_view piece) {
  // Column names are quoted: a piece that starts with a bare keyword is a
  // constraint of the table, [CONSTRAINT "N"] PRIMARY KEY (...) | UNIQUE
  // (...) | CHECK (...) ...; only keys are read.
  std::vector<std::string> words = split_outside(piece, ' ');
  std::erase_if(words, [](const std::string& w) { return w.empty(); });
  if (words.empty()) return false;
  std::size_t at = 0;
  std::string key_name;
  if (equals_nocase(words[0], "CONSTRAINT")) {
    if (words.size() < 3) return true;
    key_name = embellish_name(words[1], '"');
    at = 2;
  }
  std::string rest;  // the text after PRIMARY KEY or UNIQUE
  const bool primary =
      at + 1 < words.size() && equals_nocase(words[at], "PRIMARY") && starts_with_nocase(words[at + 1], "KEY");
  const bool unique = !primary && is_keyword(words[at], "UNIQUE");
  if (primary) {
    rest = words[at + 1].substr(3);
    at += 2;
  } else if (unique) {
    rest = words[at].substr(6);
    at += 1;
  } else {
    // CHECK (...), FOREIGN KEY (...) ..., named or not.
    return at > 0 || is_keyword(words[0], "CHECK") || equals_nocase(words[0], "FOREIGN");
  }
  bool enabled = true;  // DISABLE [NOVALIDATE] after the columns
  for (; at < words.size(); ++at) {
    rest += ' ' + words[at];
    if (equals_nocase(words[at], "DISABLE")) enabled = false;
  }
  auto list = parenthesised(rest);
  if (!list) return true;
  std::vector<std::u16string> columns;
  for (const std::string& column : split_outside(*list, ','))
    columns.push_back(ddl_text(embellish_name(trim_blanks(column), '"'), m_piece_at, "key column name"));
  m_inline_keys.emplace_back(ddl_text(key_name, m_piece_at, "key name"), unique, primary, columns);
  m_inline_keys.back().enabled = enabled;
  return true;
}

std::u16string kexo_table::ddl_text(std::string_view bytes, std::int64_t offset, std::string_view what) {
  std::u16string text = dump_text(bytes);
  if (text.find(u'\uFFFD') == std::u16string::npos || !m_bad_text_at.insert(offset).second) return text;
  const std::string where = offset < 0 ? std::string() : fmt::format(" at byte offset {}", offset);
  tk_exception e(fmt::format("Table \"{}\": the {} \"{}\"{} is not valid text in the export's character set {}: it "
                             "is read as \"{}\"",
                             port::utf16_to_utf8(name), what, escaped_bytes(bytes), where,
                             kexo_charset_label(m_charset.ddl_id()), port::utf16_to_utf8(text)),
                 tk_level::recoverable);
  e.place.table = name;
  if (offset >= 0) e.place.offset = offset;
  tk_trace(3, "{}", e.message);
  m_set_up_losses.push_back(std::move(e));
  return text;
}

std::vector<std::u16string> kexo_table::get_fields_names(std::string_view column_list) const {
  if (column_list.empty())
    throw tk_exception("Cannot parse the list of fields in the INSERT statement", tk_level::ends_operation);
  std::vector<std::u16string> names;
  std::size_t pos = 0;
  for (;;) {
    std::size_t open = column_list.find('"', pos);
    if (open == std::string_view::npos) break;
    std::size_t close = column_list.find('"', open + 1);
    if (close == std::string_view::npos) break;
    names.push_back(dump_text(column_list.substr(open + 1, close - open - 1)));
    pos = close + 1;
  }
  // The k-th repeat of a name given twice is the k-th column made from it.
  std::map<std::u16string, std::size_t> repeats;
  std::map<std::u16string, std::size_t> seen;
  for (std::u16string& field : names) {
    auto twice = m_twice_named.find(field);
    if (twice == m_twice_named.end() || seen[field]++ == 0) continue;
    std::size_t& k = repeats[field];
    if (k < twice->second.size()) field = twice->second[k++];
  }
  tk_trace(2, "Got {} fields", names.size());
  return names;
}
