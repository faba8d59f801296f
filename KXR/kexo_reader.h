// kexo_reader: the process's one dump reader.
//
// `open` takes the path of a dump file, tells a classic export dump from a
// Data Pump dump, reads the classic header itself (a Data Pump dump goes to
// `open_datapump`), has the classic scan find the tables and, when
// `m_collect_sql` is set, the SQL statements, and returns the dump as a
// `kexo_file` that belongs to the caller. A read that fails sets the
// progress to -1, hands its message (level 1) to the error handler and then
// throws it, so a caller without an error handler sees it too.
//
// The reader is a single instance (tk_singleton), built with the dump opener
// and living until the program ends. `open` and everything it calls run on
// one thread; `get_progress` and `get_local_progress` may be called from any
// thread at any time (the overall percent has a lock; the table's, set
// per row, is a plain atomic). The flags and the
// statement list are written during `open` and read by others only after it
// has returned or the progress has reached 100.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "KXR/kexo_dump_version.h"
#include "KXR/kexo_progress_sink.h"
#include "KXR/kexo_table_info.h"
#include "KXR/values/kexo_charset.h"
#include "TK/tk_excep.h"
#include "TK/tk_singl.h"

class kexo_file;
class kexo_source;
class kexo_stream;

// A status line for the wizard's log box (the console shows none).
void kexo_status_line(const std::string& text);

class kexo_reader : public tk_singleton<kexo_reader>, public kexo_progress_sink {
 public:
  kexo_reader();
  ~kexo_reader() override;

  // Reads the dump at `path`. Returns the dump database; see above for a
  // failed read.
  std::unique_ptr<kexo_file> open(const std::u16string& path);
  // The same over a source that is already open (tests, the fuzz target);
  // `name` is only traced.
  std::unique_ptr<kexo_file> open(std::unique_ptr<kexo_source> source, const std::u16string& name = u"");

  // The Data Pump path: `stream` stands anywhere; the file size is known.
  std::unique_ptr<kexo_file> open_datapump(std::unique_ptr<kexo_stream> stream);

  // Overall percent: 0..99 while reading, 100 after a successful read, -1
  // after a failed one.
  int get_progress();
  // Percent of the current table's bytes read.
  int get_local_progress();
  void set_progress(std::int64_t position, std::int64_t size);
  void set_local_progress(std::int64_t start, std::int64_t end, std::int64_t current) override;
  // Data Pump: the scan position behind the position-based progress.
  void set_scan_position(std::int64_t position);
  void set_position_progress(bool on);

  // How much of the dump lies before the last row position a table told
  // (set_local_progress), in percent 0..100; -1 before any. The thread
  // that reads the dump.
  int dump_percent() const;

  // Size of the dump in bytes, cut to the first dump's length for a
  // compound dump.
  std::int64_t file_size() const { return m_file_size; }

  // The dump's character sets (modes, code pages, decoding).
  kexo_charset& charset() { return m_charset; }
  const kexo_charset& charset() const { return m_charset; }
  // Dump text as UTF-16 by the database (or the national) character set.
  std::u16string to_wide(std::string_view bytes, bool national = false) const {
    return m_charset.to_wide(bytes, national);
  }
  // DDL text (names, statements) as UTF-16 by the set it was written in.
  std::u16string ddl_to_wide(std::string_view bytes) const { return m_charset.ddl_to_wide(bytes); }

  // Ends a read: progress -1, `e` to the error handler, then `e` thrown.
  [[noreturn]] void fail_read(const tk_exception& e);
  // The same with the message of entry `msg_id` at level 1, found at byte
  // `at` of the file.
  [[noreturn]] void fail_read(int msg_id, std::int64_t at);
  // Ends a read of a file that is no export dump at all (empty, or no
  // header the reader knows), naming the file opened and `why`; `at` is
  // the byte where that was found.
  [[noreturn]] void fail_not_a_dump(std::string_view why, std::int64_t at);
  // Reports a failure inside a scan; returns only for a level-0 error the
  // user went on past (progress stays -1 until the read ends well).
  void report_scan_failure(const tk_exception& e);
  // A loss found while reading (level 0): kept in m_lst_losses and handed
  // to the error handler; the read goes on.
  void report_loss(const tk_exception& e);

  bool m_collect_sql = false;
  bool m_compound_dump = false;
  bool m_first_multifile_part = false;
  std::list<std::string> m_lst_statements;
  // Without statement collection: the kinds of the statements the dump
  // carries (statement_kind) and how many of each, in the order first met,
  // so that a run can say what it left out.
  std::vector<std::pair<std::string, int>> m_statements_not_collected;
  // The losses the last `open` reported (their messages), in order.
  std::list<std::string> m_lst_losses;
  // Where each of them lies, in the same order.
  std::list<tk_error_place> m_loss_places;
  // Rows the last `open` found but cannot read (behind a damaged INSERT
  // line), counted.
  std::int64_t m_rows_not_read = 0;

 private:
  void start_read();
  std::unique_ptr<kexo_file> read_classic(std::unique_ptr<kexo_stream> stream, kexo_dump_version version,
                                          const std::uint8_t* first_bytes);
  // any_national_set: the version predates 9i, when the national set could
  // be any set.
  void read_binary_header(kexo_stream& stream, bool any_national_set);
  // Sets the export session's set (file bytes 1-2) of a version 8+ dump.
  void set_session_charset(std::uint16_t id);
  // Names a set id the reader does not know or that cannot stand where it
  // stands (a loss: the run goes on).
  void check_charset_id(std::uint16_t id, std::int64_t offset, const char* role);
  // What check_charset_id would report (empty: nothing). A national set
  // other than AL16UTF16 and UTF8 is doubtful only from 9i on.
  static std::string charset_doubt(std::uint16_t id, std::int64_t offset, const char* role, bool any_national_set);

  std::u16string m_name;  // the path the read opened, for messages; empty over a source
  std::mutex m_overall_lock;
  int m_progress = 0;
  std::int64_t m_scan_position = 0;
  std::atomic<int> m_local_progress{0};
  std::atomic<std::int64_t> m_table_position{-1};  // the last row position a table told
  std::int64_t m_file_size = 0;
  bool m_position_progress = false;
  kexo_charset m_charset;
};
