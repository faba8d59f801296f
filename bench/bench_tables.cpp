// The tables workload: the cost of a table apart from its rows. Dumps of
// `tables` and of four times as many small tables (preset many: a key and
// four rows each) are converted into fresh files; the time per table of the
// larger against the smaller shows whether a table costs more the more
// tables came before it (1.0 is linear).
#include <filesystem>

#include "bench/bench_convert.h"
#include "bench/bench_dumps.h"
#include "bench/bench_report.h"
#include "bench/bench_workloads.h"

namespace {

constexpr std::int64_t rows_per_table = 4;

bench_timing convert_tables(const bench_options& options, bench_scratch& scratch, std::int64_t tables) {
  const std::string count = bench_number(static_cast<double>(tables), 0);
  bench_dump dump =
      generate_dump(scratch.file("tables.dmp"), "many", rows_per_table, false, {"--table-count=" + count});
  const std::string config = scratch.file("config"), db = scratch.file("tables.db");
  write_embedded_settings(config);
  bench_timing best;
  for (std::int64_t round = 0; round < options.rounds; ++round) {
    std::error_code ignored;
    std::filesystem::remove(db, ignored);
    best = fastest(best, convert_dump(dump.path, db, config, "T000001", rows_per_table));
  }
  std::error_code ignored;
  std::filesystem::remove(db, ignored);
  remove_dump(dump);
  return best;
}

}  // namespace

void tables_workload(const bench_options& options, bench_scratch& scratch, bench_report& report) {
  const std::int64_t few = options.tables, many = 4 * options.tables;
  const bench_timing small = convert_tables(options, scratch, few);
  const bench_timing large = convert_tables(options, scratch, many);
  const auto per_table_ms = [](const bench_timing& t, std::int64_t n, bool cpu) {
    return (cpu ? t.cpu_seconds : t.seconds) * 1000.0 / static_cast<double>(n);
  };
  for (const auto& [n, t] : {std::pair{few, small}, std::pair{many, large}})
    report.result("tables_" + bench_number(static_cast<double>(n), 0) + "_ms_per_table", per_table_ms(t, n, false), 2,
                  "ms",
                  bench_number(static_cast<double>(n), 0) + " tables of 4 rows with a key, by qrtoagent; by CPU " +
                      bench_number(per_table_ms(t, n, true), 2) + " ms");
  report.result("tables_per_table_4x_vs_1x", per_table_ms(large, many, false) / per_table_ms(small, few, false), 2,
                "of the smaller run's",
                "1.0 is linear; by CPU time " +
                    bench_number(per_table_ms(large, many, true) / per_table_ms(small, few, true), 2));
}
