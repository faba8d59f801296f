// The classic dump scan: one pass over a classic export dump, line by line,
// that finds every table's CREATE TABLE line, the end of its section, its
// INSERT INTO lines, its CREATE [UNIQUE] INDEX lines and its ALTER TABLE
// lines, and fills the table map with their positions. The texts at those
// positions are parsed only when a table is opened (kexo_table). When the
// reader collects SQL, every line that begins with an SQL verb goes to the
// statement collection (kexo_sql.h).
//
// A table's key is its name. Tables are told apart by what the dump says
// of them: a table whose name an earlier table has (another schema's table
// of that name, in whatever tablespace, or a schema written twice) is keyed
// "OWNER.NAME" when its schema (the `CONNECT <user>` line before it)
// differs from theirs, else "TABLESPACE.NAME" when its tablespace does,
// else by its place, "NAME.2", "NAME.3". Every table arrives; the dot makes
// the run give the later one a valid name and report it. Lines that name a
// table (INSERT, INDEX, ALTER) belong to the table of that name; when
// several tables share a name, to the one whose section is open, else to
// the latest of that name in the current schema.
//
// Row data is never searched: behind each INSERT INTO line the scan walks
// the block of rows by its framing (the column description, then every
// row's lengths, chunks and LOB section, up to the FF FF that ends the
// block), with the row decoder in its frame-only mode and the columns of
// the table's CREATE TABLE line, and goes on with the line after the block,
// once that block's end is proved: FF FF, then a line end and a line that
// starts a section (its word may run straight into a name in any character
// set, as METRICST<name> does), or the end of the dump. A block whose table
// has no usable definition (one that does not parse, a name with a zero
// byte, or none at all, as for a nested table's storage table) is walked by
// the types and sizes its own column description gives: that table alone
// is named with its reason, its rows counted as not read. An INSERT line
// that does not parse, but behind which the open table's column
// description stands, is walked the same way; its rows are named as not
// read and the scan resumes at the proved end. Where no framing can be
// followed (a broken row, an end that is not proved), the scan stops there:
// one report names the byte offset from which no table is read. Statement
// texts (views, procedures, triggers) are stepped over whole, whether they
// are collected or not, so that no line inside them is taken for a section.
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
#include <utility>
#include <vector>

#include "KXR/kexo_table_info.h"
#include "UDB/udb_db.h"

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
  bool parse_alter(std::int64_t line_start);
  // The ALTER TABLE line's clause, from `clause_at`, adds a foreign key.
  bool adds_foreign_key(std::int64_t clause_at);
  void read_table_end_line(std::int64_t line_start);
  void read_connect_line();
  void read_insert_line(std::int64_t line_start);
  // A line the scan does not know: stepped over, unless the open table's
  // rows stand behind it (a damaged INSERT line).
  void other_line(std::int64_t line_start);
  // Where the open table's column description starts when the line at
  // `line_start` is a damaged INSERT line (or the description itself); -1
  // when it is none.
  std::int64_t rows_behind(std::int64_t line_start);
  // Walks the rows whose description starts at `desc_at` with the open
  // table's columns; names them as not read and resumes at their proved
  // end, or stops the scan.
  void step_over_damaged_block(std::int64_t line_start, std::int64_t desc_at, const std::string& why);
  // Stops the scan at `at`: every table after it is named as not read.
  void stop_scan(std::int64_t at, const std::string& why);
  // After a walked block: FF FF, then the dump's end or a line end and a
  // keyword line. The stream is left before that line end.
  bool block_end_proved();
  // The key of a table whose name an earlier table has: "OWNER.NAME" when
  // its schema tells it apart, else "TABLESPACE.NAME" when its tablespace
  // does, else "NAME.2", "NAME.3" ... (the first that no table holds).
  std::u16string distinct_key(const std::u16string& short_name, const std::u16string& tablespace);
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
  // A statement the scan steps over without collecting it: its kind counted.
  void count_statement_not_collected(std::string_view statement);
  // CREATE TABLE lines that cannot be read: the table is listed with why.
  void note_unreadable_table(std::int64_t line_start, const std::string& name, const std::string& problem);
  std::string name_problem(const std::string& name, const std::u16string& wide) const;
  // The table's columns, for walking its rows; none when they cannot be read.
  void read_table_columns(std::int64_t line_start, const std::u16string& key);
  // Walks the rows behind the INSERT line up to their proved end; false
  // when the block cannot be walked (the scan has then stopped).
  bool walk_rows(std::int64_t line_start, const std::u16string& key);
  // The rows from the description at `desc_at` up to FF FF (the stream
  // stands after it), framed by `schema`'s columns; the number of rows.
  // *skip_blob_flag: the LOB-section flag before and after the description.
  std::int64_t walk_block(std::int64_t desc_at, udb_schema& schema, std::int16_t* skip_blob_flag);
  // The columns the description at `desc_at` gives (type number and size
  // each, named "1", "2" ...): enough to frame rows whose table cannot be
  // read. False when the description does not list `expected` columns.
  bool described_columns(std::int64_t desc_at, std::size_t expected, udb_schema* out);
  // Walks the block behind a whole INSERT line by its column description
  // alone, up to its proved end; the number of rows, or -1 when the line
  // is not a whole INSERT line or its block cannot be walked (nothing is
  // reported and the stream is back at `line_start`).
  std::int64_t walk_described_block(std::int64_t line_start);
  // An INSERT line whose table has no definition the scan can use: the
  // table of an unreadable definition, or one with none in the dump (a
  // nested table's storage table). Walks its block and names what is lost.
  bool read_block_without_definition(std::int64_t line_start);
  void report_early_end();

  kexo_reader_th& m_decoder;
  std::unique_ptr<kexo_table> m_columns;  // the open table's columns
  std::u16string m_columns_key;           // whose they are
  std::int16_t m_skip_blob_flag = 0;      // the open table's LOB-section flag
  bool m_seen_end_mark = false;           // an EXIT line
  bool m_cut_inside_table = false;        // a table will report the cut itself
  bool m_stopped = false;                 // the framing was lost: nothing after it is read
  std::string m_insert_name;              // the table the last INSERT line names
  // The table whose definition line could not be read, while its section
  // is open, and its name as an INSERT line gives it.
  std::u16string m_unreadable_key;
  std::string m_unreadable_name;
  // The storage tables the CREATE TABLE lines declare (NESTED TABLE "C"
  // STORE AS "T"): T -> its owner's key and C.
  std::map<std::u16string, std::pair<std::u16string, std::u16string>> m_nested_storage;
  void note_nested_storage(std::int64_t line_start, std::int64_t line_end, const std::u16string& key);

  kexo_reader& m_reader;
  kexo_stream& m_stream;
  kexo_table_map& m_tables;
  std::u16string m_current;                                     // key of the table whose section is open
  std::u16string m_current_short;                               // its name without the tablespace
  std::map<std::u16string, std::u16string> m_unique_names;      // name -> key, seen once
  std::map<std::u16string, std::u16string> m_non_unique_names;  // name -> latest key
  std::u16string m_owner;                                    // the schema of the last CONNECT line (empty before one)
  std::map<std::u16string, std::u16string> m_owner_of;       // key -> its schema
  std::map<std::u16string, std::u16string> m_tablespace_of;  // key -> its tablespace
  std::map<std::u16string, std::vector<std::u16string>> m_keys_of_name;  // name -> keys, in dump order
  // (schema, name) -> the latest table's key.
  std::map<std::pair<std::u16string, std::u16string>, std::u16string> m_latest_key;
};
