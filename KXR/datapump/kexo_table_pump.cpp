// kexo_table: the Data Pump set-up (the table's XML description, its keys
// and its data segments) and the move to a later data segment.
//
// The rows of a segment end, at the latest, where the next segment's
// description begins (whichever table it belongs to) or at the end of the
// dump, so a damaged row can never run into the next description.
#include <fmt/format.h>

#include <algorithm>

#include "KXR/datapump/kexo_parser.h"
#include "KXR/datapump/kexo_pump_block.h"
#include "KXR/datapump/kexo_pump_index_list.h"
#include "KXR/datapump/kexo_xml_platform.h"
#include "KXR/datapump/kexo_xml_text.h"
#include "KXR/kexo_file.h"
#include "KXR/kexo_msg.h"
#include "KXR/kexo_reader_th.h"
#include "KXR/kexo_stream.h"
#include "KXR/kexo_table.h"
#include "KXR/values/kexo_charset.h"
#include "KXR/values/kexo_oratype.h"
#include "TK/tk_errh.h"
#include "TK/tk_log.h"
#include "port/sys/codepage.h"

namespace {

// Where the rows that start at `data_start` must end.
std::int64_t rows_end(kexo_file& file, kexo_stream& stream, std::int64_t data_start) {
  std::int64_t end = stream.end();
  for (const auto& [key, info] : *file.tables())
    for (std::int64_t p : info.data_positions)
      if (p > data_start && p < end) end = p;
  return end;
}

// Where a segment's rows must end: where its header says, or the limit
// above.
std::int64_t segment_limit(kexo_file& file, kexo_stream& stream, const kexo_data_segment& segment) {
  if (segment.rows_end > 0) return segment.rows_end;
  return rows_end(file, stream, segment.end);
}

// A table whose description cannot be used: the user hears of it (level 0)
// and the other tables go on.
class table_unreadable : public tk_exception {
 public:
  table_unreadable(const std::u16string& table, const std::string& why)
      : tk_exception(fmt::format("Table '{}' cannot be read: {}", port::utf16_to_utf8(table), why),
                     tk_level::recoverable) {
    place.table = table;
  }
};

// A Data Pump file header names no national character set; its national
// columns give it by their id. Their values are decoded in it.
void take_national_set(const udb_schema& schema, const std::u16string& table, kexo_charset& charset) {
  for (const auto& field : schema) {
    const auto& column = static_cast<const t_orcale_ftd&>(*field);
    const bool national = column.oratype == ORA_NCHAR || column.oratype == ORA_NVARCHAR2;
    if (!national || column.charset_id == 0 || column.charset_id == charset.national_id()) continue;
    tk_trace(3, "National character set of the dump: {}", column.charset_id);
    try {
      charset.set_national(column.charset_id);
    } catch (const tk_exception& e) {
      throw table_unreadable(table, fmt::format("its national character set (id {}) cannot be decoded here: {}",
                                                column.charset_id, e.message));
    }
  }
}

// The CHECK constraints of the table's CONSTRAINT_T rows join its own (one
// it has already is not taken twice); one without a condition cannot be
// created, and is said.
void take_listed_checks(const std::vector<udb_check>& listed, const std::u16string& table,
                        std::vector<udb_check>& checks) {
  for (const udb_check& check : listed) {
    const bool known =
        std::any_of(checks.begin(), checks.end(), [&](const udb_check& c) { return c.name == check.name; });
    if (known) continue;
    if (!check.condition.empty()) {
      checks.push_back(check);
    } else if (auto* handler = error_handler::instance_or_null()) {
      handler->handle(tk_exception(fmt::format("CHECK constraint \"{}\" of table \"{}\" is not created: its "
                                               "description gives no condition",
                                               port::utf16_to_utf8(check.name), port::utf16_to_utf8(table)),
                                   tk_level::recoverable),
                      false);
    }
  }
}

}  // namespace

bool kexo_table::_init1(std::int64_t return_pos, const table_info& info) {
  tk_trace(2, "kexo_table::_init1({})", static_cast<int>(info.data_positions.size()));
  m_datapump = true;
  try {
    const bool has_rows = !info.data_positions.empty() && info.data_positions.size() == info.data_starts.size();
    m_segments.clear();
    if (has_rows) {
      m_start_pos = info.data_positions.front();
      for (std::size_t i = 0; i < info.data_positions.size(); ++i)
        m_segments.push_back({info.data_positions[i],
                              info.data_starts[i],
                              m_decoder->m_skip_blob_flag != 0,
                              {},
                              i < info.data_ends.size() ? info.data_ends[i] : 0});
      m_end_pos = segment_limit(*m_database, *m_stream, m_segments.front());
      tk_trace(3, "XML start pos (stage 2, {}): {}, end pos : {}", name, m_start_pos, m_end_pos);
    } else {
      m_start_pos = info.start;
      m_end_pos = info.end;
      tk_trace(3, "Table '{}' has no records", name);
    }

    if (!info.problem.empty()) throw table_unreadable(name, info.problem);
    // Rows that cannot be read: a table none of whose rows can be is not
    // made at all; one with some is told short once they are walked.
    m_scan_losses = info.rows_missing;
    m_scan_loss_at = info.rows_missing_at;
    if (!has_rows && !m_scan_losses.empty()) {
      std::string why;
      for (const std::string& loss : m_scan_losses) why += (why.empty() ? "" : "; ") + loss;
      table_unreadable refused(name, "its rows cannot be read: " + why);
      refused.place.offset = m_scan_loss_at;
      throw refused;
    }
    kexo_block_reader block(info.start, info.end, *m_stream);
    if (block.check() != kexo_block_status::ok)
      throw table_unreadable(name, fmt::format("its description at byte offset {} is damaged or cut", info.start));
    kexo_xml_platform_init();
    kexo_parser parser(m_store_native_type);
    kexo_xml_block_text text(block, m_charset);
    checks.clear();
    // Rows read against part of their columns would be misread: a table
    // whose description cannot be read to its end is not read.
    if (!parser.parse(text, this))
      throw table_unreadable(name, fmt::format("its description at byte offset {} cannot be read: {}", info.start,
                                               parser.failure() ? parser.failure()->message : "damaged XML"));
    if (schema.empty()) throw table_unreadable(name, "it has no column the reader can decode");
    take_national_set(schema, name, m_charset);
    if (auto* handler = error_handler::instance_or_null())
      for (const tk_exception& loss : parser.losses()) handler->handle(loss, false);
    m_database->add_relationships(parser.foreign_keys());
    if (const auto* listed = m_database->checks_of(parser.get_owner(), parser.table_name()))
      take_listed_checks(*listed, name, checks);
    if (auto* keys = m_database->get_constraint_indexes()) {
      auto found = keys->find({parser.get_owner(), parser.table_name()});
      if (found != keys->end())
        for (const auto& index : found->second) indexes.push_back(index);
    }
    if (auto* listed = m_database->index_list()) {
      listed->table_set_up(parser.get_owner(), parser.table_name(), name, indexes);
      if (info.owner_name == m_database->job_table()) {
        listed->master_set_up();
        m_index_rows = listed;
      }
    }

    m_lst_records.clear();
    m_first_row.reset();
    if (has_rows && info.data_starts.front() != 0) {
      m_first_row = info.data_starts.front();
      m_lst_records.push_back(*m_first_row);
    }
    reset();
    tk_trace(1, "bHasNoRecords={}", has_rows ? 0 : 1);
    return true;
  } catch (const table_unreadable&) {
    m_stream->seek(return_pos);
    throw;
  } catch (const tk_exception& e) {
    m_stream->seek(return_pos);
    tk_trace(3, "The exception occured during a tableinitialization.\n{}", e.message);
    return false;
  }
}

void kexo_table::enter_pump_segment(const kexo_data_segment& segment) {
  if (!m_stream->seek(segment.end)) throw tk_exception("Data Pump segment out of the dump", tk_level::ends_operation);
  m_end_pos = segment_limit(*m_database, *m_stream, segment);
}
