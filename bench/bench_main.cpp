// tessaly_bench: how fast the dump reader decodes, how fast a dump converts
// into the embedded engine, and how much memory the reader needs, each set
// against a reference measured in the same run on the same machine.
//
//   build/bin/tessaly_bench [--benchmarks=decode,memory,convert,wide,wide_cells,wide_text,tables]
//                           [--size_mb=1024] [--small_size_mb=100]
//                           [--convert_rows=200000] [--lob_rows=20000]
//                           [--wide_values=400000] [--text_rows=20000] [--tables=2500]
//                           [--rounds=1] [--dir=/tmp]
//
// Run it by hand on a Release build; on a busy machine give --rounds=3 or
// more (each figure is then the fastest of interleaved rounds). The figures
// end the output as `name: value` lines.
#include <charconv>
#include <clocale>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "KXR/kexo_reader.h"
#include "bench/bench_decode.h"
#include "bench/bench_dumps.h"
#include "bench/bench_machine.h"
#include "bench/bench_report.h"
#include "bench/bench_workloads.h"

namespace {

// The value of "--name=value" into `out`; false when `arg` is another option.
bool option(std::string_view arg, std::string_view name, std::string& out) {
  if (arg.substr(0, 2) != "--" || arg.substr(2, name.size()) != name || arg.substr(2 + name.size(), 1) != "=")
    return false;
  out = arg.substr(3 + name.size());
  return true;
}

bool option(std::string_view arg, std::string_view name, std::int64_t& out) {
  std::string text;
  if (!option(arg, name, text)) return false;
  auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && out > 0;
}

bool parse(int argc, char** argv, bench_options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (!option(a, "benchmarks", o.benchmarks) && !option(a, "size_mb", o.size_mb) &&
        !option(a, "small_size_mb", o.small_size_mb) && !option(a, "convert_rows", o.convert_rows) &&
        !option(a, "lob_rows", o.lob_rows) && !option(a, "wide_values", o.wide_values) &&
        !option(a, "text_rows", o.text_rows) && !option(a, "tables", o.tables) && !option(a, "rounds", o.rounds) &&
        !option(a, "dir", o.dir)) {
      std::fprintf(stderr, "tessaly_bench: bad option %s\n", argv[i]);
      return false;
    }
  }
  return true;
}

void print_settings(const bench_options& o) {
  std::printf("Workloads:  %s\n", o.benchmarks.c_str());
  std::printf("Dumps:      classic version 12 from dumpgen; decoding %s MB, memory %s and %s MB\n",
              bench_number(static_cast<double>(o.size_mb), 0).c_str(),
              bench_number(static_cast<double>(o.small_size_mb), 0).c_str(),
              bench_number(static_cast<double>(o.size_mb), 0).c_str());
  std::printf("Conversion: %s rows (fewer than the decoded dump), %s rows with LOBs\n",
              bench_number(static_cast<double>(o.convert_rows), 0).c_str(),
              bench_number(static_cast<double>(o.lob_rows), 0).c_str());
  std::printf("Wide:       about %s values at 10, 100 and 400 columns; %s rows of long text\n",
              bench_number(static_cast<double>(o.wide_values), 0).c_str(),
              bench_number(static_cast<double>(o.text_rows), 0).c_str());
  std::printf("Rounds:     %s, interleaved; each figure is the fastest round\n",
              bench_number(static_cast<double>(o.rounds), 0).c_str());
  std::printf("------------------------------------------------\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  kexo_reader reader;  // the process's one reader
  std::string child_dump;
  if (argc == 2 && option(argv[1], "peak_rss_child", child_dump)) return decode_and_print_peak_rss(child_dump);
  bench_options options;
  if (!parse(argc, argv, options)) return 2;
  print_machine_header();
  print_settings(options);
  bench_report report;
  try {
    bench_scratch scratch(options.dir);
    run_workloads(options, scratch, report);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tessaly_bench: %s\n", e.what());
    report.print_summary();
    return 1;
  }
  std::printf("Load:       %s (one-minute average at the end)\n", load_average().c_str());
  report.print_summary();
  return 0;
}
