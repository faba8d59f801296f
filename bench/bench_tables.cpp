// The tables workload: the cost of a table apart from its rows. Dumps of
// `tables` and of four times as many small tables (preset many: a key and
// four rows each) are converted into fresh files; the time per table of the
// larger against the smaller shows whether a table costs more the more
// tables came before it (1.0 is linear), and each run's CPU time is set
// against the sqlite3 shell replaying the same definitions.
#include <filesystem>
#include <fstream>

#include "bench/bench_convert.h"
#include "bench/bench_dumps.h"
#include "bench/bench_report.h"
#include "bench/bench_workloads.h"

namespace {

constexpr std::int64_t rows_per_table = 4;

// SQLite's own replay of the definitions the conversion made (each table and
// its key, one statement at a time, under the engine's settings): the floor
// a table's cost is set against.
bench_timing replay_definitions(const std::string& converted_db, bench_scratch& scratch) {
  bench_child dump;
  dump.args = {"sqlite3", converted_db,
               "SELECT sql || ';' FROM sqlite_schema WHERE name NOT LIKE '\\_tessaly%' ESCAPE '\\' "
               "AND sql IS NOT NULL AND type IN ('table', 'index') ORDER BY rowid"};
  dump.capture_stdout = true;
  const std::string script = scratch.file("replay.sql"), db = scratch.file("replay.db");
  std::ofstream(script) << ".bail on\nPRAGMA locking_mode = EXCLUSIVE;\nPRAGMA journal_mode = WAL;\n"
                        << "PRAGMA synchronous = NORMAL;\n"
                        << run_checked(dump).out;
  std::error_code ignored;
  std::filesystem::remove(db, ignored);
  bench_child replay;
  replay.args = {"sqlite3", db};
  replay.stdin_path = script;
  const bench_timing time = run_checked(replay).time;
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(db + suffix, ignored);
  std::filesystem::remove(script, ignored);
  return time;
}

struct tables_timing {
  bench_timing convert, replay;
};

tables_timing convert_tables(const bench_options& options, bench_scratch& scratch, std::int64_t tables) {
  const std::string count = bench_number(static_cast<double>(tables), 0);
  bench_dump dump =
      generate_dump(scratch.file("tables.dmp"), "many", rows_per_table, false, {"--table-count=" + count});
  const std::string config = scratch.file("config"), db = scratch.file("tables.db");
  write_embedded_settings(config);
  tables_timing best;
  for (std::int64_t round = 0; round < options.rounds; ++round) {
    std::error_code ignored;
    std::filesystem::remove(db, ignored);
    best.convert = fastest(best.convert, convert_dump(dump.path, db, config, "T000001", rows_per_table));
    best.replay = fastest(best.replay, replay_definitions(db, scratch));
  }
  std::error_code ignored;
  std::filesystem::remove(db, ignored);
  remove_dump(dump);
  return best;
}

}  // namespace

void tables_workload(const bench_options& options, bench_scratch& scratch, bench_report& report) {
  const std::int64_t few = options.tables, many = 4 * options.tables;
  const tables_timing small_run = convert_tables(options, scratch, few);
  const tables_timing large_run = convert_tables(options, scratch, many);
  const bench_timing &small = small_run.convert, &large = large_run.convert;
  const auto per_table_ms = [](const bench_timing& t, std::int64_t n, bool cpu) {
    return (cpu ? t.cpu_seconds : t.seconds) * 1000.0 / static_cast<double>(n);
  };
  for (const auto& [n, t] : {std::pair{few, small}, std::pair{many, large}})
    report.result("tables_" + bench_number(static_cast<double>(n), 0) + "_ms_per_table", per_table_ms(t, n, false), 2,
                  "ms",
                  bench_number(static_cast<double>(n), 0) + " tables of 4 rows with a key, by qrtoagent; by CPU " +
                      bench_number(per_table_ms(t, n, true), 2) + " ms");
  for (const auto& [n, t] : {std::pair{few, small_run}, std::pair{many, large_run}})
    report.result("tables_" + bench_number(static_cast<double>(n), 0) + "_vs_sqlite_replay",
                  t.convert.cpu_seconds / t.replay.cpu_seconds, 2, "of SQLite's replay (CPU)",
                  "the sqlite3 shell replaying the same CREATE TABLE and CREATE INDEX statements; replay " +
                      bench_number(per_table_ms(t.replay, n, true), 3) + " ms a table by CPU; wall-clock " +
                      bench_number(t.convert.seconds / t.replay.seconds, 2));
  report.result("tables_per_table_4x_vs_1x", per_table_ms(large, many, false) / per_table_ms(small, few, false), 2,
                "of the smaller run's",
                "1.0 is linear; by CPU time " +
                    bench_number(per_table_ms(large, many, true) / per_table_ms(small, few, true), 2));
}
