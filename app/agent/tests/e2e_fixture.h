// The fixture of the end-to-end tests: a fresh folder, generated dumps
// (cached per test program) and one call that runs qrtoagent into an
// embedded database file.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/agent/tests/e2e_support.h"
#include "testsupport/test_env.h"

class agent_e2e : public ::testing::Test {
 protected:
  void SetUp() override { dir = test_env::make_temp_dir("e2e"); }

  // A dump generated once per test program with these dumpgen options.
  static std::string dump(const std::vector<std::string>& options) {
    static std::map<std::vector<std::string>, std::string> cache;
    auto it = cache.find(options);
    if (it != cache.end()) return it->second;
    const std::string path = test_env::make_temp_dir("dump") + "/d.dmp";
    e2e::generate(path, options);
    return cache[options] = path;
  }
  static e2e::manifest manifest_of(const std::string& dump_path) { return e2e::read_manifest(dump_path + ".manifest"); }
  // What a conversion of the dump is expected to create: the classic reader
  // leaves out an index whose column list holds a descending column (it
  // reads only plain column names), so such an index never reaches the
  // target; everything else of the manifest stays.
  static e2e::manifest expected_of(const std::string& dump_path, const std::string& format) {
    e2e::manifest m = manifest_of(dump_path);
    if (format != "--format=classic") return m;
    for (auto& t : m.tables)
      std::erase_if(t.indexes, [](const e2e::manifest_index& i) {
        return std::any_of(i.columns.begin(), i.columns.end(),
                           [](const std::string& c) { return c.ends_with(" DESC"); });
      });
    return m;
  }
  // The manifest without one table.
  static e2e::manifest without(e2e::manifest m, const std::string& key) {
    std::erase_if(m.tables, [&](const e2e::manifest_table& t) { return t.key == key; });
    return m;
  }

  // qrtoagent --src=<dump> --dest=<db> --user=scott <extra>.
  e2e::program_result convert(const std::string& dump_path, const std::string& db, std::vector<std::string> extra = {},
                              const std::vector<std::string>& env = {}) {
    std::vector<std::string> args{"--src=" + dump_path, "--dest=" + db, "--user=scott"};
    args.insert(args.end(), extra.begin(), extra.end());
    return e2e::run("qrtoagent", args, env);
  }

  std::string dir;
};

// The output with the summary's elapsed time as "T".
inline std::string without_time(std::string out) {
  const auto at = out.find("Time: ");
  if (at == std::string::npos) return out;
  const auto end = out.find(';', at);
  if (end != std::string::npos) out.replace(at + 6, end - at - 6, "T");
  return out;
}

inline std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  return text;
}
