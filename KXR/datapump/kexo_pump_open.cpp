// kexo_reader::open_datapump: the Data Pump header, then the discovery of
// the dump's tables (kexo_pump_scan).
#include <fmt/format.h>

#include <algorithm>

#include "KXR/datapump/kexo_pump_scan.h"
#include "KXR/datapump/kexo_xml_platform.h"
#include "KXR/kexo_file.h"
#include "KXR/kexo_msg.h"
#include "KXR/kexo_reader.h"
#include "KXR/kexo_reader_th.h"
#include "KXR/kexo_stream.h"
#include "KXR/values/kexo_charset_names.h"
#include "TK/tk_log.h"

namespace {

// The header fields the reader uses; all of them lie in the first 52 bytes.
constexpr std::size_t header_size = 52;
constexpr std::size_t multipart_at = 33;
constexpr std::size_t charset_at = 39;
constexpr std::size_t flags_at = 51;
constexpr std::size_t block_size_at = 35;
// The export job's name, "OWNER"."NAME", lies in the header's first block.
constexpr std::size_t job_from = 0x40;
constexpr std::size_t job_to = 0x100;

std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

// The job named in the header ("SYS"."SYS_EXPORT_SCHEMA_01"): its master
// table is what a Data Pump export writes last. Empty when none is named.
std::u16string job_table(const std::uint8_t* header, std::size_t got) {
  const std::size_t to = std::min(got, job_to);
  for (std::size_t at = job_from; at < to; ++at) {
    if (header[at] != '"') continue;
    std::string text;
    for (std::size_t i = at; i < to && header[i] != 0; ++i) text.push_back(static_cast<char>(header[i]));
    const std::size_t dot = text.find("\".\"");
    if (dot == std::string::npos || text.size() < dot + 4 || text.back() != '"') return {};
    std::string qualified = text.substr(1, dot - 1) + "." + text.substr(dot + 3, text.size() - dot - 4);
    for (char c : qualified)
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return {};
    return std::u16string(qualified.begin(), qualified.end());
  }
  return {};
}

}  // namespace

std::unique_ptr<kexo_file> kexo_reader::open_datapump(std::unique_ptr<kexo_stream> stream) {
  tk_trace(2, "kexo_reader::open_datapump");
  stream->seek(0);
  std::uint8_t header[job_to] = {};
  const std::size_t got = stream->read(header, job_to);
  stream->seek(static_cast<std::int64_t>(std::min(got, header_size)));  // the scan starts behind the fields
  const kexo_dump_version version = kexo_dump_version::data_pump(header[0], header[1]);
  const kexo_version_rule* rule = kexo_version_rule_of(version);
  // A version the reader refuses is named as such only in a well-formed
  // header; anything else is a damaged file.
  if (rule && !rule->is_read() && got >= header_size && be16(header + multipart_at) <= 1) {
    tk_trace(3, "Dump file version: {}.{} (expdp) is not read", header[0], header[1]);
    fail_read(kexo_version_refusal(*rule, version));
  }
  // Neither a classic export header nor a Data Pump version the reader knows.
  if (got < 2 || !rule)
    fail_not_a_dump("it does not begin with an export header the reader knows (classic EXPORT:Vnn.nn.nn, or Data Pump)",
                    0);
  if (!rule->is_read()) fail_read(KXM_CORRUPT_DUMP, 0);
  tk_trace(3, "Dump file version: {}.{} (expdp)\n", header[0], header[1]);
  kexo_status_line(fmt::format("Dump file version: {}.{} (expdp)\n", header[0], header[1]));
  if (got < header_size) {
    tk_trace(3, "The Data Pump header ends after {} bytes", got);
    fail_read(KXM_CORRUPT_DUMP, static_cast<std::int64_t>(got));
  }
  const std::uint16_t multipart = be16(header + multipart_at);
  if (multipart != 0 && multipart != 1) {
    tk_trace(3, "{}", kexo_text(KXM_NON_LEADING_PART));
    fail_read(KXM_NON_LEADING_PART, static_cast<std::int64_t>(multipart_at));
  }
  try {
    m_charset.set_database(be16(header + charset_at));
  } catch (const tk_exception& e) {
    fail_read(e);
  }
  const std::string charsets = kexo_charset_line(m_charset);
  tk_trace(3, "{}", charsets);
  kexo_status_line(charsets + "\n");

  // Compressed or encrypted table data cannot be read; the metadata alone
  // compressed or encrypted does not matter. Compression is told first.
  const std::uint8_t flags = header[flags_at];
  if ((flags & 0x06) == 0x06 || (flags & 0x06) == 0x04) {
    tk_trace(2, "{}", (flags & 0x06) == 0x06 ? "Dump is fully compressed" : "Dump is dataonly compressed");
    fail_read(KXM_COMPRESSED_DUMP, static_cast<std::int64_t>(flags_at));
  }
  if ((flags & 0x60) == 0x60 || (flags & 0x60) == 0x40) {
    tk_trace(2, "{}", (flags & 0x60) == 0x60 ? "Dump is fully encrypted" : "Dump is dataonly encrypted");
    fail_read(KXM_ENCRYPTED_DUMP, static_cast<std::int64_t>(flags_at));
  }

  auto decoder = kexo_reader_th::create(version);
  if (!decoder) {
    tk_trace(3, "Couldn't get propper tocken handlerfor value {}\n", header[1]);
    fail_read(KXM_CORRUPT_DUMP, 0);
  }
  decoder->set_charset(&m_charset);
  try {
    kexo_xml_platform_init();
  } catch (const tk_exception& e) {
    fail_read(e);
  }

  set_position_progress(true);
  set_progress(stream->tell(), m_file_size);
  tk_trace(2, "Read tables \n");
  kexo_status_line("Reading tables...\n");

  kexo_file_params params;
  params.version = version;
  params.tables = std::make_unique<kexo_table_map>();
  params.decoder = std::move(decoder);
  params.constraint_indexes = std::make_unique<kexo_constraint_index_map>();
  params.stream = std::move(stream);
  params.progress = this;
  auto file = std::make_unique<kexo_file>(std::move(params));

  kexo_pump_scan scan(*this, file->stream(), *file);
  const std::u16string job = job_table(header, got);
  scan.set_job_table(job);
  scan.set_block_size(static_cast<std::uint32_t>(be16(header + block_size_at)) << 16 |
                      be16(header + block_size_at + 2));
  file->set_job_table(job);
  scan.run();
  scan.finish();
  if (job.empty()) file->set_job_table(scan.job_table());
  file->stream().clear();
  file->init();
  {
    std::lock_guard lock(m_overall_lock);
    m_progress = 100;
  }
  return file;
}
