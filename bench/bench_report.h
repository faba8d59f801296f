// bench_report: the result lines of a benchmark run.
//
// Each workload adds its figures here as it finishes: one line per result
// at once (name, value, unit, and the ratio to its reference when there is
// one), and at the end a `name: value` summary that a reader or a script
// can pick up. Number text comes from std::to_chars. One thread.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct bench_timing;

// `value` with `decimals` digits after the point.
std::string bench_number(double value, int decimals);
// "<n> rows".
std::string bench_rows_text(std::int64_t rows);
// "<amount / CPU seconds> <unit> per CPU second": the rate the work reaches
// with a core of its own.
std::string bench_cpu_rate(double amount, const bench_timing& t, const std::string& unit);

class bench_report {
 public:
  // One result line: "<name> : <value> <unit>[  (<note>)]".
  void result(const std::string& name, double value, int decimals, const std::string& unit,
              const std::string& note = "");
  // A figure for the summary only (ratios are printed with their result).
  void figure(const std::string& name, double value, int decimals);
  // A line of explanation under the results.
  void note(const std::string& text);
  // The summary block: one `name: value` line per figure, in order.
  void print_summary() const;

 private:
  std::vector<std::pair<std::string, std::string>> figures_;
};
