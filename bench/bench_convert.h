// bench_convert: the conversion workloads.
//
// `convert_dump` runs the console program qrtoagent on a dump into a fresh
// file of the embedded engine, exactly as a user would (one commit per
// row), with a private settings folder that names the embedded engine.
// `sqlite_import` is the reference: the sqlite3 shell's .import of the same
// rows as CSV into a fresh SQLite file, in one transaction. Both times are
// wall-clock times of the whole child process. One thread.
#pragma once

#include <cstdint>
#include <string>

#include "bench/bench_csv.h"
#include "bench/bench_dumps.h"
#include "bench/bench_process.h"

// The time of the conversion. `config_dir` becomes the child's
// XDG_CONFIG_HOME. Throws std::runtime_error when qrtoagent fails or the
// table does not hold `rows` rows afterwards.
bench_timing convert_dump(const std::string& dump_path, const std::string& db_path, const std::string& config_dir,
                          const std::string& table, std::int64_t rows);

// The time of the import; the script goes to `script_path`. Throws like
// convert_dump.
bench_timing sqlite_import(const bench_csv_table& table, const std::string& csv_path, const std::string& db_path,
                           const std::string& script_path);

// Writes the settings file that points the programs at the embedded engine.
void write_embedded_settings(const std::string& config_dir);

// The fastest of several rounds of one conversion workload.
struct bench_conversion {
  bench_timing convert;
  bench_timing import;  // zero when no import was asked for
};

// Converts `dump` (whose one table is `table`) `rounds` times, each time
// into a fresh file; when `csv` is given, imports its rows in between, so
// that both see the same load. Files go to the scratch folder.
bench_conversion measure_conversion(const bench_dump& dump, const std::string& table, const bench_csv_table* csv,
                                    const bench_scratch& scratch, std::int64_t rounds);
