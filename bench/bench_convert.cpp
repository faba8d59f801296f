/*
 * Times two ways of filling a database file from the same rows, each as a child process, and keeps
 * the fastest figures. measure_conversion writes the settings folder once; then each round deletes
 * the old target, runs the conversion and, if a CSV table was given, does the same for the sqlite3
 * import. After each timed run the rows are counted through the sqlite3 shell, outside the
 * measured time, and a wrong count throws, so only runs that filled their table yield a figure.
 */
#include "bench/bench_convert.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "bench/bench_process.h"
#include "bench/bench_report.h"

namespace {

// The row count of `table` in the SQLite file, read with the sqlite3 shell
// so that the check does not go through our own code.
std::int64_t count_rows(const std::string& db_path, const std::string& table) {
  bench_child child;
  child.args = {"sqlite3", db_path, "SELECT count(*) FROM \"" + table + "\""};
  child.capture_stdout = true;
  bench_child_result r = run_checked(child);
  // Stays -1 when the output does not start with a number; no expected row count equals that, so
  // check_rows then throws.
  std::int64_t n = -1;
  std::from_chars(r.out.data(), r.out.data() + r.out.size(), n);
  return n;
}

void remove_database(const std::string& db_path) {
  std::error_code ignored;
  // The empty suffix is the database itself. The others are SQLite's side files, which must not
  // outlive it, since a leftover journal could be applied to the next file of that name.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(db_path + suffix, ignored);
}

void check_rows(const std::string& db_path, const std::string& table, std::int64_t rows) {
  std::int64_t found = count_rows(db_path, table);
  if (found != rows)
    throw std::runtime_error(db_path + " holds " + bench_number(static_cast<double>(found), 0) + " rows of " + table +
                             ", not " + bench_number(static_cast<double>(rows), 0));
}

}  // namespace

void write_embedded_settings(const std::string& config_dir) {
  std::filesystem::create_directories(config_dir + "/tessaly");
  std::ofstream(config_dir + "/tessaly/settings.ini") << "[Software\\Morrowgate\\Tessaly]\noci_library=embedded\n";
}

bench_timing convert_dump(const std::string& dump_path, const std::string& db_path, const std::string& config_dir,
                          const std::string& table, std::int64_t rows) {
  bench_child child;
  child.args = {program_folder() + "/qrtoagent",
                "--src=" + dump_path,
                "--dest=" + db_path,
                "--user=bench",
                "--pswd=bench",
                "--silent"};
  child.env = {"XDG_CONFIG_HOME=" + config_dir};
  bench_timing time = run_checked(child).time;
  check_rows(db_path, table, rows);
  return time;
}

bench_timing sqlite_import(const bench_csv_table& table, const std::string& csv_path, const std::string& db_path,
                           const std::string& script_path) {
  // The temporary stream is closed at the end of this statement, so the script is complete before
  // the child opens it as stdin. The table is created before .import, which therefore takes the
  // first CSV line as data and not as column names.
  std::ofstream(script_path) << ".bail on\n"
                             << table.create_sql << ";\n"
                             << "BEGIN;\n"
                             << ".import --csv '" << csv_path << "' \"" << table.name << "\"\n"
                             << "COMMIT;\n";
  bench_child child;
  child.args = {"sqlite3", db_path};
  child.stdin_path = script_path;
  bench_timing time = run_checked(child).time;
  check_rows(db_path, table.name, table.rows);
  return time;
}

bench_conversion measure_conversion(const bench_dump& dump, const std::string& table, const bench_csv_table* csv,
                                    const bench_scratch& scratch, std::int64_t rounds) {
  const std::string config = scratch.file("config"), db = scratch.file("convert.db"),
                    import_db = scratch.file("import.db");
  write_embedded_settings(config);
  bench_conversion best;
  for (std::int64_t round = 0; round < rounds; ++round) {
    remove_database(db);
    // The times in `best` start at zero, which fastest treats as not yet measured, so the first
    // round's figures are taken as they are.
    best.convert = fastest(best.convert, convert_dump(dump.path, db, config, table, dump.rows));
    if (!csv) continue;
    remove_database(import_db);
    best.import = fastest(best.import, sqlite_import(*csv, csv->path, import_db, scratch.file("import.sql")));
  }
  remove_database(db);
  remove_database(import_db);
  return best;
}
