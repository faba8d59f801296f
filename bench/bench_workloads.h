// bench_workloads: the named workloads of a run, each timing its subject
// against a reference measured in the same run and adding the figures to
// the report.
//
//   decode     a generated dump of `size_mb` MB decoded value by value,
//              against read() of the same file (both from a warm page cache)
//   memory     the reader's peak resident memory over dumps of
//              `small_size_mb` and `size_mb` MB, each in a fresh process
//   convert    `convert_rows` rows converted by qrtoagent into the embedded
//              engine, against the sqlite3 shell's .import of the same rows;
//              `lob_rows` rows with LOBs converted beside it
//   wide       rows of 10, 100 and 400 columns decoded and converted, about
//              `wide_values` values at each width: the cost of a row against
//              the number of its columns
//   wide_cells `wide_values` / 1000 rows of 1 000 columns inserted through
//              the engine's OCI in this process, against SQLite's prepared
//              INSERT of the same stored rows: CPU time per cell
//   wide_text  `text_rows` rows of long text values decoded (against read())
//              and converted (against .import)
//   tables     `tables` and four times as many small tables converted: the
//              time per table of the two, which is the same when a table's
//              cost does not grow with the tables before it
//
// Every timed piece of work runs `rounds` times, interleaved with its
// reference, and the fastest round counts (see bench/README.md). Dumps live
// in the scratch folder and are removed as soon as no later workload needs
// them. One thread; REQUIRES: a kexo_reader exists.
#pragma once

#include <cstdint>
#include <string>

class bench_report;
class bench_scratch;

struct bench_options {
  std::string benchmarks = "decode,memory,convert,wide,wide_cells,wide_text,tables";
  std::int64_t size_mb = 1024;
  std::int64_t small_size_mb = 100;
  std::int64_t convert_rows = 200000;
  std::int64_t lob_rows = 20000;
  std::int64_t wide_values = 400000;
  std::int64_t text_rows = 20000;
  std::int64_t tables = 2500;
  std::int64_t rounds = 1;
  std::string dir;  // parent of the scratch folder; /tmp when empty
};

// Runs the workloads named in options.benchmarks, in their order.
void run_workloads(const bench_options& options, bench_scratch& scratch, bench_report& report);

// The wide and wide_text workloads (bench_wide.cpp).
void wide_workload(const bench_options& options, bench_scratch& scratch, bench_report& report);
// The wide_cells workload (bench_cells.cpp).
void wide_cells_workload(const bench_options& options, bench_scratch& scratch, bench_report& report);
void wide_text_workload(const bench_options& options, bench_scratch& scratch, bench_report& report);
// The tables workload (bench_tables.cpp).
void tables_workload(const bench_options& options, bench_scratch& scratch, bench_report& report);

// "<value hex>" of a checksum, to compare builds.
std::string bench_hex(std::uint64_t value);
