// The end-to-end cases written as text in cases/*.cases (the format is in
// e2e_cases.h), each a test of its own.
#include "app/agent/tests/e2e_cases.h"

#include <stdexcept>

#include "app/agent/tests/e2e_fixture.h"

namespace {

// GoogleTest calls this while it registers the tests, outside any test body. An exception there
// could not be reported as a failed test, so it becomes a single case that carries the message.
std::vector<e2e::text_case> all_cases() {
  try {
    return e2e::read_cases(test_env::source_path("app/agent/tests/cases"));
  } catch (const std::exception& e) {
    e2e::text_case broken;
    broken.name = "unreadable_case_files";
    broken.unreadable = e.what();
    return {broken};
  }
}

class agent_text_case : public agent_e2e, public ::testing::WithParamInterface<e2e::text_case> {};

TEST_P(agent_text_case, runs_as_written) {
  const e2e::text_case& c = GetParam();
  if (!c.unreadable.empty()) FAIL() << c.unreadable;
  SCOPED_TRACE(c.origin);
  std::string source = dump(c.dumpgen);
  if (!c.patches.empty()) {
    // The patched bytes go to a file of their own, and the conversion then reads that one instead
    // of the generated dump.
    const std::string patched = dir + "/patched.dmp";
    e2e::write_file(patched, e2e::patched(e2e::read_file(source), c.patches));
    source = patched;
  }
  const std::string db = dir + "/target.db";
  const auto r = convert(source, db, c.agent);
  EXPECT_EQ(r.status, c.status) << r.out << r.err;
  for (const std::string& text : c.out_has)
    EXPECT_NE(r.out.find(text), std::string::npos) << "standard output lacks: " << text << "\n" << r.out;
  for (const std::string& text : c.err_has)
    EXPECT_NE(r.err.find(text), std::string::npos) << "standard error lacks: " << text << "\n" << r.err;
  if (c.err_exact) {
    EXPECT_EQ(r.err, c.err_is);
  }
  // Rows are compared in sequence, so a query whose order matters needs an ORDER BY to match
  // reliably.
  for (const auto& q : c.queries) EXPECT_EQ(e2e::query(db, q.sql), q.expected) << q.sql;
}

e2e::text_case::patch place(const std::string& find, long long offset, const std::string& bytes) {
  e2e::text_case::patch p;
  p.find = find;
  p.offset = offset;
  p.bytes = bytes;
  return p;
}

e2e::text_case::patch everywhere(const std::string& find, const std::string& bytes) {
  e2e::text_case::patch p = place(find, 0, bytes);
  p.every = true;
  return p;
}

// With an empty find the offset counts from the start of the dump, as in place().
e2e::text_case::patch cut_at(const std::string& find, long long offset) {
  e2e::text_case::patch p = place(find, offset, "");
  p.cut = true;
  return p;
}

TEST(text_cases, patches_apply_in_order_and_a_place_not_found_is_an_error) {
  EXPECT_EQ(e2e::patched("abcabc", {everywhere("b", "X")}), "aXcaXc");
  // The first "c" is at 2 and the offset moves it to 1, so "YZ" replaces bytes 1 and 2.
  EXPECT_EQ(e2e::patched("abcabc", {place("c", -1, "YZ")}), "aYZabc");
  // The cut finds the Q that the patch before it wrote at byte 4, which shows that patches build
  // on each other.
  EXPECT_EQ(e2e::patched("abcabc", {place("", 4, "Q"), cut_at("Q", 0)}), "abca");
  EXPECT_THROW(e2e::patched("abc", {place("z", 0, "Q")}), std::runtime_error);
  // Byte 2 lies inside the three bytes, but two bytes written there would end at 4.
  EXPECT_THROW(e2e::patched("abc", {place("", 2, "QQ")}), std::runtime_error);
  EXPECT_THROW(e2e::patched("abc", {cut_at("", 4)}), std::runtime_error);
}

// The case name becomes part of the test name, so names must be unique across all case files, not
// just within one.
INSTANTIATE_TEST_SUITE_P(cases, agent_text_case, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<e2e::text_case>& info) { return info.param.name; });

}  // namespace
