// bench_decode: the decoding workloads.
//
// `decode_dump` opens a dump with the process's kexo_reader and walks every
// table row by row (reset, get_item, next), folding every field's value into
// a checksum so that each value is really decoded and looked at.
// `raw_read` reads the same file with read() into a buffer: the reference.
// `peak_rss_kb` runs the decoding in a child process of this program and
// returns the child's peak resident memory. One thread; REQUIRES: a
// kexo_reader exists (one per process).
#pragma once

#include <cstdint>
#include <string>

#include "bench/bench_process.h"

struct bench_decode_result {
  std::int64_t rows = 0;
  std::int64_t failed_rows = 0;  // rows the reader reported as unreadable
  std::uint64_t checksum = 0;
  bench_timing time;
};

bench_decode_result decode_dump(const std::string& path);

// The time to read the whole file; `checksum` folds one byte per 4 KB page.
bench_timing raw_read(const std::string& path, std::uint64_t& checksum);

// The fastest of `rounds` interleaved rounds of read() and of decoding the
// same file (read once first, so that both come from the page cache). The
// decoding's counts are those of its last round.
struct bench_decode_against_raw {
  bench_decode_result decode;
  bench_timing raw;
  std::uint64_t raw_checksum = 0;
};
bench_decode_against_raw decode_against_raw(const std::string& path, std::int64_t rounds);

// The child's side of `peak_rss_kb`: decodes the dump, then prints the
// process's VmHWM in kB on stdout. Returns the exit status.
int decode_and_print_peak_rss(const std::string& path);

// Peak resident memory in kB of a fresh process that decodes the dump; -1
// when the child failed.
std::int64_t peak_rss_kb(const std::string& path);
