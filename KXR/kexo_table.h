// kexo_table: one table of a dump as a read-only recordset.
//
// `kexo_file::get_table` makes it and calls `init`, which builds the schema
// and the indexes once (classic: from the table's DDL text and the INSERT
// statements, kexo_table_ddl.cpp and kexo_table_keys.cpp; Data Pump: from
// its XML description) and lists the table's data segments: the blocks of
// rows behind each classic INSERT statement, or each Data Pump data segment.
// Rows are decoded one at a time by the dump's row decoder (kexo_reader_th)
// as the caller walks: reset(), then while !is_eof(): get_item(), next().
// The start positions of the rows met are kept in a short list (at most 5
// after `next` trims it), so `prev` can step back a few rows.
//
// A row whose framing holds but one of whose values cannot be decoded is
// reported alone (a level-0 tk_exception from get_item naming the table,
// the record, the column, the byte offset and the reason, in its text and
// in its place); the table has then stepped over it and the walk goes on. A row whose framing breaks ends
// the table: get_item throws kexo_row_end saying how many rows were read and
// that the rest could not be, and is_eof() is true afterwards.
//
// A classic column of a kind the reader cannot decode is left out of the
// table (one message names the table, the column and its type); its bytes
// are stepped over and every other column and row arrives.
//
// The stream, the decoder, the character sets, the progress sink and the
// database are borrowed from the kexo_file, which must outlive the table. The row returned by get_item belongs to the
// table until the next get_item. One thread at a time (the converting one).
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "KXR/kexo_reader_th.h"
#include "KXR/kexo_table_info.h"
#include "TK/tk_excep.h"
#include "UDB/udb_db.h"

class kexo_charset;
class kexo_file;
class kexo_progress_sink;
class kexo_reader_th;
class kexo_stream;

// One block of rows.
struct kexo_data_segment {
  std::int64_t start = 0;                    // classic: first row; Data Pump: the description before it
  std::int64_t end = 0;                      // classic: 0; Data Pump: where its first row begins
  bool skip_lob = false;                     // the decoder's m_skip_blob_flag for these rows
  std::vector<std::u16string> column_names;  // classic: the INSERT's column list
  std::int64_t rows_end = 0;                 // Data Pump: behind its last row, as its header says (0: not known)
};

class kexo_pump_index_list;

class kexo_table : public udb_recordset {
 public:
  // Names and type texts are read by `charset` (a Data Pump description may
  // name its national set there); the walk is reported to
  // `progress` (none when null).
  kexo_table(kexo_file* database, bool store_native_type, const std::u16string& name, kexo_charset& charset,
             kexo_progress_sink* progress);
  ~kexo_table() override;

  // Sets the table up from its entry of the table map. False when the table
  // cannot be used; a failure the user must hear of is thrown.
  // `version` is the dump's: classic tables and Data Pump tables are set up
  // from different descriptions.
  bool init(kexo_stream& stream, const table_info& info, kexo_reader_th& decoder, const kexo_dump_version& version);

  // Classic: reads only the columns of the CREATE TABLE line that starts
  // at `start` (the classic scan frames the table's rows with them). False
  // when the line cannot be read; a column that cannot be parsed throws.
  bool read_columns(kexo_stream& stream, std::int64_t start, std::int64_t end);

  void append_record(const udb_record&) override {}
  // The current row, decoded. Throws "Out of recordset range." (level 1)
  // when there is none, and the decoder's errors as they come.
  udb_record* get_item() override;
  bool is_eof() override;
  void next() override;
  void prev() override;
  void reset() override;
  // Reports the position within the table to the progress sink.
  void set_progress();

  std::int64_t start_pos() const { return m_start_pos; }
  std::int64_t end_pos() const { return m_end_pos; }
  const std::vector<kexo_data_segment>& segments() const { return m_segments; }
  const std::list<std::int64_t>& record_positions() const { return m_lst_records; }
  // Index of the data segment the current row belongs to.
  std::size_t current_segment() const { return m_segment; }
  // The rows whose framing was read (good ones and those with a bad value).
  std::int64_t rows_read() const { return m_rows_read; }
  // Columns the rows hold that the table leaves out.
  const udb_schema& left_out_columns() const { return m_left_out; }

 protected:
  // Classic set-up (kexo_table_ddl.cpp).
  bool _init2(std::int64_t return_pos, const table_info& info);
  // Classic set-up of a table the dump gives rows but no definition
  // (kexo_table_described.cpp).
  bool init_described(const table_info& info);
  // One column as the column description gives it.
  void add_described_column(const std::u16string& column_name, const kexo_reader_th::described_column& described);
  bool read_definition();
  bool read_insert_block(std::int64_t data_position, std::string& column_list);
  bool process_table_desc(std::string_view text);
  bool add_field(std::string_view piece);
  // A piece of the definition that is a constraint of the table, not a
  // column: true. Its primary or unique key is kept for the key list.
  bool read_inline_constraint(std::string_view piece);
  std::vector<std::u16string> get_fields_names(std::string_view column_list) const;
  std::optional<std::int64_t> find_delimeter(char c, std::int64_t limit);
  // Index, key and default sections (kexo_table_keys.cpp).
  bool parse_indexes(const std::vector<index_section>& sections);
  bool parse_alters(const std::vector<alter_section>& sections);
  void parse_add_constraint(std::int64_t limit, udb_relationships& foreign_keys);
  // Whether the key whose columns were just read is enabled (no DISABLE
  // before the statement's end); the stream stays where it is.
  bool key_state_enabled(std::int64_t limit);
  void parse_default_clause(std::int64_t limit);
  // Adds a key to the index list. A key Oracle named itself has no name in
  // the dump and is one of its own: never merged with another unnamed one.
  void add_key(const udb_index& key);
  // The column's default from the text after DEFAULT, inline or in an
  // ALTER TABLE section: a quoted literal gives its value, a number itself,
  // NULL none, anything else is kept as an expression.
  void set_default(t_ftd& column, std::string_view text) const;
  std::string get_index_fields(std::int64_t limit);
  void get_field_list(std::int64_t limit, std::vector<std::u16string>& out);
  // Data Pump set-up and segment change (filled by the Data Pump reader).
  bool _init1(std::int64_t return_pos, const table_info& info);
  void enter_pump_segment(const kexo_data_segment& segment);

  // Names and DDL texts of the dump as UTF-16 by the set they were written in.
  std::u16string dump_text(std::string_view bytes) const;
  // The same for a name or text that starts at byte `offset` of the dump:
  // one that is not valid text in its set is named (once) among the set-up's
  // losses, with `what` it is.
  std::u16string ddl_text(std::string_view bytes, std::int64_t offset, std::string_view what);
  // Moves the columns the reader cannot decode out of the schema, with one
  // message each.
  void leave_out_undecodable_columns();
  // One message for each column the definition names a second time.
  void report_twice_named_columns();

  kexo_stream* m_stream = nullptr;
  kexo_reader_th* m_decoder = nullptr;
  kexo_file* m_database;
  // Data Pump: the list that this table's rows feed, when it is the export
  // job's master table; else null.
  kexo_pump_index_list* m_index_rows = nullptr;
  kexo_charset& m_charset;
  kexo_progress_sink* m_progress;
  bool m_store_native_type;
  bool m_datapump = false;
  std::int64_t m_start_pos = 0;
  std::int64_t m_end_pos = 0;
  std::list<std::int64_t> m_lst_records;
  std::list<std::int64_t> m_spare_positions;  // nodes dropped from m_lst_records, for reuse
  // Where the table's first row starts (none without rows): `reset` starts
  // there again, whatever positions the walk has dropped since.
  std::optional<std::int64_t> m_first_row;
  std::list<std::int64_t>::iterator m_current;
  std::vector<kexo_data_segment> m_segments;
  std::size_t m_segment = 0;
  std::unique_ptr<udb_record> m_row;
  // A later block of rows that could not be set up, reported when the walk
  // reaches it.
  std::optional<tk_exception> m_pending_error;
  udb_schema m_left_out{1};
  std::map<std::u16string, std::string> m_unknown_types;  // column -> type text
  // Classic: the nested tables the definition declares, column -> storage table.
  std::map<std::u16string, std::u16string> m_nested_storage;
  // Classic: a name the definition gives again -> the names its repeats are
  // read under, in order (an INSERT's list repeats it the same way).
  std::map<std::u16string, std::vector<std::u16string>> m_twice_named;
  // Classic: what the set-up of keys and defaults left out, told once the
  // set-up is done.
  std::vector<tk_exception> m_set_up_losses;
  // Classic: the keys the definition itself declares (an index-organized
  // table's primary key), added to the index list with the table's others.
  std::vector<udb_index> m_inline_keys;
  // Classic: where the definition's column text starts, and where the
  // column being read starts (-1: not known).
  std::int64_t m_columns_at = -1;
  std::int64_t m_piece_at = -1;
  std::set<std::int64_t> m_bad_text_at;  // DDL texts already named as not valid
  std::int64_t m_rows_read = 0;
  bool m_ended = false;  // a broken row ended the table
  // Data Pump: rows the dump holds that the walk cannot read, from the scan
  // and from segments whose rows stop short of their end; told as the
  // table's end once the readable rows are walked.
  std::vector<std::string> m_scan_losses;
  std::vector<std::string> m_walk_losses;
  std::optional<std::int64_t> m_walk_loss_at;  // where the first of m_walk_losses stops the rows
  std::optional<std::int64_t> m_scan_loss_at;  // where the first of m_scan_losses lies
  bool m_losses_due = false;                   // the walk is over; get_item tells the losses
  // Rows report their position only once it has come a hundredth of the
  // table on from the last report: the sink shows whole percents, and a
  // report per row would cost more than the row's framing.
  std::int64_t m_progress_due = 0;

 private:
  void enter_segment(const kexo_data_segment& segment);
  bool load_next_segment();
  void keep_next_row(std::int64_t row_pos, std::int64_t next_pos);
  // Data Pump: the rows of the current segment stop at `at`; where that is
  // not the segment's end, what lies between is named as not read.
  void check_rows_end(std::int64_t at);
  // set_progress, when the walk has come far enough since the last report.
  void note_progress();
  bool at_end() const { return m_lst_records.empty() || m_current == m_lst_records.end(); }
  [[noreturn]] void end_table(const tk_exception& e);
  // Names the text values of the row just read (record m_rows_read) that
  // arrived with U+FFFD: a column's first one with its record, the others
  // counted.
  [[gnu::cold, gnu::noinline]] void name_replaced_text();
  // Tells, for each column with more than one such value, how many there
  // were; called where the walk ends.
  void tell_replaced_text_counts();

  // Per column whose text values arrived with U+FFFD, how many did.
  struct replaced_text_count {
    std::u16string column;
    std::int64_t values = 0;
  };
  std::vector<replaced_text_count> m_replaced_text;
};

// Drops trailing line feeds, carriage returns and blanks (one character
// always stays).
std::string smart_trim_tail(std::string text);
