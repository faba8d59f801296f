// kexo_table: walking a dump table's rows.
#include "KXR/kexo_table.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>

#include "KXR/datapump/kexo_pump_index_list.h"
#include "KXR/kexo_file.h"
#include "KXR/kexo_msg.h"
#include "KXR/kexo_progress_sink.h"
#include "KXR/kexo_reader_th.h"
#include "KXR/kexo_row_errors.h"
#include "KXR/kexo_stream.h"
#include "KXR/values/kexo_charset.h"
#include "KXR/values/kexo_charset_names.h"
#include "TK/tk_errh.h"
#include "TK/tk_log.h"
#include "port/sys/codepage.h"

namespace {

// Longest list of row starts that survives a move. With five held, get_item appends the sixth
// while the current row is still the fifth; the move then drops the oldest, so prev can go back at
// most four rows.
constexpr std::size_t kept_positions = 5;

tk_exception out_of_range() { return tk_exception(kexo_text(KXM_OUT_OF_RANGE), tk_level::ends_operation); }

// Puts the stream back where it was, whatever happens in between.
class stream_restorer {
 public:
  explicit stream_restorer(kexo_stream& s) : m_stream(s), m_pos(s.tell()) {}
  ~stream_restorer() { m_stream.seek(m_pos); }

 private:
  kexo_stream& m_stream;
  std::int64_t m_pos;
};

}  // namespace

// m_current is set to the list's end at once, so at_end() holds and get_item refuses until reset
// has placed the walk on a first row.
kexo_table::kexo_table(kexo_file* database, bool store_native_type, const std::u16string& table_name,
                       kexo_charset& charset, kexo_progress_sink* progress)
    : udb_recordset(table_name, 1),
      m_database(database),
      m_charset(charset),
      m_progress(progress),
      m_store_native_type(store_native_type) {
  tk_wtrace(2, u"kexo_table::ctor({})", table_name);
  m_current = m_lst_records.end();
}

kexo_table::~kexo_table() { tk_trace(2, "kexo_table::dtor"); }

bool kexo_table::init(kexo_stream& stream, const table_info& info, kexo_reader_th& decoder,
                      const kexo_dump_version& version) {
  tk_trace(2, "kexo_table::init({})", version.label());
  m_stream = &stream;
  m_decoder = &decoder;
  record_count = info.counter;
  // The decoder is shared with the dump's other tables, so whatever the last one left in it is
  // dropped first. m_left_out stays null during set-up and points to this table's own list only
  // once enter_segment runs.
  m_decoder->reset();
  m_decoder->forget_schema();
  m_decoder->m_left_out = nullptr;
  const std::int64_t saved = stream.tell();
  bool ok = !version.is_classic() ? _init1(saved, info)
            : info.described_only ? init_described(info)
                                  : _init2(saved, info);
  stream.seek(saved);
  return ok;
}

std::u16string kexo_table::dump_text(std::string_view bytes) const { return m_charset.ddl_to_wide(bytes); }

void kexo_table::enter_segment(const kexo_data_segment& segment) {
  m_decoder->m_skip_blob_flag = segment.skip_lob ? 1 : 0;
  m_decoder->m_field_names = segment.column_names;
  m_decoder->m_left_out = &m_left_out;
  m_decoder->m_frame_only = false;
  m_decoder->forget_schema();  // another table may have used the decoder since
}

void kexo_table::reset() {
  tk_trace(1, "kexo_table::reset");
  // The walk trims old positions from the front, so the list may no longer hold the first row; it
  // is rebuilt as that one entry. A table without a first row keeps its list as it is, and if that
  // is empty the stream goes to m_start_pos.
  if (m_first_row) m_lst_records.assign(1, *m_first_row);
  m_rows_read = 0;
  m_current = m_lst_records.begin();
  m_stream->seek(m_lst_records.empty() ? m_start_pos : *m_current);
  m_segment = 0;
  m_rows_read = 0;
  m_ended = false;
  m_walk_losses.clear();
  m_walk_loss_at.reset();
  m_losses_due = false;
  m_replaced_text.clear();  // a new walk names its values again
  if (!m_segments.empty()) {
    enter_segment(m_segments.front());
  } else {
    // Without segments no enter_segment call replaces the column names another table may have left
    // in the decoder.
    m_decoder->m_field_names.clear();
  }
  set_progress();
}

bool kexo_table::is_eof() {
  tk_trace(1, "kexo_table::is_eof m_lst_records.size={}", m_lst_records.size());
  // Due losses keep this false past the last row, so the usual loop calls get_item once more and
  // receives them as the table's end.
  return at_end() && !m_losses_due;
}

inline void kexo_table::note_progress() {
  // Without a sink m_progress_due is INT64_MAX, so this one comparison also covers that case.
  if (m_stream->tell() >= m_progress_due) set_progress();
}

udb_record* kexo_table::get_item() {
  tk_trace(1, "kexo_table::get_item()");
  if (m_losses_due) {
    // Cleared before end_table throws; otherwise is_eof would stay false and a loop that catches
    // the error would not finish.
    m_losses_due = false;
    std::string reason;
    for (const auto* list : {&m_scan_losses, &m_walk_losses})
      for (const std::string& loss : *list) reason += (reason.empty() ? "" : "; ") + loss;
    tk_exception lost(reason, tk_level::recoverable);
    lost.place.offset = m_scan_losses.empty() ? m_walk_loss_at : m_scan_loss_at;  // the first loss the reason names
    end_table(lost);
  }
  if (at_end()) throw out_of_range();
  // Decoding and keep_next_row both move the stream. It is put back on every way out, throws
  // included, so the walk's place is held by m_current and not by the stream.
  stream_restorer restore(*m_stream);
  const std::int64_t row_pos = *m_current;
  m_stream->seek(row_pos);
  // Starting at the row itself makes a decoder that fails before setting next_pos look like no
  // progress, which ends the table instead of stepping to an unknown place.
  std::int64_t next_pos = row_pos;
  if (!m_row) m_row = std::make_unique<udb_record>();
  try {
    m_decoder->get_record(*m_stream, schema, m_end_pos, &next_pos, m_row.get());
  } catch (tk_exception& e) {
    if (!e.place.row_offset) e.place.row_offset = row_pos;
    m_row->clear();                      // no half-decoded row stays behind
    m_decoder->m_replaced_text.clear();  // the row is lost whole, and named so
    set_progress();
    // Errors above the recoverable level pass through unchanged: the row is not counted, no next
    // position is kept and the table is not marked as ended.
    if (e.level != tk_level::recoverable) throw;
    if (!kexo_is_value_error(e) || next_pos <= row_pos) end_table(e);
    // The row's framing held: it alone is lost, and the walk steps over it.
    ++m_rows_read;
    // The next position must be in the list before the throw, because the caller's following
    // next() finds its way only there.
    keep_next_row(row_pos, next_pos);
    tk_exception named(fmt::format("Table \"{}\", record {}: {}", port::utf16_to_utf8(name), m_rows_read, e.message),
                       tk_level::recoverable);
    named.code = e.code;
    named.place = e.place;
    named.place.table = name;
    throw named;
  }
  note_progress();
  // A row that takes no bytes would be read again and again.
  if (next_pos <= row_pos) {
    m_row->clear();
    end_table(kexo_no_progress(row_pos));
  }
  ++m_rows_read;
  keep_next_row(row_pos, next_pos);
  if (m_index_rows) [[unlikely]]
    m_index_rows->take_row(schema, *m_row);
  // Named once the walk has moved on, as a row's value error is.
  if (!m_decoder->m_replaced_text.empty()) [[unlikely]]
    name_replaced_text();
  return m_row.get();
}

void kexo_table::name_replaced_text() {
  auto* handler = error_handler::instance_or_null();
  for (const kexo_replaced_text& note : m_decoder->m_replaced_text) {
    const std::u16string& column = note.column ? note.column->name : std::u16string();
    auto known = std::find_if(m_replaced_text.begin(), m_replaced_text.end(),
                              [&](const replaced_text_count& c) { return c.column == column; });
    if (known != m_replaced_text.end()) {
      // Later values of a column are only counted. Three bad values give one full message now and
      // "3 values in all" when the walk ends.
      ++known->values;
      continue;
    }
    m_replaced_text.push_back({column, 1});
    tk_exception loss(
        fmt::format("Table \"{}\", record {}, column \"{}\": the value at byte offset {} holds bytes that are "
                    "not text of its character set {} (the first where {} starts); they arrive as U+FFFD",
                    port::utf16_to_utf8(name), m_rows_read, port::utf16_to_utf8(column), note.offset,
                    kexo_charset_label(note.set_id), note.bytes),
        tk_level::recoverable);
    loss.at_byte(note.offset).in_table(name).in_column(column);
    if (handler) handler->handle(loss, false);
  }
  m_decoder->m_replaced_text.clear();
}

void kexo_table::tell_replaced_text_counts() {
  auto* handler = error_handler::instance_or_null();
  for (const replaced_text_count& count : m_replaced_text) {
    // A single value was already named in full with its record.
    if (count.values < 2) continue;
    tk_exception loss(fmt::format("Table \"{}\", column \"{}\": {} values in all arrived with U+FFFD in place of "
                                  "bytes that are not text of their character set",
                                  port::utf16_to_utf8(name), port::utf16_to_utf8(count.column), count.values),
                      tk_level::recoverable);
    if (handler) handler->handle(loss, false);
  }
  m_replaced_text.clear();
}

void kexo_table::end_table(const tk_exception& e) {
  // Set before the throw: is_eof then turns true and a following next() returns quietly instead of
  // throwing out of range.
  m_ended = true;
  m_current = m_lst_records.end();
  m_pending_error.reset();  // the end names what is lost
  // Rows that run out of bytes in a table that reaches the end of the
  // dump: the dump was cut inside it.
  const bool cut = m_end_pos >= m_stream->end() && kexo_is_dump_end(e);
  std::string reason = e.message;
  if (cut) reason = kexo_cut_inside_table(name, m_stream->end(), e.message).message;
  tk_trace(3, "{}", reason);
  // next() returns early once m_ended is set, so the counts would not be told if they were left to
  // it.
  tell_replaced_text_counts();
  kexo_row_end end = kexo_table_end(name, m_rows_read, reason);
  end.place = e.place;  // where the rows broke
  end.place.table = name;
  throw end;
}

void kexo_table::keep_next_row(std::int64_t row_pos, std::int64_t next_pos) {
  m_stream->seek(next_pos);
  // At the end of the rows nothing is appended. next() then finds no position after the current
  // one, and that is its signal to try the next segment.
  if (m_decoder->check_for_eof(*m_stream)) {
    if (m_datapump) check_rows_end(next_pos);
    set_progress();  // the rows end: the last position is told whatever its step
    return;
  }
  // After prev() the row is read a second time and its successor is already listed; appending
  // again would duplicate it.
  auto after = std::next(m_current);
  if (after == m_lst_records.end()) {
    if (m_spare_positions.empty()) {
      m_lst_records.push_back(next_pos);
    } else {  // a dropped position's node, so that no row allocates
      m_spare_positions.front() = next_pos;
      m_lst_records.splice(m_lst_records.end(), m_spare_positions, m_spare_positions.begin());
    }
  } else if (*after != next_pos) {
    tk_trace(3, "The row at {} now ends at {}, not at {}", row_pos, next_pos, *after);
  }
}

void kexo_table::next() {
  tk_trace(1, "kexo_table::next");
  if (m_ended) return;  // the end of the table was reported by get_item
  if (at_end()) {
    tk_trace(2, "ERROR: EOF has been reached");
    throw out_of_range();
  }
  // The count starts at 0 when the set-up knew none, so leaving the first row first counts that
  // row. With three rows it goes 0, then 2, then 3, and the last call leaves it at 3.
  if (record_count == 0) record_count = 1;
  auto after = std::next(m_current);
  if (after != m_lst_records.end()) {
    m_current = after;
    ++record_count;
    while (m_lst_records.size() > kept_positions)
      m_spare_positions.splice(m_spare_positions.end(), m_lst_records, m_lst_records.begin());
    return;
  }
  tk_trace(1, "Load new data...");
  if (load_next_segment()) return;
  // Past the last block: the walk ends here, and a block that could not
  // be set up is reported now.
  m_current = m_lst_records.end();
  tell_replaced_text_counts();
  // A pending error goes first: it is thrown below and the losses are then not announced.
  if (!m_pending_error && (!m_scan_losses.empty() || !m_walk_losses.empty())) m_losses_due = true;
  if (m_pending_error) {
    tk_exception e = *m_pending_error;
    m_pending_error.reset();
    throw e;
  }
}

bool kexo_table::load_next_segment() {
  const std::int64_t saved = m_stream->tell();
  tk_trace(2, "Processing the last record of table");
  // Adding one on the left keeps this right for an empty segment list, where size() - 1 would wrap
  // round.
  if (m_segment + 1 >= m_segments.size()) return false;
  try {
    const kexo_data_segment& segment = m_segments[++m_segment];
    enter_segment(segment);
    if (m_datapump) {
      enter_pump_segment(segment);
    } else {
      if (!m_stream->seek(segment.start)) throw tk_exception("seek", tk_level::ends_operation);
    }
    // Both branches must leave the stream at the segment's first row, since its position is taken
    // here as that row's start.
    m_lst_records.push_back(m_stream->tell());
    m_current = std::prev(m_lst_records.end());
    ++record_count;
    while (m_lst_records.size() > kept_positions)
      m_spare_positions.splice(m_spare_positions.end(), m_lst_records, m_lst_records.begin());
    return true;
  } catch (const tk_exception&) {
    std::int64_t seg_start = m_segment < m_segments.size() ? m_segments[m_segment].start : 0;
    tk_trace(3, "Failed to move next {} {} {}", m_stream->tell(), is_eof() ? 0 : *m_current, seg_start);
    m_stream->seek(saved);
    throw tk_exception(kexo_text(KXM_FAILED_MOVE_NEXT), tk_level::ends_operation);
  }
}

// Example with a segment end of 1000: rows stopping at 1000 are complete. Rows stopping at 900 in
// a dump of 5000 bytes leave 100 bytes named as not read. If the dump itself ends at 900, stop is
// 900 too, and the second message says the dump ends inside the segment.
void kexo_table::check_rows_end(std::int64_t at) {
  const kexo_data_segment& segment = m_segments[m_segment];
  std::int64_t end = segment.rows_end;
  if (end > 0 && at == end) return;
  if (end == 0) {
    // No header gives the end: the rows end at the limit or where padding
    // (zero bytes) follows them.
    end = m_end_pos;
    // A byte above zero at this place means data that is not padding, so it goes on to be recorded
    // as a loss. The other cases end the segment normally, with the stream's state cleared and its
    // position put back.
    if (at >= end || !m_stream->seek(at) || m_stream->peek() <= 0) {
      m_stream->clear();
      m_stream->seek(at);
      return;
    }
    m_stream->seek(at);
  }
  const std::int64_t stop = std::min(end, m_stream->end());
  // Only the first loss sets the place, to match the first reason get_item lists.
  if (!m_walk_loss_at) m_walk_loss_at = at;
  m_walk_losses.push_back(
      at < stop ? fmt::format("the rows of its data segment at byte offset {} stop at byte {}, where no row begins, "
                              "short of the segment's end at byte {}; the bytes between are not read",
                              segment.start, at, end)
                : fmt::format("the dump ends at byte {} inside its data segment at byte offset {}, whose rows run to "
                              "byte {}",
                              m_stream->end(), segment.start, end));
}

void kexo_table::prev() {
  tk_trace(1, "kexo_table::prev");
  // From past the last row this steps back onto the last listed one. Rows whose positions were
  // trimmed cannot be reached, so the oldest kept position acts as the start.
  if (m_lst_records.empty() || m_current == m_lst_records.begin()) throw out_of_range();
  --m_current;
  m_stream->seek(*m_current);
  set_progress();
}

void kexo_table::set_progress() {
  tk_trace(1, "kexo_table::set_progress");
  const std::int64_t at = m_stream->tell();
  if (!m_progress) {
    m_progress_due = INT64_MAX;
    return;
  }
  m_progress->set_local_progress(m_start_pos, m_end_pos, at);
  // For a table from byte 1000 to 51000 the step is 500: a report at 1200 makes the next one due
  // at 1700. Tables under 100 bytes would get a step of 0, hence the minimum of 1.
  m_progress_due = at + std::max<std::int64_t>(1, (m_end_pos - m_start_pos) / 100);
}

// "A \r\n" becomes "A", while "\n\n" becomes "\n" because the last character is kept; an empty
// text stays empty.
std::string smart_trim_tail(std::string text) {
  while (text.size() > 1 && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}
