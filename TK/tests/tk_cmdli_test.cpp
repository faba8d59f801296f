// The command-line parser: prefix matching in table order, values, the
// unrecognised list and its limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TK/tests/tk_test_util.h"
#include "TK/tk_cmdli.h"

namespace {

// The last row's empty text is a prefix of every argument, yet the cases below expect -1 for
// "--hostname=x", so that row must not match as an option. Its id cannot mark it out, because
// "--convert_sql" has id 0 too.
const tk_cmd_option options[] = {{0, "--convert_sql"}, {3, "--host="},  {5, "--mode="},
                                 {9, "--silent"},      {14, "--user="}, {0, ""}};

struct parsed {
  int id;
  std::string value;
};

// argv holds pointers into program and args, so both must outlive line. Values and the
// unrecognised list are copied out before these locals go away. The array has no closing null
// pointer; the count alone bounds it.
std::vector<parsed> parse_all(std::vector<std::string> args, std::vector<std::string>* unknown = nullptr) {
  std::vector<char*> argv;
  std::string program = "qrtoagent";
  argv.push_back(program.data());
  for (auto& a : args) argv.push_back(a.data());
  ansi_cmd_line line(static_cast<int>(argv.size()), argv.data(), options);
  std::vector<parsed> out;
  // The first argument after the program name is already current once line is built, so each turn
  // reads before it calls next().
  for (; line.has_more(); line.next()) out.push_back({line.id(), line.value()});
  if (unknown) *unknown = line.unrecognised();
  return out;
}

}  // namespace

TEST(tk_cmdli, each_argument_takes_the_first_option_it_begins_with) {
  struct {
    const char* argument;
    int id;
    const char* value;
  } cases[] = {
      {"--host=db1", 3, "db1"}, {"--host=", 3, ""},
      {"--mode=a=b", 5, "a=b"}, {"--silently", 9, "ly"},  // a flag ignores the rest
      {"--hostname=x", -1, ""},                           // not "--host=" + value
      {"--HOST=x", -1, ""},                               // case counts
      {"--sil", -1, ""},                                  // no abbreviations
      {"--convert_sql", 0, ""}, {"", -1, ""},
  };
  for (const auto& c : cases) {
    auto got = parse_all({c.argument});
    ASSERT_EQ(got.size(), 1u) << c.argument;
    EXPECT_EQ(got[0].id, c.id) << c.argument;
    EXPECT_EQ(got[0].value, c.value) << c.argument;
  }
}

// An unrecognised argument still takes a step in the walk, with id -1, so four arguments give four
// results while only "x" and "--what" reach the list.
TEST(tk_cmdli, walks_every_argument_in_order_and_lists_the_unrecognised) {
  std::vector<std::string> unknown;
  auto got = parse_all({"--user=scott", "x", "--mode=1", "--what"}, &unknown);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].id, 14);
  EXPECT_EQ(got[1].id, -1);
  EXPECT_EQ(got[2].id, 5);
  EXPECT_EQ(got[2].value, "1");
  EXPECT_EQ(got[3].id, -1);
  EXPECT_EQ(unknown, (std::vector<std::string>{"x", "--what"}));
}

TEST(tk_cmdli, no_arguments_means_nothing_is_current) { EXPECT_TRUE(parse_all({}).empty()); }

TEST(tk_cmdli, twenty_unrecognised_are_kept_the_twenty_first_is_an_internal_error) {
  std::vector<std::string> twenty(20, "junk");
  std::vector<std::string> unknown;
  EXPECT_EQ(parse_all(twenty, &unknown).size(), 20u);
  EXPECT_EQ(unknown.size(), 20u);
  auto twenty_one = twenty;
  twenty_one.push_back("junk");
  // Building the parser and walking it both happen inside the lambda, so the test does not fix
  // which of them raises the error.
  EXPECT_EQ(internal_error_of([&] { parse_all(twenty_one); }), make_err_meggase("tk_cmdli", 52));
}

TEST(tk_cmdli, next_past_the_end_is_an_internal_error) {
  std::string program = "qrtoagent";
  char* argv[] = {program.data(), nullptr};
  ansi_cmd_line line(1, argv, options);
  EXPECT_FALSE(line.has_more());
  EXPECT_EQ(internal_error_of([&] { line.next(); }), make_err_meggase("tk_cmdli", 60));
}
