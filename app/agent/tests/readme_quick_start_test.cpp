// The README's quick start, run as written: the demo writes its dumps, then
// the quick start's own lines run in a shell, in a folder laid out as a
// clone with its build (build/bin and build/demo), and print what the
// README shows.
#include <filesystem>
#include <sstream>

#include "app/agent/tests/e2e_fixture.h"

namespace {

// The lines of the first fenced block after `start` in `text` (the fence's
// own lines left out), and where the block ends.
std::vector<std::string> block_after(const std::string& text, std::size_t start, std::size_t* end) {
  const std::size_t open = text.find("```", start);
  const std::size_t body = text.find('\n', open) + 1;
  const std::size_t close = text.find("\n```", body - 1);
  *end = close + 4;
  std::vector<std::string> lines;
  std::istringstream in(text.substr(body, close + 1 - body));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

TEST_F(agent_e2e, the_readmes_quick_start_runs_as_written_and_prints_what_it_shows) {
  if (e2e::run("/bin/sh", {"-c", "command -v sqlite3"}).status != 0) GTEST_SKIP() << "no sqlite3 shell";
  const std::string readme = e2e::read_file(test_env::source_path("README.md"));
  const std::size_t section = readme.find("## Quick start");
  ASSERT_NE(section, std::string::npos);
  std::size_t end = 0;
  const std::vector<std::string> commands = block_after(readme, section, &end);
  const std::vector<std::string> shown = block_after(readme, end, &end);
  ASSERT_GE(commands.size(), 3u);
  ASSERT_TRUE(commands[0].starts_with("./tessaly demo ")) << commands[0];
  // A clone's layout: the programs in build/bin; the demo writes build/demo.
  const std::string clone = dir + "/clone";
  std::filesystem::create_directories(clone + "/build");
  std::filesystem::create_directory_symlink(test_env::binary_path("bin"), clone + "/build/bin");
  const auto demo = e2e::run("/bin/sh", {test_env::source_path("scripts/demo.sh"), clone + "/build"});
  ASSERT_EQ(demo.status, 0) << demo.out << demo.err;
  // The rest of the block, line by line as a shell reads it (comments and all).
  std::string script = "cd '" + clone + "' || exit 99\n";
  for (std::size_t i = 1; i < commands.size(); ++i) script += commands[i] + "\n";
  const auto r = e2e::run("/bin/sh", {"-c", script});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  // What the conversion prints is what the README shows (but for the
  // time), then `echo $?` prints 0, then the tables are listed.
  const std::string printed = joined(shown);
  ASSERT_GE(r.out.size(), printed.size()) << r.out;
  EXPECT_EQ(without_time(r.out.substr(0, r.out.find("\n0\n") + 1)), without_time(printed)) << r.out;
  const std::size_t status_line = r.out.find("Result: everything the dump held arrived.\n0\n");
  ASSERT_NE(status_line, std::string::npos) << r.out;
  const std::string tables = r.out.substr(status_line);
  for (const char* table : {"BONUS", "DEPT", "EMP", "SALGRADE"})
    EXPECT_NE(tables.find(table), std::string::npos) << table << "\n" << tables;
  EXPECT_EQ(e2e::row_count(clone + "/expdat.db", "EMP"), 14);
}
