/*
 * Measures how long a dump takes to decode, how long its bytes take to read, and how much memory
 * decoding needs. decode_against_raw alternates raw_read and decode_dump on one file, so both meet
 * similar machine load. For memory, peak_rss_kb starts tessaly_bench again with --peak_rss_child;
 * that child runs decode_and_print_peak_rss, and its one line of output is parsed here.
 */
#include "bench/bench_decode.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "KXR/kexo_file.h"
#include "KXR/kexo_reader.h"
#include "TK/tk_excep.h"
#include "bench/bench_process.h"
#include "port/sys/codepage.h"

namespace {

// Unsigned arithmetic wraps, so overflow is well defined. The multiplication makes the order of
// the values count, not just their set.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) { return (h ^ v) * 1099511628211ull; }

// Looks at the decoded value the way a writer would: its text, number,
// date or bytes.
std::uint64_t fold_value(std::uint64_t h, const ole_variant& v) {
  h = mix(h, v.vt());
  switch (v.vt()) {
    case VT_BSTR: {
      const std::u16string& text = v.get_bstr();
      // Length plus last code unit uses the text without timing a scan over it: "ab" folds 2 + 98
      // = 100.
      return mix(h, text.size() + (text.empty() ? 0 : text.back()));
    }
    case VT_DECIMAL: {
      const DECIMAL& d = v.get_decimal();
      return mix(h, static_cast<std::uint64_t>(d.mantissa()) + static_cast<std::uint64_t>(d.exponent()));
    }
    case VT_DATE: {
      const date_time& t = v.get_date_time();
      return mix(h, static_cast<std::uint64_t>(t.year * 372 + t.month * 31 + t.day + t.second) + t.nanosecond);
    }
    case VT_EMPTY:
    case VT_NULL: return h;
    default: {
      const unsigned char* bytes = nullptr;
      std::size_t size = v.get_bytes(&bytes);
      if (size > 0) return mix(h, size + bytes[size - 1]);
      return mix(h, static_cast<std::uint64_t>(ole_variant::is_numeric_vartype(v.vt()) ? v.to_double() : 0));
    }
  }
}

void walk_table(udb_recordset& table, bench_decode_result& r) {
  for (table.reset(); !table.is_eof(); table.next()) {
    try {
      const udb_record* row = table.get_item();
      for (const auto& field : *row)
        if (field) r.checksum = fold_value(r.checksum, *field);
      // Reached only when all fields were folded. If a tk_exception cuts a row short, it counts as
      // failed, the fields folded so far stay in the checksum, and the loop goes on with the next
      // row.
      ++r.rows;
    } catch (const tk_exception&) {
      ++r.failed_rows;
    }
  }
}

}  // namespace

bench_decode_result decode_dump(const std::string& path) {
  bench_decode_result r;
  const bench_stopwatch watch;
  auto file = kexo_reader::instance().open(port::utf8_to_utf16(path));
  for (const auto& name : file->get_tables()) {
    auto table = file->get_table(name, 1);
    if (table) walk_table(*table, r);
  }
  r.time = watch.elapsed();
  return r;
}

bench_timing raw_read(const std::string& path, std::uint64_t& checksum) {
  std::vector<unsigned char> buffer(1 << 20);  // its page faults are not the read's
  for (std::size_t i = 0; i < buffer.size(); i += 4096) buffer[i] = 1;
  const bench_stopwatch watch;
  int fd = ::open(path.c_str(), O_RDONLY);
  // The zero time counts as no measurement in fastest.
  if (fd < 0) return {};
  // A full 1 MiB chunk folds 1048576 / 4096 = 256 bytes.
  for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
    for (ssize_t i = 0; i < n; i += 4096) checksum = mix(checksum, buffer[static_cast<std::size_t>(i)]);
  ::close(fd);
  return watch.elapsed();
}

bench_decode_against_raw decode_against_raw(const std::string& path, std::int64_t rounds) {
  bench_decode_against_raw r;
  std::uint64_t warm = 0;
  raw_read(path, warm);
  bench_timing best_decode;
  for (std::int64_t round = 0; round < rounds; ++round) {
    // Each round starts from 0, so the checksum describes one pass and does not depend on the
    // number of rounds.
    r.raw_checksum = 0;
    r.raw = fastest(r.raw, raw_read(path, r.raw_checksum));
    // This overwrites the whole result, time included, which is why the best time is kept apart
    // and put back after the loop.
    r.decode = decode_dump(path);
    best_decode = fastest(best_decode, r.decode.time);
  }
  r.decode.time = best_decode;
  return r;
}

int decode_and_print_peak_rss(const std::string& path) {
  bench_decode_result r = decode_dump(path);
  std::ifstream status("/proc/self/status");
  std::string key;
  for (std::string value; status >> key;) {
    if (key == "VmHWM:" && status >> value) {
      std::printf("%s %lld\n", value.c_str(), static_cast<long long>(r.rows));
      return 0;
    }
  }
  return 1;
}

std::int64_t peak_rss_kb(const std::string& path) {
  // A fresh process is needed because VmHWM is the highest value since the process began; earlier
  // work in this one would count too.
  bench_child child;
  child.args = {program_folder() + "/tessaly_bench", "--peak_rss_child=" + path};
  child.capture_stdout = true;
  bench_child_result r = run_child(child);
  std::int64_t kb = -1;
  // The child prints the kB and the row count with a space between; parsing stops at the space, so
  // "51200 20000" gives 51200.
  if (r.status != 0 || std::from_chars(r.out.data(), r.out.data() + r.out.size(), kb).ec != std::errc()) return -1;
  return kb;
}
