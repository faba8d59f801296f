// End to end, forms of real dumps whose every cell arrives: the run must
// say so (exit 0, nothing on standard error) and every cell must equal the
// manifest's. Losses were reported that did not happen (a CLOB's locator
// read as text, an 8i national set no column uses), and one that did
// happen was not (a NUMBER of 40 digits written as a literal lost two).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "test/e2e/e2e_compare.h"
#include "test/e2e/tests/e2e_query.h"
#include "testsupport/test_env.h"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct run_result {
  int status = -1;
  std::string out, err;
  std::string target;  // the database file
};

// Generates a dump with `generator_options`, converts it (traced into a
// log file when `traced`: every value then goes into the statement text)
// and compares the result with the manifest.
run_result convert(const std::string& generator_options, bool traced = false) {
  const std::string dir = test_env::make_temp_dir("e2e_losses");
  const std::string agent_options = traced ? "--logfile='" + dir + "/trace.log'" : "";
  const std::string dump = dir + "/d.dmp";
  run_result r;
  r.target = dir + "/t.db";
  const std::string generate = test_env::binary_path("bin/dumpgen") + " " + generator_options +
                               " --manifest-rows=all --out='" + dump + "' > /dev/null 2>&1";
  EXPECT_EQ(std::system(generate.c_str()), 0) << generate;
  const std::string convert = "timeout 300 " + test_env::binary_path("bin/qrtoagent") + " --src='" + dump +
                              "' --dest='" + r.target + "' --user=scott --mode=0 " + agent_options + " > '" + dir +
                              "/out.txt' 2> '" + dir + "/err.txt'";
  const int rc = std::system(convert.c_str());
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  r.out = read_file(dir + "/out.txt");
  r.err = read_file(dir + "/err.txt");
  for (const auto& d :
       e2e::compare_database(r.target, e2e::read_manifest(dump + ".manifest"), e2e::read_renames(r.out)))
    ADD_FAILURE() << d.table << " | " << d.column << " | " << d.detail;
  return r;
}

struct whole_case {
  const char* name;
  const char* generator;
  bool traced;
};

void PrintTo(const whole_case& c, std::ostream* os) { *os << c.name; }

class arrives_whole : public ::testing::TestWithParam<whole_case> {};

TEST_P(arrives_whole, exit_0_nothing_on_stderr_every_cell_as_dumped) {
  const run_result r = convert(GetParam().generator, GetParam().traced);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
}

const whole_case whole_cases[] = {
    // A LOB's row holds its binary locator; the CLOB's text (UTF-16 in a
    // Unicode database) follows the row: the locator was reported as text
    // arriving with U+FFFD.
    {"clob_locators_v10_al32utf8", "--version=10 --charset=AL32UTF8 --preset=lobs --rows=8 --chunk=4000", false},
    {"clob_locators_v11_al32utf8", "--version=11 --charset=AL32UTF8 --preset=lobs --rows=8", false},
    {"clob_locators_v12_utf8", "--version=12 --charset=UTF8 --preset=lobs --rows=8", false},
    {"clob_locators_v9_al32utf8", "--version=9 --charset=AL32UTF8 --preset=lobs --rows=8", false},
    {"blob_locators_v11_cp1252", "--version=11 --charset=WE8MSWIN1252 --preset=lobs --rows=8", false},
    // Before 9i the national set could be any set; with no national column
    // it was reported as one that cannot be.
    {"national_we8iso8859p1_v8_1_6", "--version=8.1.6 --ncharset=WE8ISO8859P1 --preset=sample", false},
    {"national_us7ascii_v8_1_5", "--version=8.1.5 --charset=US7ASCII --ncharset=US7ASCII --preset=sample", false},
    {"national_values_in_we8iso8859p1_v8_1", "--version=8.1 --ncharset=WE8ISO8859P1 --preset=types --rows=4", false},
    // A traced run writes every value into the statement text.
    {"traced_run_v11", "--version=11 --charset=AL32UTF8 --preset=types --tables=ALL_TYPES --rows=3", true},
};

INSTANTIATE_TEST_SUITE_P(forms, arrives_whole, ::testing::ValuesIn(whole_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The CLOB's text is exact (compare_database compares it too), a long one
// over many chunks included.
TEST(losses_end_to_end, a_clob_behind_its_locator_arrives_exact) {
  const run_result r = convert("--version=11 --charset=AL32UTF8 --preset=lobs --rows=3 --chunk=4000");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(e2e::rows_of(r.target, "SELECT hex(C) FROM T_LOBS WHERE ID = 3"),
            std::vector<std::string>{"434C4F420054455854"});
  EXPECT_EQ(e2e::rows_of(r.target, "SELECT typeof(C) || length(C) FROM T_LOBS WHERE ID = 2"),
            std::vector<std::string>{"text0"});
}

// Written as a literal (a traced run) or bound, a NUMBER keeps its 40
// digits; SQLite's numeric value of the exact text still orders the rows.
TEST(losses_end_to_end, numbers_of_40_digits_arrive_whole_as_literals) {
  for (const bool traced : {false, true}) {
    SCOPED_TRACE(traced ? "traced" : "bound");
    const run_result r = convert("--version=11 --charset=AL32UTF8 --preset=types --tables=ALL_TYPES --rows=3", traced);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(e2e::rows_of(r.target, "SELECT N_PLAIN FROM ALL_TYPES WHERE ID = 1"),
              std::vector<std::string>{"1421.651162790697674418604651162790697674"});
    EXPECT_EQ(e2e::rows_of(r.target, "SELECT ID FROM ALL_TYPES WHERE CAST(N_PLAIN AS REAL) > 1000"),
              std::vector<std::string>{"1"});
  }
}

}  // namespace
