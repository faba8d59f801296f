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
// A scan object lives for one `kexo_reader::open`, on the reading thread;
// it borrows the reader, the stream and the table map.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "KXR/kexo_table_info.h"

class kexo_reader;
class kexo_stream;

class kexo_classic_scan {
 public:
  kexo_classic_scan(kexo_reader& reader, kexo_stream& stream, kexo_table_map& tables);
  kexo_classic_scan(const kexo_classic_scan&) = delete;
  kexo_classic_scan& operator=(const kexo_classic_scan&) = delete;

  // Walks the dump from the stream's position to its end (find_ora_objects).
  void run();

 private:
  void scan_lines();
  void scan_line(std::int64_t line_start);
  void finish();
  void parse_table_description(std::int64_t line_start);
  bool parse_insert(std::int64_t line_start);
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

  kexo_reader& m_reader;
  kexo_stream& m_stream;
  kexo_table_map& m_tables;
  std::u16string m_current;        // key of the table whose section is open
  std::u16string m_current_short;  // its name without the tablespace
  std::map<std::u16string, std::u16string> m_unique_names;      // name -> key, seen once
  std::map<std::u16string, std::u16string> m_non_unique_names;  // name -> latest key
};
