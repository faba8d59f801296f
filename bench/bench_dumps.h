// bench_dumps: the scratch folder and the generated dumps a run reads.
//
// Dumps come from dumpgen (built beside this program), written as a stream
// in seconds: the `big` preset (mixed value types, no LOBs) for decoding,
// memory and conversion, the `lobs` preset for the conversion with LOBs.
// The scratch folder and everything in it are removed when the run ends.
// One thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class bench_scratch {
 public:
  // A fresh folder under `parent` (/tmp when empty).
  explicit bench_scratch(const std::string& parent);
  ~bench_scratch();
  bench_scratch(const bench_scratch&) = delete;
  bench_scratch& operator=(const bench_scratch&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct bench_dump {
  std::string path;
  std::int64_t rows = 0;
  std::int64_t bytes = 0;
};

// A classic version-12 dump of `preset` with `rows` rows at `path`; its
// manifest lists every row when `list_rows` is set. `more` are further
// dumpgen options ("--columns=400").
bench_dump generate_dump(const std::string& path, const std::string& preset, std::int64_t rows, bool list_rows = false,
                         const std::vector<std::string>& more = {});

// A `big` dump of at least `megabytes` MB (2^20 bytes): the row count is
// scaled from a small probe dump written first.
bench_dump generate_sized_dump(const std::string& path, std::int64_t megabytes);

// Removes a dump and its manifest.
void remove_dump(const bench_dump& dump);
