// kexo_pump_scan: the discovery pass over a Data Pump dump.
//
// It walks the file from its start to its end looking for the XML
// descriptions ("<?xml version" as single-byte or UTF-16 text, with
// "<ROWSET><ROW>" close behind), has the parser name the table each one
// describes (constraint descriptions give keys and foreign keys instead),
// and records in the table map where each table's description and data
// segments lie. A data segment follows a STRMTABLE_T description after any
// number of zero bytes and starts with a row marker.
//
// Built and run by kexo_reader::open_datapump on the reading thread; it
// borrows the reader, the stream and the dump database (whose table map,
// constraint-index map and relationships it fills).
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "KXR/kexo_table_info.h"

class kexo_file;
class kexo_reader;
class kexo_stream;

// The bytes that start a Data Pump row (and so a data segment).
bool kexo_is_pump_row_marker(int byte);
// The name an export job gives its master table: SYS_EXPORT_ and the job's
// kind (SCHEMA, TABLE, FULL, TABLESPACE, TRANSPORTABLE), _ and two digits.
bool kexo_is_job_table_name(std::u16string_view name);

class kexo_pump_scan {
 public:
  kexo_pump_scan(kexo_reader& reader, kexo_stream& stream, kexo_file& file);
  kexo_pump_scan(const kexo_pump_scan&) = delete;
  kexo_pump_scan& operator=(const kexo_pump_scan&) = delete;

  // Scans the whole file. A failure is reported as the reader reports scan
  // failures (a level-1 one ends the read by throwing); a file that ends
  // inside a description ends the scan with a level-0 report, keeping the
  // tables found so far.
  void run();
  // The export job's master table named by the header ("OWNER.NAME"),
  // which an export writes last: without it, the dump is cut.
  void set_job_table(const std::u16string& owner_and_name) { m_job_table = owner_and_name; }
  // The header's block size: a dump laid out in blocks is an export's
  // file, which ends with its job's master table.
  void set_block_size(std::uint32_t bytes) { m_block_size = bytes; }
  // After the scan: the job's master table ("OWNER.NAME"), the one the
  // header names or, when it names none, the one found by the name an
  // export gives it; empty when the dump holds none.
  const std::u16string& job_table() const { return m_job_table.empty() ? m_found_job : m_job_table; }
  // After the scan: the last data start closes the latest table's segment
  // ends, and entries that never got a description are dropped. A dump cut
  // short (no table at all, the job's master table missing, a data segment
  // that its header says runs past the file's end) is reported (level 0).
  void finish();

 private:
  enum class text_form { none, single_byte, utf16 };
  // What a segment header records, as positions in the dump.
  struct segment_header {
    std::int64_t at = 0;        // the header itself
    std::int64_t doc = 0;       // the block of the segment's description
    std::int64_t doc_end = 0;   // behind the description
    std::int64_t data = 0;      // the first row
    std::int64_t data_end = 0;  // behind the last row
    std::int64_t end = 0;       // behind the segment's padding
  };
  // Rows the dump holds that cannot be read: `table` ("OWNER.NAME", empty
  // when it cannot be seen) is told at its opening, or the scan reports them.
  struct lost_rows {
    std::u16string table;
    std::string why;
    std::int64_t at;  // the byte `why` names first
  };
  std::optional<segment_header> read_segment_header(std::int64_t at);
  // The next segment header at or after `from` (-1: none).
  std::int64_t next_header_from(std::int64_t from);
  void take_segment_header(std::int64_t at);
  // The pending segment's rows cannot be read: noted with its table's name
  // when the description shows it, and stepped over.
  void lose_pending(const std::string& why);
  // "OWNER.NAME" as far as the bytes of a damaged or cut description show it.
  std::u16string visible_name(std::int64_t from, std::int64_t to);
  bool in_directory(std::int64_t pos) const;
  // Goes on behind `end`; true (the scan goes on).
  bool skip_to(std::int64_t end);
  // A description of this kind at `pos` that no segment header places,
  // where the dump's headers and directory allow none.
  bool placed_elsewhere(std::int64_t pos, int kind) const;
  void mark_cut(bool inside_directory);
  // One "<" and what follows it; false when the scan is over.
  bool step();
  text_form form_of(const std::uint8_t* after, std::size_t n) const;
  bool has_rowset(const std::uint8_t* after, std::size_t n, text_form form) const;
  bool find_end(text_form form, std::int64_t& end);
  void enter(const std::u16string& name, const std::u16string& owner, int kind, std::int64_t start, std::int64_t end,
             const std::optional<segment_header>& segment);
  void find_data_segment(table_info& info, std::int64_t start, std::int64_t end);
  void take_data_segment(table_info& info, const std::u16string& key, std::int64_t start, const segment_header& h);
  void report_cut(std::int64_t position, const std::u16string& table);
  // A level-0 report that the dump is cut, once per scan.
  // `table`, when not empty, is the table the message names.
  void report_short(const std::string& message, const std::u16string& table = {});
  // An XML description that cannot be read: reported, with its table's
  // name when it can be seen.
  void report_unreadable(std::int64_t start, std::int64_t end, const std::string& why);

  kexo_reader& m_reader;
  kexo_stream& m_stream;
  kexo_file& m_file;
  kexo_table_map& m_tables;
  table_info* m_latest = nullptr;  // the table that received the latest data segment
  bool m_cut_reported = false;
  std::u16string m_job_table;
  std::u16string m_found_job;  // a master table found by its name
  std::uint32_t m_block_size = 0;
  std::int64_t m_previous_end = 0;  // where the last description ended
  std::int64_t m_header_from = -1;  // m_next_header is the first header at or after this
  std::int64_t m_next_header = -1;
  std::optional<segment_header> m_pending;                           // a header whose description comes next
  bool m_headers_seen = false;                                       // the dump places its segments by headers
  bool m_data_seen = false;                                          // a data segment has been found
  std::optional<std::pair<std::int64_t, std::int64_t>> m_directory;  // the master table's rows
  std::set<std::u16string> m_described;  // "OWNER.NAME" of the tables with a table description
  std::vector<lost_rows> m_lost;
  bool m_cut = false;  // the dump ends where more was due
  bool m_cut_in_directory = false;
};
