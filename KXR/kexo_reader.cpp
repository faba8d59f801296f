// kexo_reader: opening a dump, the classic header and the progress.
#include "KXR/kexo_reader.h"

#include <algorithm>

#include "KXR/classic/kexo_header.h"
#include "KXR/classic/kexo_scan.h"
#include "KXR/kexo_file.h"
#include "KXR/kexo_msg.h"
#include "KXR/kexo_reader_th.h"
#include "KXR/kexo_stream.h"
#include "KXR/values/kexo_charset_names.h"
#include "KXR/values/kexo_oracle_sets.h"
#include "TK/tk_errh.h"
#include "TK/tk_front.h"
#include "TK/tk_log.h"
#include "port/sys/codepage.h"

void kexo_status_line(const std::string& text) {
  if (auto* front = tk_front_end::instance_or_null()) front->write_log(text);
}

kexo_reader::kexo_reader() { tk_trace(1, "kexo_reader::init_cp_tables"); }

kexo_reader::~kexo_reader() = default;

// Clears what the last read left behind. Opening by path runs it twice: first so that a file that
// cannot be opened leaves no old results, then again in the overload that takes the source.
// m_collect_sql is the caller's setting and is kept.
void kexo_reader::start_read() {
  tk_trace(2, "kexo_reader::open(...)\n");
  m_lst_statements.clear();
  m_statements_not_collected.clear();
  m_lst_losses.clear();
  m_loss_places.clear();
  m_rows_not_read = 0;
  m_compound_dump = false;
  m_first_multifile_part = false;
  {
    std::lock_guard lock(m_overall_lock);
    m_position_progress = false;
    m_progress = 0;  // a new read must not look finished before it ends
    m_scan_position = 0;
  }
  m_local_progress.store(0, std::memory_order_relaxed);
  m_table_position.store(-1, std::memory_order_relaxed);
  m_file_size = 0;
  m_charset.reset();  // nothing carries over from the previous dump
}

std::unique_ptr<kexo_file> kexo_reader::open(const std::u16string& path) {
  start_read();
  std::string why;
  auto source = kexo_file_source::open(port::utf16_to_utf8(path), &why);
  if (!source) {
    tk_wtrace(3, u"Couldn't open dump file {}\n", path);
    tk_trace(3, "{}", why);
    fail_read(KXM_CORRUPT_DUMP, 0);
  }
  return open(std::move(source), path);
}

std::unique_ptr<kexo_file> kexo_reader::open(std::unique_ptr<kexo_source> source, const std::u16string& name) {
  if (!name.empty()) tk_wtrace(2, u"Reading {}", name);
  start_read();
  m_name = name;
  m_file_size = source->size();
  auto stream = std::make_unique<kexo_stream>(std::move(source));
  tk_trace(3, "Dump file length: {}", m_file_size);
  if (m_file_size <= 0) {
    tk_trace(3, "File has 0 size.\n");
    fail_not_a_dump("it is empty", 0);
  }
  // Bytes 1 and 2 become the character set id in read_classic; the zero fill keeps them defined
  // when the file has fewer than 3 bytes.
  std::uint8_t first[3] = {0, 0, 0};
  std::size_t got = stream->read(first, 3);
  tk_trace(2, "Version pre-number {}\n", std::string(reinterpret_cast<const char*>(first), got));

  std::optional<kexo_dump_version> version = find_export_version(*stream);
  if (!version) {
    stream->clear();
    return open_datapump(std::move(stream));
  }
  return read_classic(std::move(stream), *version, first);
}

std::unique_ptr<kexo_file> kexo_reader::read_classic(std::unique_ptr<kexo_stream> stream, kexo_dump_version version,
                                                     const std::uint8_t* first_bytes) {
  tk_trace(3, "Dump file version: {} (exp)\n", version.number());
  kexo_status_line(fmt::format("Dump file version: {} (exp)\n", version.number()));
  const kexo_version_rule* rule = kexo_version_rule_of(version);
  // A version without a rule passes this test and relies on the decoder check below to stop it,
  // since rule is dereferenced after that.
  if (rule && !rule->is_read()) {
    tk_trace(3, "Dump file version {} is not supported\n", version.number());
    fail_read(kexo_version_refusal(*rule, version));
  }
  // A decoder is made for a version its rule reads: `rule` is set below.
  std::unique_ptr<kexo_reader_th> decoder = kexo_reader_th::create(version);
  if (!decoder) {
    tk_trace(3, "Couldn't get propper tocken handlerfor value {}\n", version.number());
    fail_read(KXM_CORRUPT_DUMP, 0);
  }
  kexo_file_params params;
  params.user_line = without_first_char(stream->read_word());
  tk_trace(2, "User name {}\n", params.user_line);
  params.tablespace_line = without_first_char(stream->read_word());
  tk_trace(3, "Tablespace name: {}\n", params.tablespace_line);
  kexo_status_line(fmt::format("Tablespace name: {}\n", params.tablespace_line));

  const std::uint16_t first_id = kexo_charset_id(first_bytes[1], first_bytes[2]);
  // The same header bytes mean different things: without a binary header they name the database
  // set, with one the session set. read_binary_header has to run first, because
  // set_session_charset compares against the database set it stores.
  if (!rule->binary_header) {
    check_charset_id(first_id, 1, "database");
    m_charset.set_database(first_id);
  } else {
    read_binary_header(*stream, version.number() < 9);
    set_session_charset(first_id);
  }
  const std::string charsets = kexo_charset_line(m_charset);
  tk_trace(3, "{}", charsets);
  kexo_status_line(charsets + "\n");
  // A failed stream passes -1, which set_progress stores as 0. The size may just have been cut to
  // the first dump's length.
  set_progress(stream->fail() ? -1 : stream->tell(), m_file_size);

  tk_trace(2, "Read tables \n");
  params.tables = std::make_unique<kexo_table_map>();
  decoder->set_charset(&m_charset);  // the scan walks rows with it
  kexo_classic_scan(*this, *decoder, *stream, *params.tables).run();

  // Decoder and stream are moved only now, because the scan above still worked on them.
  params.version = std::move(version);
  params.decoder = std::move(decoder);
  params.stream = std::move(stream);
  params.progress = this;
  auto file = std::make_unique<kexo_file>(std::move(params));
  {
    // Set last, since other threads may read the flags and statements once they see 100.
    std::lock_guard lock(m_overall_lock);
    m_progress = 100;
  }
  return file;
}

// Stores the database and national sets, then decides from the multipart word and the first dump's
// length how much of the file to read. A doubt about the national set is only stored, as it
// matters to national columns alone; its id lies two bytes after the database id.
void kexo_reader::read_binary_header(kexo_stream& stream, bool any_national_set) {
  kexo_binary_header header;
  if (!read_classic_binary_header(stream, header)) {
    tk_trace(3, "The dump's header ends early or is damaged");
    fail_read(KXM_CORRUPT_DUMP, 0);  // the header it begins with
  }
  check_charset_id(header.charset_id, header.charset_id_at, "database");
  // Told by the first national column, if any.
  m_charset.set_national_doubt(
      charset_doubt(header.ncharset_id, header.charset_id_at + 2, "national", any_national_set));
  m_charset.set_database(header.charset_id);
  m_charset.set_national(header.ncharset_id);

  if (header.multipart_word != kexo_single_dump && header.multipart_word != kexo_multipart_dump) {
    tk_trace(3, "{}", kexo_text(KXM_NON_LEADING_PART));
    fail_read(KXM_NON_LEADING_PART, 0);
  }
  if (header.multipart_word != kexo_multipart_dump || header.first_dump_length == 0) return;
  // With a 1000-byte file, a first length of 400 means a compound dump: size and stream end become
  // 400. A length of 1000 or more marks the first part of a multi-file dump and leaves the size
  // alone.
  if (header.first_dump_length < m_file_size) {
    m_compound_dump = true;
    m_file_size = header.first_dump_length;
    stream.set_end(m_file_size);  // the scan ends with the first dump
  } else {
    m_first_multifile_part = true;
  }
}

namespace {

// Only sets in code page mode need a converter; for the other modes the lookup is skipped.
bool decodable(std::uint16_t id) {
  return kexo_charset_mode_of(id) != kexo_mode_code_page ||
         kexo_converter_of(kexo_charset_name(id)).kind != kexo_converter_kind::none;
}

}  // namespace

void kexo_reader::check_charset_id(std::uint16_t id, std::int64_t offset, const char* role) {
  // False has no effect here: the callers pass only the database and session roles, and the flag
  // is looked at for national sets alone.
  std::string doubt = charset_doubt(id, offset, role, false);
  if (!doubt.empty()) report_loss(tk_exception(std::move(doubt), tk_level::recoverable));
}

// Returns an empty string for a set without doubt. An unknown id is tested first, so it gets that
// reason whatever its role; a known one is then judged by role. For example, AL16UTF16 is accepted
// as a national set but not as database or session set.
std::string kexo_reader::charset_doubt(std::uint16_t id, std::int64_t offset, const char* role, bool any_national_set) {
  const std::string_view what =
      role == std::string_view("session")    ? "its names and definitions are read in the database character set"
      : role == std::string_view("national") ? "its NCHAR, NVARCHAR2 and NCLOB values may not arrive as written"
                                             : "its text values may not arrive as written";
  std::string why;
  if (!decodable(id)) {
    why = "which the reader does not know";
  } else if (role == std::string_view("national") && !any_national_set && id != kexo_id_al16utf16 &&
             id != kexo_id_utf8) {
    why = "which cannot be a national character set (AL16UTF16 or UTF8)";
  } else if (role != std::string_view("national") && id == kexo_id_al16utf16) {
    why = fmt::format("which cannot be the {} character set", role);
  }
  if (why.empty()) return {};
  return fmt::format("The dump's header names the {} character set {} at byte offset {}, {}: {}", role,
                     kexo_charset_label(id), offset, why, what);
}

void kexo_reader::set_session_charset(std::uint16_t id) {
  if (id == m_charset.database_id()) return;
  // Repeats the session conditions of charset_doubt, so the two must change together; otherwise a
  // reported loss could still be followed by set_session.
  const bool doubtful = !decodable(id) || id == kexo_id_al16utf16;
  check_charset_id(id, 1, "session");
  if (doubtful) return;
  // A set can pass the checks above and still be refused by set_session; that counts as a loss,
  // and the read goes on with the database set.
  try {
    m_charset.set_session(id);
  } catch (const tk_exception& e) {
    report_loss(tk_exception(fmt::format("The export session's character set {} at byte offset 1 cannot be decoded "
                                         "here ({}): its names and definitions are read in the database character set",
                                         kexo_charset_label(id), e.message),
                             tk_level::recoverable)
                    .at_byte(1));
  }
  tk_trace(3, "Session charset: {}\n", id);
}

// The lock is released before the handler runs, so a handler that asks for the progress does not
// deadlock, and it already sees -1.
void kexo_reader::fail_read(const tk_exception& e) {
  {
    std::lock_guard lock(m_overall_lock);
    m_progress = -1;
  }
  if (auto* handler = error_handler::instance_or_null()) handler->handle(e, false);
  throw e;
}

void kexo_reader::fail_not_a_dump(std::string_view why, std::int64_t at) {
  const std::string file = m_name.empty() ? std::string("This file") : port::utf16_to_utf8(m_name);
  fail_read(tk_exception(fmt::format("{} is not an Oracle export dump: {}.", file, why), tk_level::ends_operation)
                .at_byte(at));
}

void kexo_reader::fail_read(int msg_id, std::int64_t at) {
  fail_read(tk_exception(kexo_text(msg_id), tk_level::ends_operation).at_byte(at));
}

// Any level other than recoverable goes to fail_read and throws. A recoverable error returns when
// the handler does, and read_classic later replaces the -1 with 100 if the read completes.
void kexo_reader::report_scan_failure(const tk_exception& e) {
  if (e.level != tk_level::recoverable) fail_read(e);
  {
    std::lock_guard lock(m_overall_lock);
    m_progress = -1;
  }
  if (auto* handler = error_handler::instance_or_null()) handler->handle(e, false);
}

void kexo_reader::report_loss(const tk_exception& e) {
  tk_trace(3, "{}", e.message);
  // Both lists grow together, so the entry at one position in m_loss_places belongs to the message
  // at the same position.
  m_lst_losses.push_back(e.message);
  m_loss_places.push_back(e.place);
  if (auto* handler = error_handler::instance_or_null()) handler->handle(e, false);
}
