// End to end, cell by cell: every preset of the generator in both formats
// (classic at several versions, Data Pump) and three character sets,
// converted by qrtoagent into a fresh embedded database and compared with
// the manifest. What differs today is listed in known_differences.txt
// ("case | table | column | reason", globs allowed); a difference not on the
// list fails, and so does a line that no longer matches anything, so the
// list shrinks as the fixes land.
#include <fnmatch.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "test/e2e/e2e_compare.h"
#include "testsupport/test_env.h"

namespace {

struct conversion_case {
  std::string format_options, charset, preset;
  std::string name;  // e.g. classic12-AL32UTF8-types
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name instead of the
// struct's raw bytes.
void PrintTo(const conversion_case& c, std::ostream* os) { *os << c.name; }

// The full product of four formats, three character sets and eight presets, 96 cases; each name is
// built from its three parts and so is unique.
std::vector<conversion_case> all_cases() {
  const std::vector<std::pair<std::string, std::string>> formats = {
      {"classic7", "--format=classic --version=7"},
      {"classic10", "--format=classic --version=10"},
      {"classic12", "--format=classic --version=12"},
      {"datapump", "--format=datapump"},
  };
  std::vector<conversion_case> cases;
  for (const auto& [format, options] : formats)
    for (const char* charset : {"AL32UTF8", "ZHS16GBK", "WE8MSWIN1252"})
      for (const char* preset : {"sample", "types", "lobs", "keys", "names", "big", "statements", "structure"})
        cases.push_back({options, charset, preset, format + "-" + charset + "-" + preset});
  return cases;
}

// One entry of the list; text keeps the whole trimmed line so that a stale entry can be quoted as
// it was written.
struct known_line {
  std::string case_glob, table_glob, column_glob, reason, text;
};

// A trailing "\r" goes too, so a list saved with CRLF line ends gives the same parts.
std::string trimmed(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

std::vector<known_line> read_known() {
  std::vector<known_line> lines;
  std::ifstream in(test_env::source_path("test/e2e/known_differences.txt"));
  std::string line;
  while (std::getline(in, line)) {
    if (trimmed(line).empty() || trimmed(line)[0] == '#') continue;
    std::vector<std::string> parts;
    std::stringstream fields(line);
    std::string part;
    while (std::getline(fields, part, '|')) parts.push_back(trimmed(part));
    // An entry needs all four parts to count; anything after a fourth "|" survives only in text.
    if (parts.size() >= 4) lines.push_back({parts[0], parts[1], parts[2], parts[3], trimmed(line)});
  }
  return lines;
}

// With no flags set, "*" also matches "/" and a leading dot. A whole-table difference carries the
// literal column "*", which a "*" glob matches like any other text.
bool matches(const std::string& glob, const std::string& text) { return fnmatch(glob.c_str(), text.c_str(), 0) == 0; }

// Gives back what the command wrote to stdout and stderr together. *status is its exit code, or -1
// if the shell did not exit normally; a command that runs past 300 seconds is ended by timeout,
// which reports 124. The command is pasted in as shell text, so callers quote their own paths.
std::string run(const std::string& command, int* status) {
  const std::string out = test_env::make_temp_dir("run") + "/out.txt";
  const int rc = std::system(("timeout 300 " + command + " > '" + out + "' 2>&1").c_str());
  *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  std::ifstream in(out, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class conversion : public ::testing::TestWithParam<conversion_case> {};

// Generates a dump, converts it and sorts the differences by the list. It passes only when each
// difference is covered by an entry and each entry whose case glob fits this case covered at least
// one difference.
TEST_P(conversion, every_cell_arrives_or_is_a_known_difference) {
  const conversion_case& c = GetParam();
  const std::string dir = test_env::make_temp_dir("e2e");
  const std::string dump = dir + "/" + c.name + ".dmp", target = dir + "/" + c.name + ".db";
  int status = 0;
  const std::string generated =
      run(test_env::binary_path("bin/dumpgen") + " " + c.format_options + " --charset=" + c.charset +
              " --preset=" + c.preset + " --rows=8 --manifest-rows=all --out='" + dump + "'",
          &status);
  ASSERT_EQ(status, 0) << generated;
  const std::string console = run(
      test_env::binary_path("bin/qrtoagent") + " --src='" + dump + "' --dest='" + target + "' --user=scott --mode=0",
      &status);
  // The manifest is read from the dump's path with ".manifest" added, and the renames come from
  // the converter's console text, which is why that output is captured.
  const auto differences =
      e2e::compare_database(target, e2e::read_manifest(dump + ".manifest"), e2e::read_renames(console));
  const std::vector<known_line> known = read_known();
  std::vector<bool> used(known.size(), false);
  std::string unknown;
  for (const auto& d : differences) {
    bool listed = false;
    // There is no break at the first match: overlapping entries are all marked used, or the later
    // ones would be reported as stale.
    for (std::size_t i = 0; i < known.size(); ++i) {
      if (matches(known[i].case_glob, c.name) && matches(known[i].table_glob, d.table) &&
          matches(known[i].column_glob, d.column)) {
        used[i] = listed = true;
      }
    }
    std::cout << c.name << " | " << d.table << " | " << d.column << " | " << d.detail << "\n";
    if (!listed) unknown += "\n  " + c.name + " | " + d.table + " | " + d.column + " | " + d.detail;
  }
  std::string stale;
  // Entries for other cases are left alone, but one whose glob spans several cases has to match
  // something in each of them: "*-types" fails in whichever types case no longer shows the
  // difference.
  for (std::size_t i = 0; i < known.size(); ++i)
    if (!used[i] && matches(known[i].case_glob, c.name)) stale += "\n  " + known[i].text;
  EXPECT_TRUE(unknown.empty()) << "differences not on the list:" << unknown << "\nconsole:\n" << console;
  EXPECT_TRUE(stale.empty()) << "listed differences that are gone (shorten the list):" << stale;
}

// GoogleTest accepts only letters, digits and underscores in parameter names, so
// classic12-AL32UTF8-types runs as classic12_AL32UTF8_types.
INSTANTIATE_TEST_SUITE_P(presets, conversion, ::testing::ValuesIn(all_cases()), [](const auto& info) {
  std::string name = info.param.name;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

}  // namespace
