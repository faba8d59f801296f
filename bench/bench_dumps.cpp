/*
 * Creates the folder for a run's files and fills it with dumps by running dumpgen as a child.
 * generate_sized_dump calls generate_dump twice on the same path: a probe to learn the bytes per
 * row, then the real dump, which takes its place.
 */
#include "bench/bench_dumps.h"

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "bench/bench_process.h"
#include "bench/bench_report.h"

bench_scratch::bench_scratch(const std::string& parent) {
  std::string pattern = (parent.empty() ? std::string("/tmp") : parent) + "/tessaly_bench.XXXXXX";
  // mkdtemp replaces the X's in place, so afterwards `pattern` holds the real folder name.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch folder in " + parent);
  path_ = pattern;
}

bench_scratch::~bench_scratch() {
  std::error_code ignored;
  // The error_code form matters here: an exception leaving a destructor would end the program.
  std::filesystem::remove_all(path_, ignored);
}

bench_dump generate_dump(const std::string& path, const std::string& preset, std::int64_t rows, bool list_rows,
                         const std::vector<std::string>& more) {
  bench_child child;
  child.args = {program_folder() + "/dumpgen",
                "--format=classic",
                "--version=12",
                "--preset=" + preset,
                "--rows=" + bench_number(static_cast<double>(rows), 0),
                "--out=" + path,
                list_rows ? "--manifest-rows=all" : "--manifest-rows=none"};
  child.args.insert(child.args.end(), more.begin(), more.end());
  run_checked(child);
  return {path, rows, static_cast<std::int64_t>(std::filesystem::file_size(path))};
}

bench_dump generate_sized_dump(const std::string& path, std::int64_t megabytes) {
  const std::int64_t probe_rows = 20000;
  bench_dump probe = generate_dump(path, "big", probe_rows);
  const double bytes_per_row = static_cast<double>(probe.bytes) / static_cast<double>(probe_rows);
  // For example, a probe of 2,000,000 bytes means 100 bytes per row; 1 MB then needs 10485.76
  // rows, times 1.001 rounded up is 10497, plus 100 makes 10597.
  const double wanted = static_cast<double>(megabytes) * 1048576.0;
  // A little over, so that the dump is at least the size asked for.
  auto rows = static_cast<std::int64_t>(std::ceil(wanted / bytes_per_row * 1.001)) + 100;
  return generate_dump(path, "big", rows);
}

void remove_dump(const bench_dump& dump) {
  std::error_code ignored;
  std::filesystem::remove(dump.path, ignored);
  std::filesystem::remove(dump.path + ".manifest", ignored);
}
