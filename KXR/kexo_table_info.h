// Where a dump keeps each of its tables: the table map that the scans fill
// (`kexo_reader::open` for classic dumps, `open_datapump` for Data Pump
// dumps) and the dump database (`kexo_file`) owns afterwards, and the
// record from which the dump database is built.
//
// Positions are 64-bit byte offsets from the start of the file. The map's
// keys are the table names shown to the user, ordered by UTF-16 code unit
// (upper-case names before lower-case ones). Plain values; one thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "KXR/kexo_dump_version.h"
#include "UDB/udb_idx.h"

class kexo_progress_sink;
class kexo_stream;
class kexo_reader_th;

// A CREATE [UNIQUE] INDEX line of a classic table.
struct index_section {
  std::int64_t start = 0;  // right after the word INDEX
  std::int64_t end = 0;    // after the line's newline; 0 when there is none
  bool unique = false;
};

// An ALTER TABLE line of a classic table.
struct alter_section {
  std::int64_t start = 0;  // right after the table name
  std::int64_t end = 0;    // after the line's newline (or its zero byte)
};

struct table_info {
  // Classic: start of the CREATE TABLE line. Data Pump: start of the
  // table's XML description.
  std::int64_t start = 0;
  // Classic: where the table's section ends (the next TABLE line or the
  // end of the dump). Data Pump: end of the XML description.
  std::int64_t end = 0;
  // Classic: the start of each INSERT INTO line. Data Pump: the start of
  // the XML description before each data segment.
  std::vector<std::int64_t> data_positions;
  std::vector<std::int64_t> data_starts;   // Data Pump: each segment's first row
  std::vector<std::int64_t> segment_ends;  // Data Pump: after the segments
  // Data Pump: where each segment's rows end, as the segment's header in the
  // dump records it (0: no header, the end is not known).
  std::vector<std::int64_t> data_ends;
  // Data Pump: rows of the table the dump holds but that cannot be read (a
  // segment whose description is damaged, rows behind the dump's end); each
  // entry says which. A table with such losses is never whole.
  std::vector<std::string> rows_missing;
  std::optional<std::int64_t> rows_missing_at;  // where the first of them lies
  std::u16string owner_name;                    // Data Pump: "owner.name"
  // The table's own name when its key is not that name (a table whose name
  // an earlier table has: classic NAME.2 or TABLESPACE.NAME, Data Pump
  // OWNER.NAME); empty otherwise.
  std::u16string name_in_dump;
  std::int32_t counter = 0;  // rows, as far as known (never filled)
  std::vector<index_section> index_sections;
  std::vector<alter_section> alter_sections;
  // Why the table cannot be read although the dump names it: a classic
  // definition line that is not whole, a description that does not parse,
  // a name that is not valid text (empty when it can be read). Opening the
  // table throws this reason.
  std::string problem;
  // Classic: the dump gives the table no CREATE TABLE line, only rows (a
  // nested table's storage table); its columns are those of its first
  // INSERT line, typed by the column description behind it.
  bool described_only = false;
  // Classic: the table and column whose NESTED TABLE clause names this
  // table as its storage table (empty when none does).
  std::u16string nested_owner;
  std::u16string nested_column;
};

using kexo_table_map = std::map<std::u16string, table_info>;

// Data Pump keys and unique constraints, by (owner, table name).
using kexo_constraint_index_map = std::map<std::pair<std::u16string, std::u16string>, udb_indexes>;

// What a dump database is built from; the dump database takes the owned parts.
struct kexo_file_params {
  std::unique_ptr<kexo_stream> stream;
  // The dump's format and version; the opener sets it.
  kexo_dump_version version = kexo_dump_version::data_pump(0, 1);
  std::string user_line;        // classic only
  std::string tablespace_line;  // classic only
  std::unique_ptr<kexo_table_map> tables;
  std::unique_ptr<kexo_reader_th> decoder;
  std::unique_ptr<kexo_constraint_index_map> constraint_indexes;  // Data Pump only
  kexo_progress_sink* progress = nullptr;                         // told of each table's walk; may be null
};
