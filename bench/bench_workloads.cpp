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

std::string hex_text(std::uint64_t value) {
  char text[17];
  auto end = std::to_chars(text, text + sizeof text, value, 16).ptr;
  return std::string(text, end);
}

std::string rows_text(std::int64_t rows) { return bench_number(static_cast<double>(rows), 0) + " rows"; }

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

// "<n> per CPU second": the rate the work reaches with a core of its own.
std::string cpu_rate(double amount, const bench_timing& t, const std::string& unit) {
  return bench_number(amount / t.cpu_seconds, 0) + " " + unit + " per CPU second";
}

void decode_workload(big_dump_holder& big, bench_report& report) {
  const bench_dump& dump = big.get();
  const double megabytes = static_cast<double>(dump.bytes) / mb;
  std::uint64_t raw_sum = 0;
  raw_read(dump.path, raw_sum);  // warms the page cache
  const bench_timing raw = raw_read(dump.path, raw_sum);
  const bench_decode_result r = decode_dump(dump.path);
  if (r.rows != dump.rows || r.failed_rows != 0)
    throw std::runtime_error("decoded " + rows_text(r.rows) + " (" + rows_text(r.failed_rows) + " failed) of " +
                             rows_text(dump.rows));
  const double decode_rate = megabytes / r.time.seconds, raw_rate = megabytes / raw.seconds;
  report.result("raw_read_mb_per_s", raw_rate, 1, "MB/s",
                bench_number(megabytes, 0) + " MB by read() from the page cache; " + cpu_rate(megabytes, raw, "MB/s"));
  report.result("decode_mb_per_s", decode_rate, 1, "MB/s",
                rows_text(r.rows) + ", every value decoded; " + cpu_rate(megabytes, r.time, "MB/s"));
  report.result("decode_vs_raw_read", decode_rate / raw_rate, 3, "of raw read",
                "target at least 0.05; by CPU time " +
                    bench_number(raw.cpu_seconds / r.time.cpu_seconds, 3));
  // Printed so that neither loop can be optimised away, and to compare builds.
  report.note("checksums: values " + hex_text(r.checksum) + ", raw bytes " + hex_text(raw_sum));
}

void memory_workload(const bench_options& options, bench_scratch& scratch, big_dump_holder& big,
                     bench_report& report) {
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
  write_embedded_settings(scratch.file("config"));
  bench_dump dump = generate_dump(scratch.file("convert.dmp"), "big", options.convert_rows, true);
  bench_csv_table table = write_csv_from_manifest(dump.path + ".manifest", scratch.file("convert.csv"));
  const bench_timing convert =
      convert_dump(dump.path, scratch.file("convert.db"), scratch.file("config"), table.name, dump.rows);
  const bench_timing import =
      sqlite_import(table, scratch.file("convert.csv"), scratch.file("import.db"), scratch.file("import.sql"));
  remove_dump(dump);
  const double rows = static_cast<double>(dump.rows);
  const double convert_rate = rows / convert.seconds, import_rate = rows / import.seconds;
  report.result("convert_rows_per_s", convert_rate, 0, "rows/s",
                rows_text(dump.rows) + " by qrtoagent, one commit per row; " + cpu_rate(rows, convert, "rows/s"));
  report.result("sqlite_import_rows_per_s", import_rate, 0, "rows/s",
                "sqlite3 .import of the same rows as CSV in one transaction; " + cpu_rate(rows, import, "rows/s"));
  report.result("convert_vs_sqlite_import", convert_rate / import_rate, 3, "of .import", "target at least 0.04");

  bench_dump lobs = generate_dump(scratch.file("lobs.dmp"), "lobs", options.lob_rows);
  const bench_timing lob = convert_dump(lobs.path, scratch.file("lobs.db"), scratch.file("config"), "T_LOBS", lobs.rows);
  remove_dump(lobs);
  report.result("convert_lob_rows_per_s", static_cast<double>(lobs.rows) / lob.seconds, 0, "rows/s",
                rows_text(lobs.rows) + " with a CLOB, an NCLOB and a BLOB of up to 1200 bytes each");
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
  if (wanted(options, "decode")) decode_workload(big, report);
  if (wanted(options, "memory")) memory_workload(options, scratch, big, report);
  if (wanted(options, "convert")) convert_workload(options, scratch, report);
}
