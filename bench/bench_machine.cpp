/*
 * Prints the conditions of a run, taken from /proc, sysconf, the clock and the preprocessor. A
 * /proc value that cannot be found shows as "?" and does not stop the run; the final flush puts
 * the block out before the long work starts.
 */
#include "bench/bench_machine.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

#include "bench/bench_report.h"

#ifndef TESSALY_BUILD_TYPE
#define TESSALY_BUILD_TYPE "unknown"
#endif

namespace {

// The text after "key" and its colon on the first line of `path` that
// starts with `key`.
std::string proc_field(const char* path, const std::string& key) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    // Only the start of the line is compared, so a longer name beginning with `key` would match
    // too; the first match with a colon wins.
    if (line.compare(0, key.size(), key) != 0) continue;
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    auto start = line.find_first_not_of(" \t", colon + 1);
    // A field with nothing after its colon gives an empty text, not "?".
    return start == std::string::npos ? "" : line.substr(start);
  }
  return "?";
}

std::string memory_gb() {
  std::string kb = proc_field("/proc/meminfo", "MemTotal");  // "24567 kB"
  try {
    // stod stops at the blank before "kB": 16777216 kB gives 16 GB. For "?" it throws, and the
    // text is returned unchanged.
    return bench_number(std::stod(kb) / (1024.0 * 1024.0), 1) + " GB";
  } catch (...) {
    return kb;
  }
}

std::string utc_now() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", std::gmtime(&now));
  return text;
}

// Tests the compiler's own macros, so the warnings do not depend on the build type's name.
void warn_about_build() {
#if !defined(__OPTIMIZE__)
  std::printf("WARNING: Optimization is disabled: benchmarks unnecessarily slow\n");
#endif
#if !defined(NDEBUG)
  std::printf("WARNING: Assertions are enabled; benchmarks unnecessarily slow\n");
#endif
}

}  // namespace

std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string first;
  return in >> first ? first : "?";
}

void print_machine_header() {
  std::printf("Tessaly:    benchmark of the dump reader and the conversion\n");
  std::printf("Date:       %s\n", utc_now().c_str());
  std::printf("CPU:        %ld cores, %s\n", ::sysconf(_SC_NPROCESSORS_ONLN),
              proc_field("/proc/cpuinfo", "model name").c_str());
  std::printf("Memory:     %s\n", memory_gb().c_str());
  std::printf("Load:       %s (one-minute average at the start)\n", load_average().c_str());
  std::printf("Build type: %s\n", TESSALY_BUILD_TYPE);
  warn_about_build();
  std::printf("------------------------------------------------\n");
  std::fflush(stdout);
}
