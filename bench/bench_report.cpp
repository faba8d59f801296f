#include "bench/bench_report.h"

#include <charconv>
#include <cstdio>

#include "bench/bench_process.h"

std::string bench_number(double value, int decimals) {
  char text[64];
  auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  return std::string(text, r.ptr);
}

std::string bench_rows_text(std::int64_t rows) { return bench_number(static_cast<double>(rows), 0) + " rows"; }

std::string bench_cpu_rate(double amount, const bench_timing& t, const std::string& unit) {
  return bench_number(amount / t.cpu_seconds, 0) + " " + unit + " per CPU second";
}

void bench_report::result(const std::string& name, double value, int decimals, const std::string& unit,
                          const std::string& note) {
  std::string line = name;
  if (line.size() < 26) line.resize(26, ' ');
  line += ": " + bench_number(value, decimals) + " " + unit;
  if (!note.empty()) line += "  (" + note + ")";
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  figure(name, value, decimals);
}

void bench_report::figure(const std::string& name, double value, int decimals) {
  for (auto& f : figures_)
    if (f.first == name) {
      f.second = bench_number(value, decimals);
      return;
    }
  figures_.emplace_back(name, bench_number(value, decimals));
}

void bench_report::note(const std::string& text) {
  std::printf("  %s\n", text.c_str());
  std::fflush(stdout);
}

void bench_report::print_summary() const {
  std::printf("\n");
  for (const auto& [name, value] : figures_) std::printf("%s: %s\n", name.c_str(), value.c_str());
  std::fflush(stdout);
}
