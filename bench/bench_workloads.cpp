#include "bench/bench_workloads.h"

#include <charconv>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "bench/bench_convert.h"
#include "bench/bench_csv.h"
#include "bench/bench_decode.h"
#include "bench/bench_dumps.h"
#include "bench/bench_report.h"

namespace {

constexpr double mb = 1048576.0;

// "1gb" for 1024, "100mb" for 100.
std::string size_label(std::int64_t megabytes) {
  if (megabytes % 1024 == 0) return bench_number(static_cast<double>(megabytes / 1024), 0) + "gb";
  return bench_number(static_cast<double>(megabytes), 0) + "mb";
}

// The dump of `size_mb` MB, shared by decode and memory.
class big_dump_holder {
 public:
  big_dump_holder(const bench_options& o, bench_scratch& s) : options_(o), scratch_(s) {}
  ~big_dump_holder() {
    if (dump_) remove_dump(*dump_);
  }
  const bench_dump& get() {
    if (!dump_) dump_ = generate_sized_dump(scratch_.file("big.dmp"), options_.size_mb);
    return *dump_;
  }

 private:
  const bench_options& options_;
  bench_scratch& scratch_;
  std::optional<bench_dump> dump_;
};

void decode_workload(const bench_options& options, big_dump_holder& big, bench_report& report) {
  const bench_dump& dump = big.get();
  const double megabytes = static_cast<double>(dump.bytes) / mb;
  const bench_decode_against_raw m = decode_against_raw(dump.path, options.rounds);
  const bench_decode_result& r = m.decode;
  if (r.rows != dump.rows || r.failed_rows != 0)
    throw std::runtime_error("decoded " + bench_rows_text(r.rows) + " (" + bench_rows_text(r.failed_rows) +
                             " failed) of " + bench_rows_text(dump.rows));
  const double decode_rate = megabytes / r.time.seconds, raw_rate = megabytes / m.raw.seconds;
  report.result(
      "raw_read_mb_per_s", raw_rate, 1, "MB/s",
      bench_number(megabytes, 0) + " MB by read() from the page cache; " + bench_cpu_rate(megabytes, m.raw, "MB/s"));
  report.result("decode_mb_per_s", decode_rate, 1, "MB/s",
                bench_rows_text(r.rows) + ", every value decoded; " + bench_cpu_rate(megabytes, r.time, "MB/s"));
  report.result("decode_vs_raw_read", decode_rate / raw_rate, 4, "of raw read",
                "target at least 0.015; by CPU time " + bench_number(m.raw.cpu_seconds / r.time.cpu_seconds, 4));
  // Printed so that neither loop can be optimised away, and to compare builds.
  report.note("checksums: values " + bench_hex(r.checksum) + ", raw bytes " + bench_hex(m.raw_checksum));
}

void memory_workload(const bench_options& options, bench_scratch& scratch, big_dump_holder& big, bench_report& report) {
  bench_dump small = generate_sized_dump(scratch.file("small.dmp"), options.small_size_mb);
  const std::int64_t small_kb = peak_rss_kb(small.path);
  remove_dump(small);
  const std::int64_t big_kb = peak_rss_kb(big.get().path);
  if (small_kb < 0 || big_kb < 0) throw std::runtime_error("the measuring child process failed");
  for (auto [size, kb] : {std::pair{options.small_size_mb, small_kb}, std::pair{options.size_mb, big_kb}})
    report.result("peak_rss_mb_" + size_label(size), static_cast<double>(kb) / 1024.0, 1, "MB",
                  "peak RSS of a process decoding " + size_label(size) + ", target under 32 and flat");
}

void convert_workload(const bench_options& options, bench_scratch& scratch, bench_report& report) {
  bench_dump dump = generate_dump(scratch.file("convert.dmp"), "big", options.convert_rows, true);
  bench_csv_table table = write_csv_from_manifest(dump.path + ".manifest", scratch.file("convert.csv"));
  const bench_conversion m = measure_conversion(dump, table.name, &table, scratch, options.rounds);
  remove_dump(dump);
  const double rows = static_cast<double>(dump.rows);
  const double convert_rate = rows / m.convert.seconds, import_rate = rows / m.import.seconds;
  report.result("convert_rows_per_s", convert_rate, 0, "rows/s",
                bench_rows_text(dump.rows) + " by qrtoagent, each committed with its statement (in groups); " +
                    bench_cpu_rate(rows, m.convert, "rows/s"));
  report.result(
      "sqlite_import_rows_per_s", import_rate, 0, "rows/s",
      "sqlite3 .import of the same rows as CSV in one transaction; " + bench_cpu_rate(rows, m.import, "rows/s"));
  report.result("convert_vs_sqlite_import", convert_rate / import_rate, 3, "of .import",
                "target at least 0.09; by CPU time " + bench_number(m.import.cpu_seconds / m.convert.cpu_seconds, 3));

  bench_dump lobs = generate_dump(scratch.file("lobs.dmp"), "lobs", options.lob_rows);
  const bench_conversion lob = measure_conversion(lobs, "T_LOBS", nullptr, scratch, options.rounds);
  remove_dump(lobs);
  report.result("convert_lob_rows_per_s", static_cast<double>(lobs.rows) / lob.convert.seconds, 0, "rows/s",
                bench_rows_text(lobs.rows) + " with a CLOB, an NCLOB and a BLOB of up to 1200 bytes each; " +
                    bench_cpu_rate(static_cast<double>(lobs.rows), lob.convert, "rows/s"));
}

bool wanted(const bench_options& options, const std::string& name) {
  std::stringstream list(options.benchmarks);
  for (std::string item; std::getline(list, item, ',');)
    if (item == name) return true;
  return false;
}

}  // namespace

void run_workloads(const bench_options& options, bench_scratch& scratch, bench_report& report) {
  big_dump_holder big(options, scratch);
  if (wanted(options, "decode")) decode_workload(options, big, report);
  if (wanted(options, "memory")) memory_workload(options, scratch, big, report);
  if (wanted(options, "convert")) convert_workload(options, scratch, report);
  if (wanted(options, "wide")) wide_workload(options, scratch, report);
  if (wanted(options, "wide_cells")) wide_cells_workload(options, scratch, report);
  if (wanted(options, "wide_text")) wide_text_workload(options, scratch, report);
  if (wanted(options, "tables")) tables_workload(options, scratch, report);
}

std::string bench_hex(std::uint64_t value) {
  char text[17];
  auto end = std::to_chars(text, text + sizeof text, value, 16).ptr;
  return std::string(text, end);
}
