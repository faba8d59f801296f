// The classic dump scan: one pass over a classic export dump, line by line,
// that finds every table's CREATE TABLE line, the end of its section, its
// INSERT INTO lines, its CREATE [UNIQUE] INDEX lines and its ALTER TABLE
// lines, and fills the table map with their positions. The texts at those
// positions are parsed only when a table is opened (kexo_table). When the
// reader collects SQL, every line that begins with an SQL verb goes to the
// statement collection (kexo_sql.h).
//
// During the scan a table's key is "TABLESPACE.NAME" when its CREATE TABLE
// line names a tablespace, else its name; at the end every table whose
// name was seen once is re-keyed to the bare name. Lines that name a table
// (INSERT, INDEX, ALTER) belong to the table of that name; when two tables
// share a name, to the one whose section is open.
//
// Row data is never searched: behind each INSERT INTO line the scan walks
// the block of rows by its framing (the column description, then every
// row's lengths, chunks and LOB section, up to the FF FF that ends the
// block), with the row decoder in its frame-only mode and the columns of
// the table's CREATE TABLE line, and goes on with the line after the block.
// Only where a block's framing breaks (or its table's columns cannot be
// read) does the line search resume, from the break; the table's own
// reading then names the loss.
//
// A table whose CREATE TABLE line cannot be read (the dump ends inside it,
// it is over the length limit, its name is not valid text or holds a zero
// byte) stays in the table map with its problem, which the table's set-up
// reports. A dump that ends without its end mark, outside any table, is
// reported here.
//
// A scan object lives for one `kexo_reader::open`, on the reading thread;
// it borrows the reader, the decoder, the stream and the table map.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "KXR/kexo_table_info.h"

class kexo_reader;
class kexo_reader_th;
class kexo_stream;
class kexo_table;

class kexo_classic_scan {
 public:
  kexo_classic_scan(kexo_reader& reader, kexo_reader_th& decoder, kexo_stream& stream, kexo_table_map& tables);
  ~kexo_classic_scan();
  kexo_classic_scan(const kexo_classic_scan&) = delete;
  kexo_classic_scan& operator=(const kexo_classic_scan&) = delete;

  // Walks the dump from the stream's position to its end (find_ora_objects).
  void run();

 private:
  void scan_lines();
  void scan_line(std::int64_t line_start);
  void finish();
  void parse_table_description(std::int64_t line_start);
  // Records the INSERT line for its table; *key: the table's key.
  bool parse_insert(std::int64_t line_start, std::u16string* key);
  void parse_index(std::int64_t line_start, bool unique);
  bool parse_alter();
  void read_table_end_line(std::int64_t line_start);
  void back_before_line_end(std::int64_t end);
  void skip_synonym_block(std::int64_t line_start);
  std::string find_tablespace(std::int64_t line_start, std::int64_t line_end);
  void note_name(const std::u16string& short_name, const std::u16string& key);
  void close_current(std::int64_t end);
  // The key of the table a line names, or empty when none can be told.
  std::u16string key_of(const std::u16string& short_name) const;
  std::u16string table_name_to_wide(const std::string& name) const;
  // Names the statement just collected when it is not valid text.
  void check_statement_text(std::int64_t line_start);
  // CREATE TABLE lines that cannot be read: the table is listed with why.
  void note_unreadable_table(std::int64_t line_start, const std::string& name, const std::string& problem);
  std::string name_problem(const std::string& name, const std::u16string& wide) const;
  // The table's columns, for walking its rows; none when they cannot be read.
  void read_table_columns(std::int64_t line_start, const std::u16string& key);
  // Walks the rows behind the INSERT line; false when the block cannot be
  // walked (the line search then resumes where the stream stands).
  bool walk_rows(std::int64_t line_start, const std::u16string& key);
  void walk_block(std::int64_t line_end);
  void report_early_end();

  kexo_reader_th& m_decoder;
  std::unique_ptr<kexo_table> m_columns;  // the open table's columns
  std::u16string m_columns_key;           // whose they are
  std::int16_t m_skip_blob_flag = 0;       // the open table's LOB-section flag
  bool m_seen_end_mark = false;            // an EXIT line
  bool m_cut_inside_table = false;         // a table will report the cut itself

  kexo_reader& m_reader;
  kexo_stream& m_stream;
  kexo_table_map& m_tables;
  std::u16string m_current;        // key of the table whose section is open
  std::u16string m_current_short;  // its name without the tablespace
  std::map<std::u16string, std::u16string> m_unique_names;      // name -> key, seen once
  std::map<std::u16string, std::u16string> m_non_unique_names;  // name -> latest key
};
