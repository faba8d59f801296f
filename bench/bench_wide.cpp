// The wide and wide_text workloads: how the cost of a row follows the number
// of its columns, and how long text decodes and converts.
#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "bench/bench_convert.h"
#include "bench/bench_csv.h"
#include "bench/bench_decode.h"
#include "bench/bench_dumps.h"
#include "bench/bench_report.h"
#include "bench/bench_workloads.h"

namespace {

constexpr std::array<std::int64_t, 3> widths = {10, 100, 400};
constexpr double mb = 1048576.0;

struct width_run {
  std::int64_t columns = 0;
  bench_dump dump;
  bench_timing decode;
  bench_timing convert;
};

std::string width_label(std::int64_t columns) { return bench_number(static_cast<double>(columns), 0); }

// Microseconds per row, wall and CPU, for a result line.
double us_per_row(double seconds, std::int64_t rows) { return seconds * 1e6 / static_cast<double>(rows); }

void report_width(const width_run& w, bench_report& report) {
  const std::int64_t rows = w.dump.rows;
  const double values = static_cast<double>(rows * w.columns);
  for (auto [what, t] : {std::pair{"decode", w.decode}, std::pair{"convert", w.convert}}) {
    const double cpu_ns_per_value = t.cpu_seconds * 1e9 / values;
    report.result(std::string("wide_") + what + "_us_per_row_" + width_label(w.columns), us_per_row(t.seconds, rows), 2,
                  "us",
                  bench_rows_text(rows) + " of " + width_label(w.columns) + " columns; CPU " +
                      bench_number(us_per_row(t.cpu_seconds, rows), 2) + " us a row, " +
                      bench_number(cpu_ns_per_value, 0) + " ns a value");
  }
}

void report_growth(const width_run& narrow, const width_run& wide, bench_report& report) {
  auto ratio = [&](double wide_seconds, double narrow_seconds) {
    return us_per_row(wide_seconds, wide.dump.rows) / us_per_row(narrow_seconds, narrow.dump.rows);
  };
  const std::string name = width_label(wide.columns) + "_vs_" + width_label(narrow.columns);
  report.result("wide_decode_" + name, ratio(wide.decode.seconds, narrow.decode.seconds), 1, "times the row cost",
                "by CPU time " + bench_number(ratio(wide.decode.cpu_seconds, narrow.decode.cpu_seconds), 1) +
                    "; linear would be " + bench_number(double(wide.columns) / double(narrow.columns), 0));
  report.result(
      "wide_convert_" + name, ratio(wide.convert.seconds, narrow.convert.seconds), 1, "times the row cost",
      "target at most 40; by CPU time " + bench_number(ratio(wide.convert.cpu_seconds, narrow.convert.cpu_seconds), 1));
}

}  // namespace

void wide_workload(const bench_options& options, bench_scratch& scratch, bench_report& report) {
  std::vector<width_run> runs;
  for (std::int64_t columns : widths) {
    width_run w;
    w.columns = columns;
    const std::int64_t rows = std::max<std::int64_t>(500, options.wide_values / columns);
    w.dump = generate_dump(scratch.file("wide" + width_label(columns) + ".dmp"), "wide", rows, false,
                           {"--columns=" + width_label(columns)});
    runs.push_back(w);
  }
  // Widths interleaved within each round, so that a burst of load elsewhere
  // falls on all of them alike.
  for (std::int64_t round = 0; round < options.rounds; ++round) {
    for (width_run& w : runs) {
      const bench_decode_result r = decode_dump(w.dump.path);
      if (r.rows != w.dump.rows || r.failed_rows != 0)
        throw std::runtime_error("decoded " + bench_rows_text(r.rows) + " of " + bench_rows_text(w.dump.rows) + " at " +
                                 width_label(w.columns) + " columns");
      w.decode = fastest(w.decode, r.time);
      w.convert = fastest(w.convert, measure_conversion(w.dump, "WIDE", nullptr, scratch, 1).convert);
    }
  }
  for (const width_run& w : runs) report_width(w, report);
  report_growth(runs[0], runs[1], report);
  report_growth(runs[0], runs[2], report);
  for (const width_run& w : runs) remove_dump(w.dump);
}

void wide_text_workload(const bench_options& options, bench_scratch& scratch, bench_report& report) {
  bench_dump dump = generate_dump(scratch.file("wide_text.dmp"), "wide_text", options.text_rows, true);
  const double megabytes = static_cast<double>(dump.bytes) / mb;
  const bench_decode_against_raw d = decode_against_raw(dump.path, options.rounds);
  if (d.decode.rows != dump.rows || d.decode.failed_rows != 0)
    throw std::runtime_error("decoded " + bench_rows_text(d.decode.rows) + " of " + bench_rows_text(dump.rows) +
                             " long text rows");
  const double decode_rate = megabytes / d.decode.time.seconds, raw_rate = megabytes / d.raw.seconds;
  report.result("text_decode_mb_per_s", decode_rate, 1, "MB/s",
                bench_rows_text(dump.rows) + " of long text, " + bench_number(megabytes, 0) + " MB; " +
                    bench_cpu_rate(megabytes, d.decode.time, "MB/s"));
  report.result("text_decode_vs_raw_read", decode_rate / raw_rate, 4, "of raw read",
                "by CPU time " + bench_number(d.raw.cpu_seconds / d.decode.time.cpu_seconds, 4));
  report.note("checksums: values " + bench_hex(d.decode.checksum) + ", raw bytes " + bench_hex(d.raw_checksum));

  bench_csv_table table = write_csv_from_manifest(dump.path + ".manifest", scratch.file("wide_text.csv"));
  const bench_conversion c = measure_conversion(dump, table.name, &table, scratch, options.rounds);
  remove_dump(dump);
  const double rows = static_cast<double>(dump.rows);
  report.result("text_convert_rows_per_s", rows / c.convert.seconds, 0, "rows/s",
                "each committed with its statement; " + bench_cpu_rate(rows, c.convert, "rows/s"));
  report.result("text_convert_vs_sqlite_import", c.import.seconds / c.convert.seconds, 3, "of .import",
                "by CPU time " + bench_number(c.import.cpu_seconds / c.convert.cpu_seconds, 3) + "; .import " +
                    bench_cpu_rate(rows, c.import, "rows/s"));
}
